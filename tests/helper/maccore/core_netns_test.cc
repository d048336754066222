// The tunnel core end to end: a real WireGuard tunnel from a client namespace to a peer
// namespace of the test's own (joined by a veth pair), with the real packet filter, routes,
// DNS store, probe and counters, and nothing left once it is stopped and purged. Every
// packet stays inside the two namespaces.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <thread>

#include "e2e/peer.h"
#include "helper/sys/netns.h"
#include "maccore/core.h"
#include "maccore/dns.h"
#include "maccore/file_store.h"
#include "maccore/nft.h"
#include "maccore/purge.h"
#include "pki.h"
#include "proto/connect.h"
#include "sys/netlink.h"
#include "sys/paths.h"
#include "sys/runner.h"
#include "tolvocore/engines.h"
#include "tolvocore/interfaces.h"

namespace maccore {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;
using testnet::InNamespace;
using testnet::Ip;
namespace fs = std::filesystem;

const std::string kPid = std::to_string(::getpid());
const std::string kClientLink = "vc" + kPid;
const std::string kPeerLink = "vp" + kPid;
const std::string kTestTable = "tolvotest" + kPid;  // the test's own counter, beside ours
constexpr char kHost[] = "probe.tolvo.test";
constexpr char kPeerOutside[] = "10.201.0.2";  // the peer's end of the veth pair
constexpr std::uint32_t kGroup = 4251;         // the daemon's group here

// The same, also in a mount namespace of the thread's own whose wireguard-go socket folder is
// empty and private: the core names its device as the daemon does, and that name must not
// meet another test's device in the folder every namespace shares.
void InClient(const std::string& ns, const std::function<void()>& f) {
  InNamespace(ns, [&] {
    ASSERT_EQ(::unshare(CLONE_NEWNS), 0) << std::strerror(errno);
    ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0)
        << std::strerror(errno);
    std::error_code ec;
    fs::create_directories("/var/run/wireguard", ec);
    ASSERT_EQ(::mount("tmpfs", "/var/run/wireguard", "tmpfs", 0, "mode=0700"), 0)
        << std::strerror(errno);
    f();
  });
}

base::Result<sys::Output> Exec(const std::string& program, std::vector<std::string> args,
                               std::string input = "") {
  sys::ProcessRunner runner;
  return runner.Run(
      {.program = program, .args = std::move(args), .input = std::move(input), .timeout = 10s});
}

// What `program args` prints; empty when it fails.
std::string Output(const std::string& program, std::vector<std::string> args) {
  auto r = Exec(program, std::move(args));
  return r && r->Ok() ? r->out : "";
}

bool NftTableExists(const std::string& name) {
  auto r = Exec(kNft, {"list", "table", "inet", name});
  return r && r->Ok();
}

// Packets counted by the test's table: those for the tunnel's addresses that left by the
// veth link rather than the tunnel. -1 when the table cannot be read.
long LeakedPackets() {
  static const std::regex kCounter("counter packets ([0-9]+)");
  const auto text = Output(kNft, {"list", "table", "inet", kTestTable});
  std::smatch m;
  if (!std::regex_search(text, m, kCounter)) return -1;
  return std::stol(m[1]);
}

// One UDP datagram to `address`:9 (discard), as any program on the client would send it.
void SendDatagram(const char* address) {
  sys::Fd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(9);
  ::inet_pton(AF_INET, address, &sa.sin_addr);
  (void)::sendto(fd.Get(), "x", 1, 0, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
}

std::vector<std::string> TunnelLinks(sys::Netlink& nl) {
  std::vector<std::string> out;
  if (auto links = nl.Links()) {
    for (const auto& l : *links) {
      if (l.name.starts_with("utun")) out.push_back(l.name);
    }
  }
  return out;
}

class CoreEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "network namespaces, nftables and TUN need root";
    if (::access("/dev/net/tun", R_OK | W_OK) != 0) {
      GTEST_SKIP() << "no TUN device: /dev/net/tun is unavailable";
    }
    if (::access("/usr/bin/wireguard-go", X_OK) != 0) GTEST_SKIP() << "wireguard-go is missing";
    if (::access(kNft, X_OK) != 0) GTEST_SKIP() << "nft is missing";

    client_ = std::make_unique<testnet::Netns>("tolvo-cc-" + kPid);
    peer_ns_ = std::make_unique<testnet::Netns>("tolvo-cp-" + kPid);
    ASSERT_TRUE(client_->Ok() && peer_ns_->Ok());
    const std::string& c = client_->Name();
    const std::string& p = peer_ns_->Name();
    // The peer is the client's only way out, as a VPN server would be reached.
    ASSERT_TRUE(Ip({"link", "add", kClientLink, "netns", c, "type", "veth", "peer", "name",
                    kPeerLink, "netns", p}) &&
                Ip({"-n", c, "addr", "add", "10.201.0.1/30", "dev", kClientLink}) &&
                Ip({"-n", p, "addr", "add", std::string(kPeerOutside) + "/30", "dev", kPeerLink}) &&
                Ip({"-n", c, "link", "set", kClientLink, "up"}) &&
                Ip({"-n", p, "link", "set", kPeerLink, "up"}) &&
                Ip({"-n", c, "route", "add", "default", "via", kPeerOutside}));

    InNamespace(p, [&] {
      std::string error;
      peer_ = e2e::Peer::Start(
          {.device = "tcp" + kPid, .host = kHost, .endpoint = std::string(kPeerOutside) + ":51820"},
          error);
      ASSERT_TRUE(peer_) << error;
    });
    ASSERT_TRUE(peer_);

    root_ = fs::temp_directory_path() / ("tolvo-core-e2e-" + kPid);
    fs::remove_all(root_);
    fs::create_directories(root_ / "var/run");
  }

  void TearDown() override {
    if (peer_) InNamespace(peer_ns_->Name(), [&] { peer_.reset(); });
    client_.reset();
    peer_ns_.reset();
    tolvocore::SetTunName("");
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }

  std::unique_ptr<testnet::Netns> client_, peer_ns_;
  std::unique_ptr<e2e::Peer> peer_;
  fs::path root_;
};

TEST_F(CoreEndToEnd, AWireGuardTunnelCarriesTheProbeAndLeavesNothingBehind) {
  const sys::Paths paths{.root = root_};
  InClient(client_->Name(), [&] {
    // The test's counter: packets for the tunnel's addresses that leave by the veth link.
    const auto counter = Exec(kNft, {"-f", "-"},
                              "table inet " + kTestTable +
                                  " {\n\tchain output {\n\t\ttype filter hook output priority "
                                  "-300; policy accept;\n\t\toifname \"" +
                                  kClientLink + "\" ip daddr 10.66.0.0/24 counter\n\t}\n}\n");
    ASSERT_TRUE(counter && counter->Ok()) << (counter ? counter->Combined() : "");
    // Without a tunnel the default route takes them: the counter sees that.
    SendDatagram(e2e::kPeerAddress);
    const long before = LeakedPackets();
    ASSERT_GT(before, 0);

    sys::ProcessRunner runner;
    auto filter = NewPacketFilter(runner);
    FileStore store(paths.DynamicStore());
    Dns dns(store);
    sys::Netlink netlink;
    base::ThreadTimers timers;
    Routes routes(netlink, timers);
    tolvocore::Engines engines({.wireguard = {.gid = kGroup}});
    Core core({.gid = kGroup,
               .filter = *filter,
               .dns = dns,
               .routes = routes,
               .table = netlink,
               .engines = engines,
               .roots = hosts::testing::AuthorityFile()});

    EXPECT_EQ(core.Interface(), std::make_pair(std::string("other"), true)) << "the veth link";

    // What the session does with a connection record: the server stays outside the tunnel,
    // then the device starts with the record's configuration.
    auto record = proto::ParseConnect(peer_->ConnectRecord());
    ASSERT_TRUE(record) << record.error().text;
    const auto& wg = *record->wireguard;
    const auto text = wg.UAPI(peer_->ClientPrivateKey());
    ASSERT_TRUE(text) << text.error().text;
    core.Routes({base::Prefix{wg.Server(), 32}}, nullptr);
    const auto started = core.StartWireGuard(*text, wg.Adapter("TolvoVPN", false));
    ASSERT_TRUE(started) << started.error().text;

    const std::string tun = tolvocore::TunName();
    EXPECT_EQ(tun, "utun20");
    EXPECT_TRUE(core.Adapter());
    EXPECT_THAT(Output(testnet::kIp, {"-o", "addr", "show", "dev", tun}),
                HasSubstr("inet 10.66.0.7/31"));

    // The packet filter holds the tunnel's rules, the daemon's group passing.
    const auto rules = Output(kNft, {"list", "table", "inet", kNftTable});
    EXPECT_THAT(rules, HasSubstr("oifname \"" + tun + "\" accept"));
    EXPECT_THAT(rules, HasSubstr("meta skgid " + std::to_string(kGroup) + " accept"));
    EXPECT_THAT(rules, HasSubstr("th dport { 53, 853 } drop")) << "no DNS outside the tunnel";

    // The DNS store points at the tunnel's server on the tunnel's interface.
    {
      const auto entries = FileStore(paths.DynamicStore()).Entries();
      ASSERT_TRUE(entries.contains(kDNSKey));
      ASSERT_TRUE(entries.contains(kIPv4Key));
      const auto& d = entries.at(kDNSKey);
      EXPECT_EQ(d.at(kPropDNSServerAddresses), Property(std::vector<std::string>{"10.66.0.1"}));
      EXPECT_EQ(d.at(kPropInterfaceName), Property(tun));
    }

    // The probe: the name through the tunnel's DNS server, then TLS to it through the tunnel.
    base::Result<void> probe = base::Fail("not tried");
    for (int i = 0; i < 3 && !probe; ++i) {
      probe = core.Probe(base::Context{}.WithTimeout(5s), kHost);
    }
    EXPECT_TRUE(probe) << probe.error().text;
    const auto asked = peer_->Questions();
    ASSERT_FALSE(asked.empty());
    for (const auto& q : asked) {
      EXPECT_EQ(q.name, kHost);
      EXPECT_EQ(q.from, e2e::kClientAddress) << "asked through the tunnel";
    }
    EXPECT_GE(peer_->HttpsConnections(), 1);

    const auto stats = core.Stats();
    EXPECT_GT(stats.up, 0);
    EXPECT_GT(stats.down, 0);
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    EXPECT_GE(stats.handshake, now - 60);
    EXPECT_LE(stats.handshake, now + 5);

    // The peer's address goes into the tunnel and nowhere else; the server itself outside it,
    // by a route of ours.
    EXPECT_THAT(Output(testnet::kIp, {"route", "get", e2e::kPeerAddress}), HasSubstr("dev " + tun));
    SendDatagram(e2e::kPeerAddress);
    EXPECT_EQ(LeakedPackets(), before) << "nothing for the tunnel left by the veth link";
    EXPECT_THAT(Output(testnet::kIp, {"-4", "route", "show", "proto", "211"}),
                HasSubstr(std::string(kPeerOutside) + " via " + kPeerOutside));

    core.Stop();
    EXPECT_FALSE(core.Adapter());
    EXPECT_EQ(core.Probe(base::Context{}, kHost).error().text, kErrNothingRuns);
    EXPECT_EQ(tolvocore::TunName(), "");
    EXPECT_TRUE(FileStore(paths.DynamicStore()).Entries().empty()) << "the DNS entries go";

    Purge(runner, paths, netlink);
    EXPECT_THAT(TunnelLinks(netlink), ::testing::IsEmpty());
    EXPECT_FALSE(NftTableExists(kNftTable));
    EXPECT_EQ(Output(testnet::kIp, {"-4", "route", "show", "proto", "211"}), "");
    EXPECT_EQ(Output(testnet::kIp, {"-6", "route", "show", "proto", "211"}), "");
    EXPECT_TRUE(FileStore(paths.DynamicStore()).Entries().empty());
    EXPECT_THAT(Output(testnet::kIp, {"route", "get", e2e::kPeerAddress}), Not(HasSubstr("utun")));

    (void)Exec(kNft, {"delete", "table", "inet", kTestTable});
  });
}

}  // namespace
}  // namespace maccore
