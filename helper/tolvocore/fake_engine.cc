/*
 * Simulates a proxy engine in memory: what its calls return is scripted beforehand, and what they
 * were asked is counted or recorded. The engine and its instances hold the same reference-counted
 * state, so a script changed after an instance was made still applies to it. A test sets the
 * script, hands the engine to the code under test, then reads the counts and lists. One mutex
 * guards that state, and it is released before a dial function or a counter visitor runs, so those
 * may call back into the engine.
 */
#include "tolvocore/fake_engine.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>

namespace tolvocore {
namespace {

class FakeInstance final : public ProxyInstance {
 public:
  explicit FakeInstance(std::shared_ptr<FakeProxyEngine::State> state) : state_(std::move(state)) {}

  // A scripted failure returns before the count, so Started() tells how many starts succeeded, not
  // how many were tried.
  base::Result<void> Start() override {
    std::lock_guard lock(state_->mu);
    if (!state_->start_error.empty()) return base::Fail(state_->start_error);
    ++state_->started;
    return {};
  }

  void Close() override {
    std::lock_guard lock(state_->mu);
    // A repeated Close is not counted: two instances closed twice each give Closed() == 2.
    if (closed_) return;
    closed_ = true;
    ++state_->closed;
  }

  base::Result<sys::Fd> Dial(const base::Context& ctx, const std::string& host,
                             std::uint16_t port) override {
    // Copied under the lock and called after it, because a dial may block for long, as Hang()
    // does, and would otherwise stall each accessor of the engine.
    FakeProxyEngine::DialFn dial;
    {
      std::lock_guard lock(state_->mu);
      // An IPv6 host has colons of its own, so it is bracketed: "::1" with port 443 is recorded as
      // "[::1]:443".
      const std::string address = (host.find(':') != std::string::npos ? "[" + host + "]" : host) +
                                  ":" + std::to_string(port);
      // Recorded before the checks below, so dials on a closed instance or without a route are
      // listed too.
      state_->dials.push_back(address);
      if (closed_) return base::Fail("fake: instance closed");
      dial = state_->dial;
      if (!dial) return base::Fail("fake: no route to " + address);
    }
    return dial(ctx, host, port);
  }

  void Counters(
      const std::function<void(std::string_view name, std::int64_t value)>& visit) override {
    // The visitor gets views into this local copy, so a name it wants to keep past the visit must
    // be copied.
    std::vector<FakeProxyEngine::Counter> counters;
    {
      std::lock_guard lock(state_->mu);
      counters = state_->counters;
    }
    for (const auto& [name, value] : counters) visit(name, value);
  }

 private:
  std::shared_ptr<FakeProxyEngine::State> state_;
  bool closed_ = false;  // guarded by state_->mu
};

}  // namespace

FakeProxyEngine::FakeProxyEngine() : state_(std::make_shared<State>()) {}

FakeProxyEngine::DialFn FakeProxyEngine::ToLoopback(std::uint16_t port) {
  return
      [port](const base::Context& ctx, const std::string&, std::uint16_t) -> base::Result<sys::Fd> {
        if (ctx.Done()) return std::unexpected(ctx.Err());
        sys::Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!fd.Valid()) return std::unexpected(base::Errno("fake: socket"));
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        // The port and the address both go into the structure in network byte order.
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd.Get(), reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
          return std::unexpected(base::Errno("fake: connect"));
        }
        return fd;
      };
}

FakeProxyEngine::DialFn FakeProxyEngine::Hang() {
  return [](const base::Context& ctx, const std::string&, std::uint16_t) -> base::Result<sys::Fd> {
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    while (!ctx.Done()) {
      const auto until =
          ctx.Deadline().value_or(base::Context::Clock::now() + std::chrono::hours(1));
      // Nothing notifies `cv` and the predicate stays false, so a wait ends on a stop request or
      // at `until`. Without a deadline it wakes hourly and the loop waits again.
      cv.wait_until(lock, ctx.Token(), until, [] { return false; });
    }
    return std::unexpected(ctx.Err());
  };
}

void FakeProxyEngine::FailCreate(std::string text) {
  std::lock_guard lock(state_->mu);
  state_->create_error = std::move(text);
}

void FakeProxyEngine::FailStart(std::string text) {
  std::lock_guard lock(state_->mu);
  state_->start_error = std::move(text);
}

void FakeProxyEngine::SetCounters(std::vector<Counter> counters) {
  std::lock_guard lock(state_->mu);
  state_->counters = std::move(counters);
}

void FakeProxyEngine::OnDial(DialFn dial) {
  std::lock_guard lock(state_->mu);
  state_->dial = std::move(dial);
}

int FakeProxyEngine::Created() const {
  std::lock_guard lock(state_->mu);
  return state_->created;
}

int FakeProxyEngine::Started() const {
  std::lock_guard lock(state_->mu);
  return state_->started;
}

int FakeProxyEngine::Closed() const {
  std::lock_guard lock(state_->mu);
  return state_->closed;
}

int FakeProxyEngine::IPv6Refusals() const {
  std::lock_guard lock(state_->mu);
  return state_->ipv6_refusals;
}

bool FakeProxyEngine::RefusedBeforeCreate() const {
  std::lock_guard lock(state_->mu);
  return state_->refused_before_create;
}

json::Value FakeProxyEngine::LastConfig() const {
  std::lock_guard lock(state_->mu);
  return state_->last_config;
}

std::vector<std::string> FakeProxyEngine::Dials() const {
  std::lock_guard lock(state_->mu);
  return state_->dials;
}

void FakeProxyEngine::RefuseIPv6() {
  std::lock_guard lock(state_->mu);
  // Once set, the flag stays set. A failed Create() is not counted, so a refusal that follows one
  // still comes before the first instance.
  if (state_->created == 0) state_->refused_before_create = true;
  ++state_->ipv6_refusals;
}

base::Result<std::unique_ptr<ProxyInstance>> FakeProxyEngine::Create(const json::Value& config) {
  std::lock_guard lock(state_->mu);
  // Stored before the scripted failure, so LastConfig() also shows a config that was turned down.
  state_->last_config = config;
  if (!state_->create_error.empty()) return base::Fail(state_->create_error);
  ++state_->created;
  return std::make_unique<FakeInstance>(state_);
}

}  // namespace tolvocore
