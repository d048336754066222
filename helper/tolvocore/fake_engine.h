// A scriptable proxy engine for tests: starts, stops, counters and dials on demand, and a
// record of what it was asked.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tolvocore/engine.h"

namespace tolvocore {

class FakeProxyEngine final : public ProxyEngine {
 public:
  using DialFn = std::function<base::Result<sys::Fd>(const base::Context& ctx,
                                                     const std::string& host, std::uint16_t port)>;
  using Counter = std::pair<std::string, std::int64_t>;

  FakeProxyEngine();

  // A TCP connection to `port` on 127.0.0.1, whatever host was asked for.
  static DialFn ToLoopback(std::uint16_t port);
  // Waits until the context ends, then fails with its reason: a dial that never completes.
  static DialFn Hang();

  // Script. An empty text means success.
  void FailCreate(std::string text);
  void FailStart(std::string text);
  void SetCounters(std::vector<Counter> counters);
  // How instances dial; by default every dial fails with "fake: no route to <host>:<port>".
  void OnDial(DialFn dial);

  // What happened.
  [[nodiscard]] int Created() const;
  [[nodiscard]] int Started() const;
  [[nodiscard]] int Closed() const;
  [[nodiscard]] int IPv6Refusals() const;
  // Whether IPv6 was refused before the first instance was made.
  [[nodiscard]] bool RefusedBeforeCreate() const;
  [[nodiscard]] json::Value LastConfig() const;
  // "host:port" of every dial, in order.
  [[nodiscard]] std::vector<std::string> Dials() const;

  void RefuseIPv6() override;
  base::Result<std::unique_ptr<ProxyInstance>> Create(const json::Value& config) override;

  // Shared with the instances, which may outlive the engine.
  struct State {
    mutable std::mutex mu;  // guards every field
    std::string create_error, start_error;
    std::vector<Counter> counters;
    DialFn dial;
    int created = 0, started = 0, closed = 0, ipv6_refusals = 0;
    bool refused_before_create = false;
    json::Value last_config;
    std::vector<std::string> dials;
  };

 private:
  std::shared_ptr<State> state_;
};

}  // namespace tolvocore
