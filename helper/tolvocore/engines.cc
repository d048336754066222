/*
 * Starts, stops and measures the engine under one lock. A start sets instance_ or device_ only
 * after it succeeded, so these two pointers are the record of what runs: starts refuse when either
 * is set, Stop clears them, and the readers skip a null one. RunningXray hands out a shared
 * instance with a context derived from base_, so work outside the lock can outlast Stop's reset
 * yet is told to end.
 */
#include "tolvocore/engines.h"

#include <algorithm>
#include <limits>

#include "json/json.h"
#include "tolvocore/interfaces.h"
#include "tolvocore/uapi.h"

namespace tolvocore {
namespace {

constexpr char kAlreadyRunning[] = "tolvocore: already running";

// Counters only grow; a negative one adds nothing, and a sum stops at the largest value.
std::int64_t Add(std::int64_t sum, std::int64_t value) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  if (value <= 0) return sum;
  // Comparing with the room left avoids signed overflow: with sum 10 below the maximum, a value of
  // 20 exceeds 10 and gives the maximum.
  return value > kMax - sum ? kMax : sum + value;
}

}  // namespace

Engines::Engines(EngineOptions options) : options_(std::move(options)) {
  if (!options_.proxy) options_.proxy = SystemProxyEngine();
}

Engines::~Engines() { Stop(); }

base::Result<void> Engines::StartXray(std::string_view config) {
  std::lock_guard lock(mu_);
  if (instance_ || device_) return base::Fail(kAlreadyRunning);
  // The switch must precede the first Create. The flag stays set even if this start fails later,
  // so a retry does not repeat the call.
  if (!ipv6_refused_) {
    options_.proxy->RefuseIPv6();
    ipv6_refused_ = true;
  }
  auto json = json::ParseValue(config);
  if (!json) return std::unexpected(json.error());
  auto instance = options_.proxy->Create(*json);
  if (!instance) return std::unexpected(instance.error());
  std::shared_ptr<ProxyInstance> started = std::move(*instance);
  if (auto r = started->Start(); !r) {
    // instance_ is still null here, so after this close another start is accepted.
    started->Close();
    return r;
  }
  instance_ = std::move(started);
  // A stop request cannot be withdrawn, so each start needs a new source; the old one would give
  // contexts that have already ended.
  stop_ = std::stop_source();
  base_ = base::Context(stop_.get_token());
  return {};
}

base::Result<void> Engines::StartWireGuardMac(const std::string& text,
                                              const TunSettings& settings) {
  std::lock_guard lock(mu_);
  if (instance_ || device_) return base::Fail(kAlreadyRunning);
  auto device = WireGuardDevice::Start(options_.wireguard, text, settings);
  if (!device) {
    SetTunName("");
    return std::unexpected(device.error());
  }
  device_ = std::move(*device);
  SetTunName(settings.name);
  return {};
}

void Engines::Stop() {
  std::lock_guard lock(mu_);
  if (instance_) {
    // Cancelled before the close, so that work using the engine's context is told to end first.
    stop_.request_stop();
    instance_->Close();
    instance_.reset();
  }
  if (device_) {
    device_->Close();
    device_.reset();
    SetTunName("");
  }
}

std::string Engines::Stats() {
  std::int64_t up = 0, down = 0, handshake = 0;
  {
    std::lock_guard lock(mu_);
    if (device_) {
      if (auto text = device_->Get()) {
        const WgCounters c = ParseWGStats(*text);
        Wipe(*text);
        up = c.up;
        down = c.down;
        handshake = c.handshake;
      }
    }
    if (instance_) {
      instance_->Counters([&](std::string_view name, std::int64_t value) {
        // Only outbound counters count, or bytes passing in and out of the engine would be added
        // twice. A name such as "outbound>>>proxy>>>traffic>>>uplink" adds to up.
        if (!name.starts_with("outbound>>>")) return;
        if (name.ends_with(">>>uplink")) {
          up = Add(up, value);
        } else if (name.ends_with(">>>downlink")) {
          down = Add(down, value);
        }
      });
    }
  }
  json::Value v = json::Value::object();
  v["up"] = up;
  v["down"] = down;
  v["wgHandshakeAt"] = handshake;
  return json::Dump(v);
}

std::optional<WgFlow> Engines::WireGuardFlow() {
  std::lock_guard lock(mu_);
  if (!device_) return std::nullopt;
  auto text = device_->Get();
  if (!text) return std::nullopt;
  auto flow = ParseWGFlow(*text);
  Wipe(*text);
  return flow;
}

base::Result<Engines::Running> Engines::RunningXray(std::int64_t ms) {
  std::lock_guard lock(mu_);
  if (!instance_) return base::Fail("tolvocore: xray not running");
  // A day is more than any caller waits, and keeps the deadline within the clock's range.
  const auto limit = std::chrono::milliseconds(std::clamp<std::int64_t>(ms, 0, 86'400'000));
  // The shared pointer keeps the instance alive after the lock is released, even if Stop drops its
  // own reference meanwhile.
  return Running{instance_, base_.WithTimeout(limit)};
}

void Engines::SetVerbose(bool on) {
  std::lock_guard lock(mu_);
  options_.wireguard.verbose = on;
}

void Engines::SetGroup(std::optional<gid_t> gid) {
  std::lock_guard lock(mu_);
  options_.wireguard.gid = gid;
}

Engines& Process() {
  // Never destroyed: the daemon stops its engine before it exits, and a stop during the
  // destruction of statics could meet others already gone.
  static Engines* const engines = new Engines();
  return *engines;
}

}  // namespace tolvocore
