// Connection records: decoding, every validation rule (each with a record that passes
// and one that is refused), the size limit, the server addresses, and a fuzz run.
#include "proto/connect.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "config_fixtures.h"

namespace proto {
namespace {

using fixtures::Fixture;
using json::Value;

// Not valid JSON, so it cannot be mistaken for the JSON text of a new value. Table entries wrap it
// in std::string because a string_view does not convert to one implicitly.
constexpr std::string_view kRemove = "<remove>";

// One change to the full example record: a JSON pointer and the new value as JSON
// text, or kRemove to take the member out.
struct Edit {
  // Array elements are addressed by index, and an index equal to the array's size appends.
  // "/xray/outbound/settings/vnext/1" therefore adds a second server to the example's one.
  std::string pointer;
  // This is JSON text, so a string value needs its own quotes: R"("x")" or Quote("x"), not a bare
  // x.
  std::string value;
};

// The edits run in order on one copy of the example record, and accepted says whether the result
// must pass ParseConnect. The name goes into the failure trace, so it should tell the case apart
// from its neighbours.
struct Case {
  std::string name;
  std::vector<Edit> edits;
  bool accepted;
};

// Parses the fixture afresh on each call, so no case sees another's edits. A pointer to a member
// that does not exist is no error: setting it creates the member and removing it does nothing. A
// misspelled pointer thus leaves the rule untested, and a case that expects acceptance would still
// pass.
std::string Edited(const std::vector<Edit>& edits) {
  Value doc = Value::parse(Fixture("connect-full.json"));
  for (const auto& e : edits) {
    const Value::json_pointer at(e.pointer);
    // Has to be tested before parsing, since the marker would make Value::parse throw.
    if (e.value == kRemove) {
      // Erasing by name works on objects. To take out an array element, set the whole array to a
      // new value instead, as the cases with "[]" do.
      doc[at.parent_pointer()].erase(at.back());
    } else {
      doc[at] = Value::parse(e.value);
    }
  }
  return doc.dump();
}

// Going through Value lets the JSON library add the quotes and any escapes, so built texts can be
// spliced into an Edit unchanged.
std::string Quote(const std::string& text) { return Value(text).dump(); }

std::string TextList(const std::string& format_prefix, int n, const std::string& suffix) {
  Value list = Value::array();
  for (int i = 1; i <= n; ++i) list.push_back(format_prefix + std::to_string(i) + suffix);
  return list.dump();
}

// Builds a city map whose three sizes can be set one at a time. City(16, 8, 64) sits on all three
// limits and passes; City(17, 2, 4) goes over in the member count alone, and City(1, 2, 65) in the
// value size alone.
std::string City(int members, std::size_t key_bytes, std::size_t value_bytes) {
  Value city = Value::object();
  for (int i = 0; i < members; ++i) {
    std::string key = std::to_string(i);
    // The key starts as the index and is padded with 'k', so 0 at eight bytes becomes "0kkkkkkk".
    // The max keeps resize from cutting a longer index, which could make two keys equal and leave
    // fewer members than asked for.
    key.resize(std::max(key_bytes, key.size()), 'k');
    city[key] = std::string(value_bytes, 'v');
  }
  return city.dump();
}

// Works on bytes, not letters. "é" takes two bytes in UTF-8, so 32 of them make 64 bytes and 33
// make 66, which shows that the city limits count bytes.
std::string Repeat(std::string_view piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

// Pointer prefixes into the example record. Those named Raw lead into its "xray" part and those
// named X into "xrayXhttp"; the zeros pick the single server and the single user that the rules
// allow.
const std::string kWG = "/wireguard";
const std::string kRawUser = "/xray/outbound/settings/vnext/0/users/0";
const std::string kRawPeer = "/xray/outbound/settings/vnext/0";
const std::string kRawStream = "/xray/outbound/streamSettings";
const std::string kRawReality = "/xray/outbound/streamSettings/realitySettings";
const std::string kXUser = "/xrayXhttp/outbound/settings/vnext/0/users/0";
const std::string kXStream = "/xrayXhttp/outbound/streamSettings";

// Cases start from a record that is itself accepted, as the example test checks, so a refusal
// comes from the edits. Numeric limits are held from both sides: an MTU of 576 or 1500 passes
// while 575 and 1501 are refused. When a limit moves, change the passing and the refused case
// together. An optional part that is present but bad refuses the whole record, even beside good
// ones.
std::vector<Case> RuleCases() {
  // The longest identifier that passes, and below it the shortest that is too long.
  const std::string id64 = Quote(std::string(64, 'a'));
  const std::string id65 = Quote(std::string(65, 'a'));
  // One step as text, to be joined with commas inside brackets. Repeats are allowed, so the case
  // with four of them fails on the count; the example record's own order has three.
  const std::string step_wg = R"({"protocol":"wireguard"})";
  return {
      // Identifiers.
      {"machineId letters digits _ -", {{"/machineId", R"("Az09_-")"}}, true},
      {"machineId of 64", {{"/machineId", id64}}, true},
      {"machineId of 65", {{"/machineId", id65}}, false},
      {"machineId empty", {{"/machineId", R"("")"}}, false},
      {"machineId missing", {{"/machineId", std::string(kRemove)}}, false},
      {"machineId with a dot", {{"/machineId", R"("m.ams")"}}, false},
      {"machineId with a space", {{"/machineId", R"("m ams")"}}, false},
      {"machineId not ASCII", {{"/machineId", R"("mé")"}}, false},
      {"locationId of one", {{"/locationId", R"("x")"}}, true},
      {"locationId with a slash", {{"/locationId", R"("nl/ams")"}}, false},
      {"locationId missing", {{"/locationId", std::string(kRemove)}}, false},
      // Kind and country.
      {"kind stealth", {{"/kind", R"("stealth")"}}, true},
      {"kind auto", {{"/kind", R"("auto")"}}, false},
      {"kind capitalised", {{"/kind", R"("Normal")"}}, false},
      {"countryCode IR", {{"/countryCode", R"("IR")"}}, true},
      {"countryCode lower case", {{"/countryCode", R"("nl")"}}, false},
      {"countryCode of three", {{"/countryCode", R"("NLD")"}}, false},
      {"countryCode missing", {{"/countryCode", std::string(kRemove)}}, false},
      // City: member count, key and value sizes in bytes.
      {"city missing", {{"/city", std::string(kRemove)}}, true},
      {"city null", {{"/city", "null"}}, true},
      {"city of 16", {{"/city", City(16, 8, 64)}}, true},
      {"city of 17", {{"/city", City(17, 2, 4)}}, false},
      {"city key of 9 bytes", {{"/city", City(1, 9, 4)}}, false},
      {"city key of 10 bytes", {{"/city", City(1, 10, 4)}}, false},
      {"city value of 65 bytes", {{"/city", City(1, 2, 65)}}, false},
      {"city value of 64 bytes in 2-byte letters", {{"/city/fa", Quote(Repeat("é", 32))}}, true},
      {"city value of 66 bytes in 2-byte letters", {{"/city/fa", Quote(Repeat("é", 33))}}, false},
      {"city key of 8 bytes in 2-byte letters", {{"/city/éééé", R"("x")"}}, true},
      {"city key of 10 bytes in 2-byte letters", {{"/city/ééééé", R"("x")"}}, false},
      // Protocol order.
      {"order missing", {{"/protocolOrder", std::string(kRemove)}}, true},
      {"order empty", {{"/protocolOrder", "[]"}}, true},
      {"order vless without transport",
       {{"/protocolOrder", R"([{"protocol":"vless-reality"}])"}},
       true},
      {"order with a step twice", {{"/protocolOrder", "[" + step_wg + "," + step_wg + "]"}}, true},
      {"order of four",
       {{"/protocolOrder", "[" + step_wg + "," + step_wg + "," + step_wg + "," + step_wg + "]"}},
       false},
      {"order wireguard raw",
       {{"/protocolOrder", R"([{"protocol":"wireguard","transport":"raw"}])"}},
       false},
      {"order vless grpc",
       {{"/protocolOrder", R"([{"protocol":"vless-reality","transport":"grpc"}])"}},
       false},
      {"order with a null step", {{"/protocolOrder", "[null]"}}, false},
      // Which parts are present.
      {"no wireguard part", {{kWG, std::string(kRemove)}}, true},
      {"only the xhttp part", {{kWG, std::string(kRemove)}, {"/xray", std::string(kRemove)}}, true},
      {"only the raw part", {{kWG, "null"}, {"/xrayXhttp", "null"}}, true},
      {"only wireguard",
       {{"/xray", std::string(kRemove)}, {"/xrayXhttp", std::string(kRemove)}},
       true},
      {"no part at all",
       {{kWG, std::string(kRemove)},
        {"/xray", std::string(kRemove)},
        {"/xrayXhttp", std::string(kRemove)}},
       false},
      {"every part null", {{kWG, "null"}, {"/xray", "null"}, {"/xrayXhttp", "null"}}, false},
      {"bad wireguard beside good proxies", {{kWG + "/mtu", "575"}}, false},
      {"bad xhttp part beside good others", {{kXStream + "/security", R"("tls")"}}, false},
      // WireGuard address.
      {"wg address /24", {{kWG + "/address", R"("10.66.0.7/24")"}}, false},
      {"wg address without length", {{kWG + "/address", R"("10.66.0.7")"}}, false},
      {"wg address IPv6", {{kWG + "/address", R"("fd00::7/128")"}}, false},
      {"wg address other /32", {{kWG + "/address", R"("172.16.9.1/32")"}}, true},
      // WireGuard MTU and keepalive.
      {"wg mtu 576", {{kWG + "/mtu", "576"}}, true},
      {"wg mtu 1500", {{kWG + "/mtu", "1500"}}, true},
      {"wg mtu 575", {{kWG + "/mtu", "575"}}, false},
      {"wg mtu 1501", {{kWG + "/mtu", "1501"}}, false},
      {"wg mtu missing", {{kWG + "/mtu", std::string(kRemove)}}, false},
      {"wg keepalive 0", {{kWG + "/persistentKeepalive", "0"}}, true},
      {"wg keepalive 600", {{kWG + "/persistentKeepalive", "600"}}, true},
      {"wg keepalive -1", {{kWG + "/persistentKeepalive", "-1"}}, false},
      {"wg keepalive 601", {{kWG + "/persistentKeepalive", "601"}}, false},
      // WireGuard peer key.
      {"wg peer key other 32 bytes",
       {{kWG + "/peerPublicKey", R"("AQIDBAUGBwgJCgsMDQ4PEBESExQVFhcYGRobHB0eHyA=")"}},
       true},
      {"wg peer key of 31 bytes",
       {{kWG + "/peerPublicKey", R"("AQIDBAUGBwgJCgsMDQ4PEBESExQVFhcYGRobHB0eHw==")"}},
       false},
      {"wg peer key of 33 bytes",
       {{kWG + "/peerPublicKey", R"("AQIDBAUGBwgJCgsMDQ4PEBESExQVFhcYGRobHB0eHyAh")"}},
       false},
      {"wg peer key unpadded",
       {{kWG + "/peerPublicKey", R"("AQIDBAUGBwgJCgsMDQ4PEBESExQVFhcYGRobHB0eHyA")"}},
       false},
      {"wg peer key base64url",
       {{kWG + "/peerPublicKey", R"("ZGVmZ2hpamtsbW5vcHFyc3R1dnd4eXp7fH1-f4CBgoM=")"}},
       false},
      // WireGuard endpoint.
      {"wg endpoint bracketed IPv6", {{kWG + "/endpoint", R"("[2001:db8::1]:51820")"}}, true},
      {"wg endpoint port 65535", {{kWG + "/endpoint", R"("203.0.113.10:65535")"}}, true},
      {"wg endpoint host name", {{kWG + "/endpoint", R"("vpn.example.com:51820")"}}, false},
      {"wg endpoint with a zone", {{kWG + "/endpoint", R"("[fe80::1%en0]:51820")"}}, false},
      {"wg endpoint port 0", {{kWG + "/endpoint", R"("203.0.113.10:0")"}}, false},
      {"wg endpoint port 65536", {{kWG + "/endpoint", R"("203.0.113.10:65536")"}}, false},
      {"wg endpoint without port", {{kWG + "/endpoint", R"("203.0.113.10")"}}, false},
      {"wg endpoint IPv6 unbracketed", {{kWG + "/endpoint", R"("2001:db8::1:51820")"}}, false},
      {"wg endpoint IPv4 bracketed", {{kWG + "/endpoint", R"("[203.0.113.10]:51820")"}}, false},
      // WireGuard allowed IPs.
      {"wg allowed IPs with host bits", {{kWG + "/allowedIPs", R"(["10.0.0.1/8"])"}}, true},
      {"wg allowed IPs 16", {{kWG + "/allowedIPs", TextList("10.0.0.", 16, "/32")}}, true},
      {"wg allowed IPs 17", {{kWG + "/allowedIPs", TextList("10.0.0.", 17, "/32")}}, false},
      {"wg allowed IPs empty", {{kWG + "/allowedIPs", "[]"}}, false},
      {"wg allowed IP /33", {{kWG + "/allowedIPs", R"(["0.0.0.0/0","10.0.0.0/33"])"}}, false},
      {"wg allowed IP name", {{kWG + "/allowedIPs", R"(["example.com/32"])"}}, false},
      {"wg allowed IP without length", {{kWG + "/allowedIPs", R"(["10.0.0.1"])"}}, false},
      // DNS, in either part.
      {"wg dns of 4", {{kWG + "/dns", TextList("10.66.0.", 4, "")}}, true},
      {"wg dns of 5", {{kWG + "/dns", TextList("10.66.0.", 5, "")}}, false},
      {"wg dns empty", {{kWG + "/dns", "[]"}}, false},
      {"wg dns IPv6", {{kWG + "/dns", R"(["2001:db8::53"])"}}, false},
      {"wg dns name", {{kWG + "/dns", R"(["dns.example.com"])"}}, false},
      {"wg dns leading zero", {{kWG + "/dns", R"(["010.66.0.1"])"}}, false},
      {"raw dns of 4", {{"/xray/dns", TextList("10.255.83.", 4, "")}}, true},
      {"raw dns of 5", {{"/xray/dns", TextList("10.255.83.", 5, "")}}, false},
      {"raw dns empty", {{"/xray/dns", "[]"}}, false},
      {"xhttp dns IPv6", {{"/xrayXhttp/dns", R"(["::1"])"}}, false},
      {"xhttp dns missing", {{"/xrayXhttp/dns", std::string(kRemove)}}, false},
      // One server, one user.
      {"two servers",
       {{"/xray/outbound/settings/vnext/1",
         R"({"address":"203.0.113.21","port":443,"users":[{"id":"6f1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"}]})"}},
       false},
      {"no server", {{"/xray/outbound/settings/vnext", "[]"}}, false},
      {"no outbound", {{"/xray/outbound", std::string(kRemove)}}, false},
      {"two users",
       {{kRawPeer + "/users/1", R"({"id":"6f1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4e","flow":""})"}},
       false},
      {"no user", {{kRawPeer + "/users", "[]"}}, false},
      // Proxy address.
      {"proxy address IPv6 in the raw part", {{kRawPeer + "/address", R"("2001:db8::21")"}}, true},
      {"proxy address IPv4-mapped", {{kRawPeer + "/address", R"("::ffff:203.0.113.21")"}}, true},
      {"proxy address 127.0.0.1", {{kRawPeer + "/address", R"("127.0.0.1")"}}, false},
      {"proxy address 127.1.2.3", {{kRawPeer + "/address", R"("127.1.2.3")"}}, false},
      {"proxy address ::1", {{kRawPeer + "/address", R"("::1")"}}, false},
      {"proxy address mapped loopback", {{kRawPeer + "/address", R"("::ffff:127.0.0.1")"}}, false},
      {"proxy address host name", {{kRawPeer + "/address", R"("proxy.example.com")"}}, false},
      {"proxy address with a zone", {{kRawPeer + "/address", R"("fe80::1%en0")"}}, false},
      {"proxy address bracketed", {{kRawPeer + "/address", R"("[2001:db8::21]")"}}, false},
      // Proxy port.
      {"proxy port 1", {{kRawPeer + "/port", "1"}}, true},
      {"proxy port 65535", {{kRawPeer + "/port", "65535"}}, true},
      {"proxy port 0", {{kRawPeer + "/port", "0"}}, false},
      {"proxy port 65536", {{kRawPeer + "/port", "65536"}}, false},
      {"proxy port missing", {{kRawPeer + "/port", std::string(kRemove)}}, false},
      // User id.
      {"user id upper case",
       {{kRawUser + "/id", R"("6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D")"}},
       true},
      {"user id without dashes",
       {{kRawUser + "/id", R"("6f1b2c3d4e5f4a6b8c7d9e0f1a2b3c4d")"}},
       false},
      {"user id dash misplaced",
       {{kRawUser + "/id", R"("6f1b2c3-d4e5f-4a6b-8c7d-9e0f1a2b3c4d")"}},
       false},
      {"user id not hex", {{kRawUser + "/id", R"("6f1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4g")"}}, false},
      {"user id in braces",
       {{kRawUser + "/id", R"("{6f1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}")"}},
       false},
      {"user id short", {{kRawUser + "/id", R"("6f1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4")"}}, false},
      // Flow per transport.
      {"raw flow empty", {{kRawUser + "/flow", R"("")"}}, true},
      {"raw flow missing", {{kRawUser + "/flow", std::string(kRemove)}}, true},
      {"raw flow other", {{kRawUser + "/flow", R"("xtls-rprx-direct")"}}, false},
      {"xhttp flow vision", {{kXUser + "/flow", R"("xtls-rprx-vision")"}}, false},
      // Network and security.
      {"raw part on network xhttp", {{kRawStream + "/network", R"("xhttp")"}}, false},
      {"raw part on network tcp", {{kRawStream + "/network", R"("tcp")"}}, false},
      {"xhttp part on network raw", {{kXStream + "/network", R"("raw")"}}, false},
      {"security tls", {{kRawStream + "/security", R"("tls")"}}, false},
      {"security missing", {{kRawStream + "/security", std::string(kRemove)}}, false},
      // XHTTP settings.
      {"raw part with xhttp settings",
       {{kRawStream + "/xhttpSettings", R"({"path":"/","mode":"auto"})"}},
       false},
      {"raw part with null xhttp settings", {{kRawStream + "/xhttpSettings", "null"}}, true},
      {"xhttp part without xhttp settings",
       {{kXStream + "/xhttpSettings", std::string(kRemove)}},
       false},
      {"xhttp path /", {{kXStream + "/xhttpSettings/path", R"("/")"}}, true},
      {"xhttp path of 128",
       {{kXStream + "/xhttpSettings/path", Quote("/" + std::string(127, 'p'))}},
       true},
      {"xhttp path of 129",
       {{kXStream + "/xhttpSettings/path", Quote("/" + std::string(128, 'p'))}},
       false},
      {"xhttp path empty", {{kXStream + "/xhttpSettings/path", R"("")"}}, false},
      {"xhttp path relative", {{kXStream + "/xhttpSettings/path", R"("api")"}}, false},
      {"xhttp path with a space", {{kXStream + "/xhttpSettings/path", R"("/a b")"}}, false},
      {"xhttp path with a query", {{kXStream + "/xhttpSettings/path", R"("/a?b=1")"}}, false},
      {"xhttp mode auto", {{kXStream + "/xhttpSettings/mode", R"("auto")"}}, true},
      {"xhttp mode packet-up", {{kXStream + "/xhttpSettings/mode", R"("packet-up")"}}, true},
      {"xhttp mode stream-up", {{kXStream + "/xhttpSettings/mode", R"("stream-up")"}}, true},
      {"xhttp mode stream", {{kXStream + "/xhttpSettings/mode", R"("stream")"}}, false},
      {"xhttp mode capitalised", {{kXStream + "/xhttpSettings/mode", R"("Auto")"}}, false},
      // REALITY key.
      {"reality key other",
       {{kRawReality + "/password", R"("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8")"}},
       true},
      {"reality key padded",
       {{kRawReality + "/password", R"("yMnKy8zNzs_Q0dLT1NXW19jZ2tvc3d7f4OHi4-Tl5uc=")"}},
       false},
      {"reality key in standard base64",
       {{kRawReality + "/password", R"("yMnKy8zNzs/Q0dLT1NXW19jZ2tvc3d7f4OHi4+Tl5uc")"}},
       false},
      {"reality key of 42",
       {{kRawReality + "/password", R"("yMnKy8zNzs_Q0dLT1NXW19jZ2tvc3d7f4OHi4-Tl5u")"}},
       false},
      {"reality key of 44",
       {{kRawReality + "/password", R"("yMnKy8zNzs_Q0dLT1NXW19jZ2tvc3d7f4OHi4-Tl5ucA")"}},
       false},
      // The last character of a 32-byte key carries two unused bits, which are zero.
      {"reality key with stray bits",
       {{kRawReality + "/password", R"("yMnKy8zNzs_Q0dLT1NXW19jZ2tvc3d7f4OHi4-Tl5ud")"}},
       false},
      // Server name.
      {"server name one letter", {{kRawReality + "/serverName", R"("a")"}}, true},
      {"server name of 253", {{kRawReality + "/serverName", Quote(std::string(253, 'a'))}}, true},
      {"server name of 254", {{kRawReality + "/serverName", Quote(std::string(254, 'a'))}}, false},
      {"server name empty", {{kRawReality + "/serverName", R"("")"}}, false},
      {"server name leading dash", {{kRawReality + "/serverName", R"("-a.example.com")"}}, false},
      {"server name trailing dot", {{kRawReality + "/serverName", R"("example.com.")"}}, false},
      {"server name underscore", {{kRawReality + "/serverName", R"("a_b.example.com")"}}, false},
      {"server name with a port", {{kRawReality + "/serverName", R"("example.com:443")"}}, false},
      // Fingerprint.
      {"fingerprint of 2", {{kRawReality + "/fingerprint", R"("ab")"}}, true},
      {"fingerprint of 16", {{kRawReality + "/fingerprint", Quote(std::string(16, 'f'))}}, true},
      {"fingerprint of 1", {{kRawReality + "/fingerprint", R"("a")"}}, false},
      {"fingerprint of 17", {{kRawReality + "/fingerprint", Quote(std::string(17, 'f'))}}, false},
      {"fingerprint capitalised", {{kRawReality + "/fingerprint", R"("Chrome")"}}, false},
      {"fingerprint with a digit", {{kRawReality + "/fingerprint", R"("chrome1")"}}, false},
      // Short id.
      {"short id empty", {{kRawReality + "/shortId", R"("")"}}, true},
      {"short id of 2", {{kRawReality + "/shortId", R"("0a")"}}, true},
      {"short id odd", {{kRawReality + "/shortId", R"("abc")"}}, false},
      {"short id upper case", {{kRawReality + "/shortId", R"("ABCD")"}}, false},
      {"short id of 18", {{kRawReality + "/shortId", R"("0123456789abcdef01")"}}, false},
      {"short id not hex", {{kRawReality + "/shortId", R"("zz")"}}, false},
      // SpiderX.
      {"spiderX empty", {{kRawReality + "/spiderX", R"("")"}}, true},
      {"spiderX path", {{kRawReality + "/spiderX", R"("/a/b_c.d-e")"}}, true},
      {"spiderX relative", {{kRawReality + "/spiderX", R"("path")"}}, false},
      {"spiderX of 129", {{kRawReality + "/spiderX", Quote("/" + std::string(128, 's'))}}, false},
  };
}

// Pins decoded values to the fixture, so editing connect-full.json means editing this test as
// well. The rule cases and one of the fuzz seeds build on the same file.
TEST(ParseConnect, ExampleRecordDecodesEveryMemberItUses) {
  auto r = ParseConnect(Fixture("connect-full.json"));
  // Must be an ASSERT, because the lines below read the record through r.
  ASSERT_TRUE(r) << r.error().text;
  EXPECT_EQ(r->machine_id, "m-ams-07");
  EXPECT_EQ(r->location_id, "nl-ams");
  EXPECT_EQ(r->kind, "normal");
  EXPECT_EQ(r->country_code, "NL");
  EXPECT_EQ(r->city, (json::TextMap{{"en", "Amsterdam"}, {"fa", "آمستردام"}}));
  // Order matters in this comparison. A wireguard step carries an empty transport, while the two
  // vless-reality steps differ by transport alone.
  EXPECT_EQ(
      r->order,
      (std::vector<Step>{{"wireguard", ""}, {"vless-reality", "raw"}, {"vless-reality", "xhttp"}}));
  ASSERT_TRUE(r->wireguard);
  // Compares the struct as a whole, so a field left out of the initializer is expected to hold its
  // default. The peer key here is padded standard base64, unlike the REALITY key further down.
  EXPECT_EQ(*r->wireguard,
            (WireGuard{.address = "10.66.0.7/32",
                       .dns = {"10.66.0.1", "10.66.0.2"},
                       .mtu = 1420,
                       .peer_public_key = "ZGVmZ2hpamtsbW5vcHFyc3R1dnd4eXp7fH1+f4CBgoM=",
                       .endpoint = "203.0.113.10:51820",
                       .allowed_ips = {"0.0.0.0/0", "::/0"},
                       .persistent_keepalive = 25}));
  ASSERT_TRUE(r->xray);
  // Guards the index on the next line: an empty list would make it undefined behaviour.
  ASSERT_EQ(r->xray->outbound.settings.vnext.size(), 1u);
  const XrayServer& raw = r->xray->outbound.settings.vnext[0];
  EXPECT_EQ(raw.address, "203.0.113.20");
  EXPECT_EQ(raw.port, 443);
  EXPECT_EQ(raw.users,
            (std::vector<XrayUser>{{"6f1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d", "xtls-rprx-vision"}}));
  EXPECT_EQ(r->xray->outbound.stream.network, "raw");
  // The raw part has no XHTTP settings, and the rules refuse a raw part that does carry them.
  EXPECT_FALSE(r->xray->outbound.stream.xhttp);
  // The key is unpadded base64url. 32 bytes are 256 bits, which need 43 characters of 6 bits, 258
  // in all; that is why the rule cases refuse lengths of 42 and 44.
  EXPECT_EQ(
      r->xray->outbound.stream.reality,
      (RealitySettings{"www.example.com", "chrome", "yMnKy8zNzs_Q0dLT1NXW19jZ2tvc3d7f4OHi4-Tl5uc",
                       "0123456789abcdef", "/"}));
  ASSERT_TRUE(r->xray_xhttp);
  EXPECT_EQ(r->xray_xhttp->dns, (std::vector<std::string>{"10.255.83.53"}));
  // No check for presence is needed first, since an empty optional compares unequal to any value.
  EXPECT_EQ(r->xray_xhttp->outbound.stream.xhttp,
            (XhttpSettings{"/api/v2_stream.x-1", "stream-one"}));
}

// Runs the whole table. A wrongly refused record is reported and the loop goes on, while a wrongly
// accepted one ends the test, because error() must not be read from a result that holds a record.
TEST(ParseConnect, EveryRuleHasARecordThatPassesAndOneThatIsRefused) {
  for (const auto& c : RuleCases()) {
    SCOPED_TRACE(c.name);
    const std::string body = Edited(c.edits);
    auto r = ParseConnect(body);
    if (c.accepted) {
      EXPECT_TRUE(r) << r.error().text;
    } else {
      ASSERT_FALSE(r);
      // Comparing the text also proves that a rule refused the record. An edit that broke decoding
      // would give some other error and fail here, so a null step, for instance, has to decode
      // before it is refused.
      EXPECT_EQ(r.error().text, kConfigNotUsable);
    }
  }
}

// Also a nearly minimal record: it has no city, protocolOrder, flow, shortId or spiderX, and is
// still accepted. The unknown members sit both at the top level and inside a part, so skipping
// them has to work at depth too.
TEST(ParseConnect, NamesWithoutRegardToCaseAndUnknownMembersIgnored) {
  auto r = ParseConnect(R"({"MACHINEID":"m1","LocationId":"l1","KIND":"stealth",
      "countrycode":"IR","issuedAt":"not read","extra":{"deep":[1,2,3]},
      "XRAYXHTTP":{"DNS":["10.0.0.53"],"transport":"ignored","Outbound":{"Settings":{"VNext":[
        {"Address":"198.51.100.7","Port":443,"Users":[{"ID":"00000000-0000-0000-0000-000000000000"}]}]},
        "StreamSettings":{"Network":"xhttp","Security":"reality",
          "XhttpSettings":{"Path":"/x","Mode":"auto"},
          "RealitySettings":{"ServerName":"example.org","Fingerprint":"safari",
            "Password":"AAOUQcKWAjlOICtPVF3QEyQEBmHSUZHGCWpkAhzeDp3"}}}}})");
  ASSERT_TRUE(r) << r.error().text;
  EXPECT_EQ(r->machine_id, "m1");
  ASSERT_TRUE(r->xray_xhttp);
  // Parts that are absent stay empty rather than becoming default records, which is how callers
  // can tell which ones they may use.
  EXPECT_FALSE(r->xray);
  EXPECT_FALSE(r->wireguard);
  EXPECT_EQ(r->xray_xhttp->Server(), *base::Addr::Parse("198.51.100.7"));
}

// The counterpart of the rule cases: these texts must fail with some error other than
// kConfigNotUsable. The integer cases cover a quoted number, a fraction and 18446744073709551616,
// which is 2^64 and one past the largest unsigned 64-bit value.
TEST(ParseConnect, DecodingFaultsAreTheDecodersOwnErrors) {
  // Malformed text or a member of the wrong JSON type is not a rule violation.
  for (const std::string& body : {
           // The first entries are spelled as std::string because a braced list in a range-for
           // needs one common type, and Edited returns std::string. The last entry is balanced,
           // with 601 opening and 601 closing brackets, so it tests nesting depth and not broken
           // syntax.
           std::string("{"),
           std::string("[]"),
           std::string(""),
           Edited({{kWG + "/mtu", R"("1420")"}}),
           Edited({{kWG + "/mtu", "1420.5"}}),
           Edited({{kWG + "/mtu", "18446744073709551616"}}),
           Edited({{"/machineId", "7"}}),
           Edited({{"/city", R"({"en":1})"}}),
           Edited({{"/protocolOrder", R"("wireguard")"}}),
           Edited({{"/protocolOrder", R"(["wireguard"])"}}),
           Edited({{kWG, "[]"}}),
           Edited({{kRawStream + "/xhttpSettings", R"("/")"}}),
           std::string("[") + Repeat("[", 600) + Repeat("]", 601),
       }) {
    auto r = ParseConnect(body);
    // The cut to 80 bytes keeps the message readable, as the nested entry alone is 1202 bytes
    // long.
    ASSERT_FALSE(r) << body.substr(0, 80);
    EXPECT_NE(r.error().text, kConfigNotUsable) << body.substr(0, 80);
    EXPECT_FALSE(r.error().text.empty());
  }
}

// The limit is inclusive: 65536 bytes pass and 65537 are refused.
TEST(ParseConnect, RecordsOverTheLimitAreRefusedUnread) {
  // Parsing and dumping again drops the fixture's layout, so the size depends on its content
  // alone.
  const std::string record = Value::parse(Fixture("connect-full.json")).dump();
  // Keeps the subtraction below from wrapping: both sizes are unsigned, and a larger record would
  // ask for an enormous padding string.
  ASSERT_LT(record.size(), kMaxConnectBytes);
  // Trailing white space keeps the record valid at any size.
  std::string at_limit = record + std::string(kMaxConnectBytes - record.size(), ' ');
  // Ties kMaxConnectBytes to its number, so changing the constant fails here and not silently.
  ASSERT_EQ(at_limit.size(), 65536u);
  EXPECT_TRUE(ParseConnect(at_limit));

  // A single extra space makes the difference, so the content is still valid and the size alone
  // can cause the refusal.
  auto over = ParseConnect(at_limit + " ");
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().text, kConfigNotUsable);

  // Unread: malformed text over the limit gives the size error, not a decoding one.
  auto garbage = ParseConnect(std::string(kMaxConnectBytes + 1, '{'));
  ASSERT_FALSE(garbage);
  EXPECT_EQ(garbage.error().text, kConfigNotUsable);
}

// Server() is tested on two levels: first on bare WireGuard structs that were never validated,
// then on proxy parts taken from an accepted record.
TEST(ConnectServers, AddressesWithPortDroppedAndMappedIPv4Unmapped) {
  struct Endpoint {
    std::string endpoint;
    std::string server;  // empty: the invalid address
  };
  // The third and fourth entries are one address in two spellings: cb00:710a is the bytes cb, 00,
  // 71, 0a, or 203, 0, 113, 10. Both have to come out as plain IPv4. Host names, zoned addresses
  // and empty text give the invalid address instead of an error.
  const Endpoint cases[] = {
      {"203.0.113.10:51820", "203.0.113.10"},
      {"[2001:db8::1]:51820", "2001:db8::1"},
      {"[::ffff:203.0.113.10]:51820", "203.0.113.10"},
      {"[::ffff:cb00:710a]:51820", "203.0.113.10"},
      {"vpn.example.com:51820", ""},
      {"[fe80::1%en0]:51820", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    WireGuard w;
    // Nothing else is set, so Server() has to work from the endpoint text alone.
    w.endpoint = c.endpoint;
    const base::Addr server = w.Server();
    // The invalid address prints as empty text, which lets one column serve both outcomes; the
    // next check then confirms validity separately.
    EXPECT_EQ(server.String(), c.server) << c.endpoint;
    EXPECT_EQ(server.Valid(), !c.server.empty()) << c.endpoint;
    EXPECT_FALSE(server.Is4In6()) << c.endpoint;
  }

  // The mapped form passes validation, so unmapping is left to Server(). Code that compares or
  // routes by address should use its result and not the raw text.
  auto mapped = ParseConnect(Edited({{kRawPeer + "/address", R"("::ffff:203.0.113.21")"}}));
  ASSERT_TRUE(mapped) << mapped.error().text;
  EXPECT_EQ(mapped->xray->Server(), *base::Addr::Parse("203.0.113.21"));
  EXPECT_TRUE(mapped->xray->Server().Is4());
  // The edit touched the raw part alone, so the XHTTP part still gives the example's own IPv6
  // address.
  EXPECT_EQ(mapped->xray_xhttp->Server(), *base::Addr::Parse("2001:db8::20"));
  // A part that never passed validation has no server, rather than a crash.
  EXPECT_FALSE(Xray{}.Server().Valid());
}

// ---- fuzz-style run ----

// Values that sit on or past the edges of the rules, for structural mutations.
const char* const kOddValues[] = {
    "null",
    "true",
    "0",
    "-1",
    "65536",
    "1e308",
    "9223372036854775808",
    "-0",
    "\"\"",
    "[]",
    "{}",
    "[null]",
    "\"::1\"",
    "\"127.0.0.1\"",
    "\"fe80::1%lo\"",
    "\"[::1]:0\"",
    "\"1.2.3.4:65536\"",
    "\"10.0.0.0/33\"",
    "\"::ffff:127.0.0.1\"",
    "\"a\\u0000b\"",
    "\"é\"",
    "\"xhttp\"",
    "\"raw\"",
    "\"reality\"",
    "\"xtls-rprx-vision\"",
    "[[[[[[[[[[]]]]]]]]]]",
    "{\"a\":{\"b\":{\"c\":{}}}}",
    "\"AAAA\"",
    "\"AAOUQcKWAjlOICtPVF3QEyQEBmHSUZHGCWpkAhzeDp3\"",
};

// Collects a pointer to v and to everything below it, parents before children. For {"a":[1]} that
// is the root, "/a" and "/a/0". The root is pushed first, so the list is never empty and a random
// pick from it is always possible.
void Pointers(const Value& v, const Value::json_pointer& at,
              std::vector<Value::json_pointer>& out) {
  out.push_back(at);
  if (v.is_object()) {
    // Uses iterators because the key is needed to extend the pointer; the operator "/" returns a
    // new pointer and leaves at unchanged for the next sibling.
    for (auto it = v.begin(); it != v.end(); ++it) Pointers(it.value(), at / it.key(), out);
  } else if (v.is_array()) {
    for (std::size_t i = 0; i < v.size(); ++i) Pointers(v[i], at / i, out);
  }
}

// Makes one random change and returns the text. The document comes in by value, so the caller's
// seed stays intact for later rounds. The result is always well-formed JSON, which lets a caller
// parse it and mutate it again.
std::string MutateStructure(std::mt19937& rng, Value doc) {
  std::vector<Value::json_pointer> at;
  Pointers(doc, Value::json_pointer(), at);
  const auto& target = at[std::uniform_int_distribution<std::size_t>(0, at.size() - 1)(rng)];
  const int choice = std::uniform_int_distribution<int>(0, 3)(rng);
  // The root has no parent to change it through, so that pick returns the document as it came.
  // Some rounds therefore test an unchanged record.
  if (target.empty()) return doc.dump();
  const Value::json_pointer parent = target.parent_pointer();
  switch (choice) {
    case 0:  // a value from the edge table
      // The new value may be of another JSON type than the old one, so this can lead to a decoding
      // error, a rule refusal or an accepted record.
      doc[target] = Value::parse(kOddValues[std::uniform_int_distribution<std::size_t>(
          0, std::size(kOddValues) - 1)(rng)]);
      break;
    case 1:  // remove the member or element
      if (doc[parent].is_object()) {
        doc[parent].erase(target.back());
      } else if (doc[parent].is_array()) {
        // Arrays erase by number, while the pointer holds its last token as text such as "0",
        // hence the conversion. Erasing by text would throw here.
        doc[parent].erase(std::stoul(target.back()));
      }
      break;
    case 2:  // duplicate an element, or the member under a differently cased name
      // Copied first: adding to the parent may move the element.
      if (Value copy = doc[target]; doc[parent].is_array()) {
        doc[parent].push_back(std::move(copy));
      } else if (doc[parent].is_object()) {
        std::string key = target.back();
        // For "mtu" this leaves both "mtu" and "MTU" in the object, two spellings of one name to a
        // decoder that ignores case. The cast to unsigned char is needed because toupper is
        // undefined for negative values, which bytes of non-ASCII keys can be.
        for (auto& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        doc[parent][key] = std::move(copy);
      }
      break;
    default:  // a long text
      // Lengths from 1 to 300 fall on both sides of the text limits in the rule cases, such as 64,
      // 128 and 253 bytes.
      doc[target] = std::string(std::uniform_int_distribution<std::size_t>(1, 300)(rng), 'a');
      break;
  }
  return doc.dump();
}

// Damages the text itself, so unlike MutateStructure it can return something that is not JSON at
// all.
std::string MutateBytes(std::mt19937& rng, std::string body) {
  // Mixes JSON punctuation with a NUL byte, incomplete UTF-8 and a number too large for a double.
  // The NUL is built with a count because the literal "\0" would convert to an empty string.
  static const std::string kPieces[] = {
      "{",    "}",    "[",    "]",     "\"", "\\", ":", ",", "%", "\\u0000", std::string(1, '\0'),
      "\xff", "\xc3", "null", "1e999", "/"};
  const int edits = std::uniform_int_distribution<int>(1, 4)(rng);
  // The emptiness test is needed on each pass: erasing or cutting can leave nothing, and size() -
  // 1 would then wrap around.
  for (int i = 0; i < edits && !body.empty(); ++i) {
    const std::size_t at = std::uniform_int_distribution<std::size_t>(0, body.size() - 1)(rng);
    switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
      case 0:
        // Drawn as int and then cast, because the standard does not allow character types as a
        // distribution's result type.
        body[at] = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
        break;
      case 1:
        // The count may reach past the end, where erase stops by itself; at is always inside the
        // text, so it does not throw.
        body.erase(at, std::uniform_int_distribution<std::size_t>(1, 16)(rng));
        break;
      case 2:
        body.insert(
            at,
            kPieces[std::uniform_int_distribution<std::size_t>(0, std::size(kPieces) - 1)(rng)]);
        break;
      default:
        // Keeps the bytes before at, so a pick of 0 empties the text and ends the loop.
        body.resize(at);
        break;
    }
  }
  return body;
}

// Everything a caller may rely on once a record is accepted.
void ExpectUsable(const ConnectResult& r) {
  // Validating again must agree with the verdict ParseConnect has already given.
  EXPECT_TRUE(r.Validate());
  EXPECT_TRUE(r.wireguard || r.xray || r.xray_xhttp);
  for (const auto& step : r.order) EXPECT_TRUE(ValidStep(step));
  if (r.wireguard) {
    // 32 bytes is the length of a WireGuard key; the bytes themselves do not matter here.
    EXPECT_TRUE(r.wireguard->UAPI(std::string(32, 'k')));
    EXPECT_TRUE(r.wireguard->Server().Valid());
  }
  // Goes over pointers to the two optionals, so *part is the optional and (*part)-> reaches the
  // value inside. The check for presence must stay ahead of any such access.
  for (const auto* part : {&r.xray, &r.xray_xhttp}) {
    if (!*part) continue;
    const base::Addr server = (*part)->Server();
    EXPECT_TRUE(server.Valid());
    // Server() unmaps IPv4, so this also covers loopback written as ::ffff:127.0.0.1.
    EXPECT_FALSE(server.IsLoopback());
    const Adapter adapter = (*part)->Adapter("utun20", true);
    auto config = (*part)->XrayConfig(adapter, "auto");
    // On failure this leaves the helper alone, not the test; the fuzz loop notices through
    // HasFailure.
    ASSERT_TRUE(config);
    EXPECT_TRUE(json::ParseValue(*config));
  }
}

// Alternates between two seeds for 800 rounds: 200 with damaged bytes, 200 with two structural
// changes and 400 with one. Accepted records go through ExpectUsable; refused ones need an error
// text, whichever kind of error it is.
TEST(ParseConnectFuzz, MalformedRecordsAreRefusedAndAcceptedOnesAreUsable) {
  const std::vector<Value> seeds{Value::parse(Fixture("connect-full.json")),
                                 Value::parse(Fixture("connect-wireguard-v6.json"))};
  std::vector<std::string> seed_texts;
  for (const auto& seed : seeds) seed_texts.push_back(seed.dump());
  // The fixed seed makes a failing round repeat from run to run. The engine's sequence is set by
  // the C++ standard but the distributions' results are not, so another standard library may
  // produce other records.
  std::mt19937 rng(20261201);
  int accepted = 0;
  int refused = 0;
  constexpr int kRounds = 800;
  for (int round = 0; round < kRounds; ++round) {
    const std::size_t pick = static_cast<std::size_t>(round) % seeds.size();
    std::string body;
    switch (round % 4) {
      case 0:  // bytes
        body = MutateBytes(rng, seed_texts[pick]);
        break;
      case 1:  // two changes to the structure
        // The first mutation returns text, so it is parsed again for the second. This can reach
        // combinations that one change cannot, such as two parts damaged at once.
        body = MutateStructure(rng, Value::parse(MutateStructure(rng, seeds[pick])));
        break;
      default:  // one change to the structure
        body = MutateStructure(rng, seeds[pick]);
        break;
    }
    auto r = ParseConnect(body);
    if (r) {
      ++accepted;
      ExpectUsable(*r);
    } else {
      ++refused;
      EXPECT_FALSE(r.error().text.empty());
    }
    // Stops at the first bad round and prints its record for replay. HasFailure stays true once
    // set, so without the break all later rounds would be reported as failures too.
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "round " << round << ": " << body;
      break;
    }
  }
  // Both roads must have been taken many times for the run to mean anything.
  EXPECT_GT(accepted, kRounds / 20);
  // With 800 rounds the two bounds ask for more than 40 accepted and more than 200 refused. A new
  // rule or seed that shifts the balance can trip them without any single record being handled
  // wrongly.
  EXPECT_GT(refused, kRounds / 4);
}

}  // namespace
}  // namespace proto
