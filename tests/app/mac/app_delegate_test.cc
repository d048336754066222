// The application's delegate over a fake shell, offscreen windows and a model of fakes.
#include "mac/app_delegate.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QWindow>

#include "app/mac/fakes.h"

namespace mac {
namespace {

using model::testing::ModelBench;
using model::testing::spinFor;
using model::testing::spinUntil;
using testing::FakeShell;

class AppDelegateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bench.service.answer = [](const api::fake::Call&) { return api::fake::answer(304); };
    delegate = std::make_unique<AppDelegate>(bench.make(), shell);
    // Each refresh presents the update state first.
    bench.watchPresentations(delegate->model());
    delegate->openMainWindow = [this] { shell.log.append(u"open"_qs); };
  }
  void TearDown() override {
    // The start-up waits for the daemon: let it end before the model goes.
    bench.daemonReady = true;
    EXPECT_TRUE(spinUntil([&] { return delegate->started(); }));
    // And the direct-route fetch it began.
    EXPECT_TRUE(spinUntil([&] { return bench.defaults->contains(u"directRoutesFetchedAt"_qs); }));
    QGuiApplication::setQuitOnLastWindowClosed(true);
  }

  [[nodiscard]] int refreshes() const {
    return static_cast<int>(bench.callNames().count(u"presentUpdate"_qs));
  }

  ModelBench bench;
  FakeShell shell;
  std::unique_ptr<AppDelegate> delegate;
};

TEST_F(AppDelegateTest, ALoginItemLaunchStaysOutOfSight) {
  delegate->launch({u"TolvoVPN"_qs, u"--autostart"_qs});
  EXPECT_TRUE(delegate->hidden());
  EXPECT_EQ(shell.log, QStringList{u"accessory"_qs});
  QWindow window;
  window.show();
  delegate->mainWindowAppeared(&window);
  EXPECT_EQ(window.opacity(), 0);
  spinFor(std::chrono::milliseconds(30));
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.opacity(), 1);
  EXPECT_FALSE(delegate->model().active());
  // The first reveal makes it a regular application again.
  delegate->reopen();
  EXPECT_FALSE(delegate->hidden());
}

TEST_F(AppDelegateTest, TheRevealRunsItsStepsInOrder) {
  delegate->launch({u"TolvoVPN"_qs});
  EXPECT_FALSE(delegate->hidden());
  EXPECT_TRUE(shell.log.isEmpty());
  delegate->showMain();
  EXPECT_EQ(shell.log, (QStringList{u"regular"_qs, u"activate"_qs, u"open"_qs}));
  // The last window closing keeps the application in the menu bar.
  EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
}

TEST_F(AppDelegateTest, AWindowComingIntoViewRefreshesOnlyAfterStartUp) {
  delegate->launch({u"TolvoVPN"_qs});
  EXPECT_FALSE(delegate->model().active());  // no window yet
  QWindow window;
  window.show();
  ASSERT_TRUE(spinUntil([&] { return window.isExposed(); }));
  delegate->mainWindowAppeared(&window);
  EXPECT_TRUE(delegate->model().active());
  // The daemon is not ready: start() has not returned, so nothing refreshes.
  delegate->becameActive();
  spinFor(std::chrono::milliseconds(30));
  EXPECT_FALSE(delegate->started());
  EXPECT_EQ(refreshes(), 0);

  bench.daemonReady = true;
  ASSERT_TRUE(spinUntil([&] { return delegate->started(); }));
  window.setWindowStates(Qt::WindowMinimized);
  ASSERT_TRUE(spinUntil([&] { return !delegate->model().active(); }));
  EXPECT_EQ(refreshes(), 0);
  window.setWindowStates(Qt::WindowNoState);
  ASSERT_TRUE(spinUntil([&] { return delegate->model().active(); }));
  ASSERT_TRUE(spinUntil([&] { return refreshes() == 1; }));
  // Activation while a window is in view: one refresh each time.
  delegate->becameActive();
  ASSERT_TRUE(spinUntil([&] { return refreshes() == 2; }));
  spinFor(std::chrono::milliseconds(30));
  EXPECT_EQ(refreshes(), 2);
}

TEST_F(AppDelegateTest, QuittingPublishesTheNoticeTexts) {
  delegate->launch({u"TolvoVPN"_qs});
  const QString key = u"tunnel.notice.SERVER_UNREACHABLE"_qs;
  bench.defaults->remove(key);
  delegate->willTerminate();
  EXPECT_TRUE(bench.defaults->contains(key));
}

}  // namespace
}  // namespace mac
