// Proxy-engine configuration: the interface settings and the engine's complete JSON.
#include "proto/xray.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "config_fixtures.h"
#include "proto/connect.h"

namespace proto {
namespace {

using fixtures::Fixture;

// Checks the interface settings and the engine JSON made from the two Xray parts of one parsed
// record, raw and xhttp. An Adapter is built first, given its device name and then passed to
// XrayConfig, which writes that name into the inbound. Validate is tested apart from this, against
// the transport the caller names. Tests assert that a part is present before they use it, since a
// failed parse yields an empty record.
ConnectResult Record() {
  auto r = ParseConnect(Fixture("connect-full.json"));
  EXPECT_TRUE(r) << r.error().text;
  return r ? *r : ConnectResult{};
}

TEST(XrayAdapter, MatchesTheExampleAndFollowsTheKillSwitch) {
  const ConnectResult r = Record();
  ASSERT_TRUE(r.xray);
  const Adapter off = r.xray->Adapter("TOLVO VPN", false);
  EXPECT_EQ(json::DumpIndented(ToJSON(off)) + "\n", Fixture("adapter-xray.json"));

  // The switch shows only in block_leak; once that is levelled, the two adapters must be equal.
  Adapter on = r.xray->Adapter("TOLVO VPN", true);
  EXPECT_EQ(on.block_leak, (std::vector<std::string>{"allexceptlan"}));
  on.block_leak = off.block_leak;
  EXPECT_EQ(on, off);
}

TEST(XrayConfig, MatchesTheExamplesExactly) {
  const ConnectResult r = Record();
  ASSERT_TRUE(r.xray && r.xray_xhttp);
  struct Case {
    // Refers into r, which outlives the loop, so the parts are not copied.
    const Xray& part;
    const char* device;
    bool kill_switch;
    const char* fixture;
  };
  // The core hands over the adapter named after the device it picked.
  for (const Case& c : {Case{*r.xray, "utun20", true, "xray-raw.json"},
                        Case{*r.xray_xhttp, "utun21", false, "xray-xhttp.json"}}) {
    Adapter adapter = c.part.Adapter("TOLVO VPN", c.kill_switch);
    // Replaces the display name given to Adapter.
    adapter.name = c.device;
    auto config = c.part.XrayConfig(adapter, "auto");
    ASSERT_TRUE(config) << c.fixture;
    EXPECT_EQ(*config + "\n", Fixture(c.fixture)) << c.fixture;
  }
}

TEST(XrayConfig, WritesTheRecordsTextsEscapedAndAnEmptyFlow) {
  ConnectResult r = Record();
  ASSERT_TRUE(r.xray);
  Xray part = *r.xray;
  part.outbound.settings.vnext[0].users[0].flow.clear();
  // A quote, a backslash and a newline each need escaping in JSON. Parsing the config and
  // comparing the name shows that they survive.
  const std::string odd_name = "utun\"20\\\n";
  Adapter adapter = part.Adapter(odd_name, false);
  auto config = part.XrayConfig(adapter, "auto");
  ASSERT_TRUE(config);
  auto doc = json::ParseValue(*config);
  ASSERT_TRUE(doc) << *config;
  const auto& user = (*doc)["outbounds"][0]["settings"]["vnext"][0]["users"][0];
  // An empty flow must still be written as a key, not left out.
  ASSERT_TRUE(user.contains("flow"));
  EXPECT_EQ(user["flow"], "");
  EXPECT_EQ((*doc)["inbounds"][0]["settings"]["name"], odd_name);
  // This part uses the raw transport, so no xhttp section may appear.
  EXPECT_FALSE((*doc)["outbounds"][0]["streamSettings"].contains("xhttpSettings"));
}

TEST(XrayConfig, APartWithoutServerOrUserIsRefusedNotRead) {
  ConnectResult r = Record();
  ASSERT_TRUE(r.xray);
  Xray no_server = *r.xray;
  no_server.outbound.settings.vnext.clear();
  Xray no_user = *r.xray;
  no_user.outbound.settings.vnext[0].users.clear();
  for (const Xray& part : {no_server, no_user}) {
    // Adapter still works on such a part; the refusal comes from XrayConfig, which has to check
    // both lists before taking their first element.
    auto config = part.XrayConfig(part.Adapter("utun20", true), "auto");
    ASSERT_FALSE(config);
    EXPECT_EQ(config.error().text, kConfigNotUsable);
  }
}

TEST(XrayValidate, TransportDecidesTheRules) {
  const ConnectResult r = Record();
  ASSERT_TRUE(r.xray && r.xray_xhttp);
  EXPECT_TRUE(r.xray->Validate("raw"));
  EXPECT_FALSE(r.xray->Validate("xhttp"));
  EXPECT_TRUE(r.xray_xhttp->Validate("xhttp"));
  EXPECT_FALSE(r.xray_xhttp->Validate("raw"));
  // Unlike a bare vless step, an empty transport is not read as raw here.
  EXPECT_FALSE(r.xray->Validate(""));
  EXPECT_FALSE(r.xray->Validate("grpc"));
}

}  // namespace
}  // namespace proto
