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

constexpr char kStealthAllowanceUsed[] = "STEALTH_ALLOWANCE_USED";

// A connect error as the stop code of a refetch.
std::string ReconnectCode(const std::string& service_code) {
  if (service_code.empty()) return kNoAnswer;
  if (service_code == "NO_PLAN" || service_code == "PLAN_EXPIRED") return "PLAN_EXPIRED";
  if (service_code == "ACCOUNT_BLOCKED") return service_code;
  if (service_code == "UNAUTHENTICATED") return "TOKEN_INVALID";
  if (service_code == "MACHINE_FULL" || service_code == "LOCATION_UNAVAILABLE" ||
      service_code == kStealthAllowanceUsed) {
    return service_code;
  }
  return kServerUnreachable;
}

}  // namespace

std::string Session::monitor(const base::Context& ctx) {
  Watcher network(*this, ctx);
  Watch w;
  w.handshake_at = w.last_check = settings_.now();
  auto& rerun_box = rerun();
  auto& tries_box = tries();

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
    std::shared_ptr<const ipc::Start> start;
    std::string protocol;
    Seen owner;
    {
      std::lock_guard lock(mu_);
      const auto now = settings_.now();
      if (now.Sub(began) > kSleptTicks * settings_.tick) seen_ = now;
      owner = {seen_, pid_, owner_};
      protocol = protocol_;
      start = start_;
    }
    if (!start) return "";
    if (settings_.now().Sub(owner.at) > settings_.lease && !core_.Alive(owner.pid, owner.owner)) {
      return "";  // the application is gone: end quietly
    }

    const auto [present, back] = network.look();
    if (!present) {
      set("reasserting");
      continue;
    }
    if (back != w.last_back) {
      // A new network, or the machine woke: what was seen before says nothing now.
      w.last_back = back;
      w.last_check = w.handshake_at = settings_.now();
      w.probe_fails = 0;
      if (w.rebuilds == 0) set("connected");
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
    if (auto location = switchDuring(w); !location.empty() && claimTry()) {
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

bool Session::claimTry() {
  // The application's own try, asked for since the samples were read, goes first.
  std::lock_guard lock(mu_);
  if (trying_) return false;
  trying_ = auto_try_ = true;
  return true;
}

bool Session::healthy(const base::Context& ctx, Watch& w, Watcher& network, const ipc::Start& start,
                      const std::string& protocol) {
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

std::string Session::checkEntitlement(const base::Context& ctx, Watch& w, Watcher& network,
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

  const auto [start, record] = config();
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
      w.notice = "STEALTH_SWITCH";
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
  setAuto(!stealth.empty());
  auto code = reconnect(ctx, false, stealth);
  w.on_up = nullptr;
  if (!stealth.empty() && code.empty()) {
    w.on_up = [this, &w] { stealthMove(w); };
  } else {
    setAuto(false);
  }
  if (code == kNoAnswer) {
    // Silence on a network that is still finding its feet is no verdict: ask again later.
    return network.counts(ctx, t) ? kServerUnreachable : "";
  }
  if (!code.empty()) return code;
  w.rebuilds = kFinalRebuild;
  return rebuild(ctx, w, network);
}

std::string Session::rebuild(const base::Context& ctx, Watch& w, Watcher& network) {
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
    if (!w.notice.empty()) tell(std::exchange(w.notice, std::string()));
    return "";
  }
  if (code == kTunnelFailed) return code;
  // Failures on an unsteady network are forgiven, however many.
  if (w.rebuilds >= kFinalRebuild && network.counts(ctx, t)) return code;
  ++w.rebuilds;
  return "";
}

std::string Session::recover(const base::Context& ctx, Watch& w, Watcher& network) {
  auto code = rebuild(ctx, w, network);
  // After a failed try of a normal server, the stealth record may have gone stale meanwhile.
  if (code.empty() || code == kTunnelFailed || w.notice != "TRY_FAILED" || w.tried) return code;
  w.tried = true;
  code = reconnect(ctx, false, "");
  if (code == kNoAnswer) return kServerUnreachable;
  if (!code.empty()) return code;
  w.rebuilds = kFinalRebuild;
  return rebuild(ctx, w, network);
}

void Session::stealthMove(Watch& w) {
  setAuto(false);
  const auto cls = core_.Interface().first;
  std::string before;
  {
    std::lock_guard lock(mu_);
    if (start_) {
      const auto key = NetworkOf(*start_, cls).key;
      before = proto::Kind(start_->kinds, key, settings_.now(), StealthUntil(*start_));
    }
  }
  kinds([](const base::Time& t) { return proto::ToStealth(t); });
  // This session moved the network: no automatic try of a normal server may undo it.
  setChanged();
  if (before == proto::kNormal) w.notice = "AUTO_STEALTH";
}

std::string Session::reconnect(const base::Context& ctx, bool through, const std::string& stealth) {
  set("reasserting");
  const auto record = config().second;
  if (!record) return kTunnelFailed;
  const auto& location = stealth.empty() ? record->location_id : stealth;
  const std::string kind = stealth.empty() ? record->kind : proto::kStealth;
  auto fetched = connect(ctx, location, kind, through);
  // The service had no server ready in time; one more ask usually finds one.
  if (!fetched.record && fetched.code == kProvisionTimeout) {
    fetched = connect(ctx, location, kind, through);
  }
  if (!fetched.record) return ReconnectCode(fetched.code);
  use(std::move(fetched.record));
  return "";
}

std::string Session::cutover(const base::Context& ctx, bool through) {
  const auto start = config().first;
  if (!start || start->fallback.Empty()) return kStealthAllowanceUsed;
  auto parsed = proto::ParseConnect(start->fallback.text);
  if (!parsed || parsed->kind != proto::kNormal) return kStealthAllowanceUsed;
  auto fallback = std::make_shared<const proto::ConnectResult>(std::move(*parsed));
  // A fresh record is better, but the one the application kept will do.
  auto fetched = connect(ctx, fallback->location_id, proto::kNormal, through);
  const bool fresh = fetched.record && fetched.record->kind == proto::kNormal;
  use(fresh ? std::move(fetched.record) : std::move(fallback));
  return "";
}

}  // namespace tunnel
