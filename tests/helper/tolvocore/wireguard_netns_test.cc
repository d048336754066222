// Real wireguard-go devices in two network namespaces of the test's own, joined by a veth pair:
// the adapter's device (the client) and a server device. Every packet stays inside the two.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "common/base64.h"
#include "helper/sys/netns.h"
#include "json/json.h"
#include "proto/wireguard.h"
#include "sys/netlink.h"
#include "sys/runner.h"
#include "test_keys.h"
#include "tolvocore/engines.h"
#include "tolvocore/interfaces.h"
#include "tolvocore/uapi.h"

namespace tolvocore {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using testnet::Ip;
namespace fs = std::filesystem;

const std::string kPid = std::to_string(::getpid());
const std::string kClient = "twa" + kPid;  // the adapter's device
const std::string kServer = "twb" + kPid;
const fs::path kSockets = "/var/run/wireguard";
constexpr char kServerAddress[] = "10.66.0.1";  // the server's end of the tunnel
constexpr gid_t kGroup = 4247;

using testkeys::Hex;
using testkeys::KeyPair;
using testkeys::NewKey;
using testnet::InNamespace;

// The process listening on a device's socket: the device itself.
pid_t DevicePid(const std::string& name) {
  auto conn = sys::Conn::Dial((kSockets / (name + ".sock")).string());
  if (!conn) return 0;
  ucred cred{};
  socklen_t len = sizeof(cred);
  if (::getsockopt(conn->Native(), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return 0;
  return cred.pid;
}

bool HasLink(const std::string& name) {
  sys::Netlink nl;
  auto links = nl.Links();
  return links && sys::FindLink(*links, name) != nullptr;
}

struct Counters {
  std::int64_t up = -1, down = -1, handshake = -1;
};

Counters Read(Engines& engines) {
  const auto v = json::ParseValue(engines.Stats());
  if (!v) return {};
  return {(*v)["up"].get<std::int64_t>(), (*v)["down"].get<std::int64_t>(),
          (*v)["wgHandshakeAt"].get<std::int64_t>()};
}

class WireGuardKernel : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "network namespaces and TUN devices need root";
    if (::access("/usr/bin/wireguard-go", X_OK) != 0) GTEST_SKIP() << "wireguard-go is missing";
    client_ns_ = std::make_unique<testnet::Netns>("tolvo-wga-" + kPid);
    server_ns_ = std::make_unique<testnet::Netns>("tolvo-wgb-" + kPid);
    const std::string& a = client_ns_->Name();
    const std::string& b = server_ns_->Name();
    ASSERT_TRUE(client_ns_->Ok() && server_ns_->Ok());
    ASSERT_TRUE(Ip({"link", "add", "va" + kPid, "netns", a, "type", "veth", "peer", "name",
                    "vb" + kPid, "netns", b}) &&
                Ip({"-n", a, "addr", "add", "10.99.0.1/30", "dev", "va" + kPid}) &&
                Ip({"-n", b, "addr", "add", "10.99.0.2/30", "dev", "vb" + kPid}) &&
                Ip({"-n", a, "link", "set", "va" + kPid, "up"}) &&
                Ip({"-n", b, "link", "set", "vb" + kPid, "up"}));
    ASSERT_TRUE(client_ns_->Enter());

    client_key_ = NewKey();
    server_key_ = NewKey();
    EngineOptions options;
    options.wireguard.gid = kGroup;
    options.wireguard.log = [this](std::string_view line) {
      std::lock_guard lock(log_mu_);
      log_.emplace_back(line);
    };
    client_ = std::make_unique<Engines>(options);
    server_ = std::make_unique<Engines>(EngineOptions{.wireguard = {.log = options.wireguard.log}});
  }

  void TearDown() override {
    client_.reset();
    if (server_) InNamespace(server_ns_->Name(), [&] { server_.reset(); });
    client_ns_.reset();
    server_ns_.reset();
    SetTunName("");
  }

  // The server's device: it listens on the veth pair and knows the client's key.
  void StartServer() {
    const std::string text =
        "private_key=" + Hex(server_key_.priv) +
        "\nlisten_port=51820\nreplace_peers=true\npublic_key=" + Hex(client_key_.pub) +
        "\nreplace_allowed_ips=true\nallowed_ip=10.66.0.7/32\n";
    InNamespace(server_ns_->Name(), [&] {
      const auto r = server_->StartWireGuardMac(text, {.name = kServer,
                                                       .mtu = 1420,
                                                       .addresses = {"10.66.0.0/31"},
                                                       .routes = {"10.66.0.7/32"}});
      ASSERT_TRUE(r) << r.error().text;
    });
  }

  // The client's configuration as the daemon builds it for the record address 10.66.0.7/32:
  // the text from the record, the interface on the point-to-point prefix whose gateway is the
  // address before it, the tunnel routes without the gateway's own.
  std::string ClientText() const {
    proto::WireGuard wg{.address = "10.66.0.7/32",
                        .dns = {kServerAddress},
                        .mtu = 1420,
                        .peer_public_key = common::Base64Encode(server_key_.pub),
                        .endpoint = "10.99.0.2:51820",
                        .allowed_ips = {"0.0.0.0/0", "::/0"}};
    auto text = wg.UAPI(client_key_.priv);
    EXPECT_TRUE(text);
    return text.value_or("");
  }
  TunSettings ClientSettings(std::int64_t mtu = 1420) const {
    return {.name = kClient,
            .mtu = mtu,
            .addresses = {"10.66.0.6/31"},
            .routes = proto::TunnelRoutes({kServerAddress})};
  }

  bool Ping() {
    sys::ProcessRunner runner;
    // The first packet may wait for the handshake; a few tries cover it.
    for (int i = 0; i < 5; ++i) {
      auto r =
          runner.Run({.program = "/usr/bin/ping", .args = {"-c", "1", "-W", "2", kServerAddress}});
      if (r && r->Ok()) return true;
    }
    return false;
  }

  // Whether a line holding `text` was logged, waiting for it up to 5 s.
  bool Logged(const std::string& text) {
    for (int i = 0; i < 500; ++i) {
      if (InLog(text)) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  bool InLog(const std::string& text) {
    std::lock_guard lock(log_mu_);
    return std::ranges::any_of(
        log_, [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }

  // Nothing of the client's device is left: no process, interface, socket or tunnel name.
  void ExpectNothingLeft(pid_t pid) {
    if (pid > 0) {
      EXPECT_NE(::kill(pid, 0), 0) << "the device's process is gone";
    }
    EXPECT_FALSE(HasLink(kClient));
    EXPECT_FALSE(fs::exists(kSockets / (kClient + ".sock")));
    EXPECT_EQ(TunName(), "");
  }

  std::unique_ptr<testnet::Netns> client_ns_, server_ns_;
  KeyPair client_key_, server_key_;
  std::mutex log_mu_;
  std::vector<std::string> log_;
  std::unique_ptr<Engines> client_, server_;
  sys::Netlink table_;
};

TEST_F(WireGuardKernel, ATunnelCarriesTrafficAndCountsIt) {
  StartServer();
  const auto started = client_->StartWireGuardMac(ClientText(), ClientSettings());
  ASSERT_TRUE(started) << started.error().text;
  EXPECT_EQ(TunName(), kClient);
  EXPECT_TRUE(AdapterUp(table_)) << "up, with the upper half of IPv4 routed into it";
  EXPECT_THAT(testnet::IpOutput({"-n", client_ns_->Name(), "-o", "addr", "show", "dev", kClient}),
              HasSubstr("inet 10.66.0.7/31"));
  EXPECT_THAT(testnet::IpOutput({"-n", client_ns_->Name(), "-o", "link", "show", "dev", kClient}),
              HasSubstr("mtu 1420"));
  const pid_t pid = DevicePid(kClient);
  ASSERT_GT(pid, 0);
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line) && !line.starts_with("Gid:")) {
  }
  EXPECT_EQ(line, "Gid:\t4247\t4247\t4247\t4247") << "the device runs in the group it was given";

  ASSERT_TRUE(Ping()) << "a ping crosses the tunnel";
  const Counters first = Read(*client_);
  EXPECT_GT(first.up, 0);
  EXPECT_GT(first.down, 0);
  const auto now = static_cast<std::int64_t>(std::time(nullptr));
  EXPECT_GE(first.handshake, now - 60);
  EXPECT_LE(first.handshake, now + 5);

  ASSERT_TRUE(Ping());
  const Counters second = Read(*client_);
  EXPECT_GT(second.up, first.up);
  EXPECT_GT(second.down, first.down);
  EXPECT_GE(second.handshake, first.handshake);

  const auto xray = client_->StartXray("{}");
  ASSERT_FALSE(xray);
  EXPECT_EQ(xray.error().text, "tolvocore: already running");

  client_->Stop();
  ExpectNothingLeft(pid);
  EXPECT_EQ(client_->Stats(), R"({"up":0,"down":0,"wgHandshakeAt":0})");
  EXPECT_TRUE(Logged("tolvocore/wg: wireguard-go for " + kClient + " "))
      << "the end of the device is logged";
  // The device has ended, and its output is passed on before its end is.
  EXPECT_FALSE(InLog("DEBUG:")) << "errors only, unless asked";
}

TEST_F(WireGuardKernel, ADeviceThatDiesIsNoticed) {
  client_->SetVerbose(true);  // as in development mode
  ASSERT_TRUE(client_->StartWireGuardMac(ClientText(), ClientSettings()));
  EXPECT_TRUE(Logged("tolvocore/wg: DEBUG: (" + kClient + ")"));
  const pid_t pid = DevicePid(kClient);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  EXPECT_TRUE(Logged("tolvocore/wg: wireguard-go for " + kClient + " killed by signal 9"));
  EXPECT_EQ(client_->Stats(), R"({"up":0,"down":0,"wgHandshakeAt":0})");
  EXPECT_FALSE(AdapterUp(table_)) << "its interface went with it";

  // It still counts as running until it is stopped, which clears what it left.
  EXPECT_EQ(client_->StartWireGuardMac(ClientText(), ClientSettings()).error().text,
            "tolvocore: already running");
  client_->Stop();
  ExpectNothingLeft(pid);
  EXPECT_TRUE(client_->StartWireGuardMac(ClientText(), ClientSettings()));
  EXPECT_TRUE(AdapterUp(table_));
  std::lock_guard lock(log_mu_);
  for (const auto& line : log_) {
    EXPECT_THAT(line, ::testing::Not(HasSubstr(Hex(client_key_.priv)))) << "never logged";
  }
}

TEST_F(WireGuardKernel, AFailedStartLeavesNothingBehind) {
  struct Case {
    const char* name;
    std::string text;
    TunSettings settings;
    std::string program;
    std::string error;
  };
  const std::string missing = "/nonexistent/wireguard-go-" + kPid;
  const Case cases[] = {
      {"the device refuses the configuration", "public_key=zz\n", ClientSettings(), "",
       "tolvocore: wg: set: errno="},
      // Below 1280 bytes the interface carries no IPv6, so the IPv6 halves cannot go in.
      {"a route the interface cannot carry", ClientText(), ClientSettings(1200), "",
       "tolvocore: route ::/1: "},
      {"no program", ClientText(), ClientSettings(), missing,
       "tolvocore: " + missing + ": No such file or directory"},
      {"a name that is not an interface name",
       ClientText(),
       {.name = "-f", .mtu = 1420},
       "",
       "tolvocore: bad interface name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EngineOptions options;
    if (!c.program.empty()) options.wireguard.program = c.program;
    Engines engines(options);
    const auto r = engines.StartWireGuardMac(c.text, c.settings);
    ASSERT_FALSE(r);
    EXPECT_THAT(r.error().text, ::testing::StartsWith(c.error));
    EXPECT_THAT(r.error().text, ::testing::Not(HasSubstr(Hex(client_key_.priv))));
    ExpectNothingLeft(0);
  }
  // Nothing in the way of a good start.
  const auto r = client_->StartWireGuardMac(ClientText(), ClientSettings());
  EXPECT_TRUE(r) << r.error().text;
  EXPECT_TRUE(AdapterUp(table_));
}

TEST_F(WireGuardKernel, AnotherDeviceOfTheSameNameNeverGetsTheConfiguration) {
  ASSERT_TRUE(client_->StartWireGuardMac(ClientText(), ClientSettings()));
  const pid_t pid = DevicePid(kClient);

  // A second adapter in the other namespace takes the same name: the socket folder is shared,
  // so its device cannot open its socket, and the one there is not its own.
  const KeyPair intruder = NewKey();
  InNamespace(server_ns_->Name(), [&] {
    Engines other;
    const auto r = other.StartWireGuardMac("private_key=" + Hex(intruder.priv) + "\n",
                                           {.name = kClient, .mtu = 1420});
    ASSERT_FALSE(r);
    EXPECT_THAT(r.error().text, HasSubstr("wireguard-go for " + kClient + " exited"));
    EXPECT_FALSE(HasLink(kClient)) << "its interface is gone from its namespace";
  });

  EXPECT_EQ(DevicePid(kClient), pid) << "the first device keeps its socket";
  auto conn = UapiConnect(kSockets / (kClient + ".sock"), pid);
  ASSERT_TRUE(conn);
  auto config = UapiGet(*conn, 2s);
  ASSERT_TRUE(config);
  EXPECT_THAT(*config, HasSubstr("private_key=" + Hex(client_key_.priv)));
  EXPECT_THAT(*config, ::testing::Not(HasSubstr(Hex(intruder.priv))));
  EXPECT_TRUE(HasLink(kClient));
}

}  // namespace
}  // namespace tolvocore
