// Control-protocol records: what the application writes is what the daemon's examples
// hold byte for byte, and what the daemon writes reads back whole or not at all.
#include "daemonclient/records.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/daemonclient/fixtures.h"
#include "app/harness/qt_printers.h"

namespace daemonclient {
namespace {

using testing::at;
using testing::encoded;
using testing::ipcFixture;

// Bytes 0 to 31. The zero byte in front would show a key that is handled as a C string, as it
// would end up empty.
QByteArray privateKey() {
  QByteArray key;
  for (char i = 0; i < 32; ++i) key.append(i);
  return key;
}

// The written starts use this account, and the daemon's example start has to hold the same one,
// since AccountAndPrefsReadBackFromTheDaemonsStart compares against it.
Account account() { return {QStringLiteral("dev-1"), QStringLiteral("tok-abc"), privateKey()}; }

// The service's answer as it might sit in the vault: spaced and in lines. Only
// its value reaches the daemon.
RawJSON minimalConfig() {
  return {QByteArrayLiteral(R"({
    "machineId": "m-ams-07", "locationId": "nl-ams", "kind": "normal", "countryCode": "NL",
    "city": {"en": "Amsterdam"}, "issuedAt": "2026-12-01T10:00:00Z",
    "wireguard": {
      "address": "10.66.0.7/32", "dns": ["10.66.0.1"], "mtu": 1420,
      "peerPublicKey": "Tt4Jh7y4K7WVgbTqC0bUFq6h1S3wR6SZcQy4XGn1nHc=",
      "endpoint": "203.0.113.10:51820", "allowedIPs": ["0.0.0.0/0"], "persistentKeepalive": 25
    }
  })")};
}

// Sets just what a start cannot do without. The hosts are left untouched but are still written, as
// an empty object, while unset optional parts leave no key behind.
Start minimalStart() {
  Start s;
  s.config = minimalConfig();
  s.account = account();
  s.prefs = {QStringLiteral("auto"), true, false};
  s.country = QStringLiteral("DE");
  return s;
}

// A start with every part the application can send.
Request fullStartRequest() {
  Start s;
  // "mtu" spelled with a fraction reaches the daemon as the integer it is; the
  // 54-bit "seq" stays exact.
  s.config = {QByteArrayLiteral(
      R"({"machineId":"m-ams-07","locationId":"nl-ams","kind":"stealth","countryCode":"NL",)"
      R"("city":{"en":"Amsterdam","fa":"آمستردام"},"issuedAt":"2026-12-01T10:00:00Z",)"
      R"("protocolOrder":[{"protocol":"vless-reality","transport":"raw"},)"
      R"({"protocol":"vless-reality","transport":"xhttp"}],)"
      R"("xray":{"dns":["10.66.0.1"],"mtu":1400.0,"shortId":"6ba85179e30d4fc2","weight":0.75}})")};
  // The "seq" is 2^53 + 1, the first whole number a double cannot hold; passing through one would
  // turn the final 3 into a 2.
  s.fallback = RawJSON{QByteArrayLiteral(
      R"({"machineId":"m-ams-08","locationId":"nl-ams","kind":"normal","countryCode":"NL",)"
      R"("port":51820,"seq":9007199254740993})")};
  s.account = account();
  s.prefs = {QStringLiteral("wireguard"), true, true};
  s.country = QStringLiteral("IR");
  // QMap keeps its keys sorted, so they are walked as cellular, other, wifi whatever the order
  // here. The byte comparison depends on such a fixed order.
  s.networks = QMap<QString, QString>{{QStringLiteral("wifi"), QStringLiteral("AS12880")},
                                      {QStringLiteral("cellular"), QStringLiteral("AS197207")},
                                      {QStringLiteral("other"), QStringLiteral("other")}};
  // One step with a transport and one without, so that both forms are written.
  s.memory = QList<shared::RememberedStep>{
      {QStringLiteral("wifi|AS12880"),
       QStringLiteral("stealth"),
       {QStringLiteral("vless-reality"), QStringLiteral("xhttp")},
       at("2026-12-10T08:00:00Z")},
      {QStringLiteral("other|none"),
       QStringLiteral("normal"),
       {QStringLiteral("wireguard"), {}},
       at("2026-12-09T08:00:00Z")},
  };
  s.hosts.list = shared::ApiHostsPayload{
      7,
      at("2026-12-01T00:00:00Z"),
      at("2027-01-01T00:00:00Z"),
      {{QStringLiteral("api1.example.net")}, {QStringLiteral("api2.example.org")}}};
  // The last good host is one of the two listed above.
  s.hosts.lastGood = QStringLiteral("api2.example.org");
  // The part below a second is not written.
  s.hosts.lastGoodAt = at("2026-12-15T22:10:00.5Z");
  // The line break and the spaces belong to the raw text and do not reach the output, because raw
  // values are parsed and written anew.
  s.routes = RawJSON{QByteArrayLiteral(
      R"({"version": 3, "countryCode": "IR", "builtAt": "2026-11-30T00:00:00Z",
          "ipv4": ["2.144.0.0/14", "5.22.0.0/17"], "ipv6": ["2a01:5ec0::/29"]})")};
  s.automatic = Auto{QStringLiteral("nl-ams-s"), QStringLiteral("nl-ams"), true, true, 1797000000,
                     QStringLiteral("de-fra-s")};
  // The records are filled by hand rather than made from an AutoEntry, so the expected bytes test
  // the writing alone and not the conversion, which has its own tests.
  NetKind pinned;
  pinned.network = QStringLiteral("wifi|AS12880");
  pinned.kind = QStringLiteral("stealth");
  pinned.since = at("2026-12-01T00:00:00Z");
  pinned.used = at("2026-12-15T00:00:00Z");
  pinned.backoff = 2;
  pinned.nextNormalTry = at("2026-12-18T00:00:00Z");
  // A pin without end is the flag with no date; the second record has the date and no flag.
  pinned.pinned = true;
  pinned.movedAt = at("2026-12-02T00:00:00Z");
  NetKind until;
  until.network = QStringLiteral("other|none");
  until.kind = QStringLiteral("normal");
  until.since = at("2026-11-20T00:00:00Z");
  until.used = at("2026-12-14T00:00:00Z");
  until.pinnedUntil = at("2026-12-20T00:00:00Z");
  s.kinds = QList<NetKind>{pinned, until};
  s.autoRows = true;

  // The op names the request and the member of the same name carries its content. The other
  // members stay unset and are not written.
  Request r;
  r.op = QStringLiteral("start");
  r.ack = QStringLiteral("QRSTUVWXYZ234567ABCDEFGHIJ");
  r.start = s;
  return r;
}

// Every part of this update is optional on its own; what is left unset is not mentioned to the
// daemon.
Request updateRequest() {
  Update u;
  u.prefs = Prefs{QStringLiteral("wireguard"), true, false};
  u.attempt = Try{QStringLiteral("de-fra")};
  // A list that is present but empty is written as [] and clears the kinds, whereas an unset one
  // would leave the key out.
  u.kinds = QList<NetKind>{};
  Request r;
  r.op = QStringLiteral("update");
  r.ack = QStringLiteral("QRSTUVWXYZ234567ABCDEFGHIJ");
  r.update = u;
  return r;
}

Request vaultRequest() {
  Vault v;
  v.get = QStringList{QStringLiteral("device"), QStringLiteral("token")};
  // A value of nullopt is written as null and deletes the key, so it must not be dropped like an
  // unset optional. The four bytes of the other value begin with a zero byte, which has to
  // survive.
  v.set = QMap<QString, std::optional<QByteArray>>{
      {QStringLiteral("key"), QByteArray::fromHex("00010203")},
      {QStringLiteral("gone"), std::nullopt},
  };
  Request r;
  r.op = QStringLiteral("vault");
  r.vault = v;
  return r;
}

// The daemon's tests read the same files: these bytes are what it accepts.
TEST(Records, WritesTheSharedExamplesByteForByte) {
  // The first line encodes a bare start; the other three encode whole requests with their
  // envelope. Comparing bytes also pins key order, spacing and the form of numbers, which
  // comparing parsed values would let pass.
  EXPECT_EQ(encoded(minimalStart()), ipcFixture("start-minimal.json"));
  EXPECT_EQ(encoded(fullStartRequest()), ipcFixture("request-start.json"));
  EXPECT_EQ(encoded(updateRequest()), ipcFixture("request-update.json"));
  EXPECT_EQ(encoded(vaultRequest()), ipcFixture("request-vault.json"));
}

// Gives the top-level keys in the order they stand in the text. The ordered_json type is needed
// for that, as plain nlohmann::json sorts its keys. Malformed text makes parse throw, which fails
// the test.
std::vector<std::string> keysOf(const QByteArray& object) {
  std::vector<std::string> keys;
  const auto value = nlohmann::ordered_json::parse(object.toStdString());
  for (auto it = value.begin(); it != value.end(); ++it) keys.push_back(it.key());
  return keys;
}

TEST(Records, StartWithoutOptionalPartsHasExactlyItsRequiredKeys) {
  EXPECT_EQ(keysOf(encoded(minimalStart())),
            (std::vector<std::string>{"config", "account", "prefs", "country", "hosts"}));
  // Both flags are false and still written. They are required: reading prefs back fails when one
  // is missing.
  EXPECT_EQ(keysOf(encoded(Prefs{QStringLiteral("auto"), false, false})),
            (std::vector<std::string>{"protocol", "killSwitch", "directSites"}));
}

TEST(Records, WrittenForms) {
  // Each record sets as little as its case needs, so the expected text also shows that the unset
  // members leave no trace.
  Vault all;
  all.all = true;
  Vault drop;
  drop.set = QMap<QString, std::optional<QByteArray>>{{QStringLiteral("k"), std::nullopt}};
  Auto until;
  until.stealthUntil = 1797000000;
  Auto unset;
  // The flag is optional, so false is a value of its own and differs from unset. A writer that
  // skips false would lose it.
  unset.moveBack = false;
  Request state;
  state.op = QStringLiteral("state");
  Request stop;
  stop.op = QStringLiteral("stop");
  stop.hold = true;
  stop.ack = QStringLiteral("A");
  Update clear;
  clear.kinds = QList<NetKind>{};
  Start noKinds = minimalStart();
  noKinds.kinds = QList<NetKind>{};

  struct Case {
    const char* what;
    QByteArray text;
    QByteArray want;
  } cases[] = {
      {"whole vault", encoded(all), R"({"all":true})"},
      {"vault delete", encoded(drop), R"({"set":{"k":null}})"},
      {"nothing asked of the vault", encoded(Vault{}), "{}"},
      {"stealthUntil in seconds", encoded(until), R"({"stealthUntil":1797000000})"},
      {"a false flag that is present", encoded(unset), R"({"moveBack":false})"},
      {"state", encoded(state), R"({"v":1,"op":"state"})"},
      {"stop holding", encoded(stop), R"({"v":1,"op":"stop","hold":true,"ack":"A"})"},
      {"update clearing the kinds", encoded(clear), R"({"kinds":[]})"},
      {"try", encoded(Try{QStringLiteral("de-fra")}), R"({"locationId":"de-fra"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.want) << c.what;
  // Just the end is compared, as the config and account come first. It shows an empty hosts object
  // and, after it, a kinds list that is present though empty.
  EXPECT_TRUE(encoded(noKinds).endsWith(R"("hosts":{},"kinds":[]})"));
}

TEST(Records, RawValuesAreWrittenAsTheValueTheyHold) {
  struct Case {
    // Values are parsed and written anew, so spaces and needless escapes go while key order stays.
    // A whole number loses its fraction, 1.0 becoming 1, but from 1e15 on a number written as
    // floating point keeps an exponent. Integers stay exact from -2^63 up to 2^64 - 1.
    QByteArray raw;
    QByteArray want;
  } cases[] = {
      {R"({"a":1,"b":1.5,"c":[true,null,"x"]})", R"({"a":1,"b":1.5,"c":[true,null,"x"]})"},
      {" { \"b\" : 2 ,\n \"a\" : 1 } ", R"({"b":2,"a":1})"},
      {"1", "1"},
      {"1.0", "1"},
      {"-2.5e3", "-2500"},
      {"0.5", "0.5"},
      {"999999999999999.0", "999999999999999"},
      {"1e15", "1e+15"},
      {"9007199254740993", "9007199254740993"},
      {"18446744073709551615", "18446744073709551615"},
      {"-9223372036854775808", "-9223372036854775808"},
      {R"("x\/y")", R"("x/y")"},
      {"null", "null"},
      {"true", "true"},
      {"[]", "[]"},
  };
  for (const auto& c : cases) EXPECT_EQ(encoded(RawJSON{c.raw}), c.want) << c.raw.constData();
}

TEST(Records, RawBytesThatAreNotOneJSONValueFailTheWholeRequest) {
  // Empty text, an object cut short, no JSON, two values in a row, a trailing comma, single
  // quotes, and a byte that cannot occur in UTF-8.
  for (const char* raw : {"", "{", "not json", "{} {}", "[1,]", "'x'", "\xff"}) {
    // The rest of the request is valid and rebuilt each time, so a failure can come just from the
    // bytes put in here.
    Request r = fullStartRequest();
    r.start->config = RawJSON{QByteArray(raw)};
    const auto text = core::JSONEncoder::api().encode(r);
    ASSERT_FALSE(text) << raw;
    // The path leads from the request down to the raw field, so the message tells which of the raw
    // values was bad.
    EXPECT_EQ(text.error().path, QStringLiteral("start.config")) << raw;
  }
}

TEST(Records, RawValuesReadBackAsCompactText) {
  struct Case {
    // Reading does the same rewriting as the encoder: spaces go, 2.50 becomes 2.5, and an escaped
    // letter becomes its UTF-8 bytes.
    QByteArray reply;
    QByteArray want;
  } cases[] = {
      {R"({"port": 443})", R"({"port":443})"},
      {"9007199254740993", "9007199254740993"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"true", "true"},
      {"1.0", "1"},
      {"2.50", "2.5"},
      {R"([ 1 , "a" , null ])", R"([1,"a",null])"},
      {"null", "null"},
      {R"("\u00e9")", "\"\xc3\xa9\""},
  };
  for (const auto& c : cases) {
    // A null on its own is a value here and reads as the text null. In an optional raw field it
    // means absent instead, as the batch kinds show further down.
    const auto raw = core::JSONDecoder::api().decode<RawJSON>(c.reply);
    ASSERT_TRUE(raw) << c.reply.constData();
    EXPECT_EQ(raw->data, c.want) << c.reply.constData();
  }
}

// The daemon's own example reply, nanosecond times and all.
TEST(Records, ReadsTheDaemonsFullReply) {
  const auto state = core::JSONDecoder::api().decode<State>(ipcFixture("state-full.json"));
  // Stops the test at once, since everything below looks into the reply; the decoder's error is
  // printed as the reason.
  ASSERT_TRUE(state) << state.error().text().toStdString();
  EXPECT_EQ(state->v, 1);
  EXPECT_FALSE(state->error);
  EXPECT_EQ(state->build, QStringLiteral("1.0.0-13"));
  EXPECT_EQ(state->run, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
  EXPECT_EQ(state->status, QStringLiteral("connected"));
  EXPECT_EQ(state->blocked, true);
  EXPECT_EQ(state->locationId, QStringLiteral("nl-ams"));
  EXPECT_EQ(state->kind, QStringLiteral("normal"));
  EXPECT_EQ(state->protocol, QStringLiteral("wireguard"));
  // The largest qint64 has to arrive exactly. Read through a double it would round up to 2^63,
  // which no longer fits.
  EXPECT_EQ(state->up, std::numeric_limits<qint64>::max());
  EXPECT_EQ(state->down, 1048576);
  EXPECT_EQ(state->connectedAt, at("2026-12-16T07:00:00Z"));
  EXPECT_EQ(state->stableSince, at("2026-12-16T07:30:00Z"));
  EXPECT_FALSE(state->trying);
  ASSERT_TRUE(state->memory);
  ASSERT_EQ(state->memory->size(), 1);
  // Without a transport in the reply the step holds nullopt, not an empty string.
  EXPECT_EQ(state->memory->at(0),
            (shared::RememberedStep{QStringLiteral("wifi:AS12880"),
                                    QStringLiteral("normal"),
                                    {QStringLiteral("wireguard"), std::nullopt},
                                    at("2026-12-16T07:00:00Z")}));
  EXPECT_EQ(state->lastGood, QStringLiteral("api1.example.net"));
  EXPECT_EQ(state->lastGoodAt, at("2026-12-16T07:00:01Z"));
  EXPECT_EQ(state->lastSyncAt, at("2026-12-16T07:00:02Z"));
  EXPECT_FALSE(state->vault);

  ASSERT_TRUE(state->batch);
  const Batch& batch = *state->batch;
  EXPECT_EQ(batch.id, QStringLiteral("QRSTUVWXYZ234567ABCDEFGHIJ"));
  ASSERT_TRUE(batch.reports);
  ASSERT_EQ(batch.reports->size(), 2);
  // The first report is compared whole, its absent optional values included. The second is there
  // for the values the first lacks.
  EXPECT_EQ(batch.reports->at(0),
            (shared::ConnectionReport{QStringLiteral("m-ams-07"), QStringLiteral("normal"),
                                      QStringLiteral("wireguard"), std::nullopt,
                                      QStringLiteral("success"), at("2026-12-16T07:00:00Z"),
                                      QStringLiteral("DE"), std::nullopt, std::nullopt}));
  EXPECT_EQ(batch.reports->at(1).transport, QStringLiteral("raw"));
  EXPECT_EQ(batch.reports->at(1).network, QStringLiteral("AS12880"));
  EXPECT_EQ(batch.reports->at(1).automatic, true);
  ASSERT_TRUE(batch.configs);
  ASSERT_EQ(batch.configs->size(), 1);
  // Both sides are parsed before comparing, so the order of keys and the spacing do not matter
  // here.
  EXPECT_EQ(
      nlohmann::json::parse(batch.configs->at(0).data.toStdString()),
      nlohmann::json::parse(R"({"machineId":"m-ams-07","locationId":"nl-ams","kind":"normal"})"));
  EXPECT_EQ(batch.notice, QStringLiteral("AUTO_STEALTH"));
  EXPECT_EQ(batch.stopReason, QStringLiteral("SERVER_UNREACHABLE"));
  ASSERT_TRUE(batch.kinds);
  // Decoding the state keeps the kinds as raw text, and their rows are read in this second step.
  // Kinds of a wrong shape therefore do not fail the reply itself.
  const auto rows = NetKind::rows(batch.kinds);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1);
  EXPECT_EQ(rows->at(0).network, QStringLiteral("wifi:AS12880"));
}

// A reply reads whole or not at all: one fault anywhere fails it.
TEST(Records, ReplyReadsWholeOrNotAtAll) {
  // Unknown keys are passed over, and null counts as absent for optional parts, but not for "v" or
  // a batch's "id". Among the refused replies are an "up" one above the largest qint64, a time
  // with a space for the T, base64 without its padding, and a report without "at". The last reply
  // reads because configs are raw values, which may be null or a number.
  struct Case {
    const char* reply;
    bool reads;
  } cases[] = {
      {R"({"v":1})", true},
      {R"({"v":1,"countryCode":"NL","city":{"en":"x"},"extra":[1,{"a":null}]})", true},
      {R"({"v":1,"error":null,"batch":null,"memory":null})", true},
      {R"({})", false},
      {R"({"v":null})", false},
      {R"({"v":"1"})", false},
      {R"({"v":1.5})", false},
      {R"([{"v":1}])", false},
      {R"({"v":1,"blocked":"yes"})", false},
      {R"({"v":1,"up":1.5})", false},
      {R"({"v":1,"up":9223372036854775808})", false},
      {R"({"v":1,"connectedAt":"yesterday"})", false},
      {R"({"v":1,"connectedAt":"2026-12-16 07:00:00Z"})", false},
      {R"({"v":1,"vault":{"k":"AAE"}})", false},
      {R"({"v":1,"vault":{"k":null}})", false},
      {R"({"v":1,"batch":{}})", false},
      {R"({"v":1,"batch":{"id":null}})", false},
      {R"({"v":1,"batch":{"id":"X","reports":[{"machineId":"m","kind":"normal",)"
       R"("protocol":"wireguard","outcome":"success","countryCode":"DE"}]}})",
       false},
      {R"({"v":1,"memory":[{"network":"n","kind":"normal","step":{}, "at":"2026-12-16T07:00:00Z"}]})",
       false},
      {R"({"v":1,"batch":{"id":"X","configs":[{"a":1},null,7]}})", true},
  };
  for (const auto& c : cases) {
    const auto state = core::JSONDecoder::api().decode<State>(QByteArray(c.reply));
    EXPECT_EQ(state.has_value(), c.reads) << c.reply;
  }
}

TEST(Records, ReplyValuesThatAreEasyToLose) {
  // A failed read is reported and an empty State returned, so the checks after it can go on.
  // ASSERT_TRUE would not compile here, as it returns without a value.
  auto read = [](const char* text) {
    auto s = core::JSONDecoder::api().decode<State>(QByteArray(text));
    EXPECT_TRUE(s) << text;
    return s.value_or(State{});
  };
  // Zero traffic has to arrive as a present 0. An absent counter is unequal to 0, so these checks
  // tell the two apart.
  const State zero = read(R"({"v":1,"status":"disconnected","up":0,"down":0})");
  EXPECT_EQ(zero.up, 0);
  EXPECT_EQ(zero.down, 0);
  EXPECT_FALSE(read(R"({"v":1})").up);

  // The daemon writes its local zone's offset and nanoseconds.
  EXPECT_EQ(read(R"({"v":1,"connectedAt":"2026-12-16T09:00:00.123456789+02:00"})").connectedAt,
            at("2026-12-16T07:00:00.123Z"));

  EXPECT_FALSE(read(R"({"v":1,"batch":{"id":"X","kinds":null}})").batch->kinds);
  // An object is no list of kinds, yet the reply still reads and keeps it as it is; refusing it is
  // left to NetKind::rows.
  const State object = read(R"({"v":1,"batch":{"id":"X","kinds":{"a":1}}})");
  ASSERT_TRUE(object.batch->kinds);
  EXPECT_EQ(object.batch->kinds->data, R"({"a":1})");

  const State vault = read(R"({"v":1,"status":"","vault":{"device-id":"ZGV2","empty":""}})");
  ASSERT_TRUE(vault.vault);
  // Vault values travel as base64: ZGV2 stands for the three bytes "dev".
  EXPECT_EQ(vault.vault->value(QStringLiteral("device-id")), QByteArray("dev"));
  // Asks for the key itself, because value() gives an empty array for a missing key too and could
  // not tell that from an empty entry.
  EXPECT_TRUE(vault.vault->contains(QStringLiteral("empty")));
  EXPECT_EQ(vault.status, QString());
}

struct StartParts {
  Account account;
  Prefs prefs;
};

// Picks two parts out of a whole start, each read by its own record; the other keys are passed
// over. It stays in the namespace of StartParts so that the decoder finds it.
void readJSON(core::json::Object& o, StartParts& p) {
  o.field("account", p.account).field("prefs", p.prefs);
}

TEST(Records, AccountAndPrefsReadBackFromTheDaemonsStart) {
  const auto parts = core::JSONDecoder::api().decode<StartParts>(ipcFixture("start-full.json"));
  ASSERT_TRUE(parts) << parts.error().text().toStdString();
  EXPECT_EQ(parts->account, account());
  // The daemon's on-demand flag has no place here.
  EXPECT_EQ(parts->prefs, (Prefs{QStringLiteral("vless-reality"), false, true}));

  // A flag that is missing, null or a number fails the prefs; none of these is taken for false or
  // true.
  for (const char* text : {
           R"({"protocol":"auto","killSwitch":true})",
           R"({"protocol":"auto","killSwitch":true,"directSites":null})",
           R"({"protocol":"auto","killSwitch":1,"directSites":false})",
       }) {
    EXPECT_FALSE(core::JSONDecoder::api().decode<Prefs>(QByteArray(text))) << text;
  }
  // In order: no key at all, a key without the "==" that its four bytes need in base64, and a
  // number where text belongs.
  for (const char* text : {
           R"({"deviceId":"d","connectToken":"t"})",
           R"({"deviceId":"d","connectToken":"t","privateKey":"AAECAw"})",
           R"({"deviceId":7,"connectToken":"t","privateKey":"AAECAw=="})",
       }) {
    EXPECT_FALSE(core::JSONDecoder::api().decode<Account>(QByteArray(text))) << text;
  }
}

}  // namespace
}  // namespace daemonclient
