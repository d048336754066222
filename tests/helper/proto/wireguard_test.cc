// WireGuard configuration: the exact device text, its refusals, the interface settings,
// and a real userspace device accepting the text.
#include "proto/wireguard.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "config_fixtures.h"
#include "proto/connect.h"

// Checks the WireGuard part of a connection record on its way to a device. PartOf parses a
// fixture, UAPI turns the part and a raw private key into the text for the device's configuration
// socket, and Adapter yields the interface settings. The last test starts wireguard-go through
// ChildProcess, sends it that text with Exchange and reads the settings back. It needs root and is
// skipped without it. The child inherits the environment declared here, which POSIX leaves to the
// program to declare.
extern char** environ;

namespace proto {
namespace {

using fixtures::Fixture;

// Raw bytes, not hex: KeyBytes(0) holds 0x00 to 0x1f, which the device later prints as 000102 and
// so on.
std::string KeyBytes(int first) {
  std::string key;
  for (int i = 0; i < 32; ++i) key += static_cast<char>(first + i);
  return key;
}

WireGuard PartOf(const std::string& fixture) {
  auto r = ParseConnect(Fixture(fixture));
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot be
  // used in a function that returns one.
  EXPECT_TRUE(r) << fixture << ": " << r.error().text;
  if (!r || !r->wireguard) return {};
  return *r->wireguard;
}

TEST(WireGuardText, MatchesTheExamplesExactly) {
  struct Case {
    const char* record;
    const char* text;
  };
  // The second example: an IPv6 endpoint written long-hand, keepalive 0, and allowed
  // IPs with host bits that stay as written.
  for (const Case c : {Case{"connect-full.json", "wireguard-v4.uapi"},
                       Case{"connect-wireguard-v6.json", "wireguard-v6.uapi"}}) {
    // The private key is not part of the record; the caller supplies it for each text.
    auto text = PartOf(c.record).UAPI(KeyBytes(0));
    ASSERT_TRUE(text) << c.record;
    EXPECT_EQ(*text, Fixture(c.text)) << c.record;
  }
}

TEST(WireGuardText, RefusesAPrivateKeyOfAnyOtherLength) {
  const WireGuard part = PartOf("connect-full.json");
  // 31 and 33 lie directly on either side of the accepted 32 bytes. 64 is the length the key would
  // have in hex, which is refused as well.
  for (std::size_t size : {0, 31, 33, 64}) {
    auto text = part.UAPI(std::string(size, '\x01'));
    ASSERT_FALSE(text) << size;
    EXPECT_EQ(text.error().text, kConfigNotUsable);
  }
  EXPECT_TRUE(part.UAPI(std::string(32, '\0')));
}

TEST(WireGuardText, BuildsNothingFromAnUncheckedPart) {
  const WireGuard good = PartOf("connect-full.json");
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas below capture nothing.
    void (*spoil)(WireGuard&);
  };
  // Each case breaks one field of a part that is otherwise good, so the refusal can be put down to
  // that field. The newline case matters because the text is read line by line: written out
  // unchanged, the value would add a second endpoint line.
  const Case cases[] = {
      {"no peer key", [](WireGuard& w) { w.peer_public_key.clear(); }},
      {"host name endpoint", [](WireGuard& w) { w.endpoint = "vpn.example.com:51820"; }},
      {"port 0", [](WireGuard& w) { w.endpoint = "203.0.113.10:0"; }},
      {"address /31", [](WireGuard& w) { w.address = "10.66.0.7/31"; }},
      {"mtu 0", [](WireGuard& w) { w.mtu = 0; }},
      {"keepalive huge", [](WireGuard& w) { w.persistent_keepalive = INT64_MAX; }},
      {"no DNS", [](WireGuard& w) { w.dns.clear(); }},
      {"no allowed IPs", [](WireGuard& w) { w.allowed_ips.clear(); }},
      {"last allowed IP bad", [](WireGuard& w) { w.allowed_ips.push_back("::/129"); }},
      {"newline smuggled into an allowed IP",
       [](WireGuard& w) { w.allowed_ips = {"0.0.0.0/0\nendpoint=198.51.100.1:1"}; }},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case; otherwise the damage of earlier cases would remain and hide a
    // missing check.
    WireGuard w = good;
    c.spoil(w);
    auto text = w.UAPI(KeyBytes(0));
    ASSERT_FALSE(text) << c.name;
    EXPECT_EQ(text.error().text, kConfigNotUsable) << c.name;
  }
}

TEST(WireGuardAdapter, MatchesTheExampleAndFollowsTheKillSwitch) {
  const WireGuard part = PartOf("connect-full.json");
  const Adapter on = part.Adapter("TOLVO VPN", true);
  // The dump has no final newline, but the fixture file does.
  EXPECT_EQ(json::DumpIndented(ToJSON(on)) + "\n", Fixture("adapter-wireguard.json"));

  Adapter off = part.Adapter("TOLVO VPN", false);
  EXPECT_EQ(off.block_leak, (std::vector<std::string>{"dns", "misconfigtun"}));
  // Levels the one field that is meant to differ, so the comparison covers all the others.
  off.block_leak = on.block_leak;
  EXPECT_EQ(off, on);  // the flag changes nothing else
}

// ---- a real device ----

class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& argv) {
    // The pointers borrow from argv's strings, which outlive the spawn call. The list must end in
    // a null pointer.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // posix_spawnp returns an error number instead of setting errno, and leaves the pid
    // unspecified on failure, hence the reset to -1.
    if (posix_spawnp(&pid_, args[0], nullptr, nullptr, args.data(), environ) != 0) pid_ = -1;
  }
  ~ChildProcess() {
    // Without this check a failed start would call kill with -1, which signals every process the
    // caller may signal.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  // A copy would stop and wait for the same process a second time.
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // WNOHANG keeps this from blocking. waitpid returns 0 only while the child has not ended.
  [[nodiscard]] bool Running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = -1;
};

// One exchange on the device's configuration socket; the answer up to its blank line.
std::string Exchange(const std::string& path, const std::string& request) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return {};
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // copy adds no terminator. The structure starts zeroed and the last byte is left alone, so the
  // path always ends in a zero.
  path.copy(addr.sun_path, sizeof(addr.sun_path) - 1);
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
      write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
    char buf[4096];
    // Searches the whole answer each time, since the two newlines can arrive in separate reads.
    while (answer.find("\n\n") == std::string::npos) {
      pollfd p{fd, POLLIN, 0};
      // Five seconds for each wait, not for the exchange. On a timeout the caller gets whatever
      // has arrived so far.
      if (poll(&p, 1, 5000) <= 0) break;
      const ssize_t n = read(fd, buf, sizeof(buf));
      if (n <= 0) break;
      answer.append(buf, static_cast<std::size_t>(n));
    }
  }
  close(fd);
  return answer;
}

bool Have(const char* program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    // After the last colon find returns npos, which min cuts to the length. For "/usr/bin:/bin"
    // the ends are 8 and 13, and the next start, 14, ends the loop.
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    if (std::filesystem::exists(dirs.substr(start, end - start) + "/" + program)) return true;
    start = end + 1;
  }
  return false;
}

TEST(WireGuardDevice, UserspaceDeviceAcceptsTheText) {
  if (geteuid() != 0 || !Have("wireguard-go") || !Have("unshare")) {
    GTEST_SKIP() << "needs root, wireguard-go and unshare";
  }
  // A private network namespace: the device's interface and any packet it might send
  // stay inside it, and vanish with the process.
  const std::string name = "tvwg" + std::to_string(getpid());
  const std::string sock = "/var/run/wireguard/" + name + ".sock";
  // unshare replaces itself with wireguard-go, so the stored pid is the device's own. Only the
  // network is separated, so the socket's path remains reachable from the test.
  ChildProcess device({"unshare", "--net", "wireguard-go", "-f", name});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Also gives up when the child ends early, instead of waiting out the ten seconds.
  while (!std::filesystem::exists(sock) && device.Running() &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(std::filesystem::exists(sock)) << "the device did not start";

  auto text = PartOf("connect-wireguard-v6.json").UAPI(KeyBytes(0));
  ASSERT_TRUE(text);
  // The text ends in a newline of its own; the one added here makes the blank line that closes the
  // request.
  EXPECT_EQ(Exchange(sock, "set=1\n" + *text + "\n"), "errno=0\n\n");

  const std::string got = Exchange(sock, "get=1\n\n");
  // Compares the first 16 of the 32 key bytes, so Curve25519's clamping of the last byte has no
  // effect on the match.
  EXPECT_NE(got.find("private_key=009e604a6e419cd6a010ed980eea3d8a"), std::string::npos) << got;
  EXPECT_NE(
      got.find("\npublic_key=0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20\n"),
      std::string::npos)
      << got;
  EXPECT_NE(got.find("\nendpoint=[2001:db8::a1]:51820\n"), std::string::npos) << got;
  EXPECT_NE(got.find("\npersistent_keepalive_interval=0\n"), std::string::npos) << got;
  // The device masks what the text carried as written.
  for (const char* line : {"\nallowed_ip=0.0.0.0/0\n", "\nallowed_ip=::/0\n",
                           "\nallowed_ip=10.0.0.0/8\n", "\nallowed_ip=2001:db8::/64\n"}) {
    EXPECT_NE(got.find(line), std::string::npos) << line << got;
  }
  EXPECT_TRUE(got.ends_with("errno=0\n\n")) << got;
}

}  // namespace
}  // namespace proto
