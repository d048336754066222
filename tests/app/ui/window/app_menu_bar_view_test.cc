// The menu bar as loaded: its shortcuts reach the commands from any window of the
// application, also while the main window is hidden, and only when the command may run; each
// menu makes its entries when it first opens, and they run their commands.
#include <gtest/gtest.h>

#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <memory>

#include "app/harness/qml_view.h"
#include "app/ui/status/home_fake.h"
#include "app/ui/view_setup.h"
#include "app/ui/window/commands_fake.h"
#include "ui/register.h"

Q_IMPORT_QML_PLUGIN(Tolvo_UiPlugin)

namespace ui {
namespace {

using namespace Qt::StringLiterals;

class AppMenuBarView : public testing::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    testing::registerViewTypes();
    registerQmlTypes();
    commands.setPort(&fake, &home);
    actions.setHost(&host);
    commands.setCommands(&actions);
  }
  void TearDown() override {
    view_.reset();  // before what it shows goes
    HomeTest::TearDown();
  }

  testing::FakeHomeModel home;
  testing::FakeCommands fake{home.calls};
  testing::FakeHost host{home.calls};
  Commands actions;
  AppCommands commands;

  // The menu bar alone in a window of its own, shown, with the application's commands.
  void showBar() {
    view_ = std::make_unique<harness::QmlView>(
        testing::writeQml(dir_, R"(import QtQuick
import Tolvo.Ui
Window {
    id: scene
    property QtObject commands: null
    width: 560
    height: 300
    visible: true
    AppMenuBar { objectName: "bar"; width: parent.width; commands: scene.commands }
})"),
        QVariantMap{{u"commands"_s, QVariant::fromValue(&commands)}});
    window_ = qobject_cast<QQuickWindow*>(view_->root());
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    bar_ = window_->findChild<QObject*>(u"bar"_s);
    ASSERT_NE(bar_, nullptr);
  }
  QTemporaryDir dir_;
  std::unique_ptr<harness::QmlView> view_;
  QQuickWindow* window_ = nullptr;
  QObject* bar_ = nullptr;
};

TEST_F(AppMenuBarView, ShortcutsWorkFromAnotherWindowWhileMainIsHidden) {
  QTemporaryDir dir;
  // The main window as the scenes make it, never shown.
  harness::QmlView view(testing::writeQml(dir, R"(import QtQuick
import Tolvo.Ui
Window {
    id: scene
    property QtObject commands: null
    AppMenuBar { commands: scene.commands }
})"),
                        {{u"commands"_s, QVariant::fromValue(&commands)}});
  auto* main = qobject_cast<QQuickWindow*>(view.root());
  ASSERT_NE(main, nullptr);
  EXPECT_FALSE(main->isVisible());

  // Another window of the application has the focus, as the settings window would.
  QWindow other;
  other.show();
  other.requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

  QTest::keyClick(&other, Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(home.calls, (QStringList{u"reveal"_s, u"tapRing"_s}));
  home.calls.clear();
  QTest::keyClick(&other, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(home.calls, (QStringList{u"reveal"_s, u"setShowPicker true"_s}));
  home.calls.clear();
  QTest::keyClick(&other, Qt::Key_Comma, Qt::ControlModifier);
  EXPECT_EQ(home.calls, QStringList{u"openSettings"_s});
  home.calls.clear();

  // Away from home the home commands' keys do nothing; Settings still works.
  fake.stageValue = model::Stage::signIn;
  commands.reread();
  QTest::keyClick(&other, Qt::Key_K, Qt::ControlModifier);
  QTest::keyClick(&other, Qt::Key_F, Qt::ControlModifier);
  QTest::keyClick(&other, Qt::Key_R, Qt::ControlModifier);
  EXPECT_TRUE(home.calls.isEmpty()) << home.calls.join(u", "_s).toStdString();
}

TEST_F(AppMenuBarView, EachMenuMakesItsEntriesWhenFirstOpenedAndTheyRunTheirCommands) {
  ASSERT_NO_FATAL_FAILURE(showBar());
  QQuickWindow* window = window_;
  QObject* bar = bar_;
  QList<QObject*> menus;
  for (QObject* child : bar->children())
    if (child->inherits("QQuickMenu")) menus << child;
  ASSERT_EQ(menus.size(), 4);

  // Application (About, Settings, Quit, two lines between), Edit, Connection, Help.
  const int entries[] = {5, 1, 2, 1};
  for (qsizetype i = 0; i < menus.size(); ++i) {
    EXPECT_EQ(menus[i]->property("count").toInt(), 0) << "menu " << i << " before it opens";
    QMetaObject::invokeMethod(menus[i], "open");
    EXPECT_EQ(menus[i]->property("count").toInt(), entries[i]) << "menu " << i;
    QMetaObject::invokeMethod(menus[i], "close");
    QMetaObject::invokeMethod(menus[i], "open");
    EXPECT_EQ(menus[i]->property("count").toInt(), entries[i]) << "menu " << i << " again";
    QMetaObject::invokeMethod(menus[i], "close");
  }

  // A click on Settings in the application menu opens the settings.
  QMetaObject::invokeMethod(menus[0], "open");
  ASSERT_TRUE(QTest::qWaitFor([&] { return menus[0]->property("opened").toBool(); }, 2000));
  QQuickItem* about = nullptr;
  QQuickItem* settings = nullptr;
  for (auto* item : menus[0]->findChildren<QQuickItem*>()) {
    if (!item->inherits("QQuickMenuItem")) continue;
    if (item->property("text").toString() == u"About"_s) about = item;
    if (item->property("text").toString() == u"Settings"_s) settings = item;
  }
  ASSERT_NE(about, nullptr);
  ASSERT_NE(settings, nullptr);
  // The menu's list lays its new entries out before they take clicks.
  ASSERT_TRUE(QTest::qWaitFor([&] { return settings->y() > about->y() + about->height(); }, 2000));
  home.calls.clear();
  const QPoint at =
      settings->mapToScene(QPointF(settings->width(), settings->height()) / 2).toPoint();
  QTest::mouseMove(window, at);
  QTest::mousePress(window, Qt::LeftButton, {}, at);
  QTest::mouseRelease(window, Qt::LeftButton, {}, at, 50);
  EXPECT_EQ(home.calls, QStringList{u"openSettings"_s});
}

// Every entry of every menu, opened from its title in the bar and pressed at home, where all
// are enabled, reaches a command.
TEST_F(AppMenuBarView, EveryEntryOfEveryMenuReachesACommand) {
  ASSERT_NO_FATAL_FAILURE(showBar());
  QQuickWindow* window = window_;
  QObject* bar = bar_;
  const auto itemAt = [](QObject* owner, int index) {
    QQuickItem* item = nullptr;
    QMetaObject::invokeMethod(owner, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, index));
    return item;
  };
  const auto centre = [](QQuickItem* item) {
    return item->mapToScene(QPointF(item->width(), item->height()) / 2).toPoint();
  };
  // Clicks an item once it has stopped moving: a menu places itself as it opens.
  const auto click = [&](QQuickItem* item) {
    QPoint at;
    const bool still = QTest::qWaitFor(
        [&] {
          const QPoint before = centre(item);
          QTest::qWait(30);
          at = centre(item);
          return item->width() > 0 && item->height() > 0 && at == before;
        },
        2000);
    QTest::mouseMove(window, at);
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QTest::mouseRelease(window, Qt::LeftButton, {}, at, 50);
    return still;
  };

  int pressed = 0;
  const int menus = bar->property("count").toInt();
  ASSERT_EQ(menus, 4);
  for (int m = 0; m < menus; ++m) {
    QQuickItem* title = itemAt(bar, m);
    ASSERT_NE(title, nullptr);
    for (int i = 0;; ++i) {
      ASSERT_TRUE(click(title)) << "menu " << m;
      QObject* menu = title->property("menu").value<QObject*>();
      ASSERT_NE(menu, nullptr);
      ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 2000));
      if (i >= menu->property("count").toInt()) {
        QMetaObject::invokeMethod(menu, "close");
        break;
      }
      QQuickItem* entry = itemAt(menu, i);
      if (!entry->inherits("QQuickMenuItem")) {
        QMetaObject::invokeMethod(menu, "close");
        continue;
      }
      const std::string name = entry->property("text").toString().toStdString();
      EXPECT_TRUE(entry->isEnabled()) << name;
      home.calls.clear();
      ASSERT_TRUE(click(entry)) << name;
      EXPECT_FALSE(home.calls.isEmpty()) << "pressed " << name;
      ++pressed;
      if (menu->property("opened").toBool()) QMetaObject::invokeMethod(menu, "close");
    }
  }
  EXPECT_EQ(pressed, 7);
}

}  // namespace
}  // namespace ui
