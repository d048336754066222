/*
 * Runs an AppModel against the fakes of a ModelBench: the defaults store, the vault, the service,
 * the tunnel, the daemon setup and the network monitor. A test typically seeds the store or a
 * fake, lets bench.make() build a model from it, assigns fields, and then reads what was stored,
 * signalled or called. The store outlives the model, so a second make() on the same bench acts as
 * a restart. Work that the model puts off runs only in drainEvents(), so a check before that call
 * shows what happened inside the assignment itself. Time is bench.now, which moves only when a
 * test moves it.
 */
#include "model/app_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QThread>

#include "app/harness/qml_view.h"
#include "app/model/fakes.h"
#include "core/keys.h"
#include "core/l10n.h"
#include "shared/direct_routes.h"

namespace model {
namespace {

using daemonclient::HelperSetup;
using testing::drainEvents;
using testing::ModelBench;
using testing::servingEntitlement;
using testing::someUser;
using testing::spinUntil;

// Builds the key of a server row, id first and kind second, the order in which the connectTo
// arguments are checked too.
core::RowKey row(const char* id, const char* kind) {
  return {QString::fromUtf8(id), QString::fromUtf8(kind)};
}

class AppModelTest : public ::testing::Test {
 protected:
  // The one store behind all models of a bench. Writing to it before make() seeds a model, and
  // reading it afterwards shows what the model wrote.
  core::Defaults& d() { return *bench.defaults; }
  ModelBench bench;
};

// ---- Loading ----

TEST_F(AppModelTest, AnEmptyStoreGivesEveryDefault) {
  const auto m = bench.make();
  EXPECT_FALSE(m->onboarded());
  EXPECT_FALSE(m->acceptedPrivacy());
  EXPECT_FALSE(m->user());
  EXPECT_FALSE(m->entitlement());
  EXPECT_TRUE(m->locations().isEmpty());
  EXPECT_TRUE(m->selections().isEmpty());
  EXPECT_EQ(m->protocolPref(), QStringLiteral("auto"));
  EXPECT_EQ(m->serverType(), model::ServerType::automatic);
  EXPECT_FALSE(m->stealthOn());
  EXPECT_TRUE(m->switchBack());
  EXPECT_FALSE(m->switchDuring());
  EXPECT_TRUE(m->notifyMoves());
  EXPECT_FALSE(m->killSwitch());
  EXPECT_FALSE(m->onDemand());
  EXPECT_TRUE(m->directSites());
  EXPECT_EQ(m->clientCountry(), QStringLiteral("ZZ"));
  EXPECT_EQ(m->interfaceType(), QStringLiteral("other"));
  EXPECT_TRUE(m->showRecents());
  EXPECT_EQ(m->theme(), QStringLiteral("system"));
  EXPECT_FALSE(m->shield());
  EXPECT_TRUE(m->dismissedBroadcasts().isEmpty());
  EXPECT_FALSE(m->deviceID());
  EXPECT_EQ(m->conn(), Conn::disconnected());
  EXPECT_TRUE(m->online());
  EXPECT_TRUE(m->active());
  EXPECT_FALSE(m->appUpdate());
  EXPECT_EQ(m->updateNow(), bench.now);
  // The default is a date more than a thousand years back, so comparing it with the present reads
  // as not blocked.
  EXPECT_LT(m->blockedUntil(), bench.now.addYears(-1000));
  EXPECT_EQ(::model::testing::ledger(*m).attempt, 0);
  // tunnelCameUp starts at -1 and attempt at 0, so on a new model the two do not match.
  EXPECT_EQ(::model::testing::ledger(*m).tunnelCameUp, -1);
  EXPECT_EQ(::model::testing::ledger(*m).attemptKind, QStringLiteral("normal"));
  EXPECT_EQ(m->stage(), Stage::onboarding);
  // A first run has nothing new to show, and records its build.
  EXPECT_FALSE(m->whatsNewPending());
  EXPECT_EQ(d().boolean(QStringLiteral("whatsNewPending")), false);
  EXPECT_EQ(d().integer(QStringLiteral("lastRunBuild")), ModelBench::kBuild);
  // Nothing else was written.
  EXPECT_THAT(d().keys(), ::testing::UnorderedElementsAre(QStringLiteral("whatsNewPending"),
                                                          QStringLiteral("lastRunBuild")));
}

TEST_F(AppModelTest, ConstructionAsksNothingOfTheServiceAndReadsOnlyTheDeviceId) {
  bench.vault.values.insert(QStringLiteral("device-id"), QByteArrayLiteral("dev-7"));
  const auto m = bench.make();
  drainEvents();
  // Checked after drainEvents(), so a request that construction had only put off would be counted
  // as well.
  EXPECT_TRUE(bench.service.calls.isEmpty());
  EXPECT_EQ(bench.vault.reads, 1);
  EXPECT_EQ(bench.vault.writes, 0);
  EXPECT_EQ(m->deviceID(), QStringLiteral("dev-7"));
  EXPECT_TRUE(bench.calls.empty());
  // The three are counts of calls and cannot be negative, so a sum of 0 means that none was made.
  EXPECT_EQ(bench.tunnel->arms + bench.tunnel->disarms + bench.tunnel->stops, 0);
}

TEST_F(AppModelTest, OnlyTheTwoNamedProtocolsAreAPreference) {
  // The comparison is exact: a different case ("WireGuard"), a part of a name ("vless") and the
  // empty text all load as "auto".
  struct Case {
    const char* stored;
    const char* loaded;
  } cases[] = {{"wireguard", "wireguard"},
               {"vless-reality", "vless-reality"},
               {"WireGuard", "auto"},
               {"vless", "auto"},
               {"", "auto"}};
  for (const auto& c : cases) {
    d().setText(QStringLiteral("protocol"), QString::fromUtf8(c.stored));
    const auto m = bench.make();
    EXPECT_EQ(m->protocolPref(), QString::fromUtf8(c.loaded)) << c.stored;
    // The stored text stays as it was.
    EXPECT_EQ(d().text(QStringLiteral("protocol")), QString::fromUtf8(c.stored));
  }
}

TEST_F(AppModelTest, TheServerTypeIsStoredAsItsTextAndUnknownTextLoadsAsAutomatic) {
  // As with the protocol, only the exact spelling counts: "Stealth" with a capital loads as
  // automatic, just like any unknown text.
  struct Case {
    const char* stored;
    model::ServerType loaded;
  } cases[] = {{"auto", model::ServerType::automatic}, {"stealth", model::ServerType::stealth},
               {"normal", model::ServerType::normal},  {"Stealth", model::ServerType::automatic},
               {"x", model::ServerType::automatic},    {"", model::ServerType::automatic}};
  for (const auto& c : cases) {
    d().setText(QStringLiteral("serverType"), QString::fromUtf8(c.stored));
    const auto m = bench.make();
    EXPECT_EQ(m->serverType(), c.loaded) << c.stored;
    // Loading leaves the stored text as it was.
    EXPECT_EQ(d().text(QStringLiteral("serverType")), QString::fromUtf8(c.stored));
  }
  // A choice writes the exact text the tunnel side and older builds read.
  const auto m = bench.make();
  for (const auto& [type, text] : {std::pair{model::ServerType::stealth, "stealth"},
                                   {model::ServerType::normal, "normal"},
                                   {model::ServerType::automatic, "auto"}}) {
    // The last case above left the empty text in the store, so this model starts at automatic.
    // With automatic at the end of the list, each of the three assignments is a real change.
    m->setServerType(type);
    EXPECT_EQ(d().text(QStringLiteral("serverType")), QString::fromUtf8(text));
  }
}

TEST_F(AppModelTest, UndecodableRecordsLoadAsNoneAndOnlyTheEntitlementIsRemoved) {
  // Three kinds of damage: valid JSON that does not decode as a user, text that is no JSON at all,
  // and a list whose one element lacks its fields. The bytes of user and locations must survive
  // the load, while the entitlement's key is removed.
  d().setData(QStringLiteral("user"), QByteArrayLiteral("{\"id\":1}"));
  d().setData(QStringLiteral("entitlement"), QByteArrayLiteral("not json"));
  d().setData(QStringLiteral("locations"), QByteArrayLiteral("[{}]"));
  d().setText(QStringLiteral("entitlementAt"), QStringLiteral("yesterday"));  // no date
  // The store is typed, so the text "true" is not read as a Boolean and the field keeps its
  // default, false.
  d().setText(QStringLiteral("onboarded"), QStringLiteral("true"));           // no Boolean
  const auto m = bench.make();
  EXPECT_FALSE(m->user());
  EXPECT_FALSE(m->entitlement());
  EXPECT_TRUE(m->locations().isEmpty());
  EXPECT_FALSE(m->entitlementAt());
  EXPECT_FALSE(m->onboarded());
  EXPECT_EQ(d().data(QStringLiteral("user")), QByteArrayLiteral("{\"id\":1}"));
  EXPECT_EQ(d().data(QStringLiteral("locations")), QByteArrayLiteral("[{}]"));
  EXPECT_FALSE(d().contains(QStringLiteral("entitlement")));
}

TEST_F(AppModelTest, AnEntitlementWithoutItsFetchTimeTakesTheStoredOne) {
  const QDateTime at(QDate(2026, 11, 30), QTime(8, 0), Qt::UTC);
  auto old = servingEntitlement();
  // Makes a record with no fetch time of its own, so the time can come only from the separate
  // entitlementAt key.
  old.fetchedAt.reset();
  d().setCodable(QStringLiteral("entitlement"), old);
  d().setDate(QStringLiteral("entitlementAt"), at);
  {
    const auto m = bench.make();
    ASSERT_TRUE(m->entitlement());
    EXPECT_EQ(m->entitlement()->fetchedAt, at);
    // The time that was filled in is also written back into the stored record, so the next load
    // finds it there and no longer needs entitlementAt.
    EXPECT_EQ(d().codable<core::Entitlement>(QStringLiteral("entitlement"))->fetchedAt, at);
  }
  // One that has its own is left alone, whatever "entitlementAt" says.
  d().setDate(QStringLiteral("entitlementAt"), at.addDays(1));
  // The record still carries 30 November from the first model while entitlementAt now says 1
  // December. The record's own time wins.
  const auto m = bench.make();
  EXPECT_EQ(m->entitlement()->fetchedAt, at);
}

TEST_F(AppModelTest, AnUpdateAnswerCountsOnlyForItsBuild) {
  core::AppUpdate update;
  update.channel = QStringLiteral("stable");
  update.status = QStringLiteral("available");
  // The answer was stored for the build before this one, so the model holds none. The key itself
  // stays in the store.
  update.build = ModelBench::kBuild - 1;
  d().setCodable(QStringLiteral("appUpdate"), update);
  EXPECT_FALSE(bench.make()->appUpdate());
  EXPECT_TRUE(d().contains(QStringLiteral("appUpdate")));
  update.build = ModelBench::kBuild;
  d().setCodable(QStringLiteral("appUpdate"), update);
  EXPECT_EQ(bench.make()->appUpdate(), update);
}

TEST_F(AppModelTest, WhatIsNewFollowsTheBuildOfTheLastRun) {
  struct Case {
    const char* name;
    std::optional<bool> storedPending;
    // None leaves the key out of the store, which is not the same as storing false or 0: the first
    // two cases depend on the last build being absent.
    std::optional<qint64> lastRun;
    bool privacyAccepted;
    bool pending;
  } cases[] = {
      {"first run", std::nullopt, std::nullopt, false, false},
      {"earlier user before builds were recorded", std::nullopt, std::nullopt, true, true},
      {"same build", std::nullopt, ModelBench::kBuild, true, false},
      {"older build", std::nullopt, ModelBench::kBuild - 1, false, true},
      {"newer build", false, ModelBench::kBuild + 1, true, false},
      {"a stored promise stands", true, ModelBench::kBuild, false, true},
  };
  for (const auto& c : cases) {
    // All cases share one store, and the model of the previous case wrote both keys into it, so it
    // has to be emptied first.
    for (const QString& key : d().keys()) d().remove(key);
    if (c.storedPending) d().setBoolean(QStringLiteral("whatsNewPending"), *c.storedPending);
    if (c.lastRun) d().setInteger(QStringLiteral("lastRunBuild"), *c.lastRun);
    if (c.privacyAccepted) d().setText(QStringLiteral("privacy"), QStringLiteral("2025-01-01"));
    const auto m = bench.make();
    // With no build recorded, accepted privacy terms tell an earlier user from a first run, so
    // only the former has something new to see. With a build recorded, a smaller one sets the flag
    // and an equal or greater one does not. A flag that is already stored as true stays true even
    // for the same build.
    EXPECT_EQ(m->whatsNewPending(), c.pending) << c.name;
    EXPECT_EQ(d().boolean(QStringLiteral("whatsNewPending")), c.pending) << c.name;
    // The running build is recorded in every case, also when the stored one was greater: kBuild +
    // 1 goes back to kBuild.
    EXPECT_EQ(d().integer(QStringLiteral("lastRunBuild")), ModelBench::kBuild) << c.name;
  }
}

// ---- Persistence ----

// Each persisted field: how to give it a value other than its default, and whether a
// new model reads it back.
struct Persisted {
  const char* key;
  // Takes the model at call time, so one entry can be applied to any number of models; the tests
  // call it twice on the same one.
  std::function<void(AppModel&)> set;
  std::function<bool(const AppModel&)> readBack;
};

// The lambdas that need a prepared value capture it by copy. The locals below are gone when the
// list is returned, so capturing them by reference would leave the entries dangling.
std::vector<Persisted> persistedFields() {
  const QDateTime when(QDate(2026, 12, 2), QTime(9, 30), Qt::UTC);
  core::Location loc;
  loc.locationId = QStringLiteral("de-fra");
  loc.kind = QStringLiteral("normal");
  loc.countryCode = QStringLiteral("DE");
  // An empty plan list is still a value and not none, so it is enough to have the key written. The
  // same holds for the shield settings.
  core::PlanList plans;
  core::Broadcast note;
  note.id = QStringLiteral("b-1");
  note.startsAt = when;
  note.endsAt = when.addDays(1);
  core::ShieldSettings shield;
  const QMap<QString, core::RowKey> selections{{QStringLiteral("normal"), row("de-fra", "normal")}};
  const QList<core::RowKey> rows{row("nl-ams", "stealth"), row("de-fra", "normal")};
  return {
      {"onboarded", [](AppModel& m) { m.setOnboarded(true); },
       [](const AppModel& m) { return m.onboarded(); }},
      {"privacy", [](AppModel& m) { m.setAcceptedPrivacy(kCurrentPrivacyVersion); },
       [](const AppModel& m) { return m.acceptedPrivacy() == kCurrentPrivacyVersion; }},
      {"user", [](AppModel& m) { m.setUser(someUser()); },
       [](const AppModel& m) { return m.user() == someUser(); }},
      {"entitlement", [](AppModel& m) { m.setEntitlement(servingEntitlement()); },
       [](const AppModel& m) { return m.entitlement() == servingEntitlement(); }},
      {"entitlementAt", [when](AppModel& m) { m.setEntitlementAt(when); },
       [when](const AppModel& m) { return m.entitlementAt() == when; }},
      {"locations", [loc](AppModel& m) { m.setLocations({loc}); },
       [loc](const AppModel& m) { return m.locations() == QList<core::Location>{loc}; }},
      {"plans", [plans](AppModel& m) { m.setPlans(plans); },
       [plans](const AppModel& m) { return m.plans() == plans; }},
      {"selection", [selections](AppModel& m) { m.setSelections(selections); },
       [selections](const AppModel& m) { return m.selections() == selections; }},
      {"favorites", [rows](AppModel& m) { m.setFavorites(rows); },
       [rows](const AppModel& m) { return m.favorites() == rows; }},
      {"recents", [rows](AppModel& m) { m.setRecents(rows); },
       [rows](const AppModel& m) { return m.recents() == rows; }},
      {"protocol", [](AppModel& m) { m.setProtocolPref(QStringLiteral("wireguard")); },
       [](const AppModel& m) { return m.protocolPref() == u"wireguard"; }},
      {"stealthOn", [](AppModel& m) { m.setStealthOn(true); },
       [](const AppModel& m) { return m.stealthOn(); }},
      {"tryNormalAfter", [when](AppModel& m) { m.setTryNormalAfter(when); },
       [when](const AppModel& m) { return m.tryNormalAfter() == when; }},
      {"serverType", [](AppModel& m) { m.assignServerType(model::ServerType::normal); },
       [](const AppModel& m) { return m.serverType() == model::ServerType::normal; }},
      {"serverType.switchBack", [](AppModel& m) { m.setSwitchBack(false); },
       [](const AppModel& m) { return !m.switchBack(); }},
      {"serverType.switchDuring", [](AppModel& m) { m.setSwitchDuring(true); },
       [](const AppModel& m) { return m.switchDuring(); }},
      {"serverType.notify", [](AppModel& m) { m.setNotifyMoves(false); },
       [](const AppModel& m) { return !m.notifyMoves(); }},
      {"killSwitch", [](AppModel& m) { m.setKillSwitch(true); },
       [](const AppModel& m) { return m.killSwitch(); }},
      {"onDemand.on", [](AppModel& m) { m.setOnDemand(true); },
       [](const AppModel& m) { return m.onDemand(); }},
      {"directSites", [](AppModel& m) { m.setDirectSites(false); },
       [](const AppModel& m) { return !m.directSites(); }},
      {"showRecents", [](AppModel& m) { m.setShowRecents(false); },
       [](const AppModel& m) { return !m.showRecents(); }},
      {"theme", [](AppModel& m) { m.setTheme(QStringLiteral("dark")); },
       [](const AppModel& m) { return m.theme() == u"dark"; }},
      {"vpnExplained", [](AppModel& m) { m.setVpnExplained(true); },
       [](const AppModel& m) { return m.vpnExplained(); }},
      {"changeBlockedUntil", [when](AppModel& m) { m.setChangeBlockedUntil(when); },
       [when](const AppModel& m) { return m.changeBlockedUntil() == when; }},
      {"shield", [shield](AppModel& m) { m.setShield(shield); },
       [shield](const AppModel& m) { return m.shield() == shield; }},
      {"broadcasts", [note](AppModel& m) { m.setBroadcasts({note}); },
       [note](const AppModel& m) { return m.broadcasts() == QList<core::Broadcast>{note}; }},
      {"broadcastsDismissed",
       [](AppModel& m) {
         // Assigned as b-2, b-1. A set has no order of its own, so the list is stored sorted, and
         // EachKeyHoldsItsForm expects b-1, b-2.
         m.setDismissedBroadcasts({QStringLiteral("b-2"), QStringLiteral("b-1")});
       },
       [](const AppModel& m) {
         return m.dismissedBroadcasts() ==
                QSet<QString>{QStringLiteral("b-1"), QStringLiteral("b-2")};
       }},
  };
}

TEST_F(AppModelTest, EachPersistedFieldIsWrittenOnEveryAssignmentAndReadBack) {
  for (const auto& field : persistedFields()) {
    const QString key = QString::fromUtf8(field.key);
    for (const QString& k : d().keys()) d().remove(k);
    {
      // This model ends with its scope before the next one is made, so what the second model holds
      // can have come only from the store.
      const auto m = bench.make();
      field.set(*m);
      ASSERT_TRUE(d().contains(key)) << field.key;
      // Kept as the raw stored value, so the second write is compared in its stored form, whatever
      // type the field has.
      const auto written = d().object(key);
      // Assigning the value the field already holds writes it again.
      d().remove(key);
      field.set(*m);
      EXPECT_EQ(d().object(key), written) << field.key;
    }
    const auto again = bench.make();
    EXPECT_TRUE(field.readBack(*again)) << field.key;
    // A field that loaded properly must also keep its key, or the value would last for one restart
    // only.
    EXPECT_TRUE(d().contains(key)) << field.key << " was removed by loading";
  }
}

TEST_F(AppModelTest, EachKeyHoldsItsForm) {
  const auto m = bench.make();
  // All fields are set on one model, so side effects between them count as well: turning stealth
  // on also moves tryNormalAfter.
  for (const auto& field : persistedFields()) field.set(*m);
  for (const char* key : {"onboarded", "stealthOn", "serverType.switchBack",
                          "serverType.switchDuring", "serverType.notify", "killSwitch",
                          "onDemand.on", "directSites", "showRecents", "vpnExplained"}) {
    // The reader gives an optional, so this asks whether a Boolean is there and not whether it is
    // true. serverType.switchBack is stored as false and passes.
    EXPECT_TRUE(d().boolean(QString::fromUtf8(key))) << key;
  }
  for (const char* key : {"privacy", "protocol", "serverType", "theme"}) {
    EXPECT_TRUE(d().text(QString::fromUtf8(key))) << key;
  }
  // shieldAt has no entry of its own in persistedFields(); assigning the shield writes it.
  for (const char* key : {"entitlementAt", "tryNormalAfter", "changeBlockedUntil", "shieldAt"}) {
    EXPECT_TRUE(d().date(QString::fromUtf8(key))) << key;
  }
  for (const char* key : {"user", "entitlement", "locations", "plans", "selection", "favorites",
                          "recents", "shield", "broadcasts"}) {
    // These records are stored as encoded bytes. A record stored in another form would give none
    // here.
    EXPECT_TRUE(d().data(QString::fromUtf8(key))) << key;
  }
  EXPECT_EQ(d().textList(QStringLiteral("broadcastsDismissed")),
            (QStringList{QStringLiteral("b-1"), QStringLiteral("b-2")}));
  // The selections are keyed by kind.
  EXPECT_EQ(d().data(QStringLiteral("selection")),
            QByteArrayLiteral(R"({"normal":{"id":"de-fra","kind":"normal"}})"));
}

TEST_F(AppModelTest, NoneRemovesTheKey) {
  const auto m = bench.make();
  // Every key is written first, so that its absence at the end shows a removal and not just that
  // nothing was ever stored.
  for (const auto& field : persistedFields()) field.set(*m);
  m->setAcceptedPrivacy(std::nullopt);
  m->setUser(std::nullopt);
  m->setEntitlement(std::nullopt);
  m->setEntitlementAt(std::nullopt);
  m->setPlans(std::nullopt);
  m->setTryNormalAfter(std::nullopt);
  m->setChangeBlockedUntil(std::nullopt);
  m->setShield(std::nullopt);
  // Nine keys for eight assignments: clearing the shield takes its time stamp, shieldAt, with it.
  for (const char* key : {"privacy", "user", "entitlement", "entitlementAt", "plans",
                          "tryNormalAfter", "changeBlockedUntil", "shield", "shieldAt"}) {
    EXPECT_FALSE(d().contains(QString::fromUtf8(key))) << key;
  }
}

TEST_F(AppModelTest, TheShieldStampsItsTime) {
  const auto m = bench.make();
  m->setShield(core::ShieldSettings{});
  EXPECT_EQ(d().date(QStringLiteral("shieldAt")), bench.now);
  bench.now = bench.now.addSecs(60);
  m->setShield(core::ShieldSettings{});  // the same settings, fetched again
  // The second assignment holds equal settings and still moves the stamp by 60 seconds, so
  // shieldAt tells when the settings were last received, not when they last changed.
  EXPECT_EQ(d().date(QStringLiteral("shieldAt")), bench.now);
}

TEST_F(AppModelTest, TheDeviceIdIsWrittenToTheVaultOnEveryAssignment) {
  const auto m = bench.make();
  QSignalSpy changed(m.get(), &AppModel::deviceIDChanged);
  m->setDeviceID(QStringLiteral("dev-1"));
  m->setDeviceID(QStringLiteral("dev-1"));
  // The signal follows the value and the vault follows the assignment: two equal assignments give
  // one signal but two writes and two announcements.
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(bench.vault.writes, 2);
  EXPECT_EQ(bench.vault.announced, 2);
  EXPECT_EQ(bench.vault.values.value(QStringLiteral("device-id")), QByteArrayLiteral("dev-1"));
  EXPECT_EQ(bench.make()->deviceID(), QStringLiteral("dev-1"));
  // A refused write leaves the field as assigned.
  bench.vault.refuse = true;
  m->setDeviceID(QStringLiteral("dev-2"));
  // The model does not roll back. Until the next successful write, the vault still holds dev-1
  // while the model says dev-2.
  EXPECT_EQ(m->deviceID(), QStringLiteral("dev-2"));
  bench.vault.refuse = false;
  m->setDeviceID(std::nullopt);
  EXPECT_FALSE(bench.vault.values.contains(QStringLiteral("device-id")));
  // Two assignments of dev-1, the refused dev-2 and the removal make 4, so a refused write is
  // announced too.
  EXPECT_EQ(bench.vault.announced, 4);
}

// ---- Observation ----

TEST_F(AppModelTest, ObserversHearOfChangesOnlyExceptForTheUncomparableFields) {
  const auto m = bench.make();
  QSignalSpy theme(m.get(), &AppModel::themeChanged);
  QSignalSpy user(m.get(), &AppModel::userChanged);
  QSignalSpy plans(m.get(), &AppModel::plansChanged);
  QSignalSpy alert(m.get(), &AppModel::alertChanged);
  QSignalSpy devices(m.get(), &AppModel::devicesChanged);
  QSignalSpy deletion(m.get(), &AppModel::deletionChanged);
  QSignalSpy result(m.get(), &AppModel::resultChanged);
  // Both rounds assign the same values. A field that is compared signals in the first round only;
  // the others signal in both, even when none replaces none.
  for (int i = 0; i < 2; ++i) {
    m->setTheme(QStringLiteral("dark"));
    m->setUser(someUser());
    m->setPlans(core::PlanList{});
    m->setAlert(std::nullopt);
    m->setDevices(std::nullopt);
    m->setDeletion(std::nullopt);
    m->setResult(std::nullopt);
  }
  EXPECT_EQ(theme.count(), 1);
  // These six signal on each assignment, so a slot connected to them must cope with being called
  // when nothing has changed.
  for (auto* spy : {&user, &plans, &alert, &devices, &deletion, &result}) {
    EXPECT_EQ(spy->count(), 2);
  }
}

TEST_F(AppModelTest, TheOldConnectionStateIsAnnouncedBeforeTheNewOneIsStored) {
  const auto m = bench.make();
  std::vector<std::pair<Conn, Conn>> seen;  // (announced old, model's value then)
  // The slot reads the model while the signal is being sent, so the pair shows that the announced
  // old value and the value still held are the same.
  QObject::connect(m.get(), &AppModel::connAboutToChange,
                   [&](const Conn& old) { seen.emplace_back(old, m->conn()); });
  QSignalSpy changed(m.get(), &AppModel::connChanged);
  m->setConn(Conn::connecting());
  m->setConn(Conn::connecting());
  m->setConn(Conn::error(QStringLiteral("PLAN_EXPIRED")));
  // Three assignments but two changes: the second connecting equals the first and is not
  // announced.
  ASSERT_EQ(seen.size(), 2U);
  EXPECT_EQ(seen[0].first, Conn::disconnected());
  EXPECT_EQ(seen[0].second, Conn::disconnected());
  EXPECT_EQ(seen[1].first, Conn::connecting());
  EXPECT_EQ(changed.count(), 2);
  // Every assignment re-derives the normal-server try, an equal value too.
  bench.defaults->set(core::keys::tunnelTrying, true);
  m->setConn(Conn::error(QStringLiteral("PLAN_EXPIRED")));
  // The stored flag alone is not enough: with it set, error gives false and reasserting gives
  // true. Without it, reasserting gives false as well.
  EXPECT_FALSE(m->trying());
  m->setConn(Conn::reasserting());
  EXPECT_TRUE(m->trying());
  bench.defaults->remove(core::keys::tunnelTrying);
  m->setConn(Conn::reasserting());
  EXPECT_FALSE(m->trying());
}

// ---- Reactions ----

TEST_F(AppModelTest, TurningStealthOnSnoozesTheNormalOfferForADay) {
  const auto m = bench.make();
  m->setStealthOn(true);
  EXPECT_EQ(m->tryNormalAfter(), bench.now.addSecs(86'400));
  bench.now = bench.now.addSecs(3600);
  m->setStealthOn(true);  // already on: no new snooze
  // The end of the snooze stays where it was. An hour has passed on the clock, so it now lies
  // 86,400 - 3,600 = 82,800 seconds ahead.
  EXPECT_EQ(m->tryNormalAfter(), bench.now.addSecs(86'400 - 3600));
  // A snooze never brings the offer earlier.
  m->setStealthOn(false);
  // The offer is put off by 30 days, so both the one day from turning stealth on and the 604,800
  // seconds (7 days) from snoozeTry end earlier and change nothing.
  m->setTryNormalAfter(bench.now.addDays(30));
  m->setStealthOn(true);
  EXPECT_EQ(m->tryNormalAfter(), bench.now.addDays(30));
  m->snoozeTry(604'800);
  EXPECT_EQ(m->tryNormalAfter(), bench.now.addDays(30));
}

TEST_F(AppModelTest, TheServerTypeSetsTheStealthSwitch) {
  const auto m = bench.make();
  QSignalSpy stealth(m.get(), &AppModel::stealthOnChanged);
  m->setServerType(model::ServerType::stealth);
  EXPECT_TRUE(m->stealthOn());
  EXPECT_EQ(m->tryNormalAfter(), bench.now.addSecs(86'400));
  EXPECT_EQ(d().boolean(QStringLiteral("stealthOn")), true);
  // Automatic leaves the switch as it stands; only the two explicit types set it.
  m->setServerType(model::ServerType::automatic);
  EXPECT_TRUE(m->stealthOn());
  m->setServerType(model::ServerType::normal);
  EXPECT_FALSE(m->stealthOn());
  // One signal for switching on with stealth and one for switching off with normal. The step to
  // automatic adds none.
  EXPECT_EQ(stealth.count(), 2);
}

TEST_F(AppModelTest, SilencingMoveNoticesClearsAllButTheMigrationNotice) {
  const auto m = bench.make();
  m->setServerNotice(ServerNotice::toNormal(row("de-fra", "normal"), QStringLiteral("wifi:a")));
  m->setNotifyMoves(false);
  EXPECT_FALSE(m->serverNotice());
  m->setServerNotice(ServerNotice::migrated());
  m->setNotifyMoves(false);
  EXPECT_EQ(m->serverNotice(), ServerNotice::migrated());
  m->setServerNotice(ServerNotice::toStealth(row("de-fra", "stealth")));
  // Only turning the notices off clears one. Turning them on leaves even a notice about a move in
  // place.
  m->setNotifyMoves(true);
  EXPECT_TRUE(m->serverNotice());
}

TEST_F(AppModelTest, TheKillSwitchRestartsARunningTunnelOnItsRow) {
  const auto m = bench.make();
  m->setConn(Conn::connected());
  // The result names another row than the target set below, so the connect call shows which of the
  // two was taken: the result, that is, the row the tunnel really runs on.
  core::ConnectResult running;
  running.locationId = QStringLiteral("nl-ams");
  running.kind = QStringLiteral("stealth");
  m->setResult(running);
  m->setTarget(row("de-fra", "normal"));
  // Drops what the setup above may have logged, so the list starts empty for the kill switch
  // alone.
  bench.calls.clear();
  m->setKillSwitch(false);  // unchanged: nothing but the write
  drainEvents();
  EXPECT_TRUE(bench.calls.empty());
  EXPECT_EQ(bench.tunnel->stops, 0);
  // The log holds calls of every kind, so only the arguments of connectTo are picked out, in the
  // order they were made.
  const auto connects = [this] {
    QList<QVariantList> out;
    for (const auto& c : bench.calls) {
      if (c.name == u"connectTo") out.push_back(c.args);
    }
    return out;
  };
  m->setKillSwitch(true);
  // The stop and the change to connecting happen inside the assignment. The new connect is put
  // off, so it is looked for only after drainEvents().
  EXPECT_EQ(bench.tunnel->stops, 1);
  EXPECT_EQ(m->conn(), Conn::connecting());
  drainEvents();
  EXPECT_EQ(connects(), QList<QVariantList>{
                            (QVariantList{QStringLiteral("nl-ams"), QStringLiteral("stealth")})});
  // Without a result the target is the row; without a target, the automatic choice.
  for (const auto& target :
       {std::optional(row("de-fra", "normal")), std::optional<core::RowKey>()}) {
    m->setConn(Conn::connected());
    m->setResult(std::nullopt);
    m->setTarget(target);
    bench.calls.clear();
    // The switch is on after the first part, so the two passes turn it off and on again: a change
    // in either direction restarts the tunnel.
    m->setKillSwitch(!m->killSwitch());
    drainEvents();
    // An empty argument list is the automatic choice, which names no row.
    const QVariantList expected = target ? QVariantList{target->id, target->kind} : QVariantList{};
    EXPECT_EQ(connects(), QList<QVariantList>{expected});
  }
  // One stop from the first change and one from each of the two passes. A restart does not disarm,
  // unlike a change while the tunnel is not connected, which the next two tests cover.
  EXPECT_EQ(bench.tunnel->stops, 3);
  EXPECT_EQ(bench.tunnel->disarms, 0);
}

TEST_F(AppModelTest, TheKillSwitchWhileConnectingDisarmsAndResendsThePreferencesOnceUp) {
  const auto m = bench.make();
  m->setConn(Conn::connecting());
  bench.calls.clear();
  m->setKillSwitch(true);
  EXPECT_TRUE(bench.calls.empty());  // no restart
  // Stopping an attempt that is still under way is avoided. The ledger instead marks that the
  // preferences in use are out of date, and the disarm follows on the next turn.
  EXPECT_TRUE(::model::testing::ledger(*m).routesStale);
  EXPECT_EQ(bench.tunnel->disarms, 0);  // not inside the assignment
  drainEvents();
  EXPECT_EQ(bench.tunnel->disarms, 1);
}

TEST_F(AppModelTest, TheKillSwitchWhileDisconnectedOnlyDisarms) {
  const auto m = bench.make();
  m->setKillSwitch(true);
  drainEvents();
  EXPECT_EQ(bench.tunnel->disarms, 1);
  // With no attempt under way there is nothing to bring up to date, so no mark is left.
  EXPECT_FALSE(::model::testing::ledger(*m).routesStale);
}

TEST_F(AppModelTest, DirectSitesReachTheTunnelByConnectionState) {
  struct Case {
    Conn conn;
    int reapplies;
    bool stale;
  } cases[] = {{Conn::connected(), 1, false},
               {Conn::reasserting(), 1, false},
               {Conn::connecting(), 0, true},
               {Conn::disconnected(), 0, false},
               {Conn::error(QStringLiteral("x")), 0, false}};
  // The value is flipped and not set to a constant, because each model reads what the previous one
  // stored: the first case leaves false, so the second starts at false and changes to true. A
  // constant would be no change in some of the cases.
  for (const auto& c : cases) {
    bench.tunnel->reapplies = 0;
    const auto m = bench.make();
    m->setConn(c.conn);
    m->setDirectSites(m->directSites());  // unchanged
    EXPECT_EQ(bench.tunnel->reapplies, 0);
    m->setDirectSites(!m->directSites());
    EXPECT_EQ(bench.tunnel->reapplies, c.reapplies) << c.conn.code().toStdString();
    // The mark is set only while connecting. Connected and reasserting tunnels get the change at
    // once, and with no tunnel running neither happens.
    EXPECT_EQ(::model::testing::ledger(*m).routesStale, c.stale);
  }
}

TEST_F(AppModelTest, OnDemandArmsOnlyAConnectedTunnelOfASignedInUserWithoutAHold) {
  // The first case meets every condition, and each of the others breaks just one, so a failure
  // points at the condition that was missed.
  struct Case {
    const char* name;
    bool user;
    bool hold;
    core::TunnelStatus status;
    int arms;
  } cases[] = {
      {"all met", true, false, core::TunnelStatus::connected, 1},
      {"no user", false, false, core::TunnelStatus::connected, 0},
      {"held", true, true, core::TunnelStatus::connected, 0},
      {"connecting", true, false, core::TunnelStatus::connecting, 0},
      {"reasserting", true, false, core::TunnelStatus::reasserting, 0},
  };
  for (const auto& c : cases) {
    // Takes away the user, the hold and the on-demand setting of the case before. Otherwise
    // setOnDemand(true) would meet a stored true and count as no change.
    for (const QString& k : d().keys()) d().remove(k);
    bench.tunnel->arms = 0;
    bench.tunnel->disarms = 0;
    bench.tunnel->state = c.status;
    if (c.hold) d().setText(QStringLiteral("onDemand.hold"), QStringLiteral("USER"));
    const auto m = bench.make();
    if (c.user) m->setUser(someUser());
    m->setOnDemand(true);
    EXPECT_EQ(bench.tunnel->arms, 0) << c.name << ": armed inside the assignment";
    drainEvents();
    EXPECT_EQ(bench.tunnel->arms, c.arms) << c.name;
    m->setOnDemand(true);  // unchanged
    m->setOnDemand(false);
    drainEvents();
    EXPECT_EQ(bench.tunnel->arms, c.arms) << c.name;
    // Turning the setting off disarms once in every case, also when nothing had been armed.
    EXPECT_EQ(bench.tunnel->disarms, 1) << c.name;
  }
}

TEST_F(AppModelTest, WorkStartedForLaterIsDroppedWithTheModel) {
  bench.tunnel->state = core::TunnelStatus::connected;
  auto m = bench.make();
  m->setUser(someUser());
  // Both assignments put work off for the next turn, an arm and a disarm. The model is gone before
  // that turn comes, so neither may reach the tunnel, which outlives it.
  m->setOnDemand(true);
  m->setOnDemand(false);
  m.reset();
  drainEvents();
  EXPECT_EQ(bench.tunnel->arms, 0);
  EXPECT_EQ(bench.tunnel->disarms, 0);
}

TEST_F(AppModelTest, AnAttemptIsStaleOnceANewerOneBeganOrTheModelIsGone) {
  auto m = bench.make();
  // A QPointer becomes null when its object is destroyed, which is how stale() can tell that the
  // model is gone without touching it.
  const QPointer<AppModel> weak(m.get());
  EXPECT_FALSE(AppModel::stale(weak, 0));
  ::model::testing::ledger(*m).attempt = 1;
  EXPECT_TRUE(AppModel::stale(weak, 0));
  EXPECT_FALSE(AppModel::stale(weak, 1));
  m.reset();
  // Number 1 was still current a moment ago; with the model gone it is stale all the same.
  EXPECT_TRUE(AppModel::stale(weak, 1));
}

// ---- Stage ----

TEST_F(AppModelTest, TheStageTakesTheFirstTestThatHolds) {
  using State = HelperSetup::State;
  struct Case {
    const char* name;
    // Receives the bench as well as the model, because the daemon's state and the tunnel's
    // readiness belong to the fakes and not to the model.
    std::function<void(AppModel&, ModelBench&)> arrange;
    Stage stage;
  } cases[] = {
      {"blocked before deleted",
       [](AppModel& m, ModelBench&) {
         // Both conditions hold at once here, so the result shows which one is tested first.
         m.setBlocked(true);
         m.setDeletion(core::DeletionResult{});
       },
       Stage::blocked},
      {"deleted", [](AppModel& m, ModelBench&) { m.setDeletion(core::DeletionResult{}); },
       Stage::deleted},
      {"not onboarded", [](AppModel& m, ModelBench&) { m.setOnboarded(false); }, Stage::onboarding},
      {"older privacy terms with a user",
       [](AppModel& m, ModelBench&) { m.setAcceptedPrivacy(QStringLiteral("2025-01-01")); },
       Stage::privacy},
      {"no privacy terms", [](AppModel& m, ModelBench&) { m.setAcceptedPrivacy(std::nullopt); },
       Stage::privacy},
      {"daemon needs installing",
       [](AppModel&, ModelBench& b) { b.setup->setState(State::NeedsInstall); },
       Stage::vpnPermission},
      {"daemon failed", [](AppModel&, ModelBench& b) { b.setup->setState(State::Failed); },
       Stage::vpnPermission},
      {"daemon busy after the explanation",
       [](AppModel& m, ModelBench& b) {
         // Busy alone asks for the permission stage, as a later case shows. With the explanation
         // already seen, the same state leads to home.
         b.setup->setState(State::Busy);
         m.setVpnExplained(true);
       },
       Stage::home},
      {"daemon busy", [](AppModel&, ModelBench& b) { b.setup->setState(State::Busy); },
       Stage::vpnPermission},
      {"no user", [](AppModel& m, ModelBench&) { m.setUser(std::nullopt); }, Stage::signIn},
      {"no entitlement", [](AppModel& m, ModelBench&) { m.setEntitlement(std::nullopt); },
       Stage::home},
      {"not serving", [](AppModel& m, ModelBench&) { m.setEntitlement(servingEntitlement(false)); },
       Stage::home},
      {"explained", [](AppModel& m, ModelBench&) { m.setVpnExplained(true); }, Stage::home},
      {"tunnel installed", [](AppModel&, ModelBench& b) { b.tunnel->ready = true; }, Stage::home},
      {"tunnel not installed", [](AppModel&, ModelBench&) {}, Stage::vpnPermission},
  };
  for (const auto& c : cases) {
    for (const QString& k : d().keys()) d().remove(k);
    // The bench is shared by all cases, so the daemon and the tunnel are put back as well; an
    // earlier case may have left the daemon failed or the tunnel ready.
    bench.setup->setState(State::Ready);
    bench.tunnel->ready = false;
    const auto m = bench.make();
    // A signed-in, serving user who has not seen the explanation.
    m->setOnboarded(true);
    m->setAcceptedPrivacy(kCurrentPrivacyVersion);
    m->setUser(someUser());
    m->setEntitlement(servingEntitlement());
    // The setup above ends at the VPN permission stage, as the last case shows by changing
    // nothing. Each case then departs from it, so its stage comes from that change: without a user
    // it falls back to sign-in, and without an entitlement it goes on to home.
    c.arrange(*m, bench);
    EXPECT_EQ(m->stage(), c.stage) << c.name;
  }
}

TEST_F(AppModelTest, TheStageIsAnnouncedOnEachInputAndTheDaemonState) {
  const auto m = bench.make();
  QSignalSpy stage(m.get(), &AppModel::stageChanged);
  // The first input blocks the account, and blocked is the first test, so the stage keeps that
  // value through all the later inputs. Each of them must be announced all the same: the signal
  // follows a change of input, not of result.
  const std::vector<std::function<void()>> inputs = {
      [&] { m->setBlocked(true); },
      [&] { m->setDeletion(core::DeletionResult{}); },
      [&] { m->setOnboarded(true); },
      [&] { m->setAcceptedPrivacy(kCurrentPrivacyVersion); },
      [&] { m->setUser(someUser()); },
      [&] { m->setEntitlement(servingEntitlement()); },
      [&] { m->setVpnExplained(true); },
      [&] { bench.setup->setState(HelperSetup::State::NeedsInstall); },
  };
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    inputs[i]();
    // After input i the count is i + 1, so each input signals exactly once, neither missed nor
    // doubled.
    EXPECT_EQ(stage.count(), static_cast<int>(i + 1)) << i;
  }
  m->setTheme(QStringLiteral("dark"));
  m->setOnboarded(true);  // unchanged
  EXPECT_EQ(stage.count(), static_cast<int>(inputs.size()));
}

// ---- Releasing the hold ----

TEST_F(AppModelTest, ReleasingTheHoldDisarmsOnlyWhenNothingRunsOrTheStateAsks) {
  // Three grounds for disarming: no user, a hold, or a stop reason while the tunnel is down. With
  // a user and no hold, a stop reason gives 1 when disconnected but 0 when connecting or
  // connected, and disconnected without a reason gives 0.
  struct Case {
    const char* name;
    bool user;
    bool hold;
    bool stopReason;
    core::TunnelStatus status;
    int disarms;
  } cases[] = {
      {"no user", false, false, false, core::TunnelStatus::connected, 1},
      {"held", true, true, false, core::TunnelStatus::connected, 1},
      {"connected with a stop reason", true, false, true, core::TunnelStatus::connected, 0},
      {"connecting with a stop reason", true, false, true, core::TunnelStatus::connecting, 0},
      {"disconnected with a stop reason", true, false, true, core::TunnelStatus::disconnected, 1},
      {"disconnected without", true, false, false, core::TunnelStatus::disconnected, 0},
  };
  for (const auto& c : cases) {
    for (const QString& k : d().keys()) d().remove(k);
    bench.tunnel->disarms = 0;
    bench.tunnel->state = c.status;
    if (c.hold) d().setText(QStringLiteral("onDemand.hold"), QStringLiteral("USER"));
    if (c.stopReason) d().setText(QStringLiteral("tunnel.stopReason"), QStringLiteral("USER"));
    const auto m = bench.make();
    if (c.user) m->setUser(someUser());
    m->releaseHold();
    // Checked without drainEvents(): the disarm happens within the call and is not put off, unlike
    // the one from turning on-demand off.
    EXPECT_EQ(bench.tunnel->disarms, c.disarms) << c.name;
  }
}

// ---- Callbacks ----

TEST_F(AppModelTest, ARevokedSessionStopsTheTunnelBeforeTheWipe) {
  const auto m = bench.make();
  m->api().onSessionRevoked();  // nobody signed in: nothing
  EXPECT_EQ(bench.tunnel->stops, 0);
  EXPECT_FALSE(m->toast());
  m->setUser(someUser());
  // The hook runs inside the stop and looks at the model at that moment. This fixes the order of
  // the two steps, which the checks after the call could not show.
  bench.tunnel->onStop = [&] { EXPECT_TRUE(m->user()) << "wiped before the stop"; };
  m->api().onSessionRevoked();
  EXPECT_EQ(bench.tunnel->stops, 1);
  EXPECT_FALSE(m->user());
  EXPECT_EQ(m->toast(), core::L(QStringLiteral("error.SESSION_REVOKED.title")));
}

TEST_F(AppModelTest, ABlockedAccountShowsItsStageThenStops) {
  const auto m = bench.make();
  // Here the order is the reverse of the revoked session's: the model has to be marked as blocked
  // already when the stop comes.
  bench.tunnel->onStop = [&] { EXPECT_TRUE(m->blocked()); };
  m->api().onBlocked();
  EXPECT_EQ(bench.tunnel->stops, 1);
  EXPECT_EQ(m->stage(), Stage::blocked);
}

TEST_F(AppModelTest, TheCallbacksAnswerFromTheModel) {
  bench.instantService = true;
  const auto m = bench.make();
  api::API& api = m->api();
  struct Case {
    core::TunnelStatus status;
    bool down;
  } cases[] = {{core::TunnelStatus::disconnected, true},
               {core::TunnelStatus::invalid, true},
               {core::TunnelStatus::connecting, false},
               {core::TunnelStatus::connected, false},
               {core::TunnelStatus::disconnecting, false}};
  for (const auto& c : cases) {
    bench.tunnel->state = c.status;
    // The callback asks the tunnel anew each time, so one model serves all cases. Only
    // disconnected and invalid count as down; a tunnel that is still disconnecting does not.
    EXPECT_EQ(api.tunnelDown(), c.down) << core::tunnelStatusWord(c.status).toStdString();
  }
  EXPECT_EQ(api.interfaceType(), QStringLiteral("other"));
  EXPECT_FALSE(api.mayIdentify());
  m->setAcceptedPrivacy(QStringLiteral("2025-01-01"));
  // Having accepted some version of the terms is not enough; it has to be the current one.
  EXPECT_FALSE(api.mayIdentify());
  m->setAcceptedPrivacy(kCurrentPrivacyVersion);
  EXPECT_TRUE(api.mayIdentify());
  EXPECT_TRUE(api.mayRefresh());
  // The announced host-list version reaches the bookkeeping, which fetches it.
  api.onSuccess(7);
  // The version is noted within the call, while the request for the list goes out later, which is
  // why the next check has to wait.
  EXPECT_EQ(bench.defaults->get(core::keys::apiHostsTriedVersion), 7);
  EXPECT_TRUE(spinUntil([&] { return bench.service.count(QStringLiteral("/v1/api-hosts")) > 0; }));
  // Status reports reach the model's handling.
  bench.tunnel->onStatus()(core::TunnelStatus::connecting);
  EXPECT_EQ(m->conn(), Conn::connecting());
}

TEST_F(AppModelTest, WithTheModelGoneTheCallbacksAnswerNeutrally) {
  auto m = bench.make();
  m->setAcceptedPrivacy(kCurrentPrivacyVersion);
  m->setUser(someUser());
  bench.tunnel->state = core::TunnelStatus::connected;
  // What the client holds, kept past the model.
  const api::API& api = m->api();
  // The callbacks are copied out, since the reference to the client must not be used once the
  // model is gone.
  const auto tunnelDown = api.tunnelDown;
  const auto interfaceType = api.interfaceType;
  const auto mayIdentify = api.mayIdentify;
  const auto revoked = api.onSessionRevoked;
  const auto blocked = api.onBlocked;
  const auto success = api.onSuccess;
  // Both answers are the opposite of what is expected later, so the checks after the reset show a
  // real change and not a value that was there all along.
  ASSERT_FALSE(tunnelDown());
  ASSERT_TRUE(mayIdentify());
  m.reset();
  EXPECT_TRUE(tunnelDown());
  EXPECT_EQ(interfaceType(), QStringLiteral("other"));
  EXPECT_FALSE(mayIdentify());
  // Nothing is returned here to compare. These calls must do nothing without a model, and the
  // bench's counts at the end show that neither a stop nor another call was made.
  revoked();
  blocked();
  success(1);
  bench.tunnel->onStatus()(core::TunnelStatus::disconnected);
  EXPECT_EQ(bench.tunnel->stops, 0);
  EXPECT_TRUE(bench.calls.empty());
}

// ---- The network path ----

TEST_F(AppModelTest, ThePathReachesTheModelOnItsOwnThread) {
  const auto m = bench.make();
  ASSERT_NE(bench.monitor, nullptr);
  ASSERT_TRUE(bench.monitor->handler);
  QSignalSpy online(m.get(), &AppModel::onlineChanged);
  PathReport wifi;
  // A new model is online, so the report has to say otherwise for the signal to be seen at all.
  wifi.satisfied = false;
  wifi.path.used = {shared::InterfaceType::WiFi};
  QThread* const ui = QThread::currentThread();
  // The handler runs on a thread of its own, and the join makes sure it has returned. The next
  // line can then tell that the report was only queued and not applied from the other thread.
  std::thread([&] { bench.monitor->handler(wifi); }).join();
  EXPECT_EQ(m->interfaceType(), QStringLiteral("other"));  // not before the UI thread's turn
  drainEvents();
  EXPECT_EQ(QThread::currentThread(), ui);
  EXPECT_FALSE(m->online());
  EXPECT_EQ(m->interfaceType(), QStringLiteral("wifi"));
  // The client's callback reads the model's value, so it follows the report too.
  EXPECT_EQ(m->api().interfaceType(), QStringLiteral("wifi"));
  bench.monitor->handler(wifi);
  drainEvents();
  // The second report equals the first and changes nothing, so the signal stays at one.
  EXPECT_EQ(online.count(), 1);
}

// ---- The shipped direct routes ----

TEST_F(AppModelTest, TheShippedDirectRoutesAreOfferedAndBadOnesIgnored) {
  bench.bundledRoutes = bench.folder.filePath(QStringLiteral("shipped.json"));
  const auto write = [&](const QByteArray& bytes) {
    QFile file(bench.bundledRoutes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is closed when the lambda returns, so its bytes are on disk before a model is made
    // that reads them.
    file.write(bytes);
  };
  // JSON cut off before its closing brace. The model made from it has to leave the kept file
  // unwritten.
  write(QByteArrayLiteral("{\"version\": 3"));
  bench.make();
  EXPECT_FALSE(QFile::exists(bench.keptRoutes()));
  write(QByteArrayLiteral(R"({"version":3,"countryCode":"IR","builtAt":"2026-11-01T00:00:00Z",)"
                          R"("ipv4":["2.144.0.0/14"],"ipv6":[]})"));
  bench.make();
  // Read back through the same code that loads kept routes, so the file must be not only present
  // but readable.
  const auto kept = shared::DirectRoutes::stored(bench.keptRoutes());
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->version, 3);
  EXPECT_EQ(kept->ipv4, QStringList{QStringLiteral("2.144.0.0/14")});
}

// ---- QML ----

TEST_F(AppModelTest, ViewsReadTheConnectionAndTheStage) {
  const auto m = bench.make();
  // Comes before the view is built: the probe imports Tolvo.Model, and the import has to resolve
  // when the file is loaded.
  registerQml(*m);
  // Set ahead of the view and different from the default, so the first values read show that the
  // view takes the current state and not only later changes.
  m->setConn(Conn::error(QStringLiteral("PLAN_EXPIRED")));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Probe.qml"));
  {
    // The inner scope closes the file, so its text is complete on disk when the view loads it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(import QtQuick
import Tolvo.Model
Item {
    property int kind: AppModel.conn.kind
    property string code: AppModel.conn.code
    property int stage: AppModel.stage
    property bool online: AppModel.online
}
)");
  }
  harness::QmlView view(QUrl::fromLocalFile(path));
  ASSERT_NE(view.root(), nullptr);
  QObject& root = *view.root();
  EXPECT_EQ(root.property("kind").toInt(), static_cast<int>(Conn::Kind::error));
  EXPECT_EQ(root.property("code").toString(), QStringLiteral("PLAN_EXPIRED"));
  EXPECT_EQ(root.property("stage").toInt(), static_cast<int>(Stage::onboarding));
  EXPECT_TRUE(root.property("online").toBool());
  // Bindings follow the model.
  m->setOnboarded(true);
  // The privacy terms were not accepted, so the stage moves from onboarding to the next test that
  // holds, privacy.
  EXPECT_EQ(root.property("stage").toInt(), static_cast<int>(Stage::privacy));
  m->setConn(Conn::connected());
  EXPECT_EQ(root.property("kind").toInt(), static_cast<int>(Conn::Kind::connected));
  // The code belongs to the error: once connected it is empty again, and the binding must not keep
  // the old text.
  EXPECT_EQ(root.property("code").toString(), QString());
}

}  // namespace
}  // namespace model
