// A try of a normal server while the tunnel runs on a stealth one: asked for by the
// application, or made by the session itself when the stealth tunnel has been idle. A try
// that works keeps the normal tunnel; one that fails goes back to the stealth record.
#include <algorithm>
#include <utility>
#include <vector>

#include "proto/report.h"
#include "tunnel/monitor.h"
#include "tunnel/network.h"

namespace tunnel {
namespace {

using namespace std::chrono_literals;

// Scaled: how long the normal tunnel must keep carrying before the try counts as working,
// and the limit of the probe that says so.
constexpr std::chrono::nanoseconds kSettle = 10s;
constexpr std::chrono::nanoseconds kTryProbeLimit = 5s;
// Real time, stretched by the scale: the traffic samples the idle test reads.
constexpr std::chrono::nanoseconds kSampleSpan = 180s;

}  // namespace

std::string Connection::tryNormal(const base::Context& ctx, Watch& w, Watcher& network,
                                  const std::string& location) {
  const auto stealth = board_.records().second;
  const bool present = network.look().first;
  // A try needs a running stealth tunnel to come back to, on a network that is there.
  if (!present || w.rebuilds > 0 || !stealth || stealth->kind != proto::kStealth) {
    board_.tell(ipc::Notice::kTryVoid);
    return "";
  }

  const auto t = settings_.now();
  board_.set(ipc::Status::kReasserting);
  auto fetched = connect(ctx, location, proto::kNormal, true);
  if (!fetched.record && fetched.code == kProvisionTimeout) {
    fetched = connect(ctx, location, proto::kNormal, true);
  }
  if (ctx.Done()) return "";
  if (!fetched.record || fetched.record->kind != proto::kNormal) {
    const auto verdict = proto::SelfCheck({.code = fetched.code,
                                           .unreachable = fetched.code.empty(),
                                           .kind = stealth->kind,
                                           .quiet = true});
    if (verdict.action == proto::CheckAction::kStop) return verdict.code;
    board_.set(ipc::Status::kConnected);  // the stealth tunnel never stopped
    const bool counts = network.counts(ctx, t);
    if (ctx.Done()) return "";
    board_.tell(counts ? ipc::Notice::kTryNotFetched : ipc::Notice::kTryVoid);
    return "";
  }

  const auto normal = fetched.record;
  board_.use(normal);
  const bool automatic = board_.isAutoTry();
  AutoMarker marker(*this, automatic);
  Pending pending;
  auto code = runOrder(ctx, true, &pending, std::nullopt);
  if (ctx.Done()) return "";

  if (code.empty()) {
    // Up is not enough: some networks let a handshake through and then choke the flow.
    const bool settled = sleep(ctx, kSettle);
    const auto start = board_.records().first;
    const auto host = start ? probeHost(*start) : std::string();
    const bool carries =
        settled && !host.empty() && core_.Probe(ctx.WithTimeout(scaled(kTryProbeLimit)), host);
    if (ctx.Done()) return "";
    if (carries) {
      for (const auto& action : pending) action();
      const auto now = settings_.now();
      w.rebuilds = 0;
      w.last_check = now;
      w.probe_fails = 0;
      w.last_handshake = 0;
      w.handshake_at = now;
      board_.set(ipc::Status::kConnected);
      if (board_.isAutoTry()) {
        kinds([](const base::Time& at) { return proto::MovedBack(at); });
        changed_ = true;
      }
      board_.tell(ipc::Notice::kTryWorked);
      return "";
    }
    // The step that came up is reported failed after all and forgotten.
    const auto failed_at = settings_.now();
    pending.push_back([this, normal, failed_at] {
      const auto current = board_.records().first;
      if (!current) return;
      const auto net = NetworkOf(*current, core_.Interface().first);
      const auto step = proto::RememberedStep(current->memory, net.key, normal->kind, failed_at);
      if (!step) return;
      report(*normal, step->protocol, step->transport, false, failed_at, current->country,
             net.value);
      remember([key = net.key, kind = normal->kind](const proto::Memory& m, const base::Time& now) {
        return proto::Forget(m, key, kind, now);
      });
    });
    code = kServerUnreachable;
  }

  if (code == kTunnelFailed || network.counts(ctx, t)) {
    for (const auto& action : pending) action();
    auto_rows_ = false;
    if (board_.isAutoTry()) kinds([](const base::Time& at) { return proto::BackFailed(at); });
    board_.use(stealth);
    w.notice = ipc::Notice::kTryFailed;
    w.rebuilds = kFinalRebuild;
    w.tried = false;
    return recover(ctx, w, network);
  }
  // On an unsteady network the failure says nothing about normal servers: no trace.
  board_.use(stealth);
  w.rebuilds = 1;
  board_.tell(ipc::Notice::kTryVoid);
  return "";
}

std::string Connection::switchDuring(Watch& w) {
  const auto start = board_.records().first;
  if (!start || !start->automatic || !start->automatic->switch_during ||
      start->automatic->normal.empty()) {
    return "";
  }
  const auto counters = core_.Stats();
  const auto seen = board_.snapshot();
  const auto now = settings_.now();
  const std::int64_t total = seen.base_bytes + counters.up + counters.down;
  const auto stable = seen.stable_since;
  const auto& record = seen.records.second;
  const std::string kind = record ? record->kind : std::string();
  std::erase_if(w.samples, [&](const proto::Sample& s) { return now.Sub(s.at) > kSampleSpan; });
  w.samples.push_back({now, total});

  if (w.switch_tried || changed_ || seen.trying || kind != proto::kStealth ||
      seen.status != ipc::Status::kConnected) {
    return "";
  }
  if (w.have_entitlement &&
      (!w.entitlement.serving || w.entitlement.stealth_exhausted || w.entitlement.throttled)) {
    return "";
  }
  const auto net = NetworkOf(*start, core_.Interface().first);
  if (!proto::MayMoveBack(start->kinds, net.key, now, StealthUntil(*start))) return "";
  if (stable.IsZero() || now < stable) return "";

  // A test session runs its fixed waits faster by the scale; the idle windows stretch with it.
  const auto scale = std::max<std::int64_t>(settings_.scale, 1);
  const auto stretch = [&](const base::Time& at) { return stable.Add(at.Sub(stable) * scale); };
  std::vector<proto::Sample> stretched;
  for (const auto& s : w.samples) stretched.push_back({stretch(s.at), s.bytes});
  if (!proto::Idle(stretched, stable, stretch(now))) return "";
  return start->automatic->normal;
}

}  // namespace tunnel
