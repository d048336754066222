// The menu bar as loaded: its shortcuts reach the commands from any window of the
// application, also while the main window is hidden, and only when the command may run.
#include <gtest/gtest.h>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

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

  testing::FakeHomeModel home;
  testing::FakeCommands fake{home.calls};
  testing::FakeHost host{home.calls};
  Commands actions;
  AppCommands commands;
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

}  // namespace
}  // namespace ui
