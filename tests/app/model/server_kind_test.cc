// The server-type setting and the kind in force: how the settings, the memory and the
// allowance decide it, what a change does to the tunnel, the one-time migration, the
// published targets, and the connect-road pieces they share.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTimeZone>

#include "app/model/fakes.h"
#include "core/keys.h"
#include "shared/protocol_memory.h"

namespace model {
namespace {

using namespace Qt::StringLiterals;
using testing::drainEvents;
using testing::location;
using testing::locations;
using testing::ModelBench;
using testing::rowKey;

// Only what decides the kind varies here: whether "auto" is on offer, whether the stealth
// allowance is used up, and when its cycle ends. The plan is active and serving in each case, so a
// test that needs otherwise changes the result itself.
core::Entitlement entitlement(bool autoOffered, bool exhausted = false,
                              std::optional<QDateTime> cycleEnd = std::nullopt) {
  core::Entitlement e;
  e.status = u"active"_s;
  e.serving = true;
  e.serverTime = QDateTime(QDate(2026, 12, 1), QTime(12, 0), QTimeZone::utc());
  e.fetchedAt = e.serverTime;
  e.features = core::Features{autoOffered};
  e.stealth.exhausted = exhausted;
  e.cycleEnd = cycleEnd;
  return e;
}

// Both times are the same and no pin is set. Tests that need a pinned entry add pinnedUntil
// afterwards, and those that check the order by last use choose it through `at`.
shared::AutoEntry remembered(const QString& network, const char* kind, const QDateTime& at) {
  shared::AutoEntry e;
  e.network = network;
  e.kind = QString::fromUtf8(kind);
  e.since = at;
  e.usedAt = at;
  return e;
}

// Stands for the row the tunnel runs on, which a change of kind is compared with to choose between
// keeping the tunnel and restarting it.
core::ConnectResult running(const char* id, const char* kind) {
  core::ConnectResult r;
  r.locationId = QString::fromUtf8(id);
  r.kind = QString::fromUtf8(kind);
  return r;
}

class ServerKindTest : public ::testing::Test {
 protected:
  ServerKindTest() { bench.instantService = true; }

  // The store belongs to the bench and outlives each model made from it. What one pass of a loop
  // writes is there for the next model unless the test removes it.
  core::Defaults& d() { return *bench.defaults; }

  // Connect requests the model made, each as its row's id and kind (empty: automatic).
  [[nodiscard]] QList<QVariantList> connects() const {
    // The list grows over the life of the bench, so a test that loops over cases clears
    // bench.calls first. One automatic request shows as a list holding one empty list, which
    // differs from no request at all.
    QList<QVariantList> out;
    for (const auto& c : bench.calls) {
      if (c.name == u"connectTo") out.push_back(c.args);
    }
    return out;
  }

  ModelBench bench;
};

// The decision runs in steps. A used-up allowance in a running cycle gives normal. Without "auto"
// on offer the switch alone decides. With it, a chosen type wins; on "auto" the entry for the
// current network decides, then stealthUntil, and otherwise the kind is normal. networkKind gives
// the answer of the last two alone, so it can differ from the kind in force.
TEST_F(ServerKindTest, TheKindInForceFollowsTheSettingsTheMemoryAndTheAllowance) {
  const QDateTime now = bench.now;
  struct Case {
    const char* name;
    std::optional<core::Entitlement> plan;
    const char* serverType;
    bool stealthOn;
    std::optional<const char*> entryKind;  // remembered for "other|none"
    std::optional<QDateTime> stealthUntil;
    const char* networkKind;
    const char* effective;
  };
  // Both time limits exclude their own moment: stealthUntil one second ahead gives stealth, but
  // equal to now it gives normal, and a cycle that ends now no longer holds back stealth. A
  // used-up allowance without a cycle end holds nothing back either.
  const Case cases[] = {
      {"without auto the switch decides, off", entitlement(false), "stealth", false, "stealth",
       std::nullopt, "stealth", "normal"},
      {"without auto the switch decides, on", entitlement(false), "normal", true, std::nullopt,
       std::nullopt, "normal", "stealth"},
      {"no entitlement: the switch alone", std::nullopt, "normal", true, std::nullopt, std::nullopt,
       "normal", "stealth"},
      {"auto: stealth chosen", entitlement(true), "stealth", false, "normal", std::nullopt,
       "normal", "stealth"},
      {"auto: normal chosen", entitlement(true), "normal", true, "stealth", std::nullopt, "stealth",
       "normal"},
      {"auto: the network's entry", entitlement(true), "auto", false, "stealth", std::nullopt,
       "stealth", "stealth"},
      {"auto: an entry outweighs stealthUntil", entitlement(true), "auto", true, "normal",
       now.addDays(1), "normal", "normal"},
      {"auto: no entry, until stealthUntil", entitlement(true), "auto", false, std::nullopt,
       now.addSecs(1), "stealth", "stealth"},
      {"auto: no entry, stealthUntil reached", entitlement(true), "auto", true, std::nullopt, now,
       "normal", "normal"},
      {"allowance used up in a running cycle", entitlement(false, true, now.addDays(3)), "auto",
       true, std::nullopt, std::nullopt, "normal", "normal"},
      {"allowance used up, cycle ended", entitlement(false, true, now), "auto", true, std::nullopt,
       std::nullopt, "normal", "stealth"},
      {"allowance used up, no cycle end", entitlement(false, true), "auto", true, std::nullopt,
       std::nullopt, "normal", "stealth"},
  };
  for (const Case& c : cases) {
    // Some cases leave keys unset, and an entry or a stealthUntil left from the case before would
    // then decide in their place.
    for (const QString& k : d().keys()) d().remove(k);
    if (c.plan) d().setCodable(core::keys::entitlement, *c.plan);
    d().setText(u"serverType"_s, QString::fromUtf8(c.serverType));
    d().setBoolean(u"stealthOn"_s, c.stealthOn);
    if (c.entryKind) {
      // A pin that ended still decides: the list is taken as held.
      auto e = remembered(u"other|none"_s, *c.entryKind, now.addDays(-2));
      e.pinnedUntil = now.addDays(-1);
      d().setCodable(core::keys::serverTypeNetworks, QList<shared::AutoEntry>{e});
    }
    if (c.stealthUntil) d().set(core::keys::serverTypeStealthUntil, *c.stealthUntil);
    // The model is made only once the store is filled, so each case is a fresh start on stored
    // state.
    const auto m = bench.make();
    EXPECT_EQ(m->networkKind(), QString::fromUtf8(c.networkKind)) << c.name;
    EXPECT_EQ(m->effectiveKind(), QString::fromUtf8(c.effective)) << c.name;
  }
}

// The changes build on each other, so their order matters: each expected kind follows from what
// the earlier steps left behind. The signal tells of a changed input, not of a changed kind, and
// several steps expect it while the kind stays normal.
TEST_F(ServerKindTest, TheKindIsToldWhenAnyOfItsInputsChanges) {
  const auto m = bench.make();
  m->setEntitlement(entitlement(true));
  QSignalSpy told(m.get(), &AppModel::effectiveKindChanged);
  const auto expectTold = [&](const char* what, const std::function<void()>& change,
                              const char* kind) {
    told.clear();
    change();
    // A change may reach the model through the event loop, so the count is read only after the
    // queue is empty. At least one signal is asked for, leaving a change free to tell more than
    // once.
    drainEvents();
    EXPECT_GE(told.count(), 1) << what;
    EXPECT_EQ(m->effectiveKind(), QString::fromUtf8(kind)) << what;
  };
  // This goes into the store behind the model's back; reloadAuto in the next step is what makes
  // the model take it up.
  d().setCodable(core::keys::serverTypeNetworks,
                 QList<shared::AutoEntry>{remembered(u"wifi|AS7"_s, "stealth", bench.now)});
  expectTold(
      "the memory", [&] { m->reloadAuto(); }, "normal");  // not this network yet
  expectTold(
      "the interface",
      [&] {
        PathReport wifi{true, {{shared::InterfaceType::WiFi}, {shared::InterfaceType::WiFi}}};
        bench.monitor->handler(wifi);
      },
      "normal");
  // The interface and its stored network together form the key "wifi|AS7", which now matches the
  // remembered entry and turns the kind to stealth.
  expectTold(
      "its stored network", [&] { d().setText(u"clientNetwork.wifi"_s, u"AS7"_s); }, "stealth");
  expectTold(
      "the server type", [&] { m->assignServerType(model::ServerType::normal); }, "normal");
  // This takes "auto" off offer, so from here on the switch alone decides. It is still off, hence
  // normal, until the next step turns it on.
  expectTold(
      "the entitlement", [&] { m->setEntitlement(entitlement(false)); }, "normal");
  expectTold(
      "the switch", [&] { m->setStealthOn(true); }, "stealth");
  // With "auto" off offer and the switch on, neither this removal nor a stealthUntil of now can
  // alter the kind. The step checks only that the change is told.
  d().remove(u"clientNetwork.wifi"_s);
  expectTold(
      "stealthUntil", [&] { d().set(core::keys::serverTypeStealthUntil, bench.now); }, "stealth");
  // Another interface's network is no input.
  told.clear();
  // The monitor last reported Wi-Fi, so the network stored for "other" takes no part in the key.
  d().setText(u"clientNetwork.other"_s, u"AS9"_s);
  drainEvents();
  EXPECT_EQ(told.count(), 0);
}

TEST_F(ServerKindTest, TheSameServerTypeChangesNothing) {
  const auto m = bench.make();
  // A move to normal is the one notice that a real change of type clears, so finding it afterwards
  // proves that the call did nothing. The type is automatic from the start.
  m->setServerNotice(ServerNotice::toNormal(rowKey("de-fra", "normal"), u"wifi|AS7"_s));
  m->setServerType(model::ServerType::automatic);
  drainEvents();
  EXPECT_TRUE(bench.service.calls.isEmpty());
  EXPECT_EQ(bench.tunnel->disarms, 0);
  EXPECT_TRUE(m->serverNotice());
}

TEST_F(ServerKindTest, AChosenServerTypeClearsOnlyAMoveToNormal) {
  const auto toNormal = ServerNotice::toNormal(rowKey("de-fra", "normal"), u"wifi|AS7"_s);
  const ServerNotice kept[] = {ServerNotice::toStealth(rowKey("de-fra", "stealth")),
                               ServerNotice::busyStealth(rowKey("de-fra", "stealth")),
                               ServerNotice::migrated()};
  const auto m = bench.make();
  for (const ServerNotice& notice : kept) {
    m->setServerNotice(notice);
    // Each pass must be a real change or it would prove nothing. Starting from automatic, the type
    // goes to normal, then stealth, then normal again.
    m->setServerType(m->serverType() == model::ServerType::normal ? model::ServerType::stealth
                                                                  : model::ServerType::normal);
    EXPECT_EQ(m->serverNotice(), notice);
  }
  m->setServerNotice(toNormal);
  // The loop leaves the type at normal, so this is a change too, and it clears the notice even
  // though the new type is not a fixed kind.
  m->setServerType(model::ServerType::automatic);
  EXPECT_FALSE(m->serverNotice());
}

TEST_F(ServerKindTest, AChangeThatKeepsTheKindOnlyReloadsTheLocations) {
  const auto m = bench.make();
  m->setAcceptedPrivacy(kCurrentPrivacyVersion);
  m->setConn(Conn::connected());
  // The switch sets the kind to stealth here and leaves the tunnel alone, unlike setStealth, which
  // also acts on the tunnel. With no entitlement the switch keeps deciding, whatever the server
  // type below says.
  m->setStealthOn(true);
  // Without "auto" on offer the server type changes no kind.
  m->setServerType(model::ServerType::stealth);
  drainEvents();
  // Without this the loop would pass on an empty list. If-None-Match must be absent because a
  // server may answer it with "not modified" and no body.
  ASSERT_FALSE(bench.service.calls.isEmpty());
  for (const auto& request : bench.service.calls) {  // a GET without an answer goes twice
    EXPECT_EQ(request.path, u"/v1/locations"_s);
    EXPECT_FALSE(request.header("If-None-Match"));  // forced
  }
  EXPECT_EQ(bench.tunnel->stops + bench.tunnel->disarms, 0);
  EXPECT_TRUE(bench.tunnel->kept.isEmpty());
  EXPECT_EQ(m->conn(), Conn::connected());
}

// The restart has two halves. Inside the call the model goes to connecting, takes a new attempt
// number and stops the tunnel; the connect request goes out only once the event loop runs.
TEST_F(ServerKindTest, TurningStealthOffWhileConnectedRestartsOnTheSameLocation) {
  struct Case {
    const char* name;
    QList<core::Location> list;
    QVariantList connectsTo;
  };
  // The first case keeps the location though its normal row is both locked and unavailable, since
  // being listed is enough to stay on it. With no normal row at all the request names nothing and
  // the choice is automatic.
  const Case cases[] = {
      {"listed normally, though locked and unavailable",
       locations({{"nl-ams", "stealth"}, {"nl-ams", "normal", 0.5, false, false, true}}),
       {u"nl-ams"_s, u"normal"_s}},
      {"not listed normally: the automatic choice", locations({{"nl-ams", "stealth"}}), {}},
  };
  for (const Case& c : cases) {
    // Requests and stops pile up in the shared bench, so they start from zero in each case. The
    // disarms need no reset because none is expected in either case.
    bench.calls.clear();
    bench.tunnel->stops = 0;
    const auto m = bench.make();
    m->setLocations(c.list);
    m->setStealthOn(true);
    m->setConn(Conn::connected());
    m->setResult(running("nl-ams", "stealth"));
    bench.tunnel->state = core::TunnelStatus::connected;
    // The tunnel is down as soon as it is stopped, so the restart finds it down at its first look
    // and goes on to connect without pausing.
    bench.tunnel->onStop = [&] { bench.tunnel->state = core::TunnelStatus::disconnected; };
    // Read just before the change, so that the check below sees exactly one new attempt, not a
    // total that depends on the setup.
    const int attempt = ::model::testing::ledger(*m).attempt;
    m->setStealth(false);
    EXPECT_EQ(m->conn(), Conn::connecting()) << c.name;
    EXPECT_EQ(::model::testing::ledger(*m).attempt, attempt + 1) << c.name;
    EXPECT_EQ(bench.tunnel->stops, 1) << c.name;
    drainEvents();
    EXPECT_EQ(connects(), QList<QVariantList>{c.connectsTo}) << c.name;
    EXPECT_EQ(bench.tunnel->disarms, 0) << c.name;
  }
}

// The switch goes from stealth to normal, but the running row is normal already. The tunnel is
// then told to keep its connection, with neither a stop nor a new request, and reasserting counts
// as being up for this.
TEST_F(ServerKindTest, ATunnelAlreadyOnTheNewKindIsKept) {
  const auto m = bench.make();
  m->setStealthOn(true);
  m->setConn(Conn::reasserting());
  m->setResult(running("nl-ams", "normal"));  // the tunnel side moved it to normal
  m->setStealth(false);
  drainEvents();
  EXPECT_EQ(bench.tunnel->kept, QStringList{u"connect-nl-ams-normal"_s});
  EXPECT_EQ(bench.tunnel->stops, 0);
  EXPECT_TRUE(connects().isEmpty());
  EXPECT_EQ(m->conn(), Conn::reasserting());
}

TEST_F(ServerKindTest, WhileConnectingAChangeAlwaysRestarts) {
  const auto m = bench.make();
  m->setLocations(locations({{"nl-ams", "normal"}, {"nl-ams", "stealth"}}));
  m->setConn(Conn::connecting());
  // The row matches the new kind just as in the test above, and the state alone makes the
  // difference: a connection still being made is not kept, but stopped and asked for again.
  m->setResult(running("nl-ams", "stealth"));  // already the new kind, yet not up
  m->setStealth(true);
  EXPECT_EQ(bench.tunnel->stops, 1);
  drainEvents();
  EXPECT_TRUE(bench.tunnel->kept.isEmpty());
  // The parentheses around the inner list keep its comma from splitting the macro's arguments.
  EXPECT_EQ(connects(), QList<QVariantList>{(QVariantList{u"nl-ams"_s, u"stealth"_s})});
}

TEST_F(ServerKindTest, WhileDownAChangeOnlyDisarms) {
  for (const Conn& conn : {Conn::disconnected(), Conn::disconnecting(), Conn::error(u"x"_s)}) {
    bench.tunnel->disarms = 0;
    // The store outlives the model, so the switch set in the pass before would still be on.
    // setStealth(true) would then change nothing and the disarm would not come.
    d().remove(u"stealthOn"_s);
    const auto m = bench.make();
    m->setConn(conn);
    m->setStealth(true);
    drainEvents();
    EXPECT_EQ(bench.tunnel->disarms, 1);
    EXPECT_EQ(bench.tunnel->stops, 0);
    // The state stays as it was, so a shown error is not wiped by changing the switch.
    EXPECT_EQ(m->conn(), conn);
  }
}

// The migration needs an entitlement that offers "auto". Until then a call leaves both the type
// and the migrated flag untouched, so it can be made again later. With the switch off there is no
// stealth to carry over: the type becomes automatic, and no entries, no stealthUntil and no notice
// are written.
TEST_F(ServerKindTest, MigrationWaitsForAutoAndLeavesASwitchThatWasOffAlone) {
  const auto m = bench.make();
  m->assignServerType(model::ServerType::normal);
  m->migrateServerType(bench.now);  // no entitlement: pending
  m->setEntitlement(entitlement(false));
  m->migrateServerType(bench.now);
  EXPECT_EQ(m->serverType(), model::ServerType::normal);
  EXPECT_FALSE(d().contains(core::keys::serverTypeMigrated));

  m->setEntitlement(entitlement(true));
  m->migrateServerType(bench.now);
  EXPECT_EQ(m->serverType(), model::ServerType::automatic);
  EXPECT_EQ(d().get(core::keys::serverTypeMigrated), true);
  EXPECT_FALSE(d().contains(core::keys::serverTypeNetworks));
  EXPECT_FALSE(d().contains(core::keys::serverTypeStealthUntil));
  EXPECT_FALSE(m->serverNotice());

  // Once done, never again.
  m->assignServerType(model::ServerType::stealth);
  // The stored flag ends it here. Without that, each call would throw the user's later choice of
  // stealth back to automatic.
  m->migrateServerType(bench.now);
  EXPECT_EQ(m->serverType(), model::ServerType::stealth);
}

TEST_F(ServerKindTest, MigrationKeepsStealthOnKnownNetworksAndForAMonthElsewhere) {
  const QDateTime now = bench.now;
  auto pinned = remembered(u"wifi|AS1"_s, "normal", now.addDays(-3));
  pinned.pinnedUntil = shared::distantFuture();
  // One stored entry does not decode; the other two must outlive the rewrite.
  QByteArray stored = core::JSONEncoder::api().encode(QList<shared::AutoEntry>{pinned}).value();
  // Dropping the closing bracket reopens the encoded list. An entry with only a network and a kind
  // follows, then a complete one, then a new bracket, which gives three elements of which two
  // decode.
  stored.chop(1);
  stored += R"(,{"network":"wifi|AS2","kind":"stealth"},)" +
            core::JSONEncoder::api().encode(remembered(u"other|none"_s, "normal", now)).value() +
            "]";
  // Written as raw bytes, since encoding a list of entries could not produce the incomplete
  // element.
  d().setData(core::keys::serverTypeNetworks.name, stored);
  QList<shared::RememberedStep> memory;
  // The four steps name three networks. AS9 appears twice and must give one entry, and AS1 already
  // has a pinned entry that must stay normal. So two new stealth entries join the two stored ones,
  // making four.
  for (const char* network : {"wifi|AS9", "wifi|AS1", "other|AS3", "wifi|AS9"}) {
    memory.push_back(
        {QString::fromUtf8(network), u"normal"_s, {u"wireguard"_s, std::nullopt}, now});
  }
  d().setCodable(core::keys::protocolMemory, memory);
  d().setBoolean(u"stealthOn"_s, true);
  d().setCodable(core::keys::entitlement, entitlement(true));
  const auto m = bench.make();
  // The entry that does not decode is passed over by itself; it does not cost the whole list. The
  // test stops here if that fails, as the checks below build on it.
  ASSERT_EQ(m->autoNetworks().size(), 2);
  m->migrateServerType(now);

  QStringList keys;
  for (const auto& e : m->autoNetworks()) keys.push_back(e.network + u':' + e.kind);
  // The pin first; then by last use, the stored entry before the new ones of the same time.
  EXPECT_EQ(keys, (QStringList{u"wifi|AS1:normal"_s, u"other|none:normal"_s, u"other|AS3:stealth"_s,
                               u"wifi|AS9:stealth"_s}));
  // The list in memory and the stored one must agree after the rewrite, or the next start would
  // decide from other entries than this run.
  EXPECT_EQ(m->autoNetworks(), shared::AutoMemory::networks(d()));
  EXPECT_EQ(m->autoNetworks().front(), pinned);
  // 2,592,000 seconds are 30 days of 86,400.
  EXPECT_EQ(d().get(core::keys::serverTypeStealthUntil), now.addSecs(2'592'000));
  EXPECT_EQ(m->serverNotice(), ServerNotice::migrated());
  EXPECT_TRUE(m->stealthOn());
  EXPECT_EQ(m->serverType(), model::ServerType::automatic);
}

TEST_F(ServerKindTest, MigrationWithAnEmptyProtocolMemoryStillKeepsStealthForAMonth) {
  d().setBoolean(u"stealthOn"_s, true);
  d().setCodable(core::keys::entitlement, entitlement(true));
  const auto m = bench.make();
  m->migrateServerType(bench.now);
  EXPECT_TRUE(m->autoNetworks().isEmpty());
  EXPECT_EQ(d().get(core::keys::serverTypeStealthUntil), bench.now.addDays(30));
  EXPECT_EQ(m->serverNotice(), ServerNotice::migrated());
  // No entry matches the current network, so the kind comes from stealthUntil, which lies ahead.
  // Without it the move to automatic would have dropped this user to normal at once.
  EXPECT_EQ(m->effectiveKind(), u"stealth"_s);
}

// Location A is the selection of the kind in force. Each kind takes A when A has a usable row of
// that kind, else its own selection, else the fastest location. A alone is excused from being
// usable in the kind it was selected in.
TEST_F(ServerKindTest, TargetsNameOneLocationPerKind) {
  struct Case {
    const char* name;
    QList<core::Location> list;
    QMap<QString, core::RowKey> selections;
    bool stealthOn;
    QMap<QString, QString> targets;
  };
  // The third value of a row is its load, where less is faster: d at 0.2 beats c at 0.7. In the
  // first case b at 0.1 still loses to a at 0.9, because the twin of A goes before the fastest. In
  // the fourth, b keeps its stealth target though that row is unavailable, and its normal twin
  // displaces the selected a.
  const Case cases[] = {
      {"A usable in both kinds",
       locations({{"b", "stealth", 0.1}, {"a", "normal"}, {"a", "stealth", 0.9}}),
       {{u"normal"_s, rowKey("a", "normal")}},
       false,
       {{u"normal"_s, u"a"_s}, {u"stealth"_s, u"a"_s}}},
      {"A's stealth row locked: the stealth selection",
       locations({{"a", "normal"}, {"a", "stealth", 0.1, true, false, true}, {"c", "stealth"}}),
       {{u"normal"_s, rowKey("a", "normal")}, {u"stealth"_s, rowKey("c", "stealth")}},
       false,
       {{u"normal"_s, u"a"_s}, {u"stealth"_s, u"c"_s}}},
      {"A's stealth row locked, no stealth selection: the fastest",
       locations({{"a", "normal"},
                  {"a", "stealth", 0.1, true, false, true},
                  {"c", "stealth", 0.7},
                  {"d", "stealth", 0.2}}),
       {{u"normal"_s, rowKey("a", "normal")}},
       false,
       {{u"normal"_s, u"a"_s}, {u"stealth"_s, u"d"_s}}},
      {"the selection of the kind in force leads, and its twin outranks the other selection",
       locations({{"a", "normal"}, {"b", "normal"}, {"b", "stealth", 0.5, false}}),
       {{u"normal"_s, rowKey("a", "normal")}, {u"stealth"_s, rowKey("b", "stealth")}},
       true,
       {{u"normal"_s, u"b"_s}, {u"stealth"_s, u"b"_s}}},
      {"nothing listed", {}, {{u"normal"_s, rowKey("a", "normal")}}, false, {}},
  };
  for (const Case& c : cases) {
    const auto m = bench.make();
    m->setLocations(c.list);
    m->setSelections(c.selections);
    m->setStealthOn(c.stealthOn);
    // An old target is stored first, so that publishing has to replace the whole map. With nothing
    // listed the result is an empty map, not the old value left standing.
    d().set(core::keys::serverTypeTargets, {{u"normal"_s, u"old"_s}});
    m->publishTargets();
    EXPECT_EQ(d().get(core::keys::serverTypeTargets), c.targets) << c.name;
  }
}

// The first flag comes from the model's own entitlement and the second from the `serving` of the
// one handed in. The last two stand for the used-up allowance and the throttling, and hold only
// while the cycle runs: true one second before its end, false at the end itself.
TEST_F(ServerKindTest, TheGateReadsTheLiveEntitlementWhileItsCycleRuns) {
  const auto m = bench.make();
  const QDateTime now = bench.now;
  EXPECT_EQ(m->gate(std::nullopt, now), shared::AutoGate{});
  m->setEntitlement(entitlement(true));
  auto e = entitlement(false, true, now.addSecs(1));
  e.normal.throttled = true;
  // autoServerType is the model's own, whatever the entitlement handed in.
  EXPECT_EQ(m->gate(e, now), (shared::AutoGate{true, true, true, true}));
  EXPECT_EQ(m->gate(e, now.addSecs(1)), (shared::AutoGate{true, true, false, false}));
  // Without a cycle end no cycle counts as running, so the last two flags stay false although the
  // entitlement still says exhausted and throttled.
  e.cycleEnd.reset();
  e.serving = false;
  EXPECT_EQ(m->gate(e, now), (shared::AutoGate{true, false, false, false}));
}

// Asked for the row's own kind, the row only has to be listed. Asked for the other kind, its twin
// must be listed, available and unlocked, or there is no target; no other location is offered in
// its place.
TEST_F(ServerKindTest, TheAutoTargetIsTheRowOrItsUsableTwin) {
  const auto m = bench.make();
  m->setLocations(locations({{"a", "normal", 0.5, false},
                             {"a", "stealth"},
                             {"b", "normal"},
                             {"b", "stealth", 0.5, true, false, true},
                             {"c", "normal"},
                             {"c", "stealth", 0.5, false}}));
  struct Case {
    std::optional<core::RowKey> row;
    const char* kind;
    std::optional<core::RowKey> target;
  } cases[] = {
      {std::nullopt, "normal", std::nullopt},
      {rowKey("a", "normal"), "normal", rowKey("a", "normal")},  // unavailable, yet chosen
      {rowKey("z", "normal"), "normal", std::nullopt},
      {rowKey("a", "normal"), "stealth", rowKey("a", "stealth")},
      {rowKey("b", "normal"), "stealth", std::nullopt},  // locked twin
      {rowKey("c", "normal"), "stealth", std::nullopt},  // unavailable twin
      {rowKey("b", "stealth"), "normal", rowKey("b", "normal")},
      {rowKey("z", "stealth"), "normal", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(m->autoTarget(QString::fromUtf8(c.kind), c.row), c.target)
        << (c.row ? c.row->id + u'/' + c.row->kind : u"none"_s).toStdString() << " as " << c.kind;
  }
}

TEST_F(ServerKindTest, ARestartWaitsFiftyLooksForTheTunnelToGoDown) {
  const auto m = bench.make();
  // Since the tunnel stays in this state, the restart uses up its whole wait: 50 pauses of 100 ms,
  // five seconds in all, recorded by the bench. After that it starts anyway.
  bench.tunnel->state = core::TunnelStatus::disconnecting;  // never gets down
  int started = 0;
  m->restart([&] { ++started; });
  EXPECT_EQ(m->conn(), Conn::connecting());
  EXPECT_EQ(bench.tunnel->stops, 1);
  EXPECT_EQ(started, 0);  // not inside the call
  drainEvents();
  EXPECT_EQ(started, 1);
  EXPECT_EQ(bench.sleeps,
            std::vector<std::chrono::milliseconds>(50, std::chrono::milliseconds(100)));

  // Down at once: no pause. A newer attempt meanwhile: no start.
  bench.sleeps.clear();
  bench.tunnel->state = core::TunnelStatus::disconnected;
  m->restart([&] { ++started; });
  // The two callbacks add different amounts to tell them apart. From 1, the second alone gives 11;
  // had the overtaken first one run as well, the sum would be 12.
  m->restart([&] { started += 10; });
  drainEvents();
  EXPECT_EQ(started, 11);
  EXPECT_TRUE(bench.sleeps.empty());

  // Down after three pauses: the rest are not taken.
  bench.sleeps.clear();
  bench.tunnel->state = core::TunnelStatus::disconnecting;
  // The hook runs after a pause is recorded, so the tunnel goes down during the third one and the
  // next look ends the wait with three entries.
  bench.onSleep = [&] {
    if (bench.sleeps.size() == 3) bench.tunnel->state = core::TunnelStatus::disconnected;
  };
  m->setStillTrying(true);
  m->restart([&] { ++started; });
  // The flag is cleared inside the call, before the event loop runs, so the new attempt does not
  // begin as one still trying.
  EXPECT_FALSE(m->stillTrying());
  drainEvents();
  EXPECT_EQ(started, 12);
  EXPECT_EQ(bench.sleeps.size(), 3u);

  // A model gone meanwhile starts nothing.
  bench.tunnel->state = core::TunnelStatus::disconnecting;
  bench.onSleep = nullptr;
  auto doomed = bench.make();
  doomed->restart([&] { started += 100; });
  // The model goes while its restart is pending, before the event loop has run. The work left in
  // the queue must notice this, and must neither touch the model nor call the callback, which
  // would add 100.
  doomed.reset();
  drainEvents();
  EXPECT_EQ(started, 12);
}

}  // namespace
}  // namespace model
