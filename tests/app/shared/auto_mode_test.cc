// Automatic mode as far as the tunnel controller reads it: pruning, the entitlement
// gate and its cached copy, the settings readers, and the start plan's JSON and hand-over.
#include "shared/auto_mode.h"

#include "app/shared/stores.h"

namespace shared {
namespace {

using testing::at;
using testing::TempDefaults;

QString q(const char* text) { return QString::fromUtf8(text); }

// Gives since and usedAt the same moment, so one argument sets the age that pruning judges.
// Without a pin an entry has to earn its place by recent use.
AutoEntry used(const QString& network, const QDateTime& when,
               std::optional<QDateTime> pinnedUntil = std::nullopt) {
  AutoEntry e;
  e.network = network;
  e.kind = q("normal");
  e.since = when;
  e.usedAt = when;
  e.pinnedUntil = pinnedUntil;
  return e;
}

QStringList names(const QList<AutoEntry>& entries) {
  QStringList out;
  for (const auto& e : entries) out.push_back(e.network);
  return out;
}

TEST(AutoRules, PruningKeepsPinsFirstThenTheMostRecentlyUsed) {
  const QDateTime now = at("2026-12-16T00:00:00Z");
  QList<AutoEntry> entries;
  // Entries go in most recent first, the reverse of the expected order, so a result that merely
  // kept the input order would fail.
  for (int day = 1; day <= 60; ++day) {
    entries.push_back(used(QString::number(day), now.addDays(-day)));
  }
  // Used exactly 30 days ago is dropped; the rest stay earliest first.
  QStringList expected;
  for (int day = 29; day >= 1; --day) expected.push_back(QString::number(day));
  EXPECT_EQ(names(AutoRules::pruned(entries, now)), expected);

  // 3 pins (one pinned until exactly now does not count) and 60 recent entries.
  QList<AutoEntry> recent;
  recent.push_back(used(q("p1"), now.addDays(-90), distantFuture()));
  // Entry i was used i seconds before now, so a smaller number means a more recent use.
  for (int i = 0; i < 60; ++i) recent.push_back(used(QString::number(i), now.addSecs(-i)));
  recent.push_back(used(q("p2"), now.addDays(-1), now.addSecs(1)));
  // Like p1, last used 90 days ago and kept by its pin alone. For p2 a pin with one second left is
  // enough.
  recent.push_back(used(q("p3"), now.addDays(-90), now.addDays(2)));
  recent.push_back(used(q("ended"), now.addDays(-31), now));
  const auto pruned = AutoRules::pruned(recent, now);
  // Pins count towards the limit of 50: 3 pins leave 47 places, which go to the networks 0 to 46.
  ASSERT_EQ(pruned.size(), 50);
  // p3 was used long before p2 yet stands behind it, so pins keep their input order and are not
  // sorted by use.
  EXPECT_EQ(names(pruned).mid(0, 3), (QStringList{q("p1"), q("p2"), q("p3")}));
  EXPECT_EQ(pruned[3].network, q("46"));  // earliest of the 47 most recent
  EXPECT_EQ(pruned.back().network, q("0"));
  EXPECT_FALSE(names(pruned).contains(q("ended")));

  // Ties keep their input order.
  const auto ties = AutoRules::pruned({used(q("b"), now), used(q("a"), now)}, now);
  // A sort that broke ties by name, or one that is not stable, could put a before b.
  EXPECT_EQ(names(ties), (QStringList{q("b"), q("a")}));
}

TEST(AutoGate, ParsesTheEntitlementLeniently) {
  const QDateTime now = at("2026-12-16T00:00:00Z");
  struct Case {
    const char* name;
    std::optional<QByteArray> document;
    AutoGate gate;
  };
  // The exhausted flag counts while the cycle's end lies after now; with a past end, or none, it
  // is ignored. The half second in the running cycle's end has to parse, or that case would lose
  // its cycle flags. The text "true" is not taken for a boolean, and input that is no JSON object
  // gives the default gate rather than an error.
  const Case cases[] = {
      {"nothing", std::nullopt, {}},
      {"not an object", QByteArray("[1]"), {}},
      {"not JSON", QByteArray("{"), {}},
      {"all on in a running cycle",
       QByteArray(R"({"features":{"autoServerType":true},"serving":true,)"
                  R"("cycleEnd":"2026-12-31T00:00:00.5Z","normal":{"throttled":true},)"
                  R"("stealth":{"exhausted":true}})"),
       {true, true, true, true}},
      {"a cycle that has ended",
       QByteArray(R"({"cycleEnd":"2026-12-01T00:00:00Z","stealth":{"exhausted":true}})"),
       {}},
      {"no cycle end", QByteArray(R"({"stealth":{"exhausted":true}})"), {}},
      {"serving as a text", QByteArray(R"({"serving":"true"})"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AutoGate::parse(c.document, now), c.gate);
  }
}

TEST(AutoGate, CachedReadsTheNewerCopyAndTheModelsOnATie) {
  TempDefaults d;
  const QDateTime now = at("2026-12-16T00:00:00Z");
  d->setData(q("entitlement"), R"({"serving":true})");
  d->setData(q("widget.plan"), R"({"features":{"autoServerType":true}})");
  // Neither copy has a time, which is a tie, and the entitlement copy wins it: serving, the second
  // flag, is set and autoServerType, the first, is not. The two copies are not merged.
  EXPECT_EQ(AutoGate::cached(now, *d), (AutoGate{false, true, false, false}));
  d->setDate(q("widget.planAt"), now);
  // A copy with a time beats one without, so the widget's plan is read now.
  EXPECT_EQ(AutoGate::cached(now, *d), (AutoGate{true, false, false, false}));
  d->setDate(q("entitlementAt"), now);
  EXPECT_EQ(AutoGate::cached(now, *d), (AutoGate{false, true, false, false}));
}

TEST(AutoMemory, SettingsReadTheirDefaults) {
  TempDefaults d;
  const AutoGate offered{true, true, false, false};
  // Automatic mode needs the gate's offer and the migrated flag, and it ends once serverType holds
  // a kind such as stealth. A missing serverType counts as automatic.
  EXPECT_FALSE(AutoMemory::automatic(offered, *d));  // not migrated
  d->setBoolean(q("serverType.migrated"), true);
  EXPECT_TRUE(AutoMemory::automatic(offered, *d));
  EXPECT_FALSE(AutoMemory::automatic(AutoGate{}, *d));
  d->setText(q("serverType"), q("stealth"));
  EXPECT_FALSE(AutoMemory::automatic(offered, *d));

  EXPECT_TRUE(AutoMemory::notify(*d));
  d->setText(q("serverType.notify"), q("false"));
  // The text "false" has the wrong type, so the default of true stands until a real boolean is
  // stored.
  EXPECT_TRUE(AutoMemory::notify(*d));
  d->setBoolean(q("serverType.notify"), false);
  EXPECT_FALSE(AutoMemory::notify(*d));
  EXPECT_FALSE(AutoMemory::switchDuring(*d));
  EXPECT_TRUE(AutoMemory::targets(*d).isEmpty());
  EXPECT_FALSE(AutoMemory::stealthUntil(*d));

  EXPECT_TRUE(AutoMemory::switchBack(*d));
  d->setText(q("serverType.switchBack"), q("false"));
  EXPECT_TRUE(AutoMemory::switchBack(*d));
  d->setBoolean(q("serverType.switchBack"), false);
  EXPECT_FALSE(AutoMemory::switchBack(*d));
}

TEST(AutoMemory, AnEntryThatDoesNotDecodeIsSkippedAndTheOthersRead) {
  TempDefaults d;
  // Entry b lacks usedAt, which decoding requires, and is left out alone. Entry a lacks
  // pinnedUntil, which is optional.
  d->setData(q("serverType.networks"),
             R"([{"network":"a","kind":"normal","since":"2026-12-01T00:00:00Z","backoff":0,)"
             R"("usedAt":"2026-12-01T00:00:00Z"},{"network":"b","kind":"stealth",)"
             R"("since":"2026-12-01T00:00:00Z","backoff":0},)"
             R"({"network":"c","kind":"stealth","since":"2026-12-01T00:00:00Z","backoff":2,)"
             R"("pinnedUntil":"4001-01-01T00:00:00Z","usedAt":"2026-12-02T00:00:00.250Z"}])");
  // networks takes no current time and so does not prune: it returns what decodes, in stored
  // order.
  const auto read = AutoMemory::networks(*d);
  EXPECT_EQ(names(read), (QStringList{q("a"), q("c")}));
  // This date is the stored form of a pin without end and has to decode to exactly
  // distantFuture(), the value AutoRules::choice goes by.
  EXPECT_EQ(read[1].pinnedUntil, distantFuture());
  EXPECT_EQ(read[1].backoff, 2);

  // Anything that is no array reads as empty.
  for (const char* data : {"{}", "[", "null", ""}) {
    d->setData(q("serverType.networks"), QByteArray(data));
    EXPECT_TRUE(AutoMemory::networks(*d).isEmpty()) << data;
  }
  d->setText(q("serverType.networks"), q("[]"));
  EXPECT_TRUE(AutoMemory::networks(*d).isEmpty());
}

TEST(AutoMemory, EntryLooksUpThePrunedListByTheExactKey) {
  TempDefaults d;
  const QDateTime now = at("2026-12-16T00:00:00Z");
  // Two entries share one network, and the outdated one stands first in the store. A search of the
  // raw list would find it, so pruning has to come before the lookup.
  AutoEntry stale = used(q("wifi|AS1"), now.addDays(-31));
  AutoEntry pinned = used(q("wifi|AS1"), now.addDays(-40), distantFuture());
  pinned.kind = q("stealth");
  AutoEntry other = used(q("wifi|AS2"), now.addDays(-1));
  d->setCodable(q("serverType.networks"), QList<AutoEntry>{stale, other, pinned});
  const QByteArray before = d->data(q("serverType.networks")).value();

  // The pinned entry comes first once pruned, and the stale one is gone.
  EXPECT_EQ(AutoMemory::entry(q("wifi|AS1"), now, *d), pinned);
  EXPECT_EQ(AutoMemory::entry(q("wifi|AS2"), now, *d), other);
  EXPECT_FALSE(AutoMemory::entry(q("WIFI|AS2"), now, *d));
  // By then the entry has gone 31 days without use and counts as gone, though its bytes are still
  // stored.
  EXPECT_FALSE(AutoMemory::entry(q("wifi|AS2"), now.addDays(30), *d));
  // Looking up prunes a copy in memory; the stored list changes through write and forget.
  EXPECT_EQ(d->data(q("serverType.networks")), before);  // not rewritten
}

TEST(AutoMemory, WritingPutsTheEntryInThePlaceOfTheNetworksOlderOneAndPrunes) {
  TempDefaults d;
  const QDateTime now = at("2026-12-16T00:00:00Z");
  const AutoEntry old = used(q("wifi|AS1"), now.addDays(-2));
  const AutoEntry other = used(q("wifi|AS2"), now.addDays(-1));
  const AutoEntry gone = used(q("wifi|AS3"), now.addDays(-31));
  d->setCodable(q("serverType.networks"), QList<AutoEntry>{old, other, gone});

  AutoEntry fresh = used(q("wifi|AS1"), now);
  fresh.kind = q("stealth");
  // The network matches old, so that entry is replaced. What remains is AS2, used yesterday, then
  // AS1, used now; AS3, at 31 days, goes in the same write.
  AutoMemory::write(fresh, now, *d);
  // One entry per network, the stale one pruned, earliest use first.
  EXPECT_EQ(AutoMemory::networks(*d), (QList<AutoEntry>{other, fresh}));

  // A pin stands first whatever its use.
  AutoEntry pinned = other;
  // A copy of other, so its network matches and write replaces that entry instead of adding a
  // third.
  pinned.pinnedUntil = distantFuture();
  AutoMemory::write(pinned, now, *d);
  EXPECT_EQ(AutoMemory::networks(*d), (QList<AutoEntry>{pinned, fresh}));
}

TEST(AutoMemory, ForgettingRemovesTheMemoryAndTheToldNetworks) {
  TempDefaults d;
  const QDateTime now = at("2026-12-16T00:00:00Z");
  d->setCodable(q("serverType.networks"), QList<AutoEntry>{used(q("wifi|AS1"), now)});
  d->setTextList(q("serverType.toStealthShown"), {q("wifi|AS1")});
  // Stored as the opposite of its default: if forget removed this setting too, the last check
  // would read true.
  d->setBoolean(q("serverType.switchBack"), false);
  AutoMemory::forget(*d);
  EXPECT_FALSE(d->contains(q("serverType.networks")));
  EXPECT_FALSE(d->contains(q("serverType.toStealthShown")));
  EXPECT_FALSE(AutoMemory::switchBack(*d));  // the settings stay
}

TEST(AutoMemory, TheNetworkKeyIsTheInterfaceAndItsStoredNetwork) {
  TempDefaults d;
  // An interface without a stored network still gets a stable key, with "none" in the network's
  // place.
  EXPECT_EQ(AutoMemory::networkKey(q("wifi"), *d), q("wifi|none"));
  d->setText(q("clientNetwork.wifi"), q("AS3320"));
  d->setText(q("clientNetwork.other"), q("AS1"));
  EXPECT_EQ(AutoMemory::networkKey(q("wifi"), *d), q("wifi|AS3320"));
  EXPECT_EQ(AutoMemory::networkKey(q("other"), *d), q("other|AS1"));
  d->setBoolean(q("clientNetwork.other"), true);  // no text: no network
  EXPECT_EQ(AutoMemory::networkKey(q("other"), *d), q("other|none"));
}

TEST(AutoRules, MigrationMakesOneStealthEntryPerNetworkInOrder) {
  const QDateTime now = at("2026-12-16T00:00:00Z");
  // The repeated b yields one entry, and the result is sorted by name, not by first appearance.
  const auto entries = AutoRules::migrated({q("b"), q("a"), q("b")}, now);
  EXPECT_EQ(names(entries), (QStringList{q("a"), q("b")}));
  for (const AutoEntry& e : entries) {
    EXPECT_EQ(e.kind, q("stealth"));
    // Both times are the moment of migration, so the thirty days start there. With no pin set, a
    // migrated network that is not used again is pruned later.
    EXPECT_EQ(e.since, now);
    EXPECT_EQ(e.usedAt, now);
    EXPECT_EQ(e.backoff, 0);
    EXPECT_FALSE(e.nextNormalTry || e.pinnedUntil || e.movedToNormalAt);
  }
  EXPECT_TRUE(AutoRules::migrated({}, now).isEmpty());
}

TEST(AutoRules, OnlyAPinWithoutEndShowsTheKind) {
  const QDateTime now = at("2026-12-16T00:00:00Z");
  struct Case {
    const char* name;
    std::optional<QDateTime> pinnedUntil;
    const char* kind;
    const char* shown;
  } cases[] = {
      {"pinned by the user", distantFuture(), "stealth", "stealth"},
      {"pinned by the user to normal", distantFuture(), "normal", "normal"},
      {"a timed pin in force", now.addDays(1), "stealth", "auto"},
      {"a pin that ended", now.addDays(-1), "stealth", "auto"},
      {"no pin", std::nullopt, "stealth", "auto"},
  };
  // choice gets no current time, so it cannot tell a timed pin in force from an ended one, and
  // both show auto. A pin at distantFuture() shows the entry's kind, normal as well as stealth.
  for (const Case& c : cases) {
    AutoEntry e = used(q("wifi|AS1"), now, c.pinnedUntil);
    e.kind = q(c.kind);
    EXPECT_EQ(AutoRules::choice(e), q(c.shown)) << c.name;
  }
  // Length and values of the table are both fixed here, so a changed step has to be changed in
  // this line too.
  EXPECT_EQ(AutoRules::backoffDays, (std::array<int, 4>{1, 3, 7, 30}));
}

TEST(AutoPlan, EqualityComparesTheFallbackOnlyOfNormal) {
  EXPECT_EQ(AutoPlan::normal(true), AutoPlan::normal(true));
  EXPECT_NE(AutoPlan::normal(true), AutoPlan::normal(false));
  // normalFirst has the same serverKind as normal(false) yet is a different plan, so code that
  // must tell them apart cannot go by serverKind.
  EXPECT_NE(AutoPlan::normal(false), AutoPlan::normalFirst());
  EXPECT_EQ(AutoPlan::stealth(), AutoPlan::stealth());
  EXPECT_FALSE(AutoPlan::stealth().fallback());
  EXPECT_EQ(AutoPlan::normalFirst().serverKind(), q("normal"));
  EXPECT_EQ(AutoPlan::normal(true).serverKind(), q("normal"));
  EXPECT_EQ(AutoPlan::stealth().serverKind(), q("stealth"));
}

TEST(StartPlan, JSONForm) {
  EXPECT_EQ(core::JSONEncoder::api().encode(StartPlan{true, 13.0}).value(),
            QByteArray(R"({"auto":true,"cut":13.0})"));
  // A cut without a value is left out of the JSON, not written as null.
  EXPECT_EQ(core::JSONEncoder::api().encode(StartPlan{}).value(), QByteArray(R"({"auto":false})"));
  EXPECT_EQ(core::JSONDecoder::api().decode<StartPlan>(QByteArray(R"({"auto":true,"cut":13})")),
            (StartPlan{true, 13.0}));
  // auto has no default on decoding: without it the whole document fails.
  EXPECT_FALSE(core::JSONDecoder::api().decode<StartPlan>(QByteArray(R"({"cut":13})")));
}

TEST(AutoRules, KeepsPinsThenEntriesUsedWithinThirtyDaysEarliestFirst) {
  const QDateTime now = at("2026-03-01T00:00:00Z");
  const QList<AutoEntry> entries = {
      used(QStringLiteral("old"), now.addDays(-31)),
      used(QStringLiteral("edge"), now.addDays(-30)),  // exactly 30 days: gone
      used(QStringLiteral("recent"), now.addDays(-1)),
      used(QStringLiteral("nearly"), now.addDays(-30).addSecs(1)),
      used(QStringLiteral("pinned-old"), now.addDays(-200), distantFuture()),
      used(QStringLiteral("pin-ended"), now.addDays(-40), now.addSecs(-1)),
  };
  // "nearly" is one second short of thirty days and stays. "pin-ended" lost its pin a second ago,
  // so its 40 days without use decide.
  EXPECT_EQ(names(AutoRules::pruned(entries, now)),
            (QStringList{QStringLiteral("pinned-old"), QStringLiteral("nearly"),
                         QStringLiteral("recent")}));
}

TEST(AutoRules, AtMostFiftyTheMostRecentlyUsedStillEarliestFirst) {
  const QDateTime now = at("2026-03-01T00:00:00Z");
  QList<AutoEntry> entries;
  for (int i = 0; i < 60; ++i) {
    entries.push_back(used(QStringLiteral("n%1").arg(i), now.addSecs(-i * 60)));
  }
  entries.push_back(used(QStringLiteral("pinned"), now.addDays(-100), distantFuture()));
  const auto kept = AutoRules::pruned(entries, now);
  // 61 entries compete for 50 places. The pin takes one, though added last, and the other 49 go to
  // n0 up to n48, so n48 follows the pin and n0 ends the list.
  ASSERT_EQ(kept.size(), 50);
  EXPECT_EQ(kept.front().network, QStringLiteral("pinned"));
  EXPECT_EQ(kept[1].network, QStringLiteral("n48"));
  EXPECT_EQ(kept.back().network, QStringLiteral("n0"));
}

TEST(AutoMemory, TargetsAreTheStoredMapOrEmpty) {
  TempDefaults defaults;
  EXPECT_TRUE(AutoMemory::targets(*defaults).isEmpty());
  defaults->setText(QStringLiteral("serverType.targets"), QStringLiteral("normal"));
  // A value of another type reads as an empty map, not as an error.
  EXPECT_TRUE(AutoMemory::targets(*defaults).isEmpty());
  defaults->setTextMap(QStringLiteral("serverType.targets"),
                       {{QStringLiteral("normal"), QStringLiteral("de-fra")}});
  EXPECT_EQ(AutoMemory::targets(*defaults),
            (QMap<QString, QString>{{QStringLiteral("normal"), QStringLiteral("de-fra")}}));
}

TEST(StartPlan, TakenOnceAsItsJSON) {
  TempDefaults defaults;
  defaults->setCodable(QStringLiteral("startPlan"), StartPlan{true, 4.5});
  // options hands the plan over as JSON bytes and removes it from the defaults, so that it cannot
  // act on a later start as well.
  EXPECT_EQ(StartPlan::options(*defaults),
            (QVariantMap{{QStringLiteral("startPlan"), QByteArray(R"({"auto":true,"cut":4.5})")}}));
  EXPECT_FALSE(defaults->contains(QStringLiteral("startPlan")));
  // Absent, or unreadable, is a plan without auto and cut.
  EXPECT_EQ(StartPlan::options(*defaults),
            (QVariantMap{{QStringLiteral("startPlan"), QByteArray(R"({"auto":false})")}}));
  defaults->setData(QStringLiteral("startPlan"), QByteArray("{"));
  EXPECT_EQ(StartPlan::options(*defaults).value(QStringLiteral("startPlan")),
            QByteArray(R"({"auto":false})"));
  // An unreadable plan is removed too; left in place, it would be met again on the next call.
  EXPECT_FALSE(defaults->contains(QStringLiteral("startPlan")));
}

}  // namespace
}  // namespace shared
