// The JSON rules every control-protocol record follows.
#include "json/json.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <ctime>

#include "ipc/records.h"

namespace ipc {
namespace {

TEST(Time, FormatsNanosecondsWithTrailingZerosDropped) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"2026-03-04T05:06:07Z", "2026-03-04T05:06:07Z"},
      {"2026-03-04T05:06:07.500Z", "2026-03-04T05:06:07.5Z"},
      {"2026-03-04T05:06:07.123456789Z", "2026-03-04T05:06:07.123456789Z"},
      {"2026-03-04T05:06:07.000000010Z", "2026-03-04T05:06:07.00000001Z"},
      {"2026-03-04T08:36:07.25+03:30", "2026-03-04T08:36:07.25+03:30"},
      {"4001-01-01T00:00:00Z", "4001-01-01T00:00:00Z"},
  };
  for (const auto& c : cases) {
    auto t = base::Time::Parse(c.in);
    ASSERT_TRUE(t) << c.in;
    EXPECT_EQ(t->Format(), c.out);
  }
  EXPECT_EQ(base::Time::Parse("2026-03-04T08:36:07+03:30"),
            base::Time::Parse("2026-03-04T05:06:07Z"));
}

TEST(Time, RefusesMalformedText) {
  for (const char* bad :
       {"", "2026-03-04", "2026-03-04 05:06:07Z", "2026-02-30T00:00:00Z", "2026-03-04T24:00:00Z",
        "2026-03-04T05:06:07", "2026-03-04T05:06:07.Z", "2026-03-04T05:06:07.1234567891Z",
        "2026-03-04T05:06:07+0300", "2026-03-04T05:06:07Zjunk", "0000-01-01T00:00:00Z"}) {
    EXPECT_FALSE(base::Time::Parse(bad)) << bad;
  }
}

TEST(Time, WritesTheDaemonsLocalZone) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  setenv("TZ", "Asia/Tehran", 1);
  tzset();
  const auto t = base::Time::FromUnix(1767225600, 120'000'000);  // 2026-01-01T00:00:00.12Z
  EXPECT_EQ(t.Format(), "2026-01-01T03:30:00.12+03:30");
  EXPECT_EQ(t.UTC().Format(), "2026-01-01T00:00:00.12Z");
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(Time, ZeroIsNoPointInTime) {
  EXPECT_TRUE(base::Time{}.IsZero());
  EXPECT_TRUE(base::Time::Parse("0001-01-01T00:00:00Z")->IsZero());
  EXPECT_FALSE(base::Time::FromUnix(0).IsZero());
}

TEST(JsonWriter, MembersInOrderAndOmitWhenEmpty) {
  State s;
  s.v = 1;
  EXPECT_EQ(json::Encode(s), R"({"v":1,"status":"","up":0,"down":0})");

  s.error = "busy";
  s.build = "1.0.0-13";
  s.status = "disconnected";
  s.blocked = true;
  s.up = 7;
  s.connected_at = *base::Time::Parse("2026-01-02T03:04:05.5Z");
  EXPECT_EQ(json::Encode(s),
            R"({"v":1,"error":"busy","build":"1.0.0-13","status":"disconnected","blocked":true,)"
            R"("up":7,"down":0,"connectedAt":"2026-01-02T03:04:05.5Z"})");
}

TEST(JsonWriter, MapsSortedBytesPaddedBase64) {
  State s;
  s.v = 1;
  s.city = {{"fa", "x"}, {"de", "y"}, {"en", "z"}};
  s.vault = {{"b", std::string("\x01\x02", 2)}, {"a", std::string("abcd")}};
  EXPECT_EQ(json::Encode(s),
            R"({"v":1,"status":"","city":{"de":"y","en":"z","fa":"x"},"up":0,"down":0,)"
            R"("vault":{"a":"YWJjZA==","b":"AQI="}})");
}

TEST(JsonReader, NamesWithoutRegardToCaseNullAsAbsent) {
  auto r = json::Decode<Request>(R"({"V":1,"OP":"state","Ack":null,"hold":true})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->v, 1);
  EXPECT_EQ(r->op, "state");
  EXPECT_EQ(r->ack, "");
  EXPECT_TRUE(r->hold);

  auto unknown = json::Decode<Request>(R"({"v":1,"op":"state","other":[1,{"x":2}]})");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->op, "state");
}

TEST(JsonReader, NullInsideVaultSetStaysAsNoValue) {
  auto r = json::Decode<Request>(R"({"v":1,"op":"vault","vault":{"set":{"a":null,"b":"YQ=="}}})");
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->vault);
  ASSERT_EQ(r->vault->set.size(), 2u);
  EXPECT_FALSE(r->vault->set.at("a").has_value());
  EXPECT_EQ(r->vault->set.at("b"), "a");
}

TEST(JsonReader, WrongTypesFailTheWholeDecode) {
  const char* bad[] = {
      R"({"v":1.0,"op":"state"})",  // fraction where an integer is expected
      R"({"v":1.5,"op":"state"})",
      R"({"v":1e0,"op":"state"})",
      R"({"v":"1","op":"state"})",
      R"({"v":1,"op":3})",
      R"({"v":1,"op":"state","hold":"yes"})",
      R"({"v":18446744073709551615,"op":"state"})",  // beyond a 64-bit signed integer
      R"({"v":1,"op":"vault","vault":{"set":{"a":"not base64!"}}})",
      R"({"v":1,"op":"vault","vault":{"set":{"a":"YQ"}}})",  // unpadded
      R"({"v":1,"op":"start","start":{"memory":[{"at":"yesterday"}]}})",
      R"({"v":1,"op":"start","start":{"account":[]}})",
      R"([1,2])",
      R"("text")",
  };
  for (const char* text : bad) EXPECT_FALSE(json::Decode<Request>(text)) << text;
}

TEST(JsonReader, ExactlyOneValue) {
  EXPECT_TRUE(json::Decode<Request>("{\"v\":1,\"op\":\"state\"}\n"));
  EXPECT_FALSE(json::Decode<Request>(R"({"v":1,"op":"state"} {"v":1,"op":"state"})"));
  EXPECT_FALSE(json::Decode<Request>(R"({"v":1,"op":"state"})"
                                     "\n{}"));
  EXPECT_FALSE(json::Decode<Request>(""));
}

TEST(JsonReader, DeepNestingIsRefusedNotRecursed) {
  std::string deep = R"({"v":1,"op":"start","start":{"config":)";
  deep += std::string(200000, '[') + std::string(200000, ']') + "}}";
  EXPECT_FALSE(json::Decode<Request>(deep));
}

// Members around the ones a record reads: none, a few, or enough for the looked-up path.
std::string Filler(int members) {
  std::string out;
  for (int i = 0; i < members; ++i)
    out += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  return out;
}

TEST(JsonReader, LargeObjectsReadAsSmallOnes) {
  for (const int n : {0, 3, static_cast<int>(json::Reader::kIndexFrom), 80000}) {
    SCOPED_TRACE(n);
    // The last member of a name that is not null counts, whatever the case of its name.
    const std::string text =
        R"({"op":"state","V":2,)" + Filler(n) + R"("Op":"stop","v":1,"oP":null,"HOLD":true})";
    auto r = json::Decode<Request>(text);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->op, "stop");
    EXPECT_EQ(r->v, 1);
    EXPECT_TRUE(r->hold);

    // Kept verbatim: members in order; a repeated name keeps its first place and its last value.
    auto start = json::Decode<Start>(R"({"config":{"b":1,)" + Filler(n) + R"("a":2,"b":3}})");
    ASSERT_TRUE(start);
    const std::string& raw = start->config.text;
    EXPECT_EQ(raw.substr(0, 7), R"({"b":3,)");
    EXPECT_EQ(raw.substr(raw.size() - 6), R"("a":2})");
    EXPECT_EQ(raw.find("\"b\":", 2), std::string::npos);
    if (n > 0) {
      EXPECT_NE(raw.find(R"("m)" + std::to_string(n - 1) + R"(":)" + std::to_string(n - 1)),
                std::string::npos);
    }
  }
}

TEST(JsonWriter, LargeMapsKeepEveryKeyInByteOrder) {
  Vault vault;
  for (int i = 0; i < 5000; ++i) vault.set["k" + std::to_string(i)] = std::string(1, 'x');
  vault.set["k1"] = std::nullopt;
  Request request;
  request.v = 1;
  request.op = "vault";
  request.vault = vault;
  const std::string line = json::Encode(request);
  auto back = json::Decode<Request>(line);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, request);
  EXPECT_LT(line.find(R"("k0":"eA==","k1":null,"k10":)"), line.size());
}

TEST(JsonRaw, EmbeddedCompactWithValueUnchanged) {
  const std::string pretty =
      "{\n  \"config\": {\n    \"b\": 1,\n    \"a\": [1.25, \"x y\"],\n"
      "    \"n\": 9007199254740993\n  },\n  \"country\": \"DE\"\n}";
  auto start = json::Decode<Start>(pretty);
  ASSERT_TRUE(start);
  // Member order and exact integers survive; whitespace does not.
  EXPECT_EQ(start->config.text, R"({"b":1,"a":[1.25,"x y"],"n":9007199254740993})");
  const std::string line = json::Encode(*start);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_NE(line.find(R"("config":{"b":1,"a":[1.25,"x y"],"n":9007199254740993})"),
            std::string::npos);
}

}  // namespace
}  // namespace ipc
