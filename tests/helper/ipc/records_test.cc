// Control-protocol records: exact JSON forms and the validation rules.
#include "ipc/records.h"

#include <gtest/gtest.h>
#include <fstream>
#include <functional>
#include <sstream>

namespace ipc {
namespace {

// Checks how the control records are read, written and judged, on fixture files and on inline
// JSON. Fixture loads a file in binary mode, so its bytes reach the comparison unchanged, and
// gives an empty string for a file that cannot be opened. Decoding and validity are separate
// steps: the Decode calls yield a record or an error, and the ValidStart, ValidVault and
// ValidUpdate checks then take a record that already exists. The validation tests therefore build
// or alter records in memory and need no JSON for each bad value.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(TOLVO_FIXTURES) + "/ipc/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each fixture is exactly what the daemon writes: decoding and encoding again
// gives back the same bytes.
TEST(Records, FixturesRoundTripByteForByte) {
  {
    auto s = json::Decode<Start>(Fixture("start-minimal.json"));
    ASSERT_TRUE(s) << s.error().text;
    EXPECT_EQ(json::Encode(*s), Fixture("start-minimal.json"));
  }
  {
    auto s = json::Decode<Start>(Fixture("start-full.json"));
    ASSERT_TRUE(s) << s.error().text;
    EXPECT_EQ(json::Encode(*s), Fixture("start-full.json"));
    EXPECT_TRUE(ValidStart(*s));
  }
  {
    auto s = json::Decode<State>(Fixture("state-full.json"));
    ASSERT_TRUE(s) << s.error().text;
    EXPECT_EQ(json::Encode(*s), Fixture("state-full.json"));
    // INT64_MAX is 9223372036854775807, far above 2^53. A reader that went through a double would
    // round it to 9223372036854775808, so this holds only while counters stay integers all the
    // way.
    EXPECT_EQ(s->up, INT64_MAX);
  }
  for (const char* name : {"request-update.json", "request-vault.json"}) {
    auto r = json::Decode<Request>(Fixture(name));
    ASSERT_TRUE(r) << name;
    // The name is printed because both files share these lines, and a failure would not tell which
    // one it was.
    EXPECT_EQ(json::Encode(*r), Fixture(name)) << name;
  }
}

// What the application writes for a start with every part it sends, byte for byte
// (the application's tests encode the same file): the daemon reads all of it,
// finds it valid and writes the same bytes back.
TEST(Records, ReadsTheApplicationsFullStart) {
  const std::string text = Fixture("request-start.json");
  auto r = json::Decode<Request>(text);
  ASSERT_TRUE(r) << r.error().text;
  // Comparing the whole text also covers the members that no expectation below names.
  EXPECT_EQ(json::Encode(*r), text);
  EXPECT_EQ(r->v, 1);
  EXPECT_EQ(r->op, "start");
  EXPECT_EQ(r->ack, "QRSTUVWXYZ234567ABCDEFGHIJ");
  // The start part is optional in a request, so it has to be present before the reference below is
  // taken.
  ASSERT_TRUE(r->start);
  const Start& s = *r->start;
  EXPECT_TRUE(ValidStart(s));
  // The key is held as raw bytes after decoding, and 32 is the length that counts: StartValidation
  // has 31 and 33 refused.
  EXPECT_EQ(s.account.private_key.size(), 32u);
  EXPECT_EQ(s.prefs, (Prefs{"wireguard", true, true, false}));
  EXPECT_EQ(s.networks.size(), 3u);
  ASSERT_EQ(s.memory.size(), 2u);
  // A step without a transport reads as an empty string, and ValidStart above has accepted it in
  // that form.
  EXPECT_EQ(s.memory[1].step.transport, "");
  ASSERT_TRUE(s.hosts.list);
  EXPECT_EQ(s.hosts.list->hosts.size(), 2u);
  EXPECT_EQ(s.hosts.last_good_at, *base::Time::Parse("2026-12-15T22:10:00Z"));
  ASSERT_TRUE(s.routes);
  EXPECT_EQ(s.routes->ipv6, std::vector<std::string>{"2a01:5ec0::/29"});
  ASSERT_TRUE(s.automatic);
  EXPECT_EQ(s.automatic->stealth_until, 1797000000);
  // A pin without end travels as "pinned" alone; a pin to a date as the date alone.
  ASSERT_EQ(s.kinds.size(), 2u);
  EXPECT_TRUE(s.kinds[0].pinned);
  EXPECT_TRUE(s.kinds[0].pinned_until.IsZero());
  EXPECT_EQ(s.kinds[0].backoff, 2);
  EXPECT_FALSE(s.kinds[1].pinned);
  EXPECT_EQ(s.kinds[1].pinned_until, *base::Time::Parse("2026-12-20T00:00:00Z"));
  EXPECT_EQ(s.kinds[1].backoff, 0);
  EXPECT_TRUE(s.auto_rows);
  // The raw answers keep their integers exact.
  EXPECT_NE(s.fallback.text.find("\"seq\":9007199254740993"), std::string::npos);
  // The comma closes the number, so 14000 or 1400.0 would not match. Checking the kept text rather
  // than a parsed value shows that the answer was not rewritten on the way.
  EXPECT_NE(s.config.text.find("\"mtu\":1400,"), std::string::npos);
}

// Walks the encoded object and compares the keys as a list, so a surplus optional member fails as
// surely as a missing one. Order counts too: "config" comes before "account", which an object
// sorted by key would turn round.
TEST(Records, MinimalStartHasExactlyItsRequiredMembers) {
  auto s = json::Decode<Start>(Fixture("start-minimal.json"));
  ASSERT_TRUE(s);
  auto v = ToJSON(*s);
  std::vector<std::string> keys;
  for (auto it = v.begin(); it != v.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"config", "account", "prefs", "country", "hosts"}));
  // Prefs holds four values, but only three are written here; the one left out must not appear as
  // a default.
  EXPECT_EQ(json::Dump(v["prefs"]), R"({"protocol":"auto","killSwitch":true,"directSites":false})");
  EXPECT_TRUE(ValidStart(*s));
}

// The list of kinds is an optional around a list, which keeps two cases apart: a present list with
// no entries is written back as [], while no list at all is not written. Testing only for
// emptiness would merge them.
TEST(Records, UpdateKindsPresentAndEmptyDiffersFromAbsent) {
  auto empty = json::Decode<Update>(R"({"kinds":[]})");
  ASSERT_TRUE(empty);
  ASSERT_TRUE(empty->kinds.has_value());
  EXPECT_TRUE(empty->kinds->empty());
  EXPECT_EQ(json::Encode(*empty), R"({"kinds":[]})");

  // An explicit null reads the same as a missing member, and encoding gives "{}" rather than null
  // again.
  auto absent = json::Decode<Update>(R"({"kinds":null})");
  ASSERT_TRUE(absent);
  EXPECT_FALSE(absent->kinds.has_value());
  EXPECT_EQ(json::Encode(*absent), "{}");
}

// The id is set from the start, which shows that it does not count as content. Each fill then sets
// one other member, and that alone must end the emptiness. For kinds even an empty list is enough,
// since being present is what counts.
TEST(Records, BatchEmpty) {
  Batch b;
  b.id = "X";
  EXPECT_TRUE(b.Empty());
  std::vector<std::function<void(Batch&)>> fills = {
      [](Batch& x) { x.reports.emplace_back(); }, [](Batch& x) { x.configs.push_back({"{}"}); },
      [](Batch& x) { x.notice = "TRY_VOID"; },    [](Batch& x) { x.stop_reason = "PLAN_EXPIRED"; },
      [](Batch& x) { x.kinds = proto::Kinds{}; },
  };
  for (const auto& fill : fills) {
    // A fresh copy for each fill; on a shared batch the first fill would hide a later member that
    // Empty() overlooks.
    Batch x = b;
    fill(x);
    EXPECT_FALSE(x.Empty());
  }
  EXPECT_EQ(json::Encode(b), R"({"id":"X"})");
}

// The values are given by position. The two empty strings and the false at the end are left out of
// the JSON, and the time is written in UTC: 10:00 at +02:00 becomes 08:00Z.
TEST(Records, ReportWritesExactlyItsMembers) {
  proto::Report r{"m-1", "normal",  "wireguard",
                  "",    "success", *base::Time::Parse("2026-12-16T10:00:00+02:00"),
                  "DE",  "",        false};
  EXPECT_EQ(json::Encode(r),
            R"({"machineId":"m-1","kind":"normal","protocol":"wireguard","outcome":"success",)"
            R"("at":"2026-12-16T08:00:00Z","countryCode":"DE"})");
}

// Starts from the valid minimal fixture, changes one thing, and expects a verdict.
TEST(Records, StartValidation) {
  // The first case leaves this record unchanged and expects it valid. Without that, a bad fixture
  // would let each case that expects a refusal pass for the wrong reason.
  const auto base = *json::Decode<Start>(Fixture("start-minimal.json"));
  struct Case {
    const char* what;
    std::function<void(Start&)> change;
    bool valid;
  } cases[] = {
      {"unchanged", [](Start&) {}, true},
      {"four networks",
       [](Start& s) {
         s.networks = {{"wifi", "other"}, {"cellular", "AS1"}, {"other", "AS2"}, {"x", "AS3"}};
       },
       false},
      {"three networks",
       [](Start& s) {
         // Ten digits after "AS" are still accepted, eleven in the next case are not. The word
         // "other" may stand in place of a number.
         s.networks = {{"wifi", "other"}, {"cellular", "AS1"}, {"other", "AS1234567890"}};
       },
       true},
      {"AS and 11 digits",
       [](Start& s) {
         s.networks = {{"wifi", "AS12345678901"}};
       },
       false},
      {"AS without digits",
       [](Start& s) {
         // The prefix alone is not enough: at least one digit has to follow.
         s.networks = {{"wifi", "AS"}};
       },
       false},
      {"unknown class",
       [](Start& s) {
         s.networks = {{"ethernet", "AS1"}};
       },
       false},
      {"country de", [](Start& s) { s.country = "de"; }, false},
      {"country ZZ", [](Start& s) { s.country = "ZZ"; }, true},
      {"key of 31 bytes", [](Start& s) { s.account.private_key.resize(31); }, false},
      {"key of 33 bytes", [](Start& s) { s.account.private_key.resize(33); }, false},
      {"empty device id", [](Start& s) { s.account.device_id = ""; }, false},
      {"device id with space", [](Start& s) { s.account.device_id = "a b"; }, false},
      {"device id of 128", [](Start& s) { s.account.device_id = std::string(128, 'd'); }, true},
      {"device id of 129", [](Start& s) { s.account.device_id = std::string(129, 'd'); }, false},
      {"token of 1024", [](Start& s) { s.account.connect_token = std::string(1024, 't'); }, true},
      {"token of 1025", [](Start& s) { s.account.connect_token = std::string(1025, 't'); }, false},
      {"token non-ASCII", [](Start& s) { s.account.connect_token = "t\xC3\xA9"; }, false},
      {"protocol Auto", [](Start& s) { s.prefs.protocol = "Auto"; }, false},
      {"protocol vless-reality", [](Start& s) { s.prefs.protocol = "vless-reality"; }, true},
      {"auto bad location", [](Start& s) { s.automatic = Auto{.stealth = "a/b"}; }, false},
      {"auto long location", [](Start& s) { s.automatic = Auto{.normal = std::string(65, 'x')}; },
       false},
      {"auto negative until", [](Start& s) { s.automatic = Auto{.stealth_until = -1}; }, false},
      {"auto fine", [](Start& s) { s.automatic = Auto{.dead_stealth = "de_fra-1"}; }, true},
      {"memory 51",
       [](Start& s) {
         s.memory.assign(51, proto::Remembered{"n", "normal", {"wireguard", ""}, {}});
       },
       false},
      {"memory kind auto",
       [](Start& s) {
         // "auto" is a valid protocol preference, as the minimal fixture has it, but a remembered
         // entry must name a definite kind such as "normal" or "stealth".
         s.memory = {proto::Remembered{"n", "auto", {"wireguard", ""}, {}}};
       },
       false},
      {"memory wireguard raw",
       [](Start& s) {
         // WireGuard takes no transport, so naming one is refused. The next case shows that
         // vless-reality may leave its transport empty.
         s.memory = {proto::Remembered{"n", "normal", {"wireguard", "raw"}, {}}};
       },
       false},
      {"memory vless without transport",
       [](Start& s) {
         s.memory = {proto::Remembered{"n", "stealth", {"vless-reality", ""}, {}}};
       },
       true},
      {"kinds backoff 101",
       [](Start& s) {
         s.kinds = {proto::NetKind{"n", "normal", {}, {}, 101}};
       },
       false},
      {"kinds backoff 100",
       [](Start& s) {
         // Together with the case above this fixes the limit as inclusive: 100 passes and 101 does
         // not.
         s.kinds = {proto::NetKind{"n", "normal", {}, {}, 100}};
       },
       true},
      {"host list empty", [](Start& s) { s.hosts.list = hosts::List{}; }, false},
      {"host list bad name",
       [](Start& s) { s.hosts.list = hosts::List{.hosts = {{"-bad.example"}}}; }, false},
      {"last good with space", [](Start& s) { s.hosts.last_good = "a b"; }, false},
      {"routes of NL",
       [](Start& s) { s.routes = proto::DirectRoutes{.version = 1, .country_code = "NL"}; }, false},
      {"routes version 0", [](Start& s) { s.routes = proto::DirectRoutes{.country_code = "IR"}; },
       false},
      {"routes 4001 v4",
       [](Start& s) {
         // Version and country are filled in properly, so that neither of the two refusals above
         // can be the reason here; what differs is the 4001 prefixes.
         s.routes = proto::DirectRoutes{.version = 1,
                                        .country_code = "IR",
                                        .ipv4 = std::vector<std::string>(4001, "1.2.3.0/24")};
       },
       false},
  };
  for (const auto& c : cases) {
    // Each case changes its own copy, so no change carries over into the next one.
    Start s = base;
    c.change(s);
    EXPECT_EQ(ValidStart(s), c.valid) << c.what;
  }
}

// The same key 64 times is valid, so repeats are allowed and the limit is on the number of
// entries. The later steps each replace the list, leaving one fault at a time.
TEST(Records, VaultValidation) {
  Vault v;
  v.get.assign(64, "k");
  EXPECT_TRUE(ValidVault(v));
  v.get.assign(65, "k");
  EXPECT_FALSE(ValidVault(v));
  v.get = {"with space"};
  EXPECT_FALSE(ValidVault(v));
  v.get = {std::string(129, 'k')};
  EXPECT_FALSE(ValidVault(v));
  v.get = {};
  // The number makes 65 different keys, k0 to k64; one repeated key would overwrite itself and
  // leave a single entry. The get list was emptied first so that only this part can be refused.
  for (int i = 0; i < 65; ++i) v.set["k" + std::to_string(i)] = "x";
  EXPECT_FALSE(ValidVault(v));
}

// An update with no parts is valid, and a part is judged once it is present. "short" stands where
// the private key goes and has 5 bytes instead of 32.
TEST(Records, UpdateValidation) {
  EXPECT_TRUE(ValidUpdate(Update{}));
  EXPECT_FALSE(ValidUpdate(Update{.prefs = Prefs{.protocol = "tcp"}}));
  EXPECT_FALSE(ValidUpdate(Update{.account = Account{"d", "t", "short"}}));
  EXPECT_FALSE(ValidUpdate(Update{.attempt = Try{""}}));
  EXPECT_TRUE(ValidUpdate(Update{.attempt = Try{"de-fra"}}));
  // The round brackets matter: they ask for 51 copies of one entry, one more than half a hundred.
  EXPECT_FALSE(ValidUpdate(Update{.kinds = proto::Kinds(51, proto::NetKind{"n", "normal"})}));
}

}  // namespace
}  // namespace ipc
