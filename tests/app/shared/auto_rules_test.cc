// Pruning the per-network memory, and the kind targets read from the shared defaults.
#include "shared/auto_mode.h"

#include "app/shared/stores.h"

namespace shared {
namespace {

using testing::at;
using testing::TempDefaults;

// One moment fills both since and usedAt, so a test sets an entry's age and its place in the order
// with a single argument.
AutoEntry entry(const QString& network, const QDateTime& usedAt,
                std::optional<QDateTime> pinnedUntil = std::nullopt) {
  AutoEntry e;
  e.network = network;
  e.kind = QStringLiteral("normal");
  e.since = usedAt;
  e.usedAt = usedAt;
  e.pinnedUntil = pinnedUntil;
  return e;
}

// Comparing names in order checks which entries survive and where each stands, but not their other
// fields.
QStringList networks(const QList<AutoEntry>& entries) {
  QStringList out;
  for (const AutoEntry& e : entries) out.push_back(e.network);
  return out;
}

TEST(AutoRules, KeepsPinsThenEntriesUsedWithinThirtyDaysEarliestFirst) {
  const QDateTime now = at("2026-03-01T00:00:00Z");
  const QList<AutoEntry> entries = {
      entry(QStringLiteral("old"), now.addDays(-31)),
      entry(QStringLiteral("edge"), now.addDays(-30)),  // exactly 30 days: gone
      entry(QStringLiteral("recent"), now.addDays(-1)),
      entry(QStringLiteral("nearly"), now.addDays(-30).addSecs(1)),
      entry(QStringLiteral("pinned-old"), now.addDays(-200), distantFuture()),
      entry(QStringLiteral("pin-ended"), now.addDays(-40), now.addSecs(-1)),
  };
  // The age limit is strict: thirty days less a second stays, thirty days does not. A pin
  // outweighs age while its end is still ahead, so 200 days without use do not remove
  // "pinned-old".
  EXPECT_EQ(networks(AutoRules::pruned(entries, now)),
            (QStringList{QStringLiteral("pinned-old"), QStringLiteral("nearly"),
                         QStringLiteral("recent")}));
}

TEST(AutoRules, AtMostFiftyTheMostRecentlyUsedStillEarliestFirst) {
  const QDateTime now = at("2026-03-01T00:00:00Z");
  QList<AutoEntry> entries;
  for (int i = 0; i < 60; ++i) {
    // The oldest of these, n59, was used 59 minutes ago, so age removes none of them and the cap
    // does the cutting.
    entries.push_back(entry(QStringLiteral("n%1").arg(i), now.addSecs(-i * 60)));
  }
  entries.push_back(entry(QStringLiteral("pinned"), now.addDays(-100), distantFuture()));
  const auto kept = AutoRules::pruned(entries, now);
  // The pin uses up one of the 50 places. n0 to n48 fill the other 49, and n49 to n59, the eleven
  // longest unused, are dropped.
  ASSERT_EQ(kept.size(), 50);
  EXPECT_EQ(kept.front().network, QStringLiteral("pinned"));
  EXPECT_EQ(kept[1].network, QStringLiteral("n48"));
  EXPECT_EQ(kept.back().network, QStringLiteral("n0"));
}

TEST(AutoMemory, TargetsAreTheStoredMapOrEmpty) {
  TempDefaults defaults;
  EXPECT_TRUE(AutoMemory::targets(*defaults).isEmpty());
  defaults->setText(QStringLiteral("serverType.targets"), QStringLiteral("normal"));
  // The stored text has the wrong type for a map and is passed over without an error.
  EXPECT_TRUE(AutoMemory::targets(*defaults).isEmpty());
  defaults->setTextMap(QStringLiteral("serverType.targets"),
                       {{QStringLiteral("normal"), QStringLiteral("de-fra")}});
  EXPECT_EQ(AutoMemory::targets(*defaults),
            (QMap<QString, QString>{{QStringLiteral("normal"), QStringLiteral("de-fra")}}));
}

}  // namespace
}  // namespace shared
