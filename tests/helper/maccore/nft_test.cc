// The Linux packet filter's owner: when it runs nft, with what, and what it keeps on failure.
#include "maccore/nft.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <memory>

#include "maccore/packet_filter.h"
#include "sys/fake_runner.h"

namespace maccore {
namespace {

using sys::FakeRunner;

const Filters kGate{.gate = true, .gid = 480};
const Filters kBlock{.block = true, .gid = 480};
const std::string kLoad = std::string(kNft) + " -f -";

TEST(Nft, LoadsOnChangeOnlyAndDeletesTheTableWhenNothingIsWanted) {
  FakeRunner runner;
  Nft nft(runner);
  ASSERT_TRUE(nft.Set({.gid = 480}));
  EXPECT_TRUE(runner.Calls().empty());

  ASSERT_TRUE(nft.Set(kBlock));
  ASSERT_TRUE(nft.Set(kBlock));
  ASSERT_TRUE(nft.Set(kGate));
  ASSERT_TRUE(nft.Set({}));
  ASSERT_TRUE(nft.Set({}));
  const auto calls = runner.Calls();
  ASSERT_EQ(runner.Lines(), (std::vector<std::string>{kLoad, kLoad, kLoad}));
  EXPECT_EQ(calls[0].input, NftScript(kBlock));
  EXPECT_EQ(calls[1].input, NftScript(kGate));
  EXPECT_EQ(calls[2].input, NftReleaseScript());
}

TEST(Nft, WithoutItsLibraryTheProgramLoadsTheRules) {
  FakeRunner runner;
  Nft nft(runner, std::make_unique<NftLibrary>("libtolvo-not-there.so.0"));
  ASSERT_TRUE(nft.Set(kBlock));
  ASSERT_TRUE(nft.Set({}));
  const auto calls = runner.Calls();
  ASSERT_EQ(runner.Lines(), (std::vector<std::string>{kLoad, kLoad}));
  EXPECT_EQ(calls[0].input, NftScript(kBlock));
  EXPECT_EQ(calls[1].input, NftReleaseScript());
}

TEST(Nft, EveryLoadReplacesOurWholeTableInOneTransaction) {
  for (const auto& f : {kGate, kBlock, Filters{.tun = "utun20", .gid = 480},
                        Filters{.tun = "utun20", .kill_switch = true, .gid = 480}}) {
    const auto script = NftScript(f);
    EXPECT_TRUE(script.starts_with("table inet tolvo\ndelete table inet tolvo\ntable inet tolvo {"))
        << script;
    EXPECT_NE(script.find("meta skgid 480 accept"), std::string::npos) << script;
  }
  EXPECT_EQ(NftReleaseScript(), "table inet tolvo\ndelete table inet tolvo\n");
  EXPECT_EQ(NftScript({.kill_switch = true, .gid = 480}), "");
}

// Connection tracking costs every packet it sees: only the states whose input lets in
// answers alone keep it, and the tunnel's packets skip it in those. A state that lets every
// packet in has no input chain for packets to pass, and no chains that exempt packets from a
// tracker that does not run.
TEST(Nft, OnlyStatesThatLetInAnswersAloneTrackConnections) {
  const struct {
    Filters filters;
    bool tracks;
    bool tunnel_untracked;
    bool filters_input;
  } cases[] = {
      {kGate, true, false, true},
      {kBlock, true, false, true},
      {{.gate = true, .tun = "utun20", .gid = 480}, true, false, true},
      {{.tun = "utun20", .kill_switch = true, .gid = 480}, true, true, true},
      {{.tun = "utun20", .gid = 480}, false, false, false},
      {{.block = true, .tun = "utun20", .gid = 480}, false, false, false},
  };
  for (const auto& c : cases) {
    const auto script = NftScript(c.filters);
    EXPECT_EQ(script.find("ct state") != std::string::npos, c.tracks) << script;
    EXPECT_EQ(script.find("notrack") != std::string::npos, c.tunnel_untracked) << script;
    EXPECT_EQ(script.find("hook input") != std::string::npos, c.filters_input) << script;
    EXPECT_EQ(script.find("type filter hook prerouting priority raw; policy accept;\n"
                          "\t\tiifname \"utun20\" notrack\n") != std::string::npos,
              c.tunnel_untracked)
        << script;
    // The output chain needs no state and runs ahead of the tracker, where it exempts what
    // it lets out.
    EXPECT_NE(script.find("type filter hook output priority raw; policy accept;\n"),
              std::string::npos)
        << script;
    EXPECT_EQ(script.find("type filter hook output priority raw; policy accept;\n"
                          "\t\toifname \"utun20\" notrack accept\n") != std::string::npos,
              c.tunnel_untracked)
        << script;
  }
}

// The engine's own flow goes out by its exact addresses and ports, ahead of the daemon's
// group, and the tunnel's and the engine's accepts come first in both chains. With the kill
// switch the flow leaves tracking too: it is untracked both ways, and its answers and the
// ICMP errors that quote it come in by its addresses and ports, ahead of the rule that lets
// answers in by their state. Without the kill switch nothing is tracked or filtered on the
// way in, and the gate names no tunnel.
TEST(Nft, TheEnginesFlowIsNamedByItsPortsAndWithTheKillSwitchSkipsTracking) {
  const EngineFlow v4{*base::AddrPort::Parse("198.51.100.2:51820"), 40000};
  const EngineFlow v6{*base::AddrPort::Parse("[2001:db8::2]:51820"), 40000};
  const auto out = [](std::string_view untracked) {
    return fmt::format(
        "\t\toifname \"utun20\"{0} accept\n"
        "\t\tip daddr 198.51.100.2 udp dport 51820 udp sport 40000{0} accept\n"
        "\t\toifname \"lo\" accept\n"
        "\t\tmeta l4proto {{ tcp, udp }} meta skgid 480 accept\n",
        untracked);
  };
  const auto script = NftScript({.tun = "utun20", .kill_switch = true, .gid = 480, .engine = v4});
  for (const std::string& rule : {
           std::string("\t\tiifname \"utun20\" notrack\n"
                       "\t\tip saddr 198.51.100.2 udp sport 51820 udp dport 40000 notrack\n"),
           out(" notrack"),
           std::string(
               "\t\tiifname \"utun20\" accept\n"
               "\t\tip saddr 198.51.100.2 udp sport 51820 udp dport 40000 accept\n"
               "\t\ticmp type { destination-unreachable, time-exceeded, parameter-problem } "
               "@th,136,8 17 @th,192,32 0xc6336402 @th,224,16 40000 @th,240,16 51820 accept\n"
               "\t\tiifname \"lo\" accept\n"
               "\t\tct state established,related accept\n"),
       }) {
    EXPECT_NE(script.find(rule), std::string::npos) << rule << "\nnot in\n" << script;
  }
  const auto script6 = NftScript({.tun = "utun20", .kill_switch = true, .gid = 480, .engine = v6});
  EXPECT_NE(script6.find("\t\tip6 saddr 2001:db8::2 udp sport 51820 udp dport 40000 accept\n"
                         "\t\ticmpv6 type { destination-unreachable, packet-too-big, "
                         "time-exceeded, parameter-problem } @th,112,8 17 "
                         "@th,256,128 0x20010db8000000000000000000000002 @th,384,16 40000 "
                         "@th,400,16 51820 accept\n"),
            std::string::npos)
      << script6;
  EXPECT_NE(
      script6.find("\t\tip6 daddr 2001:db8::2 udp dport 51820 udp sport 40000 notrack accept\n"),
      std::string::npos)
      << script6;

  const auto open = NftScript({.tun = "utun20", .gid = 480, .engine = v4});
  EXPECT_NE(open.find(out("")), std::string::npos) << open;
  EXPECT_EQ(open.find("notrack"), std::string::npos) << open;
  EXPECT_EQ(open.find("saddr 198.51.100.2"), std::string::npos) << open;

  for (const Filters& f : {
           Filters{.gate = true, .tun = "utun20", .kill_switch = true, .gid = 480, .engine = v4},
           Filters{.tun = "utun20",
           .kill_switch = true,
           .gid = 480,
           .engine = EngineFlow{v4.server, 0}},
       }) {
    const auto other = NftScript(f);
    EXPECT_EQ(other.find("51820"), std::string::npos) << other;
  }
}

TEST(Nft, AFailedLoadKeepsThePreviousRules) {
  FakeRunner runner;
  Nft nft(runner);
  ASSERT_TRUE(nft.Set(kGate));
  runner.On({kNft}, FakeRunner::Exit(1, "", "Error: syntax error"));
  runner.On({kNft}, FakeRunner::Exit(0));
  runner.ClearCalls();

  auto r = nft.Set(kBlock);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "pf: load");
  ASSERT_TRUE(nft.Set(kGate));  // still in force: nothing to do
  EXPECT_EQ(runner.Calls().size(), 1u);
  ASSERT_TRUE(nft.Set(kBlock));  // tried again
  EXPECT_EQ(runner.Calls().size(), 2u);
}

TEST(Nft, RefusesATunnelNameThatCouldChangeTheScript) {
  FakeRunner runner;
  Nft nft(runner);
  for (const char* name : {"tun\" accept", "utun20 ", "a\nb", "sixteen-chars-xx", "tun;drop"}) {
    auto r = nft.Set({.tun = name, .gid = 480});
    ASSERT_FALSE(r) << name;
    EXPECT_EQ(r.error().text, "pf: load");
  }
  EXPECT_TRUE(runner.Calls().empty());
  EXPECT_TRUE(nft.Set({.gate = true, .tun = "tun\" accept", .gid = 480}));  // not written
  EXPECT_EQ(runner.Calls().size(), 1u);
  for (const char* name : {"utun20", "wg0", "veth-a.1", "fifteen-chars-x"}) {
    EXPECT_TRUE(ValidInterfaceName(name)) << name;
  }
}

TEST(Nft, ReleaseAndPurgeFailuresAreNotReported) {
  FakeRunner runner;
  Nft nft(runner);
  ASSERT_TRUE(nft.Set(kBlock));
  runner.On({kNft}, FakeRunner::Exit(1));
  EXPECT_TRUE(nft.Set({}));
  nft.Purge();
  const auto calls = runner.Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2].input, NftReleaseScript());
}

TEST(NewPacketFilter, PicksTheImplementationOfThisPlatform) {
  FakeRunner runner;
  auto filter = NewPacketFilter(runner);
  ASSERT_TRUE(filter->Set(kGate));
  ASSERT_FALSE(runner.Calls().empty());
#if defined(__APPLE__)
  EXPECT_EQ(runner.Calls().front().program, "/sbin/pfctl");
#else
  EXPECT_EQ(runner.Calls().front().program, kNft);
#endif
}

}  // namespace
}  // namespace maccore
