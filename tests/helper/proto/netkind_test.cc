// The per-network server-kind list: lookups, transitions, back-off, pruning and idling.
#include "proto/netkind.h"

#include <gtest/gtest.h>
#include <chrono>
#include <string>
#include <vector>

#include "proto/step.h"

namespace proto {
namespace {

using std::chrono::days;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// A fixed noon with whole seconds makes the expected JSON times easy to work out by hand: ten
// minutes earlier is 11:50:00Z.
const base::Time kNow = *base::Time::Parse("2026-03-01T12:00:00Z");
const std::string kKey = "wifi|AS3320";

// Hours, minutes and days convert to seconds implicitly, and a negative value gives a time before
// kNow.
base::Time At(seconds s) { return kNow.Add(s); }

// Keeps the list order, which the tests rely on: unpinned entries come before pinned ones, and
// each group runs from least to most recently used.
std::vector<std::string> Networks(const Kinds& k) {
  std::vector<std::string> out;
  for (const auto& e : k) out.push_back(e.network);
  return out;
}

TEST(Kinds, RunningOnANewNetworkStartsFromTheDefaultKind) {
  const base::Time until = At(hours{1});
  ASSERT_EQ(Kind({}, kKey, kNow, until), kStealth);
  // The third argument is the kind a newly created entry starts with. Here it is stealth, and
  // Running then switches it to normal at kNow. Fields still at their defaults, such as the
  // back-off, are left out of the JSON.
  const Kinds got = With({}, kKey, Kind({}, kKey, kNow, until), Running(kNormal, kNow), kNow);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (NetKind{.network = kKey, .kind = kNormal, .since = kNow, .used = kNow}));
  EXPECT_EQ(json::Encode(got[0]),
            R"({"network":"wifi|AS3320","kind":"normal","since":"2026-03-01T12:00:00Z",)"
            R"("used":"2026-03-01T12:00:00Z"})");
}

TEST(Kinds, RunningOnTheSameKindKeepsSince) {
  const Kinds start = {
      {.network = kKey, .kind = kStealth, .since = At(-hours{5}), .used = At(-hours{5})}};
  // The starting kind passed here differs from the stored one on purpose. Since is kept only
  // because Running compares with the existing stealth entry, so an existing entry takes
  // precedence over that argument.
  const Kinds same = With(start, kKey, kNormal, Running(kStealth, kNow), kNow);
  EXPECT_EQ(same[0].since, At(-hours{5}));
  EXPECT_EQ(same[0].used, kNow);
  const Kinds changed = With(start, kKey, kNormal, Running(kNormal, kNow), kNow);
  EXPECT_EQ(changed[0].kind, kNormal);
  EXPECT_EQ(changed[0].since, kNow);
}

TEST(Kinds, KindFromEntryOrStealthUntil) {
  // The stealth-until time matters only for networks without an entry, and it is exclusive: one
  // second before it the answer is stealth, at that very moment normal. A zero time counts as
  // already past.
  const Kinds k = {{.network = kKey, .kind = kNormal, .since = kNow, .used = kNow}};
  struct Case {
    const char* what;
    std::string network;
    base::Time until;
    std::string want;
  } cases[] = {
      {"the entry wins over stealth-until", kKey, At(hours{1}), kNormal},
      {"no entry, before stealth-until", "other|none", At(seconds{1}), kStealth},
      {"no entry, at stealth-until", "other|none", kNow, kNormal},
      {"no entry, zero stealth-until", "other|none", base::Time{}, kNormal},
  };
  for (const auto& c : cases) EXPECT_EQ(Kind(k, c.network, kNow, c.until), c.want) << c.what;
}

TEST(Kinds, BackFailedWaitsOneThreeSevenThenThirtyDays) {
  Kinds k = {{.network = kKey, .kind = kStealth, .since = kNow, .used = kNow}};
  // These are 1, 3, 7 and 30 days. The last value appears twice to show that the wait stays at 30
  // days while the failure count keeps rising.
  const seconds want[] = {seconds{86'400}, seconds{259'200}, seconds{604'800}, seconds{2'592'000},
                          seconds{2'592'000}};
  base::Time t = kNow;
  for (int i = 0; i < 5; ++i) {
    // Moving the clock between failures shows that each wait counts from its own failure and not
    // from the previous deadline. The fifth failure falls at 17:00, so the next try is 31 March at
    // 17:00, while since stays at noon because the kind never changed.
    t = t.Add(hours{1});
    k = With(k, kKey, kNormal, BackFailed(t), t);
    ASSERT_EQ(k.size(), 1u);
    EXPECT_EQ(k[0].next_normal_try, t.Add(want[i])) << "failure " << i + 1;
    EXPECT_EQ(k[0].backoff, i + 1);
    EXPECT_EQ(k[0].kind, kStealth);
  }
  EXPECT_EQ(json::Encode(k[0]),
            R"({"network":"wifi|AS3320","kind":"stealth","since":"2026-03-01T12:00:00Z",)"
            R"("used":"2026-03-01T17:00:00Z","backoff":5,"nextNormalTry":"2026-03-31T17:00:00Z"})");
}

TEST(Kinds, BackoffStopsAtTheLimitTheChecksAccept) {
  NetKind e{.network = kKey, .kind = kStealth, .backoff = 99};
  // The change is applied straight to the entry, without With. The count goes from 99 to 100 and
  // then stays there, since ValidKinds rejects 101 and a list that kept counting would no longer
  // pass.
  BackFailed(kNow)(e);
  EXPECT_EQ(e.backoff, 100);
  BackFailed(kNow)(e);
  EXPECT_EQ(e.backoff, 100);
  EXPECT_EQ(e.next_normal_try, At(days{30}));
  EXPECT_TRUE(ValidKinds({e}));
}

TEST(Kinds, MovedBackClearsTheBackoff) {
  Kinds k = {{.network = kKey,
              .kind = kStealth,
              .since = At(-days{2}),
              .used = At(-days{2}),
              .backoff = 3,
              .next_normal_try = At(-hours{1})}};
  // Success resets more than the kind: the back-off count and the next try return to their
  // defaults, and moved_at is set so that a quick failure afterwards can be recognised. Comparing
  // the whole entry catches any field left behind.
  k = With(k, kKey, kStealth, MovedBack(kNow), kNow);
  EXPECT_EQ(
      k[0],
      (NetKind{.network = kKey, .kind = kNormal, .since = kNow, .used = kNow, .moved_at = kNow}));
}

TEST(Kinds, QuickFailureAfterMovingBackPinsStealthForAWeek) {
  const Kinds moved = With({}, kKey, kStealth, MovedBack(kNow), kNow);

  // A failure 20 minutes after the move back pins stealth for seven days, while one after 40
  // minutes only switches the kind. The limit lies somewhere between these two.
  const base::Time quick = At(minutes{20});
  const Kinds pinned = With(moved, kKey, kNormal, ToStealth(quick), quick);
  EXPECT_EQ(pinned[0].kind, kStealth);
  EXPECT_EQ(pinned[0].since, quick);
  EXPECT_EQ(pinned[0].pinned_until, quick.Add(days{7}));
  // The end of the pin is exclusive: moving back is refused one second before it and allowed
  // exactly at it.
  EXPECT_FALSE(MayMoveBack(pinned, kKey, quick.Add(days{7} - seconds{1}), {}));
  EXPECT_TRUE(MayMoveBack(pinned, kKey, quick.Add(days{7}), {}));

  const base::Time slow = At(minutes{40});
  const Kinds unpinned = With(moved, kKey, kNormal, ToStealth(slow), slow);
  EXPECT_EQ(unpinned[0].kind, kStealth);
  EXPECT_TRUE(unpinned[0].pinned_until.IsZero());

  // A later pin never shortens one already in force.
  NetKind e = moved[0];
  // The new pin would end 20 minutes and seven days after kNow, earlier than the existing 30 days,
  // so the later end must win.
  e.pinned_until = At(days{30});
  ToStealth(quick)(e);
  EXPECT_EQ(e.pinned_until, At(days{30}));
}

TEST(Kinds, ToStealthLeavesAPinnedEntryAloneButMarksItUsed) {
  // The recent moved_at would normally turn this failure into a seven-day stealth pin, so the case
  // proves that the permanent pin is honoured first. The entry was last used 40 days ago and
  // survives pruning only because it is pinned; otherwise it would be recreated without its pin.
  const NetKind pinned{.network = kKey,
                       .kind = kNormal,
                       .since = At(-days{40}),
                       .used = At(-days{40}),
                       .pinned = true,
                       .moved_at = At(-minutes{5})};
  const NetKind other{.network = "other|none",
                      .kind = kNormal,
                      .since = At(-hours{1}),
                      .used = At(-hours{1}),
                      .pinned = true};
  const Kinds got = With({pinned, other}, kKey, kNormal, ToStealth(kNow), kNow);
  // Marking the entry as used moves it from least recently used to last, behind the network used
  // an hour ago.
  ASSERT_EQ(Networks(got), (std::vector<std::string>{"other|none", kKey}));
  NetKind want = pinned;
  want.used = kNow;
  EXPECT_EQ(got[1], want);
}

TEST(Kinds, MayMoveBack) {
  // This entry passes every condition for moving back. The cases below copy it in a lambda that is
  // called on the spot and change one field, so each refusal has a single cause.
  const NetKind stealth{.network = kKey, .kind = kStealth, .since = kNow, .used = kNow};
  struct Case {
    const char* what;
    Kinds kinds;
    base::Time until;
    bool want;
  } cases[] = {
      {"no entry, stealth-until ahead", {}, At(hours{1}), true},
      {"no entry, normal by default", {}, {}, false},
      {"normal entry", {{.network = kKey, .kind = kNormal, .used = kNow}}, At(hours{1}), false},
      {"stealth entry, nothing pending", {stealth}, {}, true},
      {"pinned without end",
       {[&] {
         auto e = stealth;
         e.pinned = true;
         return e;
       }()},
       {},
       false},
      {"pinned until later",
       {[&] {
         auto e = stealth;
         e.pinned_until = At(seconds{1});
         return e;
       }()},
       {},
       false},
      {"before the next normal try",
       {[&] {
         auto e = stealth;
         e.next_normal_try = At(seconds{1});
         return e;
       }()},
       {},
       false},
      {"at the next normal try",
       {[&] {
         auto e = stealth;
         // The next try is inclusive: the move is allowed as soon as that moment arrives.
         e.next_normal_try = kNow;
         return e;
       }()},
       {},
       true},
      {"23 hours after moving back",
       {[&] {
         auto e = stealth;
         // After a move back, another one has to wait a full 24 hours, even with no pin or
         // back-off in the entry. 23 hours is too early, exactly 24 is enough.
         e.moved_at = At(-hours{23});
         return e;
       }()},
       {},
       false},
      {"24 hours after moving back",
       {[&] {
         auto e = stealth;
         e.moved_at = At(-hours{24});
         return e;
       }()},
       {},
       true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MayMoveBack(c.kinds, kKey, kNow, c.until), c.want) << c.what;
}

TEST(Kinds, PinnedNormal) {
  struct Case {
    const char* what;
    NetKind entry;
    bool want;
  } cases[] = {
      {"normal, pinned", {.network = kKey, .kind = kNormal, .used = kNow, .pinned = true}, true},
      {"normal, pinned for a while",
       {.network = kKey, .kind = kNormal, .used = kNow, .pinned_until = At(seconds{1})},
       true},
      {"normal, pin ran out",
       {.network = kKey, .kind = kNormal, .used = kNow, .pinned_until = kNow},
       false},
      {"stealth, pinned", {.network = kKey, .kind = kStealth, .used = kNow, .pinned = true}, false},
      {"other network", {.network = "x", .kind = kNormal, .used = kNow, .pinned = true}, false},
  };
  // The answer is true only for an entry of this network whose kind is normal and whose pin is in
  // force. A timed pin that ends exactly at kNow no longer counts.
  for (const auto& c : cases) EXPECT_EQ(PinnedNormal({c.entry}, kKey, kNow), c.want) << c.what;
}

TEST(Kinds, PruningDropsTheLeastRecentlyUsedUnpinnedFirst) {
  // 45 unpinned entries used u0 (oldest) .. u44, and 10 pinned ones used before all of them.
  Kinds k;
  for (int i = 0; i < 10; ++i) {
    k.push_back({.network = "p" + std::to_string(i),
                 .kind = kStealth,
                 .used = At(-days{29} - minutes{i}),
                 .pinned = true});
  }
  // Entries are added newest first, so the expected order can come only from sorting by use time,
  // not from the input order.
  for (int i = 44; i >= 0; --i) {
    k.push_back(
        {.network = "u" + std::to_string(i), .kind = kNormal, .used = At(-minutes{100 - i})});
  }
  const Kinds got = Pruned(k, kNow);
  std::vector<std::string> want;
  // 55 entries must shrink to 50, so the five oldest unpinned ones, u0 to u4, go. The pinned
  // entries follow the unpinned group, and p9 leads them because it was used earliest.
  for (int i = 5; i < 45; ++i) want.push_back("u" + std::to_string(i));
  for (int i = 9; i >= 0; --i) want.push_back("p" + std::to_string(i));
  EXPECT_EQ(Networks(got), want);
}

TEST(Kinds, PruningByAgeSparesPinnedEntries) {
  // Exactly 30 days is already too old, while one second less is kept. Pins exempt an entry from
  // this limit, but a timed pin ending at kNow has run out and no longer protects it.
  const base::Time old = At(-days{30});
  const Kinds k = {
      {.network = "old", .kind = kNormal, .used = old},
      {.network = "almost", .kind = kNormal, .used = old.Add(seconds{1})},
      {.network = "pinned", .kind = kNormal, .used = old, .pinned = true},
      {.network = "pin-ahead", .kind = kNormal, .used = old, .pinned_until = At(seconds{1})},
      {.network = "pin-over", .kind = kNormal, .used = old, .pinned_until = kNow},
  };
  EXPECT_EQ(Networks(Pruned(k, kNow)), (std::vector<std::string>{"almost", "pinned", "pin-ahead"}));
}

TEST(Kinds, WithLeavesOneEntryPerNetwork) {
  const Kinds k = {
      {.network = kKey, .kind = kStealth, .used = At(-hours{3}), .backoff = 2},
      {.network = "other|none", .kind = kNormal, .used = At(-hours{2})},
      {.network = kKey, .kind = kNormal, .used = At(-hours{1})},
  };
  // The first entry of the pruned list (the least recently used) is the one changed.
  const Kinds got = With(k, kKey, kNormal, Running(kStealth, kNow), kNow);
  ASSERT_EQ(Networks(got), (std::vector<std::string>{"other|none", kKey}));
  // The back-off of 2 identifies the surviving entry as the one used three hours ago; the
  // duplicate used one hour ago is gone, and its kind has not leaked into the result.
  EXPECT_EQ(got[1].backoff, 2);
  EXPECT_EQ(got[1].kind, kStealth);
  EXPECT_EQ(k.size(), 3u);  // the given list is left as it was
}

TEST(Kinds, ShapeCheck) {
  // Name length and back-off both sit at their upper limits. The list cases repeat this one entry,
  // so the check does not demand distinct networks, nor does it need any times to be set.
  const NetKind good{.network = std::string(64, 'n'), .kind = kStealth, .backoff = 100};
  struct Case {
    const char* what;
    Kinds kinds;
    bool valid;
  } cases[] = {
      {"50 entries", Kinds(50, good), true},
      {"51 entries", Kinds(51, good), false},
      {"network of 65 bytes", {{.network = std::string(65, 'n'), .kind = kNormal}}, false},
      {"kind auto", {{.network = "n", .kind = "auto"}}, false},
      {"negative backoff", {{.network = "n", .kind = kNormal, .backoff = -1}}, false},
      {"backoff 101", {{.network = "n", .kind = kNormal, .backoff = 101}}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(ValidKinds(c.kinds), c.valid) << c.what;
}

TEST(Kinds, FullEntryJsonRoundTrip) {
  // Every field holds a non-default value, so the text shows each JSON name and the round trip
  // would reveal a field that is written but not read back.
  const NetKind e{.network = kKey,
                  .kind = kStealth,
                  .since = At(-days{1}),
                  .used = kNow,
                  .backoff = 1,
                  .next_normal_try = At(days{1}),
                  .pinned_until = At(days{7}),
                  .pinned = true,
                  .moved_at = At(-minutes{10})};
  const std::string text = json::Encode(e);
  EXPECT_EQ(
      text,
      R"({"network":"wifi|AS3320","kind":"stealth","since":"2026-02-28T12:00:00Z",)"
      R"("used":"2026-03-01T12:00:00Z","backoff":1,"nextNormalTry":"2026-03-02T12:00:00Z",)"
      R"("pinnedUntil":"2026-03-08T12:00:00Z","pinned":true,"movedAt":"2026-03-01T11:50:00Z"})");
  auto back = json::Decode<NetKind>(text);
  ASSERT_TRUE(back) << back.error().text;
  EXPECT_EQ(*back, e);
}

// Samples every 10 s from `from` to `to`, with the byte total at each.
std::vector<Sample> Every10s(base::Time from, base::Time to, auto bytes_at) {
  std::vector<Sample> out;
  // Both ends are included when the span is a multiple of ten seconds: 10 s to 210 s gives 21
  // samples. From 95 s the last one falls at 205 s, short of the end.
  for (base::Time t = from; t <= to; t = t.Add(seconds{10})) out.push_back({t, bytes_at(t)});
  return out;
}

// Samples stay in time order only if the first list ends before the second begins, as it does in
// the cases below.
std::vector<Sample> Join(std::vector<Sample> a, const std::vector<Sample>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(Idle, TwoQuietMinutesAfterThreeStableOnes) {
  const base::Time since = kNow;
  // With the stable period starting at 0 s, now is 210 s, the two-minute mark 90 s and the
  // one-minute mark 150 s. The cases that pass a different now use zero traffic, so these marks do
  // not affect them.
  const base::Time now = At(seconds{210});
  const base::Time m2 = now.Add(-minutes{2});
  const base::Time m1 = now.Add(-minutes{1});
  // The total up to m2, then the bytes moved up to m1 and up to now.
  auto traffic = [&](std::int64_t before, std::int64_t first, std::int64_t second) {
    // Captures by value because the returned lambda outlives the parameters of the call that made
    // it. The result is a running total, so the bytes of one minute are the difference between two
    // samples.
    return [=](base::Time t) -> std::int64_t {
      if (t <= m2) return before;
      if (t <= m1) return before + first;
      return before + first + second;
    };
  };
  struct Case {
    const char* what;
    std::vector<Sample> samples;
    base::Time since;
    base::Time now;
    bool want;
  } cases[] = {
      {"20 KB then 30 KB", Every10s(since.Add(seconds{10}), now, traffic(1 << 30, 20'000, 30'000)),
       since, now, true},
      {"just under 50 KiB each", Every10s(since.Add(seconds{10}), now, traffic(0, 51'199, 51'199)),
       since, now, true},
      {"50 KiB in the last minute", Every10s(since.Add(seconds{10}), now, traffic(0, 0, 51'200)),
       since, now, false},
      {"70 KB in the first minute", Every10s(since.Add(seconds{10}), now, traffic(0, 70'000, 0)),
       since, now, false},
      {"no sample at the two-minute mark", Every10s(m2.Add(seconds{5}), now, traffic(0, 0, 0)),
       since, now, false},
      {"two-minute sample from before the stable period",
       Join(Every10s(since.Add(-seconds{50}), since.Add(-seconds{10}), traffic(0, 0, 0)),
            Every10s(since.Add(seconds{65}), At(seconds{180}), traffic(0, 0, 0))),
       since, At(seconds{180}), false},
      {"two-minute sample at the start of the stable period",
       Join(Every10s(since.Add(-seconds{50}), since.Add(-seconds{10}), traffic(0, 0, 0)),
            Every10s(since.Add(seconds{60}), At(seconds{180}), traffic(0, 0, 0))),
       since, At(seconds{180}), true},
      {"stable exactly three minutes",
       Every10s(since.Add(seconds{10}), At(seconds{180}), traffic(0, 0, 0)), since,
       At(seconds{180}), true},
      {"stable under three minutes",
       Every10s(since.Add(seconds{10}), At(seconds{179}), traffic(0, 0, 0)), since,
       At(seconds{179}), false},
      {"no stable period", Every10s(since.Add(seconds{10}), now, traffic(0, 0, 0)), base::Time{},
       now, false},
      {"no samples", {}, since, now, false},
  };
  // Each minute must stay under 51,200 bytes on its own: 51,199 twice is idle, while 70,000
  // followed by nothing is not, although its sum is smaller. Starting at 1 << 30 shows that the
  // total itself is irrelevant. When now is 180 s, the mark is 60 s; if the latest sample up to it
  // is from -10 s, it predates the stable period and the answer is false.
  for (const auto& c : cases) EXPECT_EQ(Idle(c.samples, c.since, c.now), c.want) << c.what;
}

}  // namespace
}  // namespace proto
