// The desktop's shims: the Qt clipboard holds what the pasteboard wrote, and an
// announcement reaches assistive technology as an alert carrying its text.
#include "mac/desktop_shims.h"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>

#include "app/harness/qt_printers.h"

namespace mac {
namespace {

using namespace Qt::StringLiterals;

// Checks two adapters through the core classes that use them: QtClipboard behind UIPasteboard, and
// AlertAnnouncer behind UIAccessibility. The pasteboard test separates an empty text, which is
// still a value, from a cleared clipboard, which has none. The announcer test catches events in a
// callback in place of real assistive technology.
TEST(QtClipboard, AnEmptyWriteLeavesAnEmptyText) {
  QtClipboard clipboard;
  core::UIPasteboard pasteboard(clipboard);
  pasteboard.setString(u"previous"_s);
  EXPECT_EQ(pasteboard.string(), u"previous"_s);
  pasteboard.setString(u""_s);
  EXPECT_EQ(pasteboard.string(), u""_s);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u""_s);
  clipboard.clear();
  EXPECT_FALSE(pasteboard.string().has_value());
}

TEST(AlertAnnouncer, PostsAnAlertNamedByTheText) {
  // What an assistive technology would read from each event.
  struct Seen {
    QAccessible::Event type;
    QString name;
    QAccessible::Role role;
    bool inApplication;
  };
  // Declared outside the block so that it outlives the announcer, whose callback holds a reference
  // to it.
  QList<Seen> seen;
  {
    AlertAnnouncer announcer([&seen](QAccessibleEvent* event) {
      QAccessibleInterface* iface = event->accessibleInterface();
      ASSERT_NE(iface, nullptr);
      QAccessibleInterface* parent = iface->parent();
      seen.append({event->type(), iface->text(QAccessible::Name), iface->role(),
                   parent != nullptr && parent->object() == QCoreApplication::instance()});
    });
    // The announcer lives on the stack, so the shared pointer gets a deleter that does nothing.
    core::UIAccessibility::install(std::shared_ptr<core::Announcer>(&announcer, [](auto*) {}));
    // A post without text must raise no event, which is why one entry is expected below.
    core::UIAccessibility::post(core::UIAccessibility::Notification::announcement, std::nullopt);
    core::UIAccessibility::post(core::UIAccessibility::Notification::announcement, u"Copied"_s);
    // Uninstalled before the block ends, or the global would keep a pointer to a destroyed
    // announcer.
    core::UIAccessibility::install(nullptr);
    ASSERT_NE(announcer.source(), nullptr);
    EXPECT_EQ(announcer.source()->property("priority").toInt(), 90);
  }
  ASSERT_EQ(seen.size(), 1);
  EXPECT_EQ(seen[0].type, QAccessible::Alert);
  EXPECT_EQ(seen[0].name, u"Copied"_s);
  EXPECT_EQ(seen[0].role, QAccessible::AlertMessage);
  EXPECT_TRUE(seen[0].inApplication) << "no window has focus here";
}

}  // namespace
}  // namespace mac
