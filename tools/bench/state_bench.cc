// The control socket's round trip: a "state" request to the daemon's real server, caller check
// and session included, against a bare Unix-socket server that answers a new connection each
// time. Each case reports the median and 99th percentile of one round trip in microseconds.
#include <benchmark/benchmark.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "macsock/identity_linux.h"
#include "macsock/listener.h"
#include "macsock/server.h"
#include "macsock/vault.h"
#include "sys/paths.h"
#include "tunnel/core.h"
#include "tunnel/road.h"
#include "tunnel/session.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr char kRequest[] = "{\"v\":1,\"op\":\"state\"}\n";

// A folder of its own under /tmp, removed at the end.
struct TempDir {
  fs::path path;
  TempDir() {
    std::string pattern = "/tmp/tolvo-bench-" + std::to_string(::getpid()) + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

int Connect(const fs::path& socket) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, socket.c_str(), sizeof(addr.sun_path) - 1);
  if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) {
    throw std::runtime_error("connect " + socket.string());
  }
  return fd;
}

// One request on a new connection, read until the server closes; the reply's size.
std::size_t RoundTrip(const fs::path& socket) {
  const int fd = Connect(socket);
  const std::size_t len = sizeof(kRequest) - 1;
  if (::write(fd, kRequest, len) != static_cast<ssize_t>(len)) throw std::runtime_error("write");
  char buf[8192];
  std::size_t total = 0;
  for (ssize_t n; (n = ::read(fd, buf, sizeof(buf))) > 0;) total += static_cast<std::size_t>(n);
  ::close(fd);
  return total;
}

// Reports the median and 99th percentile of `micros`.
void Percentiles(benchmark::State& state, std::vector<double>& micros) {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  const auto at = [&](double q) {
    return micros[std::min(micros.size() - 1, static_cast<std::size_t>(q * micros.size()))];
  };
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
}

// Times RoundTrip per iteration and reports its percentiles.
void Measure(benchmark::State& state, const fs::path& socket) {
  std::vector<double> micros;
  micros.reserve(1 << 16);
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const std::size_t n = RoundTrip(socket);
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    if (n == 0) state.SkipWithError("no reply");
    benchmark::DoNotOptimize(n);
  }
  Percentiles(state, micros);
}

// The baseline: accepts, reads one line, answers a fixed reply and closes.
void BM_BareEcho(benchmark::State& state) {
  TempDir dir;
  const fs::path socket = dir.path / "echo.sock";
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, socket.c_str(), sizeof(addr.sun_path) - 1);
  if (::bind(listener, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0 ||
      ::listen(listener, 64) != 0) {
    state.SkipWithError("listen");
    return;
  }
  std::jthread server([listener] {
    static constexpr char kReply[] =
        "{\"v\":1,\"build\":\"1.0.0-13\",\"status\":\"disconnected\",\"up\":0,\"down\":0}\n";
    for (;;) {
      const int c = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) return;
      char buf[4096];
      std::string line;
      for (ssize_t n;
           line.find('\n') == std::string::npos && (n = ::read(c, buf, sizeof(buf))) > 0;)
        line.append(buf, static_cast<std::size_t>(n));
      (void)!::write(c, kReply, sizeof(kReply) - 1);
      ::close(c);
    }
  });
  Measure(state, socket);
  ::shutdown(listener, SHUT_RDWR);
  ::close(listener);
}

// A core with nothing running: the session answers "state" as an idle daemon does.
class IdleCore final : public tunnel::Core {
 public:
  bool Adapter() override { return false; }
  bool Alive(std::uint32_t, const std::string&) override { return true; }
  base::Result<void> Block(bool) override { return {}; }
  base::Result<void> Gate(bool) override { return {}; }
  std::pair<std::string, bool> Interface() override { return {"other", true}; }
  hosts::Sender Outside() override { return {}; }
  base::Result<void> Probe(const base::Context&, const std::string&) override {
    return base::Fail("nothing runs");
  }
  void Routes(std::vector<base::Prefix>, std::function<void()>) override {}
  base::Result<void> StartWireGuard(const std::string&, const proto::Adapter&) override {
    return base::Fail("not here");
  }
  base::Result<void> StartXray(const proto::Xray&, const proto::Adapter&) override {
    return base::Fail("not here");
  }
  tunnel::Counters Stats() override { return {}; }
  void Stop() override {}
  hosts::Sender Through() override { return {}; }
};

class SessionHandler final : public macsock::Handler {
 public:
  explicit SessionHandler(tunnel::Session& session) : session_(session) {}
  ipc::State Handle(const macsock::Caller& caller, const ipc::Request& request) override {
    return session_.Handle(caller.User(), caller.pid, request);
  }

 private:
  tunnel::Session& session_;
};

// The daemon's server with the system's caller check, this program as the allowed app.
// `settle`: how long a file must be unchanged before its hash is kept; a huge value keeps
// nothing, which is the check without its cache.
void StateRoundTrip(benchmark::State& state, std::chrono::nanoseconds settle) {
  TempDir dir;
  sys::Paths paths;
  paths.root = dir.path;
  fs::create_directories(paths.Socket().parent_path());
  auto listener = macsock::Listen(paths);
  if (!listener) {
    state.SkipWithError(listener.error().text.c_str());
    return;
  }
  macsock::SystemIdentity identity(settle);
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  macsock::ServerOptions options;
  options.allowed = macsock::Allowed{self, macsock::FileCDHash(identity, self)};
  options.build = "1.0.0-13";
  options.log = [](const std::string&) {};
  IdleCore core;
  tunnel::Session session(core, options.build, std::make_unique<tunnel::SessionRoad>());
  SessionHandler handler(session);
  macsock::Vault vault(paths.VaultDir());
  macsock::Server server(**listener, handler, vault, identity, options);
  std::jthread serving([&] { server.Serve(); });
  Measure(state, paths.Socket());
  (*listener)->Close();
  serving.join();
  server.WaitIdle(std::chrono::seconds(5));
  session.Close();
  state.counters["exe_MB"] = static_cast<double>(fs::file_size(self)) / 1e6;
}

void BM_State(benchmark::State& state) { StateRoundTrip(state, std::chrono::seconds(2)); }
void BM_StateUncached(benchmark::State& state) {
  StateRoundTrip(state, std::chrono::hours(24 * 365 * 100));
}

// The caller check alone, as a connection whose request has arrived gets it: the socket's
// credentials and one look at the running code, its hash kept.
void BM_CallerCheck(benchmark::State& state) {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
    state.SkipWithError("socketpair");
    return;
  }
  const sys::Conn conn{sys::Fd(fds[0])};
  const sys::Fd other(fds[1]);
  macsock::SystemIdentity identity(std::chrono::seconds(0));
  std::vector<double> micros;
  micros.reserve(1 << 16);
  for (auto _ : state) {
    const auto t0 = Clock::now();
    auto peer = macsock::PeerOf(conn, identity);
    if (!peer) {
      state.SkipWithError("peer");
      return;
    }
    peer->Sign(identity);
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    if (peer->cdhash.empty()) state.SkipWithError("no hash");
  }
  Percentiles(state, micros);
}

BENCHMARK(BM_BareEcho)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_State)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_StateUncached)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_CallerCheck)->MinTime(1.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // A release build of the app is not dumpable; the caller check trusts nothing less.
  if (::prctl(PR_SET_DUMPABLE, 0) != 0) return 3;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
