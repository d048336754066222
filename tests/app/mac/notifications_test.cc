// The delegate's local notifications over a fake notifier: stops told once, the retry of an
// invalid token, moves back to a normal server, a window in view, and the user's answers.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QWindow>

#include "app/harness/qt_printers.h"
#include "app/mac/fakes.h"
#include "app/model/fakes.h"
#include "core/json.h"
#include "core/keys.h"
#include "core/l10n.h"
#include "mac/app_delegate.h"
#include "mac/local_notices.h"
#include "shared/config_store.h"

namespace mac {
namespace {

using model::Conn;
using model::testing::ModelBench;
using model::testing::spinFor;
using model::testing::spinUntil;
using testing::FakeNotifier;
using testing::FakeShell;

QString en(const QString& key) { return core::L10n::shared().entry(key, u"en"_qs).value(); }

class NotificationsTest : public ::testing::Test {
 protected:
  void SetUp() override { core::L10n::shared().setLang(u"en"_qs); }
  void TearDown() override {
    // The refreshes begun meanwhile end before the model goes.
    spinFor(std::chrono::milliseconds(50));
    QGuiApplication::setQuitOnLastWindowClosed(true);
  }

  model::AppModel& m() { return delegate->model(); }
  core::Defaults& d() { return *bench.defaults; }

  // Launched and started, with the automatic server type or without.
  void launch(bool autoOn) {
    delegate = std::make_unique<AppDelegate>(testing::homeModel(bench, autoOn), shell, &notifier);
    // Each refresh presents the update state first.
    bench.watchPresentations(delegate->model());
    delegate->openMainWindow = [this] { shell.log.append(u"open"_qs); };
    delegate->launch({u"TolvoVPN"_qs});
    ASSERT_TRUE(spinUntil([&] { return delegate->started(); }));
    spinFor(std::chrono::milliseconds(20));
    notifier.posted.clear();
  }

  // The connection goes from `from` to `to` while the tunnel side has `reason` recorded.
  void stop(const Conn& from, const Conn& to, const QString& reason) {
    m().setConn(from);
    d().set(core::keys::tunnelStopReason, reason);
    m().setConn(to);
    spinFor(std::chrono::milliseconds(20));
  }

  ModelBench bench;
  FakeShell shell;
  FakeNotifier notifier;
  std::unique_ptr<AppDelegate> delegate;
};

// With the automatic server type (true) or without.
class StopNoticeTest : public NotificationsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StopNoticeTest, AStopIsToldOnceWithAReconnectOnlyUnderTheAutomaticType) {
  const bool autoOn = GetParam();
  launch(autoOn);
  stop(Conn::connected(), Conn::error(u"SERVER_UNREACHABLE"_qs), u"SERVER_UNREACHABLE"_qs);
  ASSERT_EQ(notifier.posted.size(), 1);
  const NotificationRequest expected{
      .identifier = u"stopped"_qs,
      .title = en(u"app.name"_qs),
      .body = en(u"notification.stopped.SERVER_UNREACHABLE"_qs),
      .sound = true,
      .category = autoOn ? std::optional(u"serverType.reconnect"_qs) : std::nullopt};
  EXPECT_EQ(notifier.posted.front(), expected);
  // The following change tells nothing more; a stop reason when disconnected refreshes.
  const auto refreshes = [&] { return bench.callNames().count(u"presentUpdate"_qs); };
  const auto before = refreshes();
  m().setConn(Conn::disconnected());
  spinFor(std::chrono::milliseconds(20));
  EXPECT_EQ(notifier.posted.size(), 1);
  EXPECT_TRUE(spinUntil([&] { return refreshes() == before + 1; }));
}

INSTANTIATE_TEST_SUITE_P(AutomaticTypeOrNot, StopNoticeTest, ::testing::Bool());

TEST_F(NotificationsTest, OnlyAStopFromARunningOrOnDemandConnectionIsTold) {
  const struct {
    const char* name;
    Conn from;
    bool armed;
    const char* reason;
    std::optional<QString> body;
  } rows[] = {
      {"connecting, armed", Conn::connecting(), true, "SERVER_UNREACHABLE",
       en(u"notification.stopped.SERVER_UNREACHABLE"_qs)},
      {"connecting, not armed", Conn::connecting(), false, "SERVER_UNREACHABLE", std::nullopt},
      {"disconnected", Conn::disconnected(), true, "SERVER_UNREACHABLE", std::nullopt},
      {"reasserting", Conn::reasserting(), false, "PLAN_EXPIRED",
       en(u"notification.stopped.PLAN_EXPIRED"_qs)},
      {"location unavailable", Conn::connected(), false, "LOCATION_UNAVAILABLE",
       en(u"notification.stopped.MACHINE_FULL"_qs)},
      {"allowance used", Conn::connected(), false, "STEALTH_ALLOWANCE_USED",
       en(u"error.STEALTH_ALLOWANCE_USED.title"_qs)},
      // Nothing at the stop, but an error right after it is the retry failing.
      {"token invalid, straight to an error", Conn::connected(), false, "TOKEN_INVALID",
       en(u"notification.stopped.TOKEN_INVALID"_qs)},
  };
  launch(true);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    notifier.posted.clear();
    d().remove(core::keys::tunnelStopReason);
    d().set(core::keys::onDemandArmed, row.armed);
    // A change without a reason forgets the last one told.
    m().setConn(Conn::disconnecting());
    stop(row.from, Conn::error(QString::fromLatin1(row.reason)), QString::fromLatin1(row.reason));
    if (row.body) {
      ASSERT_EQ(notifier.posted.size(), 1);
      EXPECT_EQ(notifier.posted.front().body, *row.body);
    } else {
      EXPECT_TRUE(notifier.posted.isEmpty());
    }
  }
}

TEST_F(NotificationsTest, AnInvalidTokenIsToldOnlyWhenItsRetryFails) {
  launch(false);
  stop(Conn::connected(), Conn::connecting(), u"TOKEN_INVALID"_qs);
  EXPECT_TRUE(notifier.posted.isEmpty());
  m().setConn(Conn::error(u"TOKEN_INVALID"_qs));
  spinFor(std::chrono::milliseconds(20));
  ASSERT_EQ(notifier.posted.size(), 1);
  EXPECT_EQ(notifier.posted.front().body, en(u"notification.stopped.TOKEN_INVALID"_qs));
  EXPECT_EQ(notifier.posted.front().category, std::nullopt);
  // Told once: the retry is over.
  m().setConn(Conn::connecting());
  m().setConn(Conn::error(u"TOKEN_INVALID"_qs));
  spinFor(std::chrono::milliseconds(20));
  EXPECT_EQ(notifier.posted.size(), 1);

  // The retry works: nothing then, nor at a later error.
  notifier.posted.clear();
  d().remove(core::keys::tunnelStopReason);
  m().setConn(Conn::disconnected());
  stop(Conn::connected(), Conn::connecting(), u"TOKEN_INVALID"_qs);
  m().setConn(Conn::connected());
  spinFor(std::chrono::milliseconds(20));
  m().setConn(Conn::error(u"X"_qs));
  spinFor(std::chrono::milliseconds(20));
  EXPECT_TRUE(notifier.posted.isEmpty());
}

TEST_F(NotificationsTest, AConnectIsTimeStamped) {
  launch(false);
  ConnectTap::at.reset();
  m().setConn(Conn::connecting());
  spinFor(std::chrono::milliseconds(20));
  EXPECT_EQ(ConnectTap::at, bench.now);
}

TEST_F(NotificationsTest, NothingIsSentWhileAWindowIsInView) {
  launch(false);
  QWindow window;
  window.show();
  ASSERT_TRUE(spinUntil([&] { return window.isExposed(); }));
  delegate->mainWindowAppeared(&window);
  delegate->postStopped(u"stopped by the tunnel side"_qs);
  EXPECT_TRUE(notifier.posted.isEmpty());
  // An older stop notification in the desktop's list no longer holds.
  EXPECT_EQ(notifier.withdrawn, QStringList{u"stopped"_qs});
  window.setWindowStates(Qt::WindowMinimized);
  spinFor(std::chrono::milliseconds(20));
  delegate->postStopped(u"stopped by the tunnel side"_qs);
  ASSERT_EQ(notifier.posted.size(), 1);
  EXPECT_EQ(notifier.posted.front(),
            stopNotification(u"stopped by the tunnel side"_qs, std::nullopt));
  EXPECT_EQ(notifier.withdrawn, QStringList{u"stopped"_qs});
}

TEST_F(NotificationsTest, AMoveBackToANormalServerNamesItsCity) {
  launch(false);
  const shared::AutoNotice toNormal{u"toNormal"_qs, u"de-1"_qs, u"wifi|home"_qs};
  // Not published yet: nothing.
  d().remove(core::keys::tunnelNoticeMoveTitle);
  d().remove(core::keys::tunnelNoticeMoveBody);
  delegate->postMove(toNormal);
  EXPECT_TRUE(notifier.posted.isEmpty());

  m().publishNotices();
  core::ConnectResult answer;
  answer.locationId = u"de-1"_qs;
  answer.kind = u"normal"_qs;
  answer.machineId = u"m-1"_qs;
  answer.countryCode = u"DE"_qs;
  answer.city = core::LocalizedText{{u"en"_qs, u"Frankfurt"_qs}, {u"ru"_qs, u"Франкфурт"_qs}};
  answer.issuedAt = bench.now;
  ASSERT_TRUE(shared::ConfigStore::store(bench.vault, u"de-1"_qs, u"normal"_qs,
                                         core::JSONEncoder::api().encode(answer).value(), bench.now,
                                         d()));

  const QString title = en(u"serverType.toNormal.title"_qs);
  const struct {
    const char* name;
    shared::AutoNotice notice;
    bool notify;
    std::optional<QString> title;
  } rows[] = {
      {"a move to stealth", {u"toStealth"_qs, u"de-1"_qs, {}}, true, std::nullopt},
      {"move notices off", toNormal, false, std::nullopt},
      {"the stored city", toNormal, true, QString(title).replace(u"{city}"_qs, u"Frankfurt"_qs)},
      {"no stored answer",
       {u"toNormal"_qs, u"nl-1"_qs, {}},
       true,
       QString(title).replace(u"{city}"_qs, QString())},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    notifier.posted.clear();
    d().set(core::keys::serverTypeNotify, row.notify);
    delegate->postMove(row.notice);
    if (!row.title) {
      EXPECT_TRUE(notifier.posted.isEmpty());
      continue;
    }
    ASSERT_EQ(notifier.posted.size(), 1);
    const NotificationRequest expected{.identifier = u"serverType"_qs,
                                       .title = *row.title,
                                       .body = en(u"serverType.toNormal.body"_qs),
                                       .sound = false,
                                       .category = u"serverType.keepStealth"_qs};
    EXPECT_EQ(notifier.posted.front(), expected);
  }
}

TEST_F(NotificationsTest, StartUpRegistersTheActionsAndWithdrawsTheStopTexts) {
  launch(false);
  EXPECT_EQ(notifier.registrations, 1);
  const QList<NotificationCategory> expected{
      {u"serverType.keepStealth"_qs, {{u"keepStealth"_qs, en(u"serverType.keepStealth"_qs)}}},
      {u"serverType.reconnect"_qs, {{u"reconnect"_qs, en(u"serverType.reconnect"_qs)}}},
  };
  EXPECT_EQ(notifier.categories, expected);
  EXPECT_FALSE(d().contains(u"tunnel.notice.SERVER_UNREACHABLE"_qs));
  EXPECT_TRUE(d().contains(u"tunnel.notice.STEALTH_SWITCH"_qs));
}

TEST_F(NotificationsTest, AnAnswerRevealsTheMainWindowThenRunsItsAction) {
  launch(true);
  const auto connects = [&] { return bench.callNames().count(u"connectTo"_qs); };
  notifier.answer(u"stopped"_qs, u"default"_qs);
  EXPECT_EQ(shell.log, (QStringList{u"regular"_qs, u"activate"_qs, u"open"_qs}));
  EXPECT_EQ(connects(), 0);

  shell.log.clear();
  m().setConn(Conn::disconnected());
  notifier.answer(u"stopped"_qs, u"reconnect"_qs);
  EXPECT_EQ(shell.log, (QStringList{u"regular"_qs, u"activate"_qs, u"open"_qs}));
  EXPECT_EQ(connects(), 1);
}

}  // namespace
}  // namespace mac
