// The tunnel bridge over fakes: messages and their deadlines, the debounced snapshot
// push, polling, status deliveries, stop reasons and the wipe.
#include "systemtunnel/tunnel_bridge.h"

#include "app/systemtunnel/fixture.h"

namespace systemtunnel {
namespace {

using core::TunnelStatus;
using extension::TunnelReply;
using extension::TunnelRequest;
using testing::BackEnd;
using testing::FakeConfiguration;
using testing::FakeConnection;
using testing::settle;

const QString kRef = QStringLiteral("connect-de-fra-normal");

// A back end with a started tunnel in the given status.
struct Started : BackEnd {
  // The result is checked with EXPECT because a fatal ASSERT returns from the function and cannot
  // be used in a constructor.
  explicit Started(VpnStatus status = VpnStatus::connected) {
    EXPECT_TRUE(QCoro::waitFor(tunnel->start(credentials(), kRef, false)));
    config().link.state = status;
    settle();  // the debounced pushes of the start's own changes
    // Clearing must come after settling. A debounced push that was still waiting would otherwise
    // arrive later and be counted as the test's own request.
    config().link.requests.clear();
  }
  TunnelBridge& bridge() { return tunnel->bridge(); }
  FakeConnection& link() { return config().link; }
  // The responder gives the same answer to each request until it is replaced. It holds a copy of
  // the reply, so changing the original later has no effect without another call.
  void replyWith(TunnelReply reply, std::chrono::milliseconds after = {}) {
    link().responder = [reply, after](const TunnelRequest&) {
      return std::pair{std::optional(*extension::plist::write(reply)), after};
    };
  }
  QStringList delivered;
  // The callback writes into this object's list, so the object has to outlive the deliveries it
  // was handed out for.
  TunnelBridge::Delivery deliver() {
    return [this](TunnelStatus s) { delivered.push_back(core::tunnelStatusWord(s)); };
  }
};

TEST(TunnelBridge, WithoutARunningTunnelNothingIsSent) {
  Started b(VpnStatus::disconnected);
  EXPECT_FALSE(QCoro::waitFor(b.bridge().sync()));
  EXPECT_FALSE(QCoro::waitFor(b.bridge().tryNormal(QStringLiteral("de-fra"))));
  // Either condition is enough to hold the message back: first the status is down, then the status
  // is connected but the session is missing.
  b.link().state = VpnStatus::connected;
  b.link().session = false;
  EXPECT_FALSE(QCoro::waitFor(b.bridge().sync()));
  EXPECT_TRUE(b.link().requests.isEmpty());
}

TEST(TunnelBridge, RequestsCarryTheAcknowledgementAndRepliesAreApplied) {
  Started b;
  // The identifier of the last batch taken is stored in the defaults and goes out as the
  // acknowledgement of the next request.
  b.defaults->setText(QStringLiteral("bridge.batch"), QStringLiteral("b-4"));
  b.defaults->setText(QStringLiteral("tunnel.notice.STEALTH_SWITCH"), QStringLiteral("Switched"));
  TunnelReply reply;
  reply.up = 10;
  reply.down = 20;
  reply.proto = QStringLiteral("wireguard");
  reply.tryTaken = true;
  reply.batch = extension::TunnelBatch{};
  reply.batch->id = QStringLiteral("b-5");
  reply.batch->notice = QStringLiteral("STEALTH_SWITCH");
  reply.batch->autoNotice = shared::AutoNotice{QStringLiteral("toNormal"), QStringLiteral("de-fra"),
                                               QStringLiteral("wifi|none")};
  b.replyWith(reply);
  EXPECT_EQ(QCoro::waitFor(b.bridge().sync()), (core::TunnelCounters{10, 20}));
  ASSERT_EQ(b.link().requests.size(), 1);
  EXPECT_EQ(b.link().requests.front()->ack, QStringLiteral("b-4"));
  EXPECT_EQ(b.defaults->text(QStringLiteral("tunnel.protocol")), QStringLiteral("wireguard"));
  EXPECT_EQ(b.defaults->text(QStringLiteral("bridge.batch")), QStringLiteral("b-5"));
  // The reply names a notice, and the text shown is looked up in the defaults under that name.
  EXPECT_EQ(b.posted, (QList<std::pair<QString, QString>>{
                          {QStringLiteral("stopped"), QStringLiteral("Switched")}}));
  EXPECT_EQ(b.moves.size(), 1);

  // The same reply comes back, but its batch b-5 is now the stored one, so it is acknowledged and
  // not applied a second time. The result is true because the reply says the try was taken.
  EXPECT_TRUE(QCoro::waitFor(b.bridge().tryNormal(QStringLiteral("de-fra"))));
  EXPECT_EQ(b.link().requests.back()->tryNormal, QStringLiteral("de-fra"));
  EXPECT_EQ(b.link().requests.back()->ack, QStringLiteral("b-5"));
  EXPECT_EQ(b.posted.size(), 1);  // the batch was taken once
  EXPECT_EQ(b.moves.size(), 1);   // the notice did not change
}

TEST(TunnelBridge, ALateAnswerCountsOnlyForAReapply) {
  Started b;
  TunnelReply reply;
  reply.proto = QStringLiteral("vless-reality");
  b.replyWith(reply, std::chrono::milliseconds(25));  // 2.5 s at the tests' scale
  // The sync stops waiting before the 25 ms are over, and nothing from the reply is stored.
  EXPECT_FALSE(QCoro::waitFor(b.bridge().sync()));
  EXPECT_FALSE(b.defaults->contains(QStringLiteral("tunnel.protocol")));

  b.bridge().reapply();
  // A reapply waits up to 10 seconds, 100 ms at this scale, so an answer after 25 ms is in time
  // and its protocol is stored.
  settle(60);
  EXPECT_TRUE(b.link().requests.back()->reapply);
  EXPECT_EQ(b.defaults->text(QStringLiteral("tunnel.protocol")), QStringLiteral("vless-reality"));
}

TEST(TunnelBridge, AReapplyWithoutAnAnswerForgetsTheSnapshotItCarried) {
  Started b;
  b.vault.values[QStringLiteral("wg-private-key")] = QByteArray(32, 'w');  // no push of its own
  b.link().responder = nullptr;
  b.bridge().reapply();
  // The snapshot counts as sent as soon as the reapply goes out, before an answer is known, so a
  // missing answer has to undo this.
  ASSERT_TRUE(b.bridge().sent());
  // 150 ms is past the 100 ms that the 10-second limit takes here, so the request has been given
  // up by now.
  settle(150);  // past the 10-second limit at the tests' scale
  ASSERT_EQ(b.link().requests.size(), 1);
  EXPECT_TRUE(b.link().requests.front()->snapshot);
  EXPECT_FALSE(b.bridge().sent());

  b.replyWith(TunnelReply{});
  // The contents have not changed since the reapply. The push sends them anyway, because the
  // bridge no longer holds a sent snapshot to compare with.
  QCoro::waitFor(b.bridge().push());
  ASSERT_EQ(b.link().requests.size(), 2);
  EXPECT_TRUE(b.link().requests.back()->snapshot);  // sent again, not taken as delivered
}

TEST(TunnelBridge, RepliesAreDroppedWithoutAConnectToken) {
  Started b;
  TunnelReply reply;
  reply.proto = QStringLiteral("wireguard");
  b.replyWith(reply);
  // The key is still in the vault, but these two bytes are not valid UTF-8, so no token text can
  // be read and the reply counts for nothing.
  b.vault.values[QStringLiteral("connect-token")] = QByteArray("\xff\xfe");
  EXPECT_FALSE(QCoro::waitFor(b.bridge().sync()));
  EXPECT_FALSE(b.defaults->contains(QStringLiteral("tunnel.protocol")));
}

TEST(TunnelBridge, ABurstOfChangesSendsOneSnapshotAndOnlyWhenItChanged) {
  Started b;
  // The value alternates so that each write is a real change, and the ten changes within the
  // debounce time still end in one request.
  for (int i = 0; i < 10; ++i) {
    b.defaults->setText(QStringLiteral("protocol"),
                        i % 2 ? QStringLiteral("auto") : QStringLiteral("wireguard"));
  }
  settle(40);
  ASSERT_EQ(b.link().requests.size(), 1);
  EXPECT_TRUE(b.link().requests.front()->snapshot);

  // This key is not part of the snapshot, so the change leads to a comparison that finds nothing
  // new.
  b.defaults->setText(QStringLiteral("lastGoodHost"), QStringLiteral("api9.tolvo.org"));
  settle(40);
  EXPECT_EQ(b.link().requests.size(), 1);

  // A push without an answer forgets what was sent, so the next one sends again.
  b.link().responder = nullptr;
  QCoro::waitFor(b.bridge().push());
  EXPECT_EQ(b.link().requests.size(), 1);  // unchanged: nothing to send
  b.defaults->setBoolean(QStringLiteral("directSites"), true);
  // The wait covers both the debounce and the deadline of the unanswered request, after which the
  // sent snapshot is forgotten.
  settle(60);
  EXPECT_EQ(b.link().requests.size(), 2);
  EXPECT_FALSE(b.bridge().sent());
}

TEST(TunnelBridge, PollsEverySecondWhileConnectingAndStopsWhenDown) {
  Started b(VpnStatus::connecting);
  b.bridge().changed(TunnelStatus::connecting, b.deliver());
  // One second lasts 10 ms here, so 65 ms leave room for several polls. The check asks for at
  // least two because timers do not fire at exact moments.
  settle(65);
  const auto polled = b.link().requests.size();
  EXPECT_GE(polled, 2);
  EXPECT_TRUE(b.defaults->contains(QStringLiteral("bridge.session")));
  // The connection's state changes before the bridge is told, as both have to agree that the
  // tunnel is down.
  b.link().state = VpnStatus::disconnected;
  b.bridge().changed(TunnelStatus::disconnected, b.deliver());
  settle(40);
  // The count taken before the disconnect must not grow, which shows that polling ended with the
  // session.
  EXPECT_EQ(b.link().requests.size(), polled);
  EXPECT_EQ(b.delivered,
            (QStringList{QStringLiteral("connecting"), QStringLiteral("disconnected")}));
  EXPECT_FALSE(b.defaults->contains(QStringLiteral("bridge.session")));
}

TEST(TunnelBridge, DisconnectingIsShownOnlyOutsideASession) {
  Started b(VpnStatus::connecting);
  // No session exists yet, so this disconnecting is shown. The connecting after it opens one, and
  // the second disconnecting is swallowed: four changes, three deliveries.
  b.bridge().changed(TunnelStatus::disconnecting, b.deliver());
  b.bridge().changed(TunnelStatus::connecting, b.deliver());
  b.bridge().changed(TunnelStatus::disconnecting, b.deliver());
  b.link().state = VpnStatus::disconnected;
  b.bridge().changed(TunnelStatus::disconnected, b.deliver());
  settle(40);
  EXPECT_EQ(b.delivered, (QStringList{QStringLiteral("disconnecting"), QStringLiteral("connecting"),
                                      QStringLiteral("disconnected")}));
}

class StopReasons : public ::testing::Test {
 protected:
  void stopWith(qint64 code, QVariantMap info) {
    // The error has to be in place before the change is reported, because the bridge looks up the
    // reason while handling the disconnect.
    b.link().lastError = extension::ProviderError{QStringLiteral("org.tolvo.tunnel"), code, info};
    b.link().state = VpnStatus::disconnected;
    b.bridge().changed(TunnelStatus::disconnected, b.deliver());
    settle(30);
  }
  Started b{VpnStatus::connecting};
};

TEST_F(StopReasons, AReasonStopAfterTheTunnelWasUp) {
  // Connecting opens the session, and connected marks the tunnel as having been up; the stop time
  // is recorded only after both.
  b.bridge().changed(TunnelStatus::connecting, b.deliver());
  b.link().state = VpnStatus::connected;
  b.bridge().changed(TunnelStatus::connected, b.deliver());
  settle(10);
  // Without the armed flag the reason would be stored but no hold would be set.
  b.defaults->setBoolean(QStringLiteral("onDemand.armed"), true);
  b.defaults->setText(QStringLiteral("tunnel.row"), QStringLiteral("de-fra|normal"));
  // The stop is dated 30 seconds after the clock that stamped the session, so it belongs to this
  // session.
  const QDateTime at = b.clock.addSecs(30);
  stopWith(10, {{QStringLiteral("at"), at},
                {QStringLiteral("row"), QStringLiteral("de-fra|normal")},
                {QStringLiteral("failures"), qint64(3)}});
  EXPECT_EQ(b.defaults->text(QStringLiteral("tunnel.stopReason")),
            QStringLiteral("SERVER_UNREACHABLE"));
  EXPECT_EQ(b.defaults->date(QStringLiteral("tunnel.stoppedItselfAt")), at);
  EXPECT_EQ(b.defaults->text(QStringLiteral("tunnel.stopRow")), QStringLiteral("de-fra|normal"));
  EXPECT_EQ(b.defaults->text(QStringLiteral("onDemand.hold")),
            QStringLiteral("SERVER_UNREACHABLE"));
  EXPECT_EQ(b.defaults->integer(QStringLiteral("onDemand.failures")), 3);
  // The stop also clears what described the running tunnel, while the row lives on under its own
  // stop key.
  EXPECT_FALSE(b.defaults->contains(QStringLiteral("tunnel.row")));
  EXPECT_FALSE(b.defaults->contains(QStringLiteral("bridge.session")));
  EXPECT_FALSE(b.bridge().wasUp());
}

TEST_F(StopReasons, BeforeTheTunnelWasUpNoStoppedItselfTime) {
  b.bridge().changed(TunnelStatus::connecting, b.deliver());
  settle(5);
  // The error carries no time, and the reason is still taken as this session's. As the tunnel was
  // never connected, no time is stored for having stopped itself.
  stopWith(11, {});
  EXPECT_EQ(b.defaults->text(QStringLiteral("tunnel.stopReason")), QStringLiteral("PLAN_EXPIRED"));
  EXPECT_FALSE(b.defaults->contains(QStringLiteral("tunnel.stoppedItselfAt")));
  EXPECT_FALSE(b.defaults->contains(QStringLiteral("onDemand.hold")));  // not armed
}

TEST_F(StopReasons, AStopOfAnEarlierSessionOnlyEndsThisOne) {
  b.bridge().changed(TunnelStatus::connecting, b.deliver());
  settle(5);
  b.defaults->setText(QStringLiteral("tunnel.protocol"), QStringLiteral("wireguard"));
  // One second before the session began means the error was left by an earlier one. The reason is
  // ignored, but the protocol and the session mark are still cleared.
  stopWith(10, {{QStringLiteral("at"), b.clock.addSecs(-1)}});
  EXPECT_FALSE(b.defaults->contains(QStringLiteral("tunnel.stopReason")));
  EXPECT_FALSE(b.defaults->contains(QStringLiteral("tunnel.protocol")));
  EXPECT_FALSE(b.defaults->contains(QStringLiteral("bridge.session")));
}

TEST(TunnelBridge, ConcurrentWipesSendOneRequestAndSaveOnce) {
  // The wipe goes out although the status is disconnected, a state in which a sync sends nothing.
  Started b(VpnStatus::disconnected);
  FakeConfiguration& c = b.config();
  const int saves = c.saveCalls;
  auto both = [&]() -> QCoro::Task<void> {
    // Both wipes are under way before either is awaited, so the second joins the first.
    auto first = b.bridge().wipe();
    auto second = b.bridge().wipe();
    co_await std::move(first);
    co_await std::move(second);
  };
  QCoro::waitFor(both());
  ASSERT_EQ(c.link.requests.size(), 1);
  EXPECT_TRUE(c.link.requests.front()->wipe);
  // The single additional save is the one that takes the store key out of the configuration. The
  // missing key then tells later calls that the wipe is done.
  EXPECT_EQ(c.saveCalls, saves + 1);
  EXPECT_FALSE(c.saved->protocol->providerConfiguration->contains(QStringLiteral("storeKey")));
  // Without a store key there is nothing to wipe.
  QCoro::waitFor(b.bridge().wipe());
  EXPECT_EQ(c.link.requests.size(), 1);
}

TEST(TunnelBridge, LoadedWithoutATokenWipesFirst) {
  Started b(VpnStatus::connected);
  b.vault.values.remove(QStringLiteral("connect-token"));
  TunnelReply reply;
  reply.proto = QStringLiteral("wireguard");
  b.replyWith(reply);
  QCoro::waitFor(b.bridge().loaded(TunnelStatus::connected));
  // Further requests may follow, so the count is a lower bound, and what matters is that the wipe
  // is the first of them.
  ASSERT_GE(b.link().requests.size(), 1);
  EXPECT_TRUE(b.link().requests.front()->wipe);
  EXPECT_FALSE(b.defaults->contains(QStringLiteral("tunnel.protocol")));
}

TEST(TunnelBridge, ATryOutcomeStaysOnlyWithItsRow) {
  Started b(VpnStatus::connected);
  b.defaults->setCodable(
      QStringLiteral("tunnel.tryOutcome"),
      shared::NormalTry::Outcome{QStringLiteral("worked"), QStringLiteral("nl-ams"),
                                 QStringLiteral("de-fra")});
  TunnelReply reply;
  reply.row = QStringLiteral("de-fra|normal");  // the row comes with the reply the sync takes
  b.replyWith(reply);
  QCoro::waitFor(b.bridge().loaded(TunnelStatus::connected));
  EXPECT_TRUE(b.defaults->contains(QStringLiteral("tunnel.tryOutcome")));
  // The row de-fra|normal matched the location stored last in the outcome, which therefore stayed.
  // A row for nl-ams drops it, even though nl-ams is also one of its values.
  reply.row = QStringLiteral("nl-ams|stealth");
  b.replyWith(reply);
  QCoro::waitFor(b.bridge().loaded(TunnelStatus::connected));
  EXPECT_FALSE(b.defaults->contains(QStringLiteral("tunnel.tryOutcome")));
}

// An immediate send failure reaches the callers in the same form as silence: no counters from the
// sync, and false from the try.
TEST(TunnelBridge, ASendThatFailsAtOnceIsNoReply) {
  Started b;
  b.link().failSend = true;
  EXPECT_FALSE(QCoro::waitFor(b.bridge().sync()));
  EXPECT_FALSE(QCoro::waitFor(b.bridge().tryNormal(QStringLiteral("de-fra"))));
}

TEST(TunnelBridge, TheStoreKeyIsTheConfigurationsOrFresh) {
  // No configuration exists here, so the key is a newly made one, which these fakes fill with 'k'.
  BackEnd fresh;
  EXPECT_EQ(fresh.tunnel->bridge().storeKey(), QByteArray(32, 'k'));
  Started b(VpnStatus::disconnected);
  EXPECT_EQ(b.bridge().storeKey(), QByteArray(32, 'k'));
  // The protocol is copied, changed and put back into the live state. Reading 'z' afterwards shows
  // that the key comes from the configuration and not from a value kept since the start.
  auto p = b.config().now.protocol;
  p->providerConfiguration->insert(QStringLiteral("storeKey"), QByteArray(32, 'z'));
  b.config().now.protocol = p;
  EXPECT_EQ(b.bridge().storeKey(), QByteArray(32, 'z'));
}

}  // namespace
}  // namespace systemtunnel
