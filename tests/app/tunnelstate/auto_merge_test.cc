// The merge of the application's and the tunnel side's per-network memories.
#include "tunnelstate/auto_merge.h"

#include "app/shared/stores.h"

namespace tunnelstate {
namespace {

using shared::AutoEntry;
using shared::testing::at;

// The two times are given as since and then usedAt, and the later of them is what the merge
// compares. Fields not set here keep their defaults, so a test sets backoff or a pin itself.
AutoEntry entry(const char* network, const char* kind, const char* since, const char* usedAt) {
  AutoEntry e;
  e.network = QString::fromUtf8(network);
  e.kind = QString::fromUtf8(kind);
  e.since = at(since);
  e.usedAt = at(usedAt);
  return e;
}

QStringList networks(const QList<AutoEntry>& list) {
  QStringList keys;
  for (const auto& e : list) keys.append(e.network);
  return keys;
}

TEST(AutoMerge, PerNetworkTheLaterActivityWinsWholeAndTiesKeepWhatIsHeld) {
  const auto appNoon = entry("wifi|n1", "stealth", "2026-03-01T10:00:00Z", "2026-03-01T12:00:00Z");
  // The pin and the backoff leave both times alone, so they can show whether an entry is kept
  // whole without influencing which one wins.
  auto pinned = appNoon;
  pinned.backoff = 3;
  pinned.pinnedUntil = shared::distantFuture();
  pinned.nextNormalTry = at("2026-03-02T00:00:00Z");
  auto tiedButDifferent =
      entry("wifi|n1", "normal", "2026-03-01T12:00:00Z", "2026-03-01T09:00:00Z");
  // The latest activity is 12:00 on both sides, through since here and through usedAt in the app's
  // entry. The differing fields would reveal a mix of the two.
  tiedButDifferent.backoff = 9;
  tiedButDifferent.movedToNormalAt = at("2026-03-01T12:00:00Z");

  struct Case {
    const char* name;
    QList<AutoEntry> app;
    QList<AutoEntry> extension;
    QList<AutoEntry> merged;
  };
  const auto olderSide = entry("wifi|n1", "normal", "2026-03-01T11:00:00Z", "2026-03-01T11:30:00Z");
  // Its usedAt of 08:00 is older than the app's 12:00, but since is 12:05, and the later of the
  // two counts, so this entry wins.
  const auto laterSince =
      entry("wifi|n1", "normal", "2026-03-01T12:05:00Z", "2026-03-01T08:00:00Z");
  auto pinnedSide = laterSince;
  pinnedSide.pinnedUntil = shared::distantFuture();
  // Within the app's own list, position decides and not time: a second entry at 12:05 loses to the
  // first at 12:00. That held entry is then the one the side has to beat.
  const Case cases[] = {
      {"both empty", {}, {}, {}},
      {"the app's later usedAt stays", {appNoon}, {olderSide}, {appNoon}},
      {"a later since wins over an older usedAt", {appNoon}, {laterSince}, {laterSince}},
      {"equal latest activity keeps the app's entry", {appNoon}, {tiedButDifferent}, {appNoon}},
      {"a pinned app entry stays whole", {pinned}, {olderSide}, {pinned}},
      {"a winning pinned side entry is taken whole", {appNoon}, {pinnedSide}, {pinnedSide}},
      {"the app's first entry for a network is held", {appNoon, laterSince}, {}, {appNoon}},
      {"the app's duplicate does not shield against a newer side entry",
       {olderSide, appNoon},
       {laterSince},
       {laterSince}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AutoMerge::merge(c.app, c.extension), c.merged);
  }
}

// Unlike the app's duplicates, those of the side compete by time. The tie at 10:00:00 keeps the
// earlier one in the list, and 10:00:01 wins from either position.
TEST(AutoMerge, SideEntriesForOneNetworkFollowTheSameRuleInTheirOrder) {
  const auto first = entry("cellular|x", "stealth", "2026-03-01T10:00:00Z", "2026-03-01T10:00:00Z");
  const auto tie = entry("cellular|x", "normal", "2026-03-01T09:00:00Z", "2026-03-01T10:00:00Z");
  const auto later = entry("cellular|x", "normal", "2026-03-01T10:00:01Z", "2026-03-01T10:00:00Z");
  EXPECT_EQ(AutoMerge::merge({}, {first, tie}), QList<AutoEntry>{first});
  EXPECT_EQ(AutoMerge::merge({}, {first, later}), QList<AutoEntry>{later});
  EXPECT_EQ(AutoMerge::merge({}, {later, first}), QList<AutoEntry>{later});
}

// QString compares UTF-16 units, where U+1F600 begins with D83D and would sort before FF21. Code
// point order puts it last, so a plain string comparison in the merge would fail here.
TEST(AutoMerge, ResultIsSortedByNetworkInCodePointOrder) {
  const char* t = "2026-03-01T10:00:00Z";
  const auto merged =
      AutoMerge::merge({entry("b", "normal", t, t)},
                       {entry("a2", "normal", t, t), entry("a1", "stealth", t, t),
                        entry("\xF0\x9F\x98\x80", "normal", t, t),  // U+1F600, above U+FFFF
                        entry("\xEF\xBC\xA1", "normal", t, t),      // U+FF21
                        entry("B", "normal", t, t)});
  EXPECT_EQ(networks(merged),
            (QStringList{QStringLiteral("B"), QStringLiteral("a1"), QStringLiteral("a2"),
                         QStringLiteral("b"), QString::fromUtf8("\xEF\xBC\xA1"),
                         QString::fromUtf8("\xF0\x9F\x98\x80")}));
}

TEST(AutoMerge, FiftyEntriesEachSideMergeWithoutAnyLimit) {
  const auto base = at("2026-03-01T00:00:00Z");
  QList<AutoEntry> app;
  QList<AutoEntry> side;
  // Networks 0..49 from the app, 25..74 from the side; the side is newer on odd numbers.
  for (int i = 0; i < 50; ++i) {
    AutoEntry a;
    // Padding to three digits makes the text order equal to the numeric order, so the result can
    // be checked by index.
    a.network = QStringLiteral("wifi|%1").arg(i, 3, 10, QLatin1Char('0'));
    a.kind = QStringLiteral("stealth");
    a.since = a.usedAt = base.addSecs(i * 60);
    // Only the app's entries are pinned, so the pin shows afterwards which side an entry came
    // from.
    a.pinnedUntil = shared::distantFuture();
    app.append(a);

    AutoEntry s;
    s.network = QStringLiteral("wifi|%1").arg(i + 25, 3, 10, QLatin1Char('0'));
    s.kind = QStringLiteral("normal");
    // Network 26 has 1560 seconds on both sides, a tie that the app keeps. Network 27 has 1620
    // against 1621, so the side wins.
    s.since = s.usedAt = base.addSecs((i + 25) * 60 + ((i + 25) % 2 == 1 ? 1 : 0));
    side.append(s);
  }
  const auto merged = AutoMerge::merge(app, side);
  // Fifty entries from each side with 25 networks in common, 25 to 49, leave 75.
  ASSERT_EQ(merged.size(), 75);
  for (int i = 0; i < 75; ++i) {
    const auto& e = merged[i];
    EXPECT_EQ(e.network, QStringLiteral("wifi|%1").arg(i, 3, 10, QLatin1Char('0')));
    const bool fromSide = i >= 50 || (i >= 25 && i % 2 == 1);
    EXPECT_EQ(e.kind, fromSide ? QStringLiteral("normal") : QStringLiteral("stealth")) << i;
    EXPECT_EQ(e.pinnedUntil.has_value(), !fromSide) << i;
  }
}

}  // namespace
}  // namespace tunnelstate
