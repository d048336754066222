// The watch over a running tunnel: once a tick it checks the owner, the network, the
// tunnel's adapter and whether the tunnel carries traffic, asks for the entitlement now and
// then, and rebuilds, refetches credentials, switches server kind or gives up.
#include "tunnel/monitor.h"

#include <algorithm>
#include <utility>

#include "proto/report.h"
#include "tunnel/network.h"

namespace tunnel {
namespace {

using namespace std::chrono_literals;

// Periods counted in ticks or cycles; never divided by the scale.
constexpr int kSleptTicks = 2;  // a longer cycle means the machine slept
constexpr int kCalmCheckTicks = 30;
constexpr int kUnsteadyCheckTicks = 6;
constexpr std::int64_t kProbeEvery = 3;  // cycles
constexpr int kProbeFailures = 3;
constexpr int kAdapterMisses = 2;
// Real time, never scaled: a WireGuard tunnel in use shakes hands again within two
// minutes, so one that has not for three is not carrying traffic.
constexpr std::chrono::nanoseconds kHandshakeFresh = 180s;
constexpr std::chrono::nanoseconds kProbeLimit = 5s;

// A connect error as the stop code of a refetch.
std::string ReconnectCode(const std::string& service_code) {
  if (service_code.empty()) return kNoAnswer;
  if (service_code == proto::kNoPlan || service_code == proto::kPlanExpired) {
    return proto::kPlanExpired;
  }
  if (service_code == proto::kAccountBlocked) return service_code;
  if (service_code == proto::kUnauthenticated) return proto::kTokenInvalid;
  if (service_code == proto::kMachineFull || service_code == proto::kLocationUnavailable ||
      service_code == proto::kStealthAllowanceUsed) {
    return service_code;
  }
  return kServerUnreachable;
}

}  // namespace

std::string Connection::monitor(const base::Context& ctx) {
  Watcher network(board_, ctx);
  Watch w;
  w.handshake_at = w.last_check = settings_.now();
  auto& rerun_box = *rerun_;
  auto& tries_box = *tries_;

  for (w.cycle = 1;; ++w.cycle) {
    const auto began = settings_.now();
    {
      auto [child, source] = ctx.WithCancel();
      rerun_box.Wake(source);
      tries_box.Wake(source);
      settings_.sleep(child, settings_.tick);
      rerun_box.Wake(std::nullopt);
      tries_box.Wake(std::nullopt);
    }
    if (ctx.Done()) return "";
    if (auto location = tries_box.TryTake()) {
      // A re-run request that came meanwhile waits in its box for the next cycle.
      auto code = tryNormal(ctx, w, network, *location);
      if (!code.empty() || ctx.Done()) return code;
      continue;
    }
    if (rerun_box.TryTake()) w.rebuilds = std::max(w.rebuilds, 1);

    // A cycle that took far longer than a tick slept with the machine: the owner had no
    // chance to call meanwhile, so its lease starts afresh.
    if (settings_.now().Sub(began) > kSleptTicks * settings_.tick) board_.renew();
    const auto seen = board_.snapshot();
    const auto& owner = seen.owner;
    const auto& protocol = seen.protocol;
    const auto& start = seen.records.first;
    if (!start) return "";
    if (settings_.now().Sub(owner.at) > settings_.lease && !core_.Alive(owner.pid, owner.owner)) {
      return "";  // the application is gone: end quietly
    }

    const auto [present, back] = network.look();
    if (!present) {
      board_.set(ipc::Status::kReasserting);
      continue;
    }
    if (back != w.last_back) {
      // A new network, or the machine woke: what was seen before says nothing now.
      w.last_back = back;
      w.last_check = w.handshake_at = settings_.now();
      w.probe_fails = 0;
      if (w.rebuilds == 0) board_.set(ipc::Status::kConnected);
      continue;
    }

    w.adapter_misses = core_.Adapter() ? 0 : w.adapter_misses + 1;
    if (w.adapter_misses >= kAdapterMisses) {
      w.rebuilds = std::max(w.rebuilds, 1);
      w.adapter_misses = 0;
    }
    if (w.rebuilds > 0) {
      if (auto code = recover(ctx, w, network); !code.empty()) return code;
      continue;
    }

    const bool well = healthy(ctx, w, network, *start, protocol);
    if (auto location = switchDuring(w); !location.empty() && board_.claimTry()) {
      auto code = tryNormal(ctx, w, network, location);
      if (!code.empty() || ctx.Done()) return code;
      w.switch_tried = true;
      continue;
    }
    const bool calm = well || network.settling(w.last_back);
    if (calm) w.tried = false;
    const auto period = (calm ? kCalmCheckTicks : kUnsteadyCheckTicks) * settings_.tick;
    if (settings_.now().Sub(w.last_check) >= period) {
      if (auto code = checkEntitlement(ctx, w, network, calm); !code.empty()) return code;
    }
  }
}

bool Connection::healthy(const base::Context& ctx, Watch& w, Watcher& network,
                         const ipc::Start& start, const std::string& protocol) {
  if (protocol == proto::kWireGuard) {
    const auto handshake = core_.Stats().handshake;
    if (handshake != w.last_handshake) {
      w.last_handshake = handshake;
      w.handshake_at = settings_.now();
    }
    return handshake > 0 && settings_.now().Sub(w.handshake_at) < kHandshakeFresh;
  }
  if (protocol == proto::kVless) {
    // A network that just came back may not carry anything yet; its probes say nothing.
    if (w.cycle % kProbeEvery == 0 && !network.settling(w.last_back)) {
      const auto host = probeHost(start);
      const bool ok = !host.empty() && core_.Probe(ctx.WithTimeout(kProbeLimit), host);
      w.probe_fails = ok ? 0 : w.probe_fails + 1;
    }
    return w.probe_fails < kProbeFailures;
  }
  return false;
}

std::string Connection::checkEntitlement(const base::Context& ctx, Watch& w, Watcher& network,
                                         bool calm) {
  w.last_check = settings_.now();
  // A calm tunnel carries the request; a doubtful one must not be relied on.
  const auto e = entitlement(ctx, calm);
  if (e.code.empty() && !e.unreached) {
    w.have_entitlement = true;
    w.entitlement = e;
  }
  const bool counts = !calm && network.counts(ctx, w.last_check);
  if (ctx.Done()) return "";

  const auto [start, record] = board_.records();
  if (!start || !record) return "";
  const auto verdict = proto::SelfCheck({.code = e.code,
                                         .unreachable = e.unreached,
                                         .serving = e.serving,
                                         .stealth_exhausted = e.stealth_exhausted,
                                         .kind = record->kind,
                                         .quiet = !counts});
  switch (verdict.action) {
    case proto::CheckAction::kNothing:
      return "";
    case proto::CheckAction::kStop:
      return verdict.code;
    case proto::CheckAction::kStealthExhausted:
      if (auto code = cutover(ctx, calm); !code.empty()) return code;
      w.notice = ipc::Notice::kStealthSwitch;
      w.rebuilds = kFinalRebuild;
      return rebuild(ctx, w, network);
    case proto::CheckAction::kRefresh:
      break;
  }

  // The service answers but the tunnel does not carry traffic: fresh credentials, once per
  // calm period.
  if (w.tried) return kServerUnreachable;
  w.tried = true;
  const auto t = settings_.now();
  std::string stealth;
  if (start->automatic && record->kind == proto::kNormal && !e.stealth_exhausted) {
    stealth = start->automatic->stealth;
    if (stealth.empty() && !PinnedNormal(*start, core_, settings_.now())) {
      stealth = start->automatic->dead_stealth;
    }
  }
  auto_rows_ = !stealth.empty();
  auto code = reconnect(ctx, false, stealth);
  w.on_up = nullptr;
  if (!stealth.empty() && code.empty()) {
    w.on_up = [this, &w] { stealthMove(w); };
  } else {
    auto_rows_ = false;
  }
  if (code == kNoAnswer) {
    // Silence on a network that is still finding its feet is no verdict: ask again later.
    return network.counts(ctx, t) ? kServerUnreachable : "";
  }
  if (!code.empty()) return code;
  w.rebuilds = kFinalRebuild;
  return rebuild(ctx, w, network);
}

std::string Connection::rebuild(const base::Context& ctx, Watch& w, Watcher& network) {
  const auto t = settings_.now();
  const auto code = again(ctx);
  if (ctx.Done()) return "";
  if (code.empty()) {
    const auto now = settings_.now();
    w.last_check = now;
    w.rebuilds = 0;
    w.probe_fails = 0;
    w.last_handshake = 0;
    w.handshake_at = now;
    if (auto up = std::exchange(w.on_up, nullptr)) up();
    if (w.notice) board_.tell(*std::exchange(w.notice, std::nullopt));
    return "";
  }
  if (code == kTunnelFailed) return code;
  // Failures on an unsteady network are forgiven, however many.
  if (w.rebuilds >= kFinalRebuild && network.counts(ctx, t)) return code;
  ++w.rebuilds;
  return "";
}

std::string Connection::recover(const base::Context& ctx, Watch& w, Watcher& network) {
  auto code = rebuild(ctx, w, network);
  // After a failed try of a normal server, the stealth record may have gone stale meanwhile.
  if (code.empty() || code == kTunnelFailed || w.notice != ipc::Notice::kTryFailed || w.tried)
    return code;
  w.tried = true;
  code = reconnect(ctx, false, "");
  if (code == kNoAnswer) return kServerUnreachable;
  if (!code.empty()) return code;
  w.rebuilds = kFinalRebuild;
  return rebuild(ctx, w, network);
}

void Connection::stealthMove(Watch& w) {
  auto_rows_ = false;
  const auto cls = core_.Interface().first;
  std::string before;
  if (const auto start = board_.records().first) {
    const auto key = NetworkOf(*start, cls).key;
    before = proto::Kind(start->kinds, key, settings_.now(), StealthUntil(*start));
  }
  kinds([](const base::Time& t) { return proto::ToStealth(t); });
  // This session moved the network: no automatic try of a normal server may undo it.
  changed_ = true;
  if (before == proto::kNormal) w.notice = ipc::Notice::kAutoStealth;
}

std::string Connection::reconnect(const base::Context& ctx, bool through,
                                  const std::string& stealth) {
  board_.set(ipc::Status::kReasserting);
  const auto record = board_.records().second;
  if (!record) return kTunnelFailed;
  const auto& location = stealth.empty() ? record->location_id : stealth;
  const std::string kind = stealth.empty() ? record->kind : proto::kStealth;
  auto fetched = connect(ctx, location, kind, through);
  // The service had no server ready in time; one more ask usually finds one.
  if (!fetched.record && fetched.code == kProvisionTimeout) {
    fetched = connect(ctx, location, kind, through);
  }
  if (!fetched.record) return ReconnectCode(fetched.code);
  board_.use(std::move(fetched.record));
  return "";
}

std::string Connection::cutover(const base::Context& ctx, bool through) {
  const auto start = board_.records().first;
  if (!start || start->fallback.Empty()) return proto::kStealthAllowanceUsed;
  auto parsed = proto::ParseConnect(start->fallback.text);
  if (!parsed || parsed->kind != proto::kNormal) return proto::kStealthAllowanceUsed;
  auto fallback = std::make_shared<const proto::ConnectResult>(std::move(*parsed));
  // A fresh record is better, but the one the application kept will do.
  auto fetched = connect(ctx, fallback->location_id, proto::kNormal, through);
  const bool fresh = fetched.record && fetched.record->kind == proto::kNormal;
  board_.use(fresh ? std::move(fetched.record) : std::move(fallback));
  return "";
}

}  // namespace tunnel
