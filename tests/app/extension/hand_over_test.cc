// The hand-over checks: which vault items and defaults values may go to the tunnel
// extension, and which values taken back are acceptable.
#include "extension/hand_over.h"

#include "app/harness/qt_printers.h"
#include "app/shared/stores.h"

namespace extension {
namespace {

using shared::testing::at;

// The length limit is on the whole name, not on one label: 253 letters without a single dot pass,
// and one more fails. A name also fails with a hyphen in front, a dot at the end, an underscore, a
// space or a letter outside ASCII. The empty string fails too, while one letter or one digit is
// enough.
TEST(HandOver, HostNames) {
  const std::pair<QString, bool> cases[] = {
      {QStringLiteral("a"), true},
      {QStringLiteral("7"), true},
      {QStringLiteral("api-2.eu.tolvo.org"), true},
      {QString(253, u'a'), true},
      {QString(254, u'a'), false},
      {QStringLiteral("-api.tolvo.org"), false},
      {QStringLiteral("api.tolvo.org."), false},
      {QStringLiteral("api_1.tolvo.org"), false},
      {QStringLiteral("api tolvo"), false},
      {QStringLiteral("bücher.de"), false},
      {QString(), false},
  };
  for (const auto& [text, valid] : cases)
    EXPECT_EQ(TunnelState::host(text), valid) << text.toStdString();
}

// A token must not be empty, must fit the limit given, which is inclusive, and may hold visible
// ASCII only. Both ends of that range are tried: "!" is 0x21, right after the space, and "~" is
// 0x7E, right before the refused 0x7F.
TEST(HandOver, Tokens) {
  EXPECT_TRUE(TunnelState::token(QString(128, u'~'), 128));
  EXPECT_FALSE(TunnelState::token(QString(129, u'x'), 128));
  EXPECT_TRUE(TunnelState::token(QStringLiteral("!"), 1));
  EXPECT_FALSE(TunnelState::token(QString(), 128));
  EXPECT_FALSE(TunnelState::token(QStringLiteral("a b"), 128));
  EXPECT_FALSE(TunnelState::token(QStringLiteral("a\tb"), 128));
  EXPECT_FALSE(TunnelState::token(QStringLiteral("caf\u00e9"), 128));
  EXPECT_FALSE(TunnelState::token(QStringLiteral("a\x7f"), 128));
}

TEST(HandOver, ParsedData) {
  // The top must be an object and its locationId a string, so a number there, an array around a
  // good object and an unclosed brace all fail.
  EXPECT_TRUE(TunnelState::config(R"({"locationId":"x"})"));
  EXPECT_FALSE(TunnelState::config(R"({"locationId":7})"));
  EXPECT_FALSE(TunnelState::config(R"([{"locationId":"x"}])"));
  EXPECT_FALSE(TunnelState::config("{"));
  // The pad takes 65,536 bytes and the text around it 27. These 65,563 bytes are refused although
  // the JSON is well formed and its locationId is a string.
  QByteArray padded = R"({"locationId":"x","pad":")" + QByteArray(65'536, 'p') + "\"}";
  EXPECT_FALSE(TunnelState::config(padded));

  const QByteArray step =
      R"({"network":"wifi|AS1","kind":"normal","step":{"protocol":"wireguard"},"at":"2026-03-01T00:00:00Z"})";
  // The closing bracket is left off so that one text serves both cases: the first step and the
  // loop's 49 make 50, which pass, and one more makes 51, which fail.
  QByteArray fifty = "[" + step;
  for (int i = 1; i < 50; ++i) fifty += "," + step;
  EXPECT_TRUE(TunnelState::memory(fifty + "]"));
  EXPECT_FALSE(TunnelState::memory(fifty + "," + step + "]"));
  EXPECT_TRUE(TunnelState::memory("[]"));
  EXPECT_FALSE(TunnelState::memory("{}"));

  // Both placeholders are filled by one call to arg, so a "%2" within the network text would not
  // be taken for the place of the kind.
  const auto entry = [](const QString& network, const char* kind) {
    return QStringLiteral(R"({"network":"%1","kind":"%2","since":"2026-03-01T00:00:00Z",)"
                          R"("backoff":0,"usedAt":"2026-03-01T00:00:00Z"})")
        .arg(network, QLatin1StringView(kind))
        .toUtf8();
  };
  EXPECT_TRUE(TunnelState::networks("[]"));
  // A network name may have 128 characters, not 129. The last case has a short name, so there it
  // is the kind "auto" that is refused.
  EXPECT_TRUE(TunnelState::networks("[" + entry(QString(128, u'n'), "stealth") + "]"));
  EXPECT_FALSE(TunnelState::networks("[" + entry(QString(129, u'n'), "stealth") + "]"));
  EXPECT_FALSE(TunnelState::networks("[" + entry(QStringLiteral("wifi|none"), "auto") + "]"));
}

// The key and its data are judged together: a listed key with unfit data fails, and so does an
// unlisted key such as access-token, however short its data.
TEST(HandOver, VaultWhitelist) {
  const QByteArray config = R"({"locationId":"de-fra"})";
  // The private key must be exactly 32 bytes, while the token has an upper limit of 1024. In a key
  // such as connect-de-fra-normal the location sits between the prefix and the last part, may
  // contain hyphens itself and has 1 to 64 characters. The last part must be normal or stealth, so
  // "auto" fails with the same good config.
  const std::tuple<QString, QByteArray, bool> cases[] = {
      {QStringLiteral("wg-private-key"), QByteArray(32, '\0'), true},
      {QStringLiteral("wg-private-key"), QByteArray(31, '\0'), false},
      {QStringLiteral("wg-private-key"), QByteArray(33, '\0'), false},
      {QStringLiteral("device-id"), QByteArray("dev-1"), true},
      {QStringLiteral("device-id"), QByteArray(129, 'd'), false},
      {QStringLiteral("device-id"), QByteArray("\xff\xfe"), false},
      {QStringLiteral("connect-token"), QByteArray(1024, 't'), true},
      {QStringLiteral("connect-token"), QByteArray(1025, 't'), false},
      {QStringLiteral("connect-prefetch-normal"), config, true},
      {QStringLiteral("connect-prefetch-normal"), QByteArray("[]"), false},
      {QStringLiteral("connect-de-fra-normal"), config, true},
      {QStringLiteral("connect-de-fra-stealth"), config, true},
      {QStringLiteral("connect-") + QString(64, u'x') + QStringLiteral("-normal"), config, true},
      {QStringLiteral("connect-") + QString(65, u'x') + QStringLiteral("-normal"), config, false},
      {QStringLiteral("connect-de-fra-auto"), config, false},
      {QStringLiteral("connect--normal"), config, false},
      {QStringLiteral("connect-de.fra-normal"), config, false},
      {QStringLiteral("access-token"), QByteArray("a"), false},
      {QStringLiteral("installation-id"), QByteArray("i"), false},
  };
  for (const auto& [key, data, accepted] : cases) {
    EXPECT_EQ(TunnelState::item(key, data), accepted) << key.toStdString();
  }
}

// A value passes only when its key is listed, its type is the one that key takes and its content
// fits. The rows break these one at a time where they can: tunnel.stableSince holds a good date
// under a key that is not handed over.
TEST(HandOver, DefaultsWhitelist) {
  const auto s = [](const char* t) { return StateValue::string(QString::fromUtf8(t)); };
  const StateValue date = StateValue::date(at("2026-03-01T00:00:00Z"));
  const QByteArray hosts =
      R"({"v":3,"issuedAt":"2026-03-01T00:00:00Z","expiresAt":"2026-06-01T00:00:00Z","hosts":[{"host":"api.tolvo.org"}]})";
  // The same list with one change, a host that starts with a hyphen. One bad host is enough to
  // refuse the whole value.
  const QByteArray badHosts =
      R"({"v":3,"issuedAt":"2026-03-01T00:00:00Z","expiresAt":"2026-06-01T00:00:00Z","hosts":[{"host":"-bad"}]})";
  // Limits sit between neighbouring rows: ten digits after AS pass and eleven fail. Keys of one
  // family can differ, as lastConfig.normal is accepted and lastConfig.stealth is not. A targets
  // map may be empty, but its keys must be normal or stealth and a value of 65 characters is too
  // long.
  const std::tuple<const char*, StateValue, bool> cases[] = {
      {"protocol", s("auto"), true},
      {"protocol", s("vless-reality"), true},
      {"protocol", s("WIREGUARD"), false},
      {"serverType", s("stealth"), true},
      {"serverType", s("fast"), false},
      {"serverType", StateValue::boolean(true), false},
      {"clientNetwork.cellular", s("AS1234567890"), true},
      {"clientNetwork.other", s("other"), true},
      {"clientNetwork.wifi", s("AS12345678901"), false},
      {"clientNetwork.ethernet", s("other"), false},
      {"lastGoodHost", s("api.tolvo.org"), true},
      {"lastGoodHost", s("api.tolvo.org."), false},
      {"clientCountry", s("IR"), true},
      {"clientCountry", s("ir"), false},
      {"clientCountry", s("IRN"), false},
      {"lastConfig.normal", s("de-fra"), true},
      {"lastConfig.stealth", s("de-fra"), false},
      {"lastGoodHostAt", date, true},
      {"entitlementAt", date, true},
      {"configAt.de-fra.stealth", date, true},
      {"configAt.de-fra.auto", date, false},
      {"configAt.de-fra.stealth", s("x"), false},
      {"tunnel.stableSince", date, false},
      {"onDemand.armed", StateValue::boolean(false), true},
      {"serverType.migrated", StateValue::boolean(true), true},
      {"onDemand.on", StateValue::boolean(true), false},
      {"protocolMemory", StateValue::data("[]"), true},
      {"protocolMemory", StateValue::data("{}"), false},
      {"apiHosts", StateValue::data(hosts), true},
      {"apiHosts", StateValue::data(badHosts), false},
      {"serverType.networks", StateValue::data("[]"), true},
      {"entitlement", StateValue::data("{}"), true},
      {"entitlement", StateValue::data("[]"), false},
      {"entitlement", StateValue::data("{\"p\":\"" + QByteArray(65'536, 'x') + "\"}"), false},
      {"onDemand.failures", StateValue::integer(2), false},
      {"protocol", StateValue::integer(1), false},
      {"serverType.targets", StateValue::map({}), true},
      {"serverType.targets",
       StateValue::map({{QStringLiteral("normal"), QStringLiteral("a")},
                        {QStringLiteral("stealth"), QStringLiteral("b")}}),
       true},
      {"serverType.targets", StateValue::map({{QStringLiteral("auto"), QStringLiteral("a")}}),
       false},
      {"serverType.targets", StateValue::map({{QStringLiteral("normal"), QString(65, u'a')}}),
       false},
      {"serverType.targets",
       StateValue::map({{QStringLiteral("normal"), QStringLiteral("a")},
                        {QStringLiteral("stealth"), QStringLiteral("b")},
                        {QStringLiteral("x"), QStringLiteral("c")}}),
       false},
      {"other.map", StateValue::map({}), false},
  };
  for (const auto& [key, value, accepted] : cases) {
    EXPECT_EQ(TunnelState::value(QString::fromLatin1(key), value), accepted) << key;
  }
}

}  // namespace
}  // namespace extension
