// The application's windows over the delegate with a fake shell: the reveal opens one
// main window at its size, closing it keeps the application, a second launch reveals
// it, a pushed settings route opens the settings window, closing that window clears the
// route stack, and the look and theme pick the colour scheme.
#include "mac/scenes.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include "app/harness/qt_printers.h"
#include "app/mac/fakes.h"
#include "app/model/fakes.h"
#include "app/ui/frame_setup.h"
#include "design/look.h"
#include "design/system_traits.h"
#include "mac/single_instance.h"
#include "ui/common/commands.h"
#include "ui/panel/panel_controller.h"

Q_IMPORT_QML_PLUGIN(Tolvo_UiPlugin)

namespace mac {
namespace {

using namespace Qt::StringLiterals;
using model::testing::ModelBench;
using model::testing::spinFor;
using model::testing::spinUntil;

class ScenesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QGuiApplication::setQuitOnLastWindowClosed(false);
    delegate = std::make_unique<AppDelegate>(bench.make(), shell);
    ui::testing::registerWindowTypes(delegate->model());
    engine = std::make_unique<QQmlEngine>();
    engine->addImportPath(u"qrc:/qt/qml"_s);
    scenes = std::make_unique<Scenes>(*engine, *delegate);
    QObject::connect(scenes.get(), &Scenes::failed,
                     [](const QString& error) { ADD_FAILURE() << error.toStdString(); });
  }
  void TearDown() override {
    scenes.reset();
    engine.reset();
    delegate.reset();
    design::Look::shared().setStyle(design::AppStyle::pulse);
    QGuiApplication::setQuitOnLastWindowClosed(true);
  }

  // The main window's content while it is loaded.
  [[nodiscard]] QQuickItem* mainContent() const {
    const QList<QQuickItem*> top = scenes->mainWindow()->contentItem()->childItems();
    const auto loader = std::find_if(top.begin(), top.end(), [](const QQuickItem* item) {
      return item->objectName() == u"content"_s;
    });
    return loader != top.end() ? (*loader)->property("item").value<QQuickItem*>() : nullptr;
  }

  ModelBench bench;
  testing::FakeShell shell;
  std::unique_ptr<AppDelegate> delegate;
  std::unique_ptr<QQmlEngine> engine;
  std::unique_ptr<Scenes> scenes;
};

TEST_F(ScenesTest, TheRevealOpensOneMainWindowAtItsSize) {
  EXPECT_EQ(scenes->mainWindow(), nullptr) << "nothing before the first reveal";
  // No status item exists yet: the opener came with the scenes.
  delegate->showMain();
  EXPECT_EQ(shell.log, (QStringList{u"regular"_s, u"activate"_s}));
  QQuickWindow* window = scenes->mainWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  // The menu bar sits above the content, which has the window's own size.
  EXPECT_EQ(window->width(), 940);
  EXPECT_GT(window->height(), 680);
  EXPECT_EQ(window->minimumWidth(), 820);
  EXPECT_EQ(window->height() - window->minimumHeight(), 680 - 600);
  EXPECT_EQ(window->title(), u"TolvoVPN"_s);
  // The content comes once the window's change of visibility has gone round.
  ASSERT_TRUE(spinUntil([&] { return mainContent() != nullptr; }));
  EXPECT_EQ(mainContent()->size(), QSizeF(940, 680));
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window));

  // Again: the same window, brought forward.
  delegate->showMain();
  EXPECT_EQ(scenes->mainWindow(), window);
  EXPECT_EQ(shell.log.count(u"activate"_s), 2);

  // Closing it keeps the application and unloads the content; the next reveal shows
  // the same window again with new content.
  window->close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(spinUntil([&] { return mainContent() == nullptr; }));
  delegate->reopen();
  EXPECT_EQ(scenes->mainWindow(), window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(spinUntil([&] { return mainContent() != nullptr; }));
}

TEST_F(ScenesTest, TheTrayTogglesThePanelWhoseEntriesLeaveIt) {
  ui::registerPanel();
  const QPoint pointer(100, 10);
  scenes->togglePanel(QRect(), pointer);
  QQuickWindow* panel = scenes->panelWindow();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->width(), 300);
  EXPECT_TRUE(panel->flags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(panel->flags() & Qt::WindowType_Mask, Qt::Tool);
  // As tall as its content once that is there.
  ASSERT_TRUE(spinUntil([&] { return panel->height() > 100; }));
  EXPECT_TRUE(shell.log.isEmpty()) << "opening the panel reveals nothing";

  scenes->togglePanel(QRect(), pointer);
  EXPECT_FALSE(panel->isVisible());
  // A click at once is the one that closed it (by taking its focus): it stays closed.
  scenes->togglePanel(QRect(), pointer);
  EXPECT_FALSE(panel->isVisible());
  spinFor(std::chrono::milliseconds(350));

  // Reopened, built afresh: its entry to the main window closes it and reveals that.
  scenes->togglePanel(QRect(), pointer);
  EXPECT_EQ(scenes->panelWindow(), panel);
  ui::PanelController* controller = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    controller = panel->findChild<ui::PanelController*>();
    return controller != nullptr;
  }));
  controller->openMain();
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(shell.log, (QStringList{u"regular"_s, u"activate"_s}));
  ASSERT_NE(scenes->mainWindow(), nullptr);
  EXPECT_TRUE(scenes->mainWindow()->isVisible());
}

TEST_F(ScenesTest, ASecondLaunchRevealsTheRunningWindow) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"tolvovpn"_s);
  SingleInstance running(path);
  QObject::connect(&running, &SingleInstance::revealRequested, delegate.get(),
                   &AppDelegate::reopen);
  ASSERT_EQ(running.claim(), SingleInstance::Role::primary);
  for (int launch = 0; launch < 2; ++launch) {
    SingleInstance later(path);
    ASSERT_EQ(later.claim(), SingleInstance::Role::secondary);
    ASSERT_TRUE(
        spinUntil([&] { return scenes->mainWindow() && scenes->mainWindow()->isVisible(); }));
    scenes->mainWindow()->close();
  }
  EXPECT_EQ(shell.log.count(u"activate"_s), 2);
  EXPECT_EQ(qGuiApp->allWindows().count(scenes->mainWindow()), 1);
}

TEST_F(ScenesTest, ARoutePushedBeforeTheFirstShowOpensSettings) {
  delegate->model().setPath({model::Route::plan});
  delegate->showMain();
  ASSERT_TRUE(spinUntil([&] { return scenes->settingsWindow() != nullptr; }));
  QQuickWindow* settings = scenes->settingsWindow();
  EXPECT_TRUE(settings->isVisible());
  EXPECT_GE(settings->width(), 420);

  // Clearing the routes closes nothing; a new route brings the same window forward.
  delegate->model().setPath({});
  EXPECT_TRUE(settings->isVisible());
  settings->close();
  spinFor(std::chrono::milliseconds(20));
  delegate->model().setPath({model::Route::usage});
  EXPECT_EQ(scenes->settingsWindow(), settings);
  EXPECT_TRUE(settings->isVisible());
}

TEST_F(ScenesTest, ClosingTheSettingsWindowClearsTheRouteStack) {
  delegate->model().setPath({model::Route::licences});
  delegate->model().setOpenServerType(true);
  scenes->openSettings();
  QQuickWindow* settings = scenes->settingsWindow();
  ASSERT_NE(settings, nullptr);
  ASSERT_TRUE(spinUntil([&] { return settings->width() == 760; }));
  EXPECT_GE(settings->height(), 580);
  settings->close();
  EXPECT_TRUE(delegate->model().path().isEmpty());
  EXPECT_FALSE(delegate->model().openServerType());
}

TEST_F(ScenesTest, TheSharedCommandsReachTheWindowsWhileTheScenesLive) {
  ui::Commands& commands = ui::Commands::shared();
  EXPECT_EQ(commands.host(), scenes.get());
  commands.openSettings();
  ASSERT_NE(scenes->settingsWindow(), nullptr);
  EXPECT_TRUE(scenes->settingsWindow()->isVisible());
  commands.showAbout();
  ASSERT_NE(scenes->aboutWindow(), nullptr);
  EXPECT_TRUE(scenes->aboutWindow()->isVisible());

  scenes.reset();
  EXPECT_EQ(commands.host(), nullptr) << "no action may reach the scenes once gone";
  commands.openSettings();
}

TEST_F(ScenesTest, TheLookAndTheThemePickTheColourScheme) {
  auto& traits = design::SystemTraits::shared();
  traits.overrideAppearance(std::nullopt);
  delegate->model().setTheme(u"dark"_s);
  EXPECT_TRUE(traits.isDark());
  delegate->model().setTheme(u"light"_s);
  EXPECT_FALSE(traits.isDark());
  design::Look::shared().setStyle(design::AppStyle::signal);
  EXPECT_TRUE(traits.isDark()) << "the signal look is dark under any theme";
  design::Look::shared().setStyle(design::AppStyle::pulse);
  EXPECT_FALSE(traits.isDark());
}

}  // namespace
}  // namespace mac
