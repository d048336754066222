// Cached connection answers over a vault in memory: the age limit, the newest of a
// kind, the prefetch age, the wipe, storing, and making room within the vault.
#include "shared/config_store.h"

#include <functional>

#include "app/shared/stores.h"

namespace shared {
namespace {

using testing::at;
using testing::MemoryVault;
using testing::TempDefaults;
using Bytes = std::optional<QByteArray>;

// The store's calls take the current time as an argument, so a fixed moment lets the tests hit the
// age limits to the second.
const QDateTime kNow = at("2026-03-10T12:00:00Z");
constexpr qint64 kDay = 86'400;

QString s(const char* text) { return QString::fromUtf8(text); }

// A vault and defaults holding one answer per listed location, stored `age` seconds ago.
struct Cache {
  MemoryVault vault;
  TempDefaults defaults;

  // Writes straight to the vault and the defaults, not through ConfigStore::store, so no room is
  // made and lastConfig stays unset. A negative age gives a time in the future.
  void put(const QString& location, const QString& kind, qint64 age, QByteArray answer = "{}") {
    vault.values.insert(ConfigStore::vaultKey(location, kind), answer);
    defaults->setDate(s("configAt.") + location + u'.' + kind, kNow.addSecs(-age));
  }
  // Looks at the vault alone; whether the answer's time is still there has to be checked in the
  // defaults.
  [[nodiscard]] bool holds(const QString& location, const QString& kind) const {
    return vault.values.contains(ConfigStore::vaultKey(location, kind));
  }
};

TEST(ConfigStore, LoadServesAnswersYoungerThanThirtyDays) {
  struct Case {
    const char* name;
    std::function<void(Cache&)> setup;
    Bytes loaded;
  };
  // The limit is strict: 30 days less a second is served, 30 days is not, and a time in the future
  // counts as young. An answer also needs its own time, stored as a date; with none, or with a
  // text that spells one, its age cannot be told and it is not served.
  const Case cases[] = {
      {"29 days", [](Cache& c) { c.put(s("ams-1"), s("normal"), 29 * kDay, "A"); }, "A"},
      {"a second short of 30 days",
       [](Cache& c) { c.put(s("ams-1"), s("normal"), 30 * kDay - 1, "A"); }, "A"},
      {"exactly 30 days", [](Cache& c) { c.put(s("ams-1"), s("normal"), 30 * kDay, "A"); },
       std::nullopt},
      {"stored in the future", [](Cache& c) { c.put(s("ams-1"), s("normal"), -kDay, "A"); }, "A"},
      {"no time", [](Cache& c) { c.vault.values.insert(s("connect-ams-1-normal"), "A"); },
       std::nullopt},
      {"a time of another type",
       [](Cache& c) {
         c.vault.values.insert(s("connect-ams-1-normal"), "A");
         c.defaults->setText(s("configAt.ams-1.normal"), s("2026-03-10T12:00:00Z"));
       },
       std::nullopt},
      {"the other kind only", [](Cache& c) { c.put(s("ams-1"), s("stealth"), 0, "S"); },
       std::nullopt},
      {"a time but no answer",
       [](Cache& c) { c.defaults->setDate(s("configAt.ams-1.normal"), kNow); }, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cache cache;
    c.setup(cache);
    EXPECT_EQ(ConfigStore::load(cache.vault, s("ams-1"), s("normal"), kNow, *cache.defaults),
              c.loaded);
  }
}

TEST(ConfigStore, LatestFollowsTheKindsNewestLocation) {
  Cache cache;
  cache.put(s("fra-2"), s("stealth"), 60, "F");
  // The answer and its time are there, but latest does not search for them: it goes by
  // lastConfig.stealth, which put leaves unset.
  EXPECT_EQ(ConfigStore::latest(cache.vault, s("stealth"), kNow, *cache.defaults), std::nullopt)
      << "no newest location stored";
  cache.defaults->setText(s("lastConfig.stealth"), s("ams-1"));
  // latest follows the named location and does not fall back to fra-2, which does have an answer.
  EXPECT_EQ(ConfigStore::latest(cache.vault, s("stealth"), kNow, *cache.defaults), std::nullopt)
      << "the named location has no time";
  cache.defaults->setText(s("lastConfig.stealth"), s("fra-2"));
  EXPECT_EQ(ConfigStore::latest(cache.vault, s("stealth"), kNow, *cache.defaults), Bytes("F"));
  // Thirty days on, the answer is 30 days and 60 seconds old, so the age limit of load holds here
  // too.
  EXPECT_EQ(
      ConfigStore::latest(cache.vault, s("stealth"), kNow.addSecs(30 * kDay), *cache.defaults),
      std::nullopt);
}

TEST(ConfigStore, PrefetchAge) {
  TempDefaults defaults;
  EXPECT_EQ(ConfigStore::prefetchAge(kNow, *defaults), std::nullopt);
  defaults->setText(s("prefetchAt"), s("yesterday"));
  EXPECT_EQ(ConfigStore::prefetchAge(kNow, *defaults), std::nullopt);
  defaults->setDate(s("prefetchAt"), kNow.addMSecs(-90'500));
  // The age is in seconds and keeps its fraction: 90,500 ms give 90.5, which a double holds
  // exactly, so comparing for equality works.
  EXPECT_EQ(ConfigStore::prefetchAge(kNow, *defaults), 90.5);
  defaults->setDate(s("prefetchAt"), kNow.addSecs(10));
  // A time in the future gives a negative age and is not clamped to zero, so callers have to
  // expect one.
  EXPECT_EQ(ConfigStore::prefetchAge(kNow, *defaults), -10.0);
}

TEST(ConfigStore, DropAllForgetsEveryAnswerAndNothingElse) {
  Cache cache;
  cache.put(s("ams-1"), s("normal"), 0);
  // This time and the next do not have the form location.kind, and the wipe removes them all the
  // same.
  cache.defaults->setDate(s("configAt.single"), kNow);
  cache.defaults->setDate(s("configAt.a.b.c"), kNow);
  // connect-single and connect-token share the prefix of the answers but do not end in a kind, so
  // the wipe has to leave them.
  cache.vault.values.insert(s("connect-single"), "?");
  cache.vault.values.insert(s("connect-prefetch-normal"), "P");
  cache.vault.values.insert(s("connect-token"), "T");
  cache.vault.values.insert(s("device-id"), "D");
  for (const char* key : {"lastConfig.normal", "lastConfig.stealth"}) {
    cache.defaults->setText(s(key), s("ams-1"));
  }
  cache.defaults->setDate(s("prefetchAt"), kNow);
  cache.defaults->setBoolean(s("onDemand.on"), true);

  ConfigStore::dropAll(cache.vault, *cache.defaults);

  EXPECT_EQ(cache.vault.values.keys(),
            (QStringList{s("connect-single"), s("connect-token"), s("device-id")}));
  EXPECT_EQ(cache.defaults->keys(), QStringList{s("onDemand.on")});
}

TEST(ConfigStore, StoreWritesTheAnswerItsTimeAndTheNewestLocation) {
  Cache cache;
  ASSERT_TRUE(ConfigStore::store(cache.vault, s("ams-1"), s("normal"), "A", kNow, *cache.defaults));
  // Spelling the names out fixes their stored form. If the code changed it, answers already cached
  // would no longer be found.
  EXPECT_EQ(cache.vault.values.value(s("connect-ams-1-normal")), QByteArray("A"));
  EXPECT_EQ(cache.defaults->date(s("configAt.ams-1.normal")), kNow);
  EXPECT_EQ(cache.defaults->text(s("lastConfig.normal")), s("ams-1"));
  EXPECT_EQ(ConfigStore::load(cache.vault, s("ams-1"), s("normal"), kNow, *cache.defaults),
            Bytes("A"));

  ASSERT_TRUE(ConfigStore::storePrefetch(cache.vault, "P", kNow, *cache.defaults));
  // The prefetched answer has the vault key of a location named prefetch, but its time is kept
  // under prefetchAt, not under configAt.
  EXPECT_EQ(cache.vault.values.value(s("connect-prefetch-normal")), QByteArray("P"));
  EXPECT_EQ(ConfigStore::prefetchAge(kNow, *cache.defaults), 0.0);
}

TEST(ConfigStore, StoreThatTheVaultRefusesIsReported) {
  Cache cache;
  cache.put(s("ams-1"), s("normal"), kDay, "old");
  cache.defaults->setText(s("lastConfig.normal"), s("ams-1"));
  cache.vault.refuse = true;
  const auto stored =
      ConfigStore::store(cache.vault, s("fra-2"), s("normal"), "new", kNow, *cache.defaults);
  ASSERT_FALSE(stored);
  EXPECT_EQ(stored.error(), s("the vault did not take the connection answer for fra-2 (normal)"));
  // A refused write must leave no trace in the defaults. Had lastConfig moved on to fra-2, latest
  // would find no answer there and miss the one for ams-1, which is a day old and still good.
  EXPECT_FALSE(cache.defaults->contains(s("configAt.fra-2.normal")));
  EXPECT_EQ(cache.defaults->text(s("lastConfig.normal")), s("ams-1"));
  EXPECT_EQ(ConfigStore::latest(cache.vault, s("normal"), kNow, *cache.defaults), Bytes("old"));
  EXPECT_FALSE(ConfigStore::storePrefetch(cache.vault, "P", kNow, *cache.defaults));
  EXPECT_FALSE(cache.defaults->contains(s("prefetchAt")));
}

TEST(ConfigStore, MakingRoomDropsStaleAndUntimedAnswersFirst) {
  Cache cache;
  cache.put(s("old"), s("normal"), 30 * kDay);
  cache.put(s("fresh"), s("normal"), 29 * kDay);
  cache.put(s("future"), s("stealth"), -kDay);
  cache.vault.values.insert(s("connect-lost-stealth"), "{}");  // no time names it
  cache.vault.values.insert(s("connect-token"), "T");          // not an answer
  cache.vault.values.insert(s("connect-prefetch-normal"), "P");
  cache.defaults->setDate(s("prefetchAt"), kNow.addSecs(-31 * kDay));

  // Storing clears out by the same limit as loading: 30 days goes, 29 days and a future time stay.
  // The untimed answer goes because load would not serve it, and the prefetched one, 31 days old,
  // goes together with prefetchAt.
  ASSERT_TRUE(ConfigStore::store(cache.vault, s("new"), s("normal"), "N", kNow, *cache.defaults));

  EXPECT_EQ(cache.vault.values.keys(),
            (QStringList{s("connect-fresh-normal"), s("connect-future-stealth"),
                         s("connect-new-normal"), s("connect-token")}));
  EXPECT_FALSE(cache.defaults->contains(s("configAt.old.normal")));
  EXPECT_FALSE(cache.defaults->contains(s("prefetchAt")));
  EXPECT_TRUE(cache.defaults->contains(s("configAt.fresh.normal")));
}

TEST(ConfigStore, MakingRoomKeepsTheAnswersWithinTheirShare) {
  struct Case {
    const char* name;
    int stored;             // answers already cached, the oldest first
    qsizetype size;         // bytes of each answer
    int accountKeys;        // other vault keys of 100 bytes each
    const char* replacing;  // the location stored anew; nullptr: a new one
    qsizetype answerSize;   // bytes of the new answer
    int evicted;            // oldest answers dropped
  };
  // At kMaxKeys a new location costs one old answer, a replaced one none. In the bytes case 9
  // answers and the new one make 200,000 bytes, and one drop leaves 180,000. The large answer
  // brings 100,000 to 250,000, and six drops leave 190,000. With 30 account keys, 40 answers and
  // the new one there are 71 keys, and seven drops leave 64.
  const Case cases[] = {
      {"below the key bound", ConfigStore::kMaxKeys - 1, 100, 4, nullptr, 100, 0},
      {"at the key bound", ConfigStore::kMaxKeys, 100, 4, nullptr, 100, 1},
      {"a replaced answer takes no new key", ConfigStore::kMaxKeys, 100, 4, "loc-10", 100, 0},
      {"bytes bound", 9, 20'000, 4, nullptr, 20'000, 1},
      {"a large new answer", 10, 10'000, 4, nullptr, 150'000, 6},
      {"the account's keys leave less room", 40, 100, 30, nullptr, 100, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cache cache;
    for (int i = 0; i < c.stored; ++i) {
      // Ages fall as i grows, so loc-0 is the oldest and the evicted answers are the first ones by
      // number.
      cache.put(s("loc-%1").arg(i), s("normal"), 1000 - i, QByteArray(c.size, 'x'));
    }
    for (int i = 0; i < c.accountKeys; ++i) {
      cache.vault.values.insert(s("account-%1").arg(i), QByteArray(100, 'a'));
    }
    const QString location = c.replacing ? s(c.replacing) : s("new");
    ASSERT_TRUE(ConfigStore::store(cache.vault, location, s("normal"),
                                   QByteArray(c.answerSize, 'n'), kNow, *cache.defaults));

    for (int i = 0; i < c.stored; ++i) {
      const QString loc = s("loc-%1").arg(i);
      EXPECT_EQ(cache.holds(loc, s("normal")), i >= c.evicted) << loc.toStdString();
      // Answer and time have to go together: a time left behind would name an answer that is gone.
      EXPECT_EQ(cache.defaults->contains(s("configAt.") + loc + s(".normal")), i >= c.evicted)
          << loc.toStdString();
    }
    qsizetype bytes = 0;
    int answers = 0;
    for (auto it = cache.vault.values.cbegin(); it != cache.vault.values.cend(); ++it) {
      // Keys take up room as well as values, counted in UTF-8 bytes.
      bytes += it.key().toUtf8().size() + it.value().size();
      // Account keys count towards the vault's totals but not towards kMaxKeys, which limits the
      // answers alone.
      if (it.key().startsWith(u"connect-")) ++answers;
    }
    EXPECT_LE(answers, ConfigStore::kMaxKeys);
    EXPECT_LE(cache.vault.values.size(), ConfigStore::kVaultKeys);
    EXPECT_LE(bytes, ConfigStore::kVaultBytes);
    // Making room must not cost the answer it was made for.
    EXPECT_EQ(cache.vault.values.value(ConfigStore::vaultKey(location, s("normal"))).size(),
              c.answerSize);
  }
}

TEST(ConfigStore, AnAnswerWhoseDeleteFailsKeepsItsTime) {
  // The vault refuses every write: the old answer stays and so does its time, and
  // the new answer is reported as not stored.
  Cache cache;
  // The cache is filled to its key bound, so one more answer means dropping loc-0, the oldest.
  for (int i = 0; i < ConfigStore::kMaxKeys; ++i)
    cache.put(s("loc-%1").arg(i), s("normal"), 100 - i);
  cache.vault.refuse = true;
  EXPECT_FALSE(ConfigStore::store(cache.vault, s("new"), s("normal"), "N", kNow, *cache.defaults));
  EXPECT_TRUE(cache.holds(s("loc-0"), s("normal")));
  // If the time went although the delete failed, loc-0 would still take up room but could no
  // longer be loaded.
  EXPECT_TRUE(cache.defaults->contains(s("configAt.loc-0.normal")));
}

}  // namespace
}  // namespace shared
