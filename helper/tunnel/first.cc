// The first connection of a session, with the automatic choice between normal and stealth
// servers, and the on-demand retry after the server became unreachable.
#include <utility>

#include "tunnel/network.h"
#include "tunnel/road.h"

namespace tunnel {
namespace {

using namespace std::chrono_literals;

// How long a move back to normal may take before the network stays on stealth.
constexpr std::chrono::nanoseconds kMoveBack = 13s;
// The on-demand waits before the first counted attempt and before each later one.
constexpr std::chrono::nanoseconds kFirstWait = 15s;
constexpr std::chrono::nanoseconds kLaterWait = 30s;
constexpr int kAttempts = 3;

// A connect error at the stealth fallback as the session's stop code.
std::string StopCode(const std::string& service_code) {
  if (service_code == proto::kNoPlan || service_code == proto::kPlanExpired) {
    return proto::kPlanExpired;
  }
  if (service_code == proto::kAccountBlocked) return proto::kAccountBlocked;
  if (service_code == proto::kUnauthenticated) return proto::kTokenInvalid;
  return kServerUnreachable;
}

}  // namespace

bool PinnedNormal(const ipc::Start& start, Core& core, const base::Time& now) {
  const auto net = NetworkOf(start, core.Interface().first);
  return proto::PinnedNormal(start.kinds, net.key, now);
}

base::Time StealthUntil(const ipc::Start& start) {
  if (!start.automatic || start.automatic->stealth_until == 0) return {};
  return base::Time::FromUnix(start.automatic->stealth_until);
}

void Connection::kinds(const KindStep& step) {
  const auto cls = core_.Interface().first;
  board_.amend([&](ipc::Start& start, ipc::Batch& batch) {
    const auto now = settings_.now();
    const auto key = NetworkOf(start, cls).key;
    const auto fallback = proto::Kind(start.kinds, key, now, StealthUntil(start));
    start.kinds = proto::With(start.kinds, key, fallback, step(now), now);
    batch.kinds = start.kinds;
  });
}

std::string Connection::again(const base::Context& ctx) {
  board_.set(ipc::Status::kReasserting);
  auto code = runOrder(ctx, true, nullptr, std::nullopt);
  if (code.empty()) board_.set(ipc::Status::kConnected);
  return code;
}

std::string Connection::first(const base::Context& ctx) {
  const auto [start, record] = board_.records();
  if (!start || !record) return kTunnelFailed;

  if (!start->automatic || record->kind != proto::kNormal) {
    std::string code;
    {
      AutoMarker marker(*this, start->auto_rows);
      code = runOrder(ctx, false, nullptr, std::nullopt);
    }
    if (start->automatic && code.empty()) {
      kinds([kind = record->kind](const base::Time& t) { return proto::Running(kind, t); });
    }
    return code;
  }

  const auto& a = *start->automatic;
  Watcher network(board_, ctx);
  const auto t0 = settings_.now();
  std::optional<base::Time> deadline;
  if (a.move_back) deadline = t0.Add(scaled(kMoveBack));
  std::string code;
  {
    AutoMarker marker(*this, a.move_back);
    code = runOrder(ctx, false, nullptr, deadline);
  }
  if (code.empty()) {
    if (a.move_back) {
      kinds([](const base::Time& t) { return proto::MovedBack(t); });
      changed_ = true;
      board_.tell(ipc::Notice::kAutoNormal);
    } else if (a.dead_stealth.empty()) {
      kinds([](const base::Time& t) { return proto::Running(proto::kNormal, t); });
    }
    return "";
  }
  // Only a failure on a steady network says that normal servers do not work here.
  if (code == kTunnelFailed || ctx.Done() || a.stealth.empty() || !network.counts(ctx, t0)) {
    return code;
  }

  AutoMarker marker(*this, !a.move_back);
  auto fetched = connect(ctx, a.stealth, proto::kStealth, false);
  if (!fetched.record && fetched.code == kProvisionTimeout) {
    fetched = connect(ctx, a.stealth, proto::kStealth, false);
  }
  if (ctx.Done()) return code;
  if (!fetched.record || fetched.record->kind != proto::kStealth) return StopCode(fetched.code);

  board_.use(fetched.record);
  code = runOrder(ctx, false, nullptr, std::nullopt);
  if (!code.empty()) return code;
  if (a.move_back) {
    kinds([](const base::Time& t) { return proto::BackFailed(t); });
  } else {
    kinds([](const base::Time& t) { return proto::ToStealth(t); });
    changed_ = true;
    board_.tell(ipc::Notice::kAutoStealth);
  }
  return "";
}

void Connection::waitLook(const base::Context& ctx) {
  auto [child, source] = ctx.WithCancel();
  rerun_->Wake(source);
  settings_.sleep(child, settings_.tick / 10);
  rerun_->Wake(std::nullopt);
}

std::pair<bool, std::string> Connection::retry(const base::Context& ctx) {
  const auto on_demand = [this] {
    const auto start = board_.records().first;
    return start && start->prefs.on_demand;
  };
  if (!on_demand()) return {false, kServerUnreachable};
  if (board_.snapshot().trying) board_.tell(ipc::Notice::kTryFailed);
  // A try the ended monitor never took is over with that notice; left queued, it would block
  // the next try and run later for a second notice.
  (void)tries_->TryTake();
  auto_rows_ = false;

  Watcher network(board_, ctx);
  auto back = network.look().second;
  int counted = 0;
  while (counted < kAttempts) {
    board_.set(ipc::Status::kReasserting);
    const auto wait = scaled(counted == 0 ? kFirstWait : kLaterWait);
    auto until = settings_.now().Add(wait);
    while (settings_.now() < until) {
      if (!on_demand()) return {false, kServerUnreachable};
      const auto owner = board_.snapshot().owner;
      if (settings_.now().Sub(owner.at) > settings_.lease && !core_.Alive(owner.pid, owner.owner)) {
        return {false, ""};  // the application is gone: end quietly
      }
      const auto [present, since] = network.look();
      if (!present) {
        until = settings_.now().Add(wait);  // time without a network does not count
      } else if (since != back) {
        back = since;
        break;  // the network came back: try at once
      }
      if (rerun_->TryTake()) break;
      waitLook(ctx);
      if (ctx.Done()) return {false, ""};
      if (rerun_->TryTake()) break;
    }

    const auto t = settings_.now();
    const auto code = again(ctx);
    if (ctx.Done()) return {false, ""};
    if (code.empty()) return {true, ""};
    if (code == kTunnelFailed) return {false, code};
    if (network.counts(ctx, t)) ++counted;
  }
  return {false, kServerUnreachable};
}

}  // namespace tunnel
