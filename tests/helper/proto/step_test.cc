// Step order for a connection record and the protocol memory.
#include "proto/step.h"

#include <gtest/gtest.h>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace proto {
namespace {

using std::chrono::days;
using std::chrono::seconds;

// Checks the order in which protocol and transport pairs are tried for a connection, and the list
// that remembers one pair per network and kind. Steps builds the order from a record and can move
// a remembered step to its front; RememberedStep looks such a step up in a memory, and Remember
// and Forget return changed, pruned copies of that memory. A bare vless step is treated as vless
// over raw in both halves. Ages are measured from the fixed kNow handed to the calls, so the
// results do not depend on the real clock.
const base::Time kNow = *base::Time::Parse("2026-03-01T12:00:00Z");

// Larger arguments give older times. Callers may pass days as well, because chrono converts them
// to seconds without loss.
base::Time Ago(seconds s) { return kNow.Add(-s); }

const Step kWg = WireGuardStep();
const Step kRawStep = VlessRawStep();
const Step kXhttpStep = VlessXhttpStep();
// Valid, but not in normal form: the transport is left empty, and Normalized fills in raw.
const Step kBareVless{kVless, ""};

TEST(Steps, OrderForRecordPreferenceAndMemory) {
  struct Case {
    const char* what;
    std::string kind;
    std::string preference;
    // An empty order selects the default of the kind: WireGuard then raw for normal and for an
    // unknown kind, raw then xhttp for stealth. The preference does not alter the stealth default.
    std::vector<Step> order;
    // Can only reorder, not extend. With the order WireGuard, raw, xhttp and xhttp remembered, the
    // result is xhttp, WireGuard, raw; if the order lacks xhttp, it stays as it was.
    std::optional<Step> remembered;
    std::vector<Step> want;
    // True only where the kind is normal and the preference names a protocol; the result is then
    // that one step, whatever the order and the memory hold. An empty kind with the same
    // preference is not pinned.
    bool pinned;
  } cases[] = {
      {"normal, wireguard preferred: only WireGuard, order and memory ignored",
       kNormal,
       kWireGuard,
       {kXhttpStep},
       kRawStep,
       {kWg},
       true},
      {"normal, vless preferred: only raw, never xhttp",
       kNormal,
       kVless,
       {kXhttpStep, kWg},
       kXhttpStep,
       {kRawStep},
       true},
      {"stealth ignores the preference",
       kStealth,
       kWireGuard,
       {},
       std::nullopt,
       {kRawStep, kXhttpStep},
       false},
      {"stealth with vless preferred keeps the record's order",
       kStealth,
       kVless,
       {kXhttpStep, kRawStep},
       std::nullopt,
       {kXhttpStep, kRawStep},
       false},
      {"normal default", kNormal, "auto", {}, std::nullopt, {kWg, kRawStep}, false},
      {"unknown kind takes the normal default, never pinned",
       "",
       kWireGuard,
       {},
       std::nullopt,
       {kWg, kRawStep},
       false},
      {"record's order as it stands",
       kNormal,
       "auto",
       {kRawStep, kWg},
       std::nullopt,
       {kRawStep, kWg},
       false},
      {"remembered moves to the front, the rest keep their order",
       kNormal,
       "auto",
       {kWg, kRawStep, kXhttpStep},
       kXhttpStep,
       {kXhttpStep, kWg, kRawStep},
       false},
      {"bare vless in the order is normalised; remembered raw already first",
       kNormal,
       "auto",
       {kBareVless},
       kRawStep,
       {kRawStep},
       false},
      {"bare vless remembered matches raw",
       kNormal,
       "auto",
       {kWg, kRawStep},
       kBareVless,
       {kRawStep, kWg},
       false},
      {"remembered step the record does not offer is not added",
       kNormal,
       "auto",
       {kWg, kRawStep},
       kXhttpStep,
       {kWg, kRawStep},
       false},
      {"remembered step on the stealth default",
       kStealth,
       "auto",
       {},
       kXhttpStep,
       {kXhttpStep, kRawStep},
       false},
      {"duplicates stay; only the first is moved",
       kNormal,
       "auto",
       {kWg, kRawStep, kWg, kRawStep},
       kRawStep,
       {kRawStep, kWg, kWg, kRawStep},
       false},
  };
  for (const auto& c : cases) {
    // The order goes in as the record gives it, bare steps and duplicates included, so normalising
    // has to happen inside Steps.
    const StepOrder got = Steps(c.kind, c.preference, c.order, c.remembered);
    EXPECT_EQ(got.steps, c.want) << c.what;
    EXPECT_EQ(got.pinned, c.pinned) << c.what;
  }
}

// Validity and normal form are separate questions. The bare vless step is valid and still gets
// changed, while an invalid step comes back from Normalized untouched, so normalising does not
// repair or reject anything. Names compare with case: "WireGuard" is not a valid protocol.
TEST(Steps, FourValidFormsAndNormalising) {
  struct Case {
    Step step;
    bool valid;
    Step normalized;
  } cases[] = {
      {kWg, true, kWg},
      {kRawStep, true, kRawStep},
      {kXhttpStep, true, kXhttpStep},
      {kBareVless, true, kRawStep},
      {{kWireGuard, kRaw}, false, {kWireGuard, kRaw}},
      {{kVless, "tcp"}, false, {kVless, "tcp"}},
      {{"WireGuard", ""}, false, {"WireGuard", ""}},
      {{"", ""}, false, {"", ""}},
  };
  for (const auto& c : cases) {
    const std::string what = c.step.protocol + "/" + c.step.transport;
    EXPECT_EQ(ValidStep(c.step), c.valid) << what;
    EXPECT_EQ(Normalized(c.step), c.normalized) << what;
  }
}

// The time comes second here but last in Remembered, so the braces must follow the order of the
// struct's fields, not that of the parameters. Left to their defaults, entries are WireGuard steps
// of the normal kind.
Remembered Entry(std::string network, base::Time at, Step step = WireGuardStep(),
                 std::string kind = kNormal) {
  return {std::move(network), std::move(kind), std::move(step), at};
}

// Keeps the list's order, so comparing the names also checks the sorting.
std::vector<std::string> Networks(const Memory& m) {
  std::vector<std::string> out;
  for (const auto& e : m) out.push_back(e.network);
  return out;
}

// The age limit excludes its own end: an entry of exactly 30 days goes, one that is a second
// younger stays. An unset time goes too, while a time ahead of kNow is kept and sorts last. Of two
// equal times the earlier in the list stays first, hence tie-b before tie-a.
TEST(Memory, PruningByAgeSortsOldestFirst) {
  const Memory m = {
      Entry("exactly-30-days", Ago(days{30})), Entry("future", kNow.Add(seconds{60})),
      Entry("tie-b", Ago(seconds{10})),        Entry("almost-30-days", Ago(days{30} - seconds{1})),
      Entry("tie-a", Ago(seconds{10})),        Entry("no-time", base::Time{}),
  };
  EXPECT_EQ(Networks(Pruned(m, kNow)),
            (std::vector<std::string>{"almost-30-days", "tie-b", "tie-a", "future"}));
}

TEST(Memory, PruningKeepsTheNewestFifty) {
  Memory m;
  // A higher number is a newer entry: n0 is 1000 seconds old and n59 is 941. Cutting 60 entries to
  // 50 therefore removes n0 to n9 and leaves n10 in front.
  for (int i = 0; i < 60; ++i) m.push_back(Entry("n" + std::to_string(i), Ago(seconds{1000 - i})));
  const Memory got = Pruned(m, kNow);
  ASSERT_EQ(got.size(), 50u);
  EXPECT_EQ(got.front().network, "n10");
  EXPECT_EQ(got.back().network, "n59");
}

TEST(Memory, RememberOnAFullListDropsTheOldestAndAppends) {
  Memory m;
  // Entries of about 20 days are well within the age limit, so only the limit of 50 can remove
  // one. n0 is the oldest here as well.
  for (int i = 0; i < 50; ++i)
    m.push_back(Entry("n" + std::to_string(i), Ago(days{20} - seconds{i})));
  // The new entry would be the 51st, so n0 makes room for it and n1 moves to the front.
  const Memory got = Remember(m, kXhttpStep, "wifi|AS1", kStealth, kNow);
  ASSERT_EQ(got.size(), 50u);
  EXPECT_EQ(got.front().network, "n1");
  EXPECT_EQ(got.back(), (Remembered{"wifi|AS1", kStealth, kXhttpStep, kNow}));
  EXPECT_EQ(m.size(), 50u);  // the given list is left as it was
  EXPECT_EQ(m.front().network, "n0");
}

TEST(Memory, RememberKeepsOneEntryPerNetworkAndKind) {
  // The application's copy may carry duplicates; remembering replaces all of them.
  const Memory m = {
      Entry("wifi|AS1", Ago(seconds{300}), kWg, kNormal),
      Entry("wifi|AS1", Ago(seconds{200}), kRawStep, kStealth),
      Entry("wifi|AS1", Ago(seconds{100}), kRawStep, kNormal),
      Entry("other|none", Ago(seconds{50}), kWg, kNormal),
  };
  // Both normal entries of wifi|AS1 give way to the new one, while the stealth entry of the same
  // network stays. The result is ordered by time: 200 seconds ago, 50 seconds ago, now.
  const Memory got = Remember(m, kBareVless, "wifi|AS1", kNormal, kNow);
  EXPECT_EQ(got, (Memory{
                     Entry("wifi|AS1", Ago(seconds{200}), kRawStep, kStealth),
                     Entry("other|none", Ago(seconds{50}), kWg, kNormal),
                     Entry("wifi|AS1", kNow, kRawStep, kNormal),
                 }));
  // Index 2 is the entry just added. It was given as bare vless, and its JSON names the raw
  // transport, so the normal form is what gets stored.
  EXPECT_EQ(json::Dump(json::ToJSON(got)[2]["step"]),
            R"({"protocol":"vless-reality","transport":"raw"})");

  // Network and kind must both match, so the stealth entry survives.
  const Memory forgotten = Forget(got, "wifi|AS1", kNormal, kNow);
  EXPECT_EQ(Networks(forgotten), (std::vector<std::string>{"wifi|AS1", "other|none"}));
  EXPECT_EQ(forgotten.front().kind, kStealth);
}

TEST(Memory, ForgetRemovesEveryDuplicateAndPrunes) {
  const Memory m = {
      Entry("wifi|AS1", Ago(seconds{300})),
      Entry("stale", Ago(days{31})),
      Entry("wifi|AS1", Ago(seconds{100})),
      Entry("wifi|AS2", Ago(seconds{200})),
  };
  // The stale entry is not named in the call and disappears through pruning alone. With the
  // stealth kind nothing matches, so of the four entries only the stale one is lost and three
  // remain.
  EXPECT_EQ(Networks(Forget(m, "wifi|AS1", kNormal, kNow)), (std::vector<std::string>{"wifi|AS2"}));
  // Another kind of the same network is not the same entry.
  EXPECT_EQ(Forget(m, "wifi|AS1", kStealth, kNow).size(), 3u);
}

TEST(Memory, RememberedStepNewestEntryWins) {
  struct Case {
    const char* what;
    Memory memory;
    std::optional<Step> want;
  } cases[] = {
      {"later time wins over list position",
       {Entry("k", Ago(seconds{10}), kXhttpStep), Entry("k", Ago(seconds{20}), kWg)},
       kXhttpStep},
      {"equal times: the later in the list",
       {Entry("k", Ago(seconds{10}), kWg), Entry("k", Ago(seconds{10}), kXhttpStep)},
       kXhttpStep},
      {"handed out normalised", {Entry("k", Ago(seconds{10}), kBareVless)}, kRawStep},
      {"other kind does not count", {Entry("k", Ago(seconds{10}), kWg, kStealth)}, std::nullopt},
      {"network keys compare byte for byte", {Entry("K", Ago(seconds{10}))}, std::nullopt},
      {"30 days old is forgotten", {Entry("k", Ago(days{30}))}, std::nullopt},
      {"empty memory", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    // Each case asks for network "k" and the normal kind. The age limit is applied on reading too,
    // so an expired entry is not returned even if the memory was not pruned before.
    EXPECT_EQ(RememberedStep(c.memory, "k", kNormal, kNow), c.want) << c.what;
  }
}

TEST(Memory, ShapeCheckOfTheApplicationsCopy) {
  // Sits at the longest accepted network, 64 bytes, and carries an unset time, a bare step and the
  // stealth kind, none of which the shape check objects to. Copies of it also show that duplicates
  // are accepted.
  const Remembered good = Entry(std::string(64, 'n'), {}, kBareVless, kStealth);
  struct Case {
    const char* what;
    Memory memory;
    bool valid;
  } cases[] = {
      {"empty", {}, true},
      {"50 entries, times not looked at", Memory(50, good), true},
      {"51 entries", Memory(51, good), false},
      {"network of 65 bytes", {Entry(std::string(65, 'n'), kNow)}, false},
      {"kind auto", {Entry("n", kNow, kWg, "auto")}, false},
      {"wireguard over raw", {Entry("n", kNow, {kWireGuard, kRaw})}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(ValidMemory(c.memory), c.valid) << c.what;
}

TEST(Memory, EntryJsonRoundTrip) {
  // The fraction and the +01:00 offset have to come back as written; converting the time to UTC
  // would change the text.
  const Remembered r = Entry("wifi|AS3320", *base::Time::Parse("2026-02-28T10:00:00.25+01:00"));
  const std::string text = json::Encode(r);
  // The WireGuard step has an empty transport, and its key is left out of the JSON instead of
  // being written as an empty string.
  EXPECT_EQ(text, R"({"network":"wifi|AS3320","kind":"normal","step":{"protocol":"wireguard"},)"
                  R"("at":"2026-02-28T10:00:00.25+01:00"})");
  auto back = json::Decode<Remembered>(text);
  // Must stop the test on failure, because the next line dereferences the result.
  ASSERT_TRUE(back) << back.error().text;
  EXPECT_EQ(*back, r);
}

}  // namespace
}  // namespace proto
