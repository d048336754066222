// The first connection of a session, with the automatic choice between normal and stealth
// servers, and the on-demand retry after the server became unreachable.
#include <utility>

#include "tunnel/network.h"
#include "tunnel/session.h"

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
  if (service_code == "NO_PLAN" || service_code == "PLAN_EXPIRED") return "PLAN_EXPIRED";
  if (service_code == "ACCOUNT_BLOCKED") return "ACCOUNT_BLOCKED";
  if (service_code == "UNAUTHENTICATED") return "TOKEN_INVALID";
  return kServerUnreachable;
}

// Clears the report marker when the method that set it returns.
struct AutoMarker {
  Session& s;
  AutoMarker(Session& session, bool on) : s(session) { s.setAuto(on); }
  ~AutoMarker() { s.setAuto(false); }
  AutoMarker(const AutoMarker&) = delete;
  AutoMarker& operator=(const AutoMarker&) = delete;
};

}  // namespace

bool PinnedNormal(const ipc::Start& start, Core& core, const base::Time& now) {
  const auto net = NetworkOf(start, core.Interface().first);
  return proto::PinnedNormal(start.kinds, net.key, now);
}

base::Time StealthUntil(const ipc::Start& start) {
  if (!start.automatic || start.automatic->stealth_until == 0) return {};
  return base::Time::FromUnix(start.automatic->stealth_until);
}

void Session::setChanged() {
  std::lock_guard lock(mu_);
  changed_ = true;
}

bool Session::changed() {
  std::lock_guard lock(mu_);
  return changed_;
}

bool Session::trying() {
  std::lock_guard lock(mu_);
  return trying_;
}

Seen Session::seen() {
  std::lock_guard lock(mu_);
  return {seen_, pid_, owner_};
}

void Session::kinds(const KindStep& step) {
  const auto cls = core_.Interface().first;
  std::lock_guard lock(mu_);
  if (!start_) return;
  const auto now = settings_.now();
  const auto key = NetworkOf(*start_, cls).key;
  const auto fallback = proto::Kind(start_->kinds, key, now, StealthUntil(*start_));
  auto list = proto::With(start_->kinds, key, fallback, step(now), now);
  auto copy = std::make_shared<ipc::Start>(*start_);
  copy->kinds = list;
  start_ = std::move(copy);
  batch_.kinds = std::move(list);
}

std::string Session::again(const base::Context& ctx) {
  set("reasserting");
  auto code = runOrder(ctx, true, nullptr, std::nullopt);
  if (code.empty()) set("connected");
  return code;
}

std::string Session::first(const base::Context& ctx) {
  const auto [start, record] = config();
  if (!start || !record) return kTunnelFailed;

  if (!start->automatic || record->kind != "normal") {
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
  Watcher network(*this, ctx);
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
      setChanged();
      tell("AUTO_NORMAL");
    } else if (a.dead_stealth.empty()) {
      kinds([](const base::Time& t) { return proto::Running("normal", t); });
    }
    return "";
  }
  // Only a failure on a steady network says that normal servers do not work here.
  if (code == kTunnelFailed || ctx.Done() || a.stealth.empty() || !network.counts(ctx, t0)) {
    return code;
  }

  AutoMarker marker(*this, !a.move_back);
  auto fetched = connect(ctx, a.stealth, "stealth", false);
  if (!fetched.record && fetched.code == kProvisionTimeout) {
    fetched = connect(ctx, a.stealth, "stealth", false);
  }
  if (ctx.Done()) return code;
  if (!fetched.record || fetched.record->kind != "stealth") return StopCode(fetched.code);

  use(fetched.record);
  code = runOrder(ctx, false, nullptr, std::nullopt);
  if (!code.empty()) return code;
  if (a.move_back) {
    kinds([](const base::Time& t) { return proto::BackFailed(t); });
  } else {
    kinds([](const base::Time& t) { return proto::ToStealth(t); });
    setChanged();
    tell("AUTO_STEALTH");
  }
  return "";
}

void Session::waitLook(const base::Context& ctx) {
  auto [child, source] = ctx.WithCancel();
  auto& box = rerun();
  box.Wake(source);
  settings_.sleep(child, settings_.tick / 10);
  box.Wake(std::nullopt);
}

std::pair<bool, std::string> Session::retry(const base::Context& ctx) {
  const auto on_demand = [this] {
    const auto start = config().first;
    return start && start->prefs.on_demand;
  };
  if (!on_demand()) return {false, kServerUnreachable};
  if (trying()) tell("TRY_FAILED");
  // A try the ended monitor never took is over with that notice; left queued, it would block
  // the next try and run later for a second notice.
  (void)tries().TryTake();
  setAuto(false);

  Watcher network(*this, ctx);
  auto back = network.look().second;
  int counted = 0;
  while (counted < kAttempts) {
    set("reasserting");
    const auto wait = scaled(counted == 0 ? kFirstWait : kLaterWait);
    auto until = settings_.now().Add(wait);
    while (settings_.now() < until) {
      if (!on_demand()) return {false, kServerUnreachable};
      const auto owner = seen();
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
      if (rerun().TryTake()) break;
      waitLook(ctx);
      if (ctx.Done()) return {false, ""};
      if (rerun().TryTake()) break;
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
