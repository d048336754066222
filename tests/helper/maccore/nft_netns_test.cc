// The nftables backend against the kernel: a client namespace with a "physical" link and a
// stand-in tunnel link, both to a peer namespace; every packet stays inside the two.
#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "maccore/nft.h"
#include "sys/conn.h"
#include "sys/runner.h"

namespace maccore {
namespace {

using namespace std::chrono_literals;

constexpr char kIp[] = "/usr/sbin/ip";
constexpr gid_t kDaemonGroup = 4711;
constexpr int kProbeMillis = 700;  // only probes that should fail wait this long

// Peer addresses: beyond every local network and off the tunnel; in a local network; and
// reached through the stand-in tunnel.
constexpr char kOutside[] = "198.51.100.2";
constexpr char kLocal[] = "10.201.0.2";
constexpr char kTunnelPeer[] = "203.0.113.2";
// The client's own addresses on the "physical" link and on the stand-in tunnel, where a
// listener of the client waits for callers from the peer.
constexpr char kClientOutside[] = "198.51.100.1";
constexpr char kClientTunnel[] = "203.0.113.1";
constexpr int kClientPort = 8080;
// The engine's flow: from this port of the client to the server's port on kOutside.
constexpr int kEnginePort = 40000;
constexpr int kServerPort = 51820;

const std::string kPid = std::to_string(::getpid());
const std::string kClient = "tolvo-pf-" + kPid;
const std::string kPeer = "tolvo-pf-" + kPid + "-p";
const std::string kPhys = "tp" + kPid;
const std::string kTun = "tt" + kPid;

// Runs every command inside the client namespace, as the daemon's nft would run there.
class InClient final : public sys::Runner {
 public:
  base::Result<sys::Output> Run(const sys::Command& c) override {
    sys::Command wrapped = c;
    wrapped.program = kIp;
    wrapped.args = {"netns", "exec", kClient, c.program};
    wrapped.args.insert(wrapped.args.end(), c.args.begin(), c.args.end());
    return inner_.Run(wrapped);
  }

 private:
  sys::ProcessRunner inner_;
};

bool Ip(std::vector<std::string> args) {
  sys::ProcessRunner runner;
  const sys::Command c{.program = kIp, .args = std::move(args), .timeout = 10s};
  auto r = runner.Run(c);
  if (r && r->Ok()) return true;
  ADD_FAILURE() << sys::Describe(c) << ": " << (r ? r->Combined() : r.error().text);
  return false;
}

// Sockets made on a thread that entered a namespace stay in that namespace.
sys::Fd SocketIn(const std::string& ns, int type, int port) {
  sys::Fd result;
  std::thread([&] {
    sys::Fd nsfd(::open(("/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC));
    if (!nsfd.Valid() || ::setns(nsfd.Get(), CLONE_NEWNET) != 0) return;
    sys::Fd fd(::socket(AF_INET, type | SOCK_CLOEXEC, 0));
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(fd.Get(), reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0) return;
    if (type == SOCK_STREAM && ::listen(fd.Get(), 64) != 0) return;
    result = std::move(fd);
  }).join();
  return result;
}

// kTcpIn: the peer connects to the client's listener; the others go from the client out.
// kEngine: a datagram from the client's kEnginePort to the server's port, answered.
enum class Probe { kTcp, kDns, kTcpIn, kEngine };

// A minimal DNS query for "tolvo.test", type A.
constexpr unsigned char kQuery[] = {0x12, 0x34, 0x01, 0x00, 0, 1,   0,   0,   0,   0, 0, 0, 5, 't',
                                    'o',  'l',  'v',  'o',  4, 't', 'e', 's', 't', 0, 0, 1, 0, 1};

class NftKernel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (::geteuid() != 0) return;
    sys::ProcessRunner runner;  // leftovers of an earlier run with this pid, if any
    for (const auto& ns : {kClient, kPeer}) (void)runner.Run({kIp, {"netns", "del", ns}});
    ready_ = Ip({"netns", "add", kClient}) && Ip({"netns", "add", kPeer}) &&
             Ip({"link", "add", kPhys, "netns", kClient, "type", "veth", "peer", "name",
                 kPhys + "p", "netns", kPeer}) &&
             Ip({"link", "add", kTun, "netns", kClient, "type", "veth", "peer", "name", kTun + "p",
                 "netns", kPeer}) &&
             Ip({"-n", kClient, "addr", "add", "198.51.100.1/24", "dev", kPhys}) &&
             Ip({"-n", kClient, "addr", "add", "10.201.0.1/24", "dev", kPhys}) &&
             Ip({"-n", kClient, "addr", "add", "203.0.113.1/24", "dev", kTun}) &&
             Ip({"-n", kPeer, "addr", "add", "198.51.100.2/24", "dev", kPhys + "p"}) &&
             Ip({"-n", kPeer, "addr", "add", "10.201.0.2/24", "dev", kPhys + "p"}) &&
             Ip({"-n", kPeer, "addr", "add", "203.0.113.2/24", "dev", kTun + "p"}) &&
             Ip({"-n", kClient, "link", "set", "lo", "up"}) &&
             Ip({"-n", kClient, "link", "set", kPhys, "up"}) &&
             Ip({"-n", kClient, "link", "set", kTun, "up"}) &&
             Ip({"-n", kPeer, "link", "set", "lo", "up"}) &&
             Ip({"-n", kPeer, "link", "set", kPhys + "p", "up"}) &&
             Ip({"-n", kPeer, "link", "set", kTun + "p", "up"});
    if (!ready_) return;
    client_ = sys::Fd(::open(("/run/netns/" + kClient).c_str(), O_RDONLY | O_CLOEXEC));
    peer_ = sys::Fd(::open(("/run/netns/" + kPeer).c_str(), O_RDONLY | O_CLOEXEC));
    listener_ = SocketIn(kPeer, SOCK_STREAM, 80);
    dns_ = SocketIn(kPeer, SOCK_DGRAM, 53);
    engine_ = SocketIn(kPeer, SOCK_DGRAM, kServerPort);
    client_listener_ = SocketIn(kClient, SOCK_STREAM, kClientPort);
    ready_ = client_.Valid() && peer_.Valid() && listener_.Valid() && dns_.Valid() &&
             engine_.Valid() && client_listener_.Valid();
    if (ready_) server_ = std::jthread(Answer);
  }

  static void TearDownTestSuite() {
    if (server_.joinable()) {
      server_.request_stop();
      server_.join();
    }
    listener_.Reset();
    dns_.Reset();
    engine_.Reset();
    client_listener_.Reset();
    client_.Reset();
    peer_.Reset();
    if (::geteuid() == 0) {
      (void)Ip({"netns", "del", kClient});
      (void)Ip({"netns", "del", kPeer});
    }
  }

  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
    ASSERT_TRUE(ready_) << "the test network could not be built";
  }

  void TearDown() override {
    if (::geteuid() == 0) filter_.Purge();
  }

  // The peer's name server and the engine's server: each answers every datagram with the
  // same one, marked as a response.
  static void Answer(std::stop_token stop) {
    while (!stop.stop_requested()) {
      pollfd polled[] = {{dns_.Get(), POLLIN, 0}, {engine_.Get(), POLLIN, 0}};
      if (::poll(polled, 2, 50) < 1) continue;
      for (const auto& p : polled) {
        if ((p.revents & POLLIN) == 0) continue;
        unsigned char buf[512];
        sockaddr_in from{};
        socklen_t len = sizeof(from);
        const ssize_t n =
            ::recvfrom(p.fd, buf, sizeof(buf), 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 3) continue;
        buf[2] |= 0x80;
        (void)::sendto(p.fd, buf, static_cast<std::size_t>(n), 0,
                       reinterpret_cast<sockaddr*>(&from), len);
      }
    }
  }

  // In a child process inside the client namespace: 0 when the peer answered, 1 when not,
  // and higher when the probe itself could not be set up.
  static int ProbeChild(Probe probe, const char* address, bool in_group) {
    const bool in = probe == Probe::kTcpIn;
    const bool tcp = probe == Probe::kTcp || probe == Probe::kTcpIn;
    if (::setns((in ? peer_ : client_).Get(), CLONE_NEWNET) != 0) return 10;
    if (in_group && (::setgroups(0, nullptr) != 0 || ::setgid(kDaemonGroup) != 0)) return 11;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(in ? kClientPort : tcp ? 80 : probe == Probe::kEngine ? kServerPort : 53);
    if (::inet_pton(AF_INET, address, &sa.sin_addr) != 1) return 12;
    const int fd = ::socket(AF_INET, (tcp ? SOCK_STREAM : SOCK_DGRAM) | SOCK_NONBLOCK, 0);
    if (fd < 0) return 13;
    if (probe == Probe::kEngine) {
      sockaddr_in own{};
      own.sin_family = AF_INET;
      own.sin_port = htons(kEnginePort);
      if (::bind(fd, reinterpret_cast<sockaddr*>(&own), sizeof(own)) != 0) return 14;
    }
    const auto* to = reinterpret_cast<const sockaddr*>(&sa);
    if (tcp) {
      if (::connect(fd, to, sizeof(sa)) != 0 && errno != EINPROGRESS) return 1;
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, kProbeMillis) != 1) return 1;
      int err = 0;
      socklen_t len = sizeof(err);
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
      return err == 0 ? 0 : 1;
    }
    if (::sendto(fd, kQuery, sizeof(kQuery), 0, to, sizeof(sa)) < 0) return 1;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kProbeMillis) != 1) return 1;
    unsigned char reply[512];
    const ssize_t n = ::recv(fd, reply, sizeof(reply), 0);
    return n >= 3 && reply[0] == 0x12 && reply[1] == 0x34 && (reply[2] & 0x80) != 0 ? 0 : 1;
  }

  static bool Reaches(Probe probe, const char* address, bool in_group) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(ProbeChild(probe, address, in_group));
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_LE(WEXITSTATUS(status), 1) << "the probe could not be set up";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  struct Expect {
    Probe probe;
    const char* address;
    bool in_group;
    bool reaches;
  };

  static void Check(const char* state, std::initializer_list<Expect> cases) {
    for (const auto& c : cases) {
      EXPECT_EQ(Reaches(c.probe, c.address, c.in_group), c.reaches)
          << state << ": "
          << (c.probe == Probe::kTcp      ? "TCP"
              : c.probe == Probe::kDns    ? "DNS"
              : c.probe == Probe::kEngine ? "the engine's datagram"
                                          : "TCP from the peer")
          << " to " << c.address
          << (c.in_group ? " from the daemon's group" : " from an ordinary process");
    }
  }

  static std::string Tables() {
    InClient runner;
    auto r = runner.Run({.program = kNft, .args = {"list", "tables"}, .timeout = 10s});
    EXPECT_TRUE(r && r->Ok());
    return r ? r->out : "";
  }

  // A table of the test's own that counts, by rule, the packets the client takes in after
  // our rules let them in (its input chain comes after ours). Each rule is written as nft
  // lists it.
  class Watch {
   public:
    explicit Watch(std::vector<std::string> rules) : rules_(std::move(rules)) {
      std::string chain;
      for (const auto& rule : rules_) chain += "\t\t" + rule + " counter\n";
      const auto loaded = runner_.Run({.program = kNft,
                                       .args = {"-f", "-"},
                                       .input = "table inet tolvo_watch {\n\tchain input {\n"
                                                "\t\ttype filter hook input priority 10;\n" +
                                                chain + "\t}\n}\n",
                                       .timeout = 10s});
      EXPECT_TRUE(loaded && loaded->Ok()) << (loaded ? loaded->Combined() : loaded.error().text);
    }
    ~Watch() {
      (void)runner_.Run(
          {.program = kNft, .args = {"delete", "table", "inet", "tolvo_watch"}, .timeout = 10s});
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // Packets counted so far by rule `i`.
    std::uint64_t operator[](std::size_t i) {
      auto r = runner_.Run(
          {.program = kNft, .args = {"list", "table", "inet", "tolvo_watch"}, .timeout = 10s});
      EXPECT_TRUE(r && r->Ok());
      if (!r) return 0;
      const std::string counted = rules_.at(i) + " counter packets ";
      const auto at = r->out.find(counted);
      EXPECT_NE(at, std::string::npos) << counted << " not in\n" << r->out;
      return at == std::string::npos ? 0 : std::stoull(r->out.substr(at + counted.size()));
    }

   private:
    std::vector<std::string> rules_;
    InClient runner_;
  };

  static inline bool ready_ = false;
  static inline sys::Fd client_;
  static inline sys::Fd peer_;
  static inline sys::Fd client_listener_;
  static inline sys::Fd listener_;
  static inline sys::Fd dns_;
  static inline sys::Fd engine_;
  static inline std::jthread server_;

  InClient runner_;
  Nft filter_{runner_};
};

TEST_F(NftKernel, BlockLetsOnlyLocalNetworksAndTheDaemonsGroupOut) {
  Check("no rules", {{Probe::kTcp, kOutside, false, true}, {Probe::kDns, kOutside, false, true}});
  ASSERT_TRUE(filter_.Set({.block = true, .gid = kDaemonGroup}));
  Check("block", {
                     {Probe::kTcp, kOutside, false, false},
                     {Probe::kDns, kOutside, false, false},
                     {Probe::kTcp, kOutside, true, true},
                     {Probe::kDns, kOutside, true, true},
                     {Probe::kTcp, kLocal, false, true},
                     {Probe::kDns, kLocal, false, false},  // DNS is held back even there
                 });
}

TEST_F(NftKernel, TunnelWithKillSwitchPassesOnlyTheTunnelAndLocalNetworks) {
  ASSERT_TRUE(filter_.Set({.tun = kTun, .kill_switch = true, .gid = kDaemonGroup}));
  Check("tunnel with kill switch", {
                                       {Probe::kTcp, kTunnelPeer, false, true},
                                       {Probe::kDns, kTunnelPeer, false, true},
                                       {Probe::kTcp, kOutside, false, false},
                                       {Probe::kDns, kOutside, false, false},
                                       {Probe::kTcp, kOutside, true, true},
                                       {Probe::kTcp, kLocal, false, true},
                                   });
}

TEST_F(NftKernel, TunnelWithoutKillSwitchHoldsBackOnlyDnsOffTheTunnel) {
  ASSERT_TRUE(filter_.Set({.block = true, .tun = kTun, .gid = kDaemonGroup}));
  Check("tunnel without kill switch", {
                                          {Probe::kTcp, kOutside, false, true},
                                          {Probe::kDns, kOutside, false, false},
                                          {Probe::kDns, kTunnelPeer, false, true},
                                          {Probe::kDns, kOutside, true, true},
                                      });
}

TEST_F(NftKernel, GateWinsAndLetsOnlyTheDaemonsGroupOut) {
  ASSERT_TRUE(filter_.Set(
      {.gate = true, .block = true, .tun = kTun, .kill_switch = true, .gid = kDaemonGroup}));
  Check("gate", {
                    {Probe::kTcp, kTunnelPeer, false, false},
                    {Probe::kTcp, kLocal, false, false},
                    {Probe::kDns, kOutside, false, false},
                    {Probe::kTcp, kOutside, true, true},
                    {Probe::kDns, kOutside, true, true},
                });
}

// The answer to a connection the rules let out comes back in, while a connection begun from
// outside only comes in where the rules let everything in.
TEST_F(NftKernel, AnswersToAllowedConnectionsComeInAndOutsideCallersOnlyWithoutKillSwitch) {
  const struct {
    const char* state;
    Filters filters;
    bool outside_callers;
  } states[] = {
      {"tunnel with kill switch", {.tun = kTun, .kill_switch = true, .gid = kDaemonGroup}, false},
      {"tunnel without kill switch", {.tun = kTun, .gid = kDaemonGroup}, true},
      {"block", {.block = true, .gid = kDaemonGroup}, false},
  };
  for (const auto& s : states) {
    ASSERT_TRUE(filter_.Set(s.filters)) << s.state;
    Check(s.state, {
                       {Probe::kTcp, kOutside, true, true},
                       {Probe::kDns, kOutside, true, true},
                       {Probe::kTcp, kLocal, false, true},
                       {Probe::kTcpIn, kClientOutside, false, s.outside_callers},
                   });
  }
  ASSERT_TRUE(filter_.Set({.tun = kTun, .kill_switch = true, .gid = kDaemonGroup}));
  Check("tunnel with kill switch", {{Probe::kTcpIn, kClientTunnel, false, true}});
}

// With the kill switch the tracker runs, and the tunnel's traffic passes without it, whether
// its packets answer the client or call it. (Without the kill switch our rules track nothing,
// and a counting table that matched on the state would itself start the tracker.)
TEST_F(NftKernel, TheTunnelsTrafficIsNotTracked) {
  const std::string on = "iifname \"" + kTun + "\"";
  Watch received({on + " ct state untracked", on + " ct state != untracked"});
  ASSERT_TRUE(filter_.Set({.tun = kTun, .kill_switch = true, .gid = kDaemonGroup}));
  Check("tunnel", {{Probe::kTcp, kTunnelPeer, false, true},
                   {Probe::kDns, kTunnelPeer, false, true},
                   {Probe::kTcpIn, kClientTunnel, false, true}});
  EXPECT_GT(received[0], 0U);
  EXPECT_EQ(received[1], 0U);
}

// An ICMP "fragmentation needed" from the server, quoting a datagram of ours from `port` to
// the server's port.
std::vector<unsigned char> TooBig(int port) {
  std::vector<unsigned char> p(8 + 20 + 8, 0);
  p[0] = 3;  // destination unreachable
  p[1] = 4;  // fragmentation needed
  p[6] = 1280 >> 8;
  p[7] = 1280 & 0xff;
  unsigned char* ip = p.data() + 8;
  ip[0] = 0x45;
  ip[2] = 1400 >> 8;
  ip[3] = 1400 & 0xff;
  ip[8] = 64;
  ip[9] = IPPROTO_UDP;
  ::inet_pton(AF_INET, kClientOutside, ip + 12);
  ::inet_pton(AF_INET, kOutside, ip + 16);
  unsigned char* udp = ip + 20;
  udp[0] = static_cast<unsigned char>(port >> 8);
  udp[1] = static_cast<unsigned char>(port & 0xff);
  udp[2] = kServerPort >> 8;
  udp[3] = kServerPort & 0xff;
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < p.size(); i += 2) sum += (p[i] << 8) | p[i + 1];
  while ((sum >> 16) != 0) sum = (sum & 0xffff) + (sum >> 16);
  p[2] = static_cast<unsigned char>(~sum >> 8);
  p[3] = static_cast<unsigned char>(~sum & 0xff);
  return p;
}

// Sends `bytes` from the peer to the client's outside address: over `fd` when it is given,
// otherwise as ICMP over a raw socket of the peer's.
void FromPeer(const std::vector<unsigned char>& bytes, int port, int fd = -1) {
  sys::Fd raw;
  if (fd < 0) {
    std::thread([&] {
      sys::Fd ns(::open(("/run/netns/" + kPeer).c_str(), O_RDONLY | O_CLOEXEC));
      if (ns.Valid() && ::setns(ns.Get(), CLONE_NEWNET) == 0)
        raw = sys::Fd(::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP));
    }).join();
    ASSERT_TRUE(raw.Valid());
    fd = raw.Get();
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, kClientOutside, &to.sin_addr);
  ASSERT_EQ(
      ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)),
      static_cast<ssize_t>(bytes.size()));
  std::this_thread::sleep_for(200ms);  // delivered, or dropped, by then
}

// With the kill switch the engine's flow passes untracked both ways, and what tracking let
// in for it still comes in: its answers, and the ICMP errors that quote it. Nothing else
// from the server's port comes in that tracking would have kept out.
TEST_F(NftKernel, WithTheKillSwitchTheEnginesFlowPassesUntrackedAndItsErrorsComeIn) {
  const std::string from = fmt::format("ip saddr {} udp sport {}", kOutside, kServerPort);
  Watch received({from + " ct state untracked", from + " ct state != untracked",
                  from + fmt::format(" udp dport {}", kEnginePort + 1),
                  "icmp type destination-unreachable"});
  const auto server = *base::AddrPort::Parse(fmt::format("{}:{}", kOutside, kServerPort));
  const auto kill_switch = [&](int engine_port) {
    return Filters{.tun = kTun,
                   .kill_switch = true,
                   .gid = kDaemonGroup,
                   .engine = EngineFlow{server, static_cast<std::uint16_t>(engine_port)}};
  };
  // The engine's answer comes back whether its port is named (untracked) or not (tracked,
  // as before). Its datagram goes out by its ports alone when they are named: the engine
  // holds that port, so no other program can send from it.
  for (const bool named : {true, false}) {
    ASSERT_TRUE(filter_.Set(kill_switch(named ? kEnginePort : kEnginePort + 9)));
    const auto untracked = received[0];
    const auto tracked = received[1];
    Check(named ? "the engine's flow named" : "another flow named",
          {{Probe::kEngine, kOutside, true, true}, {Probe::kEngine, kOutside, false, named}});
    EXPECT_EQ(received[0] > untracked, named);
    EXPECT_EQ(received[1] > tracked, !named);
  }

  // Ports no datagram of ours ever used, so no state of the tracker's can let anything in.
  ASSERT_TRUE(filter_.Set(kill_switch(kEnginePort + 2)));
  FromPeer({1, 2, 3}, kEnginePort + 1, engine_.Get());
  EXPECT_EQ(received[2], 0U) << "a datagram from the server's port to another port came in";
  const auto errors = received[3];
  FromPeer(TooBig(kEnginePort + 2), 0);
  EXPECT_EQ(received[3], errors + 1) << "the error about the engine's flow";
  FromPeer(TooBig(kEnginePort + 3), 0);
  EXPECT_EQ(received[3], errors + 1) << "an error about a flow that never was came in";
}

// Whether a file whose name holds `name` is mapped into this process.
bool Mapped(const std::string& name) {
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find(name) != std::string::npos;
}

// Counts the programs it was asked to run and runs none.
class NoPrograms final : public sys::Runner {
 public:
  base::Result<sys::Output> Run(const sys::Command&) override {
    ++calls;
    return base::Fail("no programs here");
  }
  std::atomic<int> calls = 0;
};

TEST_F(NftKernel, TheLibraryLoadsTheSameRulesInProcess) {
  const Filters kill_switch{.tun = kTun, .kill_switch = true, .gid = kDaemonGroup};
  const auto ours = [] {
    InClient runner;
    auto r =
        runner.Run({.program = kNft, .args = {"list", "table", "inet", kNftTable}, .timeout = 10s});
    return r && r->Ok() ? r->out : "";
  };
  ASSERT_TRUE(filter_.Set(kill_switch));
  const std::string by_program = ours();
  ASSERT_NE(by_program.find("oifname \"" + kTun + "\" notrack accept"), std::string::npos)
      << by_program;
  ASSERT_TRUE(filter_.Set({}));

  // Inside the client namespace, as the daemon is in its own.
  NoPrograms none;
  Nft in_process(none, std::make_unique<NftLibrary>());
  const auto in_client = [&](const Filters& f) {
    bool ok = false;
    std::thread([&] {
      if (::setns(client_.Get(), CLONE_NEWNET) != 0) return;
      ok = in_process.Set(f).has_value();
    }).join();
    return ok;
  };
  ASSERT_TRUE(in_client(kill_switch));
  EXPECT_EQ(ours(), by_program);
  Check("tunnel with kill switch, loaded in process", {
                                                          {Probe::kTcp, kTunnelPeer, false, true},
                                                          {Probe::kTcp, kOutside, false, false},
                                                          {Probe::kTcp, kOutside, true, true},
                                                      });
  EXPECT_TRUE(Mapped("libnftables"));
  ASSERT_TRUE(in_client({}));
  EXPECT_EQ(Tables().find("table inet tolvo"), std::string::npos);
  EXPECT_EQ(none.calls, 0);
  // With no rules wanted the library leaves the process, and comes back when needed.
  EXPECT_FALSE(Mapped("libnftables"));
  ASSERT_TRUE(in_client({.block = true, .gid = kDaemonGroup}));
  EXPECT_NE(Tables().find("table inet tolvo"), std::string::npos);
  ASSERT_TRUE(in_client({}));
  EXPECT_EQ(none.calls, 0);
}

// One context serves script after script in its namespace; each refusal reports its own
// error, not an earlier one's.
TEST_F(NftKernel, TheLibrarysKeptContextReportsEachRefusalOnItsOwn) {
  NftLibrary library;
  std::vector<base::Result<void>> results;
  std::thread([&] {
    if (::setns(client_.Get(), CLONE_NEWNET) != 0) return;
    results.push_back(library.Run("add table inet tolvo_t\nadd chain inet tolvo_t first_bad {"));
    results.push_back(library.Run("add rule inet tolvo_t no_such_chain accept\n"));
    results.push_back(library.Run("table inet tolvo_t\ndelete table inet tolvo_t\n"));
  }).join();
  ASSERT_EQ(results.size(), 3U);
  ASSERT_FALSE(results[0]);
  ASSERT_FALSE(results[1]);
  EXPECT_NE(results[1].error().text.find("no_such_chain"), std::string::npos)
      << results[1].error().text;
  EXPECT_EQ(results[1].error().text.find("first_bad"), std::string::npos)
      << results[1].error().text;
  EXPECT_TRUE(results[2]) << results[2].error().text;
  EXPECT_EQ(Tables().find("tolvo_t"), std::string::npos);
}

TEST_F(NftKernel, ReleaseAndPurgeLeaveNoTableOfOurs) {
  ASSERT_TRUE(filter_.Set({.block = true, .gid = kDaemonGroup}));
  ASSERT_NE(Tables().find("table inet tolvo"), std::string::npos);
  ASSERT_TRUE(filter_.Set({}));
  EXPECT_EQ(Tables().find("table inet tolvo"), std::string::npos);
  Check("released", {{Probe::kTcp, kOutside, false, true}, {Probe::kDns, kOutside, false, true}});

  // A table that an earlier process left: a fresh owner's purge removes it.
  ASSERT_TRUE(filter_.Set({.gate = true, .gid = kDaemonGroup}));
  InClient runner;
  Nft fresh(runner);
  fresh.Purge();
  EXPECT_EQ(Tables().find("table inet tolvo"), std::string::npos);
  Check("purged", {{Probe::kTcp, kOutside, false, true}});
}

}  // namespace
}  // namespace maccore
