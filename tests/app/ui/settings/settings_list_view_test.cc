// The settings list as drawn: its sign-out button opens the sign-out sheet, Escape closes it
// and the next opening starts with the option off again.
#include <gtest/gtest.h>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "app/harness/qml_view.h"
#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "app/ui/frame_setup.h"
#include "core/l10n.h"

namespace {

using namespace Qt::StringLiterals;

// Drives the settings view in a real window with simulated clicks and keys. Setup gives the model
// a user, registers the window types, writes a small QML file that holds the view, loads it and
// places its root item in the window. The tests then find items by object name and read the sheet
// and its flow through properties. The root belongs to the loaded view, so it is taken out of the
// window before that view is destroyed.
class SettingsListView : public ::testing::Test {
 protected:
  void SetUp() override {
    m->setUser(model::testing::someUser());
    ui::testing::registerWindowTypes(*m);
    const QString path = dir.filePath(u"Probe.qml"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("import QtQuick\nimport Tolvo.Ui\nSettingsView { width: 560; height: 1700 }\n");
    // Closing writes the buffered text to disk, which must happen before the view loads the file
    // below.
    file.close();
    view = std::make_unique<harness::QmlView>(QUrl::fromLocalFile(path));
    root = qobject_cast<QQuickItem*>(view->root());
    ASSERT_NE(root, nullptr) << view->takeWarnings().join(u'\n').toStdString();
    // Matches the size given in the probe, so items laid out in it can be reached by clicks at
    // their scene position.
    window.resize(560, 1700);
    root->setParentItem(window.contentItem());
    window.show();
    window.requestActivate();
    // Key handling that depends on focus needs an active window, and the test sends Escape to this
    // one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // Also runs when setup stopped early, hence the check for a null root.
  void TearDown() override {
    if (root) root->setParentItem(nullptr);
    view.reset();
  }

  // Searches depth first through the visual children and returns the first item with that name, or
  // null.
  static QQuickItem* find(QQuickItem* from, const QString& name) {
    if (from == nullptr) return nullptr;
    if (from->objectName() == name) return from;
    for (QQuickItem* child : from->childItems())
      if (QQuickItem* hit = find(child, name)) return hit;
    return nullptr;
  }
  // A missing target ends only this helper, not the calling test, so the caller checks afterwards
  // that the click had its effect.
  void click(QQuickItem* target) {
    ASSERT_NE(target, nullptr);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    QCoreApplication::processEvents();
  }
  [[nodiscard]] QObject* sheet() const { return root->property("signOutSheet").value<QObject*>(); }
  // Read anew on each call, so a flow that was replaced between two openings is not mistaken for
  // the old one.
  [[nodiscard]] QObject* flow() const { return sheet()->property("flow").value<QObject*>(); }

  model::testing::ModelBench bench;
  // Declared after the bench that makes it, and therefore destroyed before it.
  std::unique_ptr<model::AppModel> m = bench.make();
  QTemporaryDir dir;
  QQuickWindow window;
  std::unique_ptr<harness::QmlView> view;
  QQuickItem* root = nullptr;
};

TEST_F(SettingsListView, EscapeClosesTheSheetAndTheNextOneStartsWithTheOptionOff) {
  click(find(root, u"signOut"_s));
  ASSERT_TRUE(sheet()->property("visible").toBool());
  ASSERT_NE(flow(), nullptr);
  // Called by name because the test sees the flow as a plain QObject. Turning the option on first
  // is what gives the check after the second opening its meaning.
  QMetaObject::invokeMethod(flow(), "flip");
  EXPECT_TRUE(flow()->property("alsoRemove").toBool());

  QTest::keyClick(&window, Qt::Key_Escape);
  // Waits for the sheet to disappear, since closing need not be complete when the key event
  // returns.
  EXPECT_TRUE(model::testing::spinUntil([&] { return !sheet()->property("visible").toBool(); }));
  // Nothing was signed out.
  EXPECT_TRUE(m->user().has_value());

  click(find(root, u"signOut"_s));
  ASSERT_TRUE(sheet()->property("visible").toBool());
  ASSERT_NE(flow(), nullptr);
  EXPECT_FALSE(flow()->property("alsoRemove").toBool());
  EXPECT_FALSE(flow()->property("busy").toBool());
  EXPECT_TRUE(view->takeWarnings().isEmpty());
}

}  // namespace
