// The proxy engine seam: a VLESS/REALITY/XHTTP client with a TUN inbound, configured by JSON,
// that runs inside the daemon, and this system's stand-in, which has no engine to offer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/context.h"
#include "base/error.h"
#include "json/json.h"
#include "sys/conn.h"

namespace tolvocore {

// One engine made from one configuration. Safe to use from several threads at once.
class ProxyInstance {
 public:
  virtual ~ProxyInstance() = default;

  virtual base::Result<void> Start() = 0;
  // Ends the instance with its tunnel and connections; dials made afterwards fail.
  virtual void Close() = 0;
  // A TCP connection through the instance's routing (its single outbound) to `host`, an
  // address or a name, and `port`; it gives up when `ctx` ends.
  virtual base::Result<sys::Fd> Dial(const base::Context& ctx, const std::string& host,
                                     std::uint16_t port) = 0;
  // Each named traffic counter with its value.
  virtual void Counters(
      const std::function<void(std::string_view name, std::int64_t value)>& visit) = 0;
};

class ProxyEngine {
 public:
  virtual ~ProxyEngine() = default;

  // Turns on the engine's switch that makes its TUN inbound refuse IPv6. Called once, before
  // the first instance is made.
  virtual void RefuseIPv6() = 0;
  // An instance made from a configuration, not yet started. Errors are the engine's own.
  virtual base::Result<std::unique_ptr<ProxyInstance>> Create(const json::Value& config) = 0;
};

// No proxy engine is packaged for this system: stealth servers cannot be reached here.
inline constexpr char kNoProxyEngine[] = "tolvocore: the proxy engine is not available on Linux";

// This system's engine: every Create fails with kNoProxyEngine.
std::shared_ptr<ProxyEngine> SystemProxyEngine();

}  // namespace tolvocore
