// The step runner: starts each protocol step's engine in turn until one carries traffic,
// reporting every attempt and keeping the protocol memory in line with what worked.
#include "tunnel/steps.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "proto/report.h"
#include "tunnel/road.h"

namespace tunnel {
namespace {

using namespace std::chrono_literals;

// A start that fails this fast is tried once more: engines refuse now and then while the
// previous one is still letting go of its interface. Real time, never scaled.
constexpr std::chrono::nanoseconds kRestartWindow = 5s;
constexpr std::chrono::nanoseconds kRestartPause = 1s;

// How long a started tunnel may take to carry traffic, from the start or, for WireGuard,
// in total; a pinned step has no other step to fall back on, so it gets longer.
constexpr std::chrono::nanoseconds kBudget = 8s;
constexpr std::chrono::nanoseconds kPinnedBudget = 13s;
constexpr std::chrono::nanoseconds kHandshakeLimit = 5s;
constexpr std::chrono::nanoseconds kPinnedHandshakeLimit = 10s;
// Probing after a handshake, when the step is not pinned.
constexpr std::chrono::nanoseconds kAfterHandshake = 3s;
constexpr std::chrono::nanoseconds kHandshakePoll = 100ms;
constexpr std::chrono::nanoseconds kFirstHandshakePoll = 2ms;
constexpr std::chrono::nanoseconds kProbeLimit = 4s;
constexpr std::chrono::nanoseconds kProbePause = 300ms;

// The earlier of `from` + `d` and the deadline.
base::Time Limit(const base::Time& from, std::chrono::nanoseconds d,
                 const std::optional<base::Time>& deadline) {
  const auto limit = from.Add(d);
  return deadline && *deadline < limit ? *deadline : limit;
}

}  // namespace

std::chrono::nanoseconds HandshakeWait(std::chrono::nanoseconds elapsed) {
  if (elapsed < std::chrono::nanoseconds::zero()) elapsed = {};
  for (auto look = kFirstHandshakePoll; look < kHandshakePoll; look *= 2) {
    if (look > elapsed) return look - elapsed;
  }
  return kHandshakePoll - elapsed % kHandshakePoll;
}

Network NetworkOf(const ipc::Start& start, std::string_view interface_class) {
  Network n;
  const std::string cls(interface_class);
  if (const auto it = start.networks.find(cls); it != start.networks.end()) n.value = it->second;
  n.key = cls + "|" + (n.value.empty() ? std::string("none") : n.value);
  return n;
}

std::chrono::nanoseconds Connection::scaled(std::chrono::nanoseconds d) const {
  return Scaled(settings_, d);
}

bool Connection::sleep(const base::Context& ctx, std::chrono::nanoseconds d) {
  return settings_.sleep(ctx, scaled(d));
}

std::string Connection::probeHost(const ipc::Start& start) const {
  const auto order = start.hosts.Order(settings_.now());
  return order.empty() ? std::string() : order.front();
}

void Connection::foldCounters() { board_.fold(core_.Stats()); }

void Connection::remember(const MemoryChange& change) {
  board_.amend([&](ipc::Start& start, ipc::Batch&) {
    start.memory = change(start.memory, settings_.now());
  });
}

std::string Connection::runOrder(const base::Context& ctx, bool rerun, Pending* pending,
                                 std::optional<base::Time> deadline) {
  const auto current = board_.records();
  const auto& start = current.first;
  const auto& record = current.second;
  if (!start || !record) return kTunnelFailed;
  const auto net = NetworkOf(*start, core_.Interface().first);
  const auto remembered =
      proto::RememberedStep(start->memory, net.key, record->kind, settings_.now());
  const auto order = proto::Steps(record->kind, start->prefs.protocol, record->order, remembered);

  if (rerun) foldCounters();
  board_.setProtocol("");
  std::string code = kTunnelFailed;
  // Re-runs replace a tunnel that was up: nothing may leak while the next one starts.
  const bool gate = rerun || start->prefs.kill_switch;

  for (const auto& s : order.steps) {
    if (ctx.Done() || (deadline && !(settings_.now() < *deadline))) return code;
    auto how = step(s, *start, *record);
    if (!how) continue;
    if (gate) {
      if (auto r = core_.Gate(true); !r) {
        Log("gate", &r.error());
        return kTunnelFailed;
      }
    }
    core_.Stop();
    routes(*start, how->server);

    const auto t0 = settings_.now();
    auto started = how->start();
    if (!started && settings_.now().Sub(t0) < kRestartWindow && sleep(ctx, kRestartPause)) {
      started = how->start();
    }
    if (!started) {
      Log("start " + s.protocol, &started.error());
      continue;
    }
    if (gate) (void)core_.Gate(false);

    const bool up = waitUp(ctx, s, order.pinned, *start, settings_.now(), deadline);
    if (ctx.Done()) return code;  // cut short: no report, no memory change

    const auto at = settings_.now();
    auto emit = [this, record, s, up, at, country = start->country, network = net.value] {
      report(*record, s.protocol, s.transport, up, at, country, network);
    };
    MemoryChange change;
    if (up) {
      change = [s, key = net.key, kind = record->kind](const proto::Memory& m,
                                                       const base::Time& now) {
        return proto::Remember(m, s, key, kind, now);
      };
    } else if (remembered == s) {
      change = [key = net.key, kind = record->kind](const proto::Memory& m, const base::Time& now) {
        return proto::Forget(m, key, kind, now);
      };
    }
    if (!pending) {
      emit();
      if (change) remember(change);
    } else {
      if (up) {
        emit();
      } else {
        pending->push_back(std::move(emit));
      }
      if (change) pending->push_back([this, change] { remember(change); });
    }

    if (up) {
      board_.setProtocol(s.protocol);
      return "";
    }
    code = kServerUnreachable;
  }
  return code;
}

std::optional<StepStart> Connection::step(const proto::Step& s, const ipc::Start& start,
                                          const proto::ConnectResult& record) {
  const auto normal = proto::Normalized(s);
  const bool kill_switch = start.prefs.kill_switch;
  if (normal == proto::WireGuardStep()) {
    if (!record.wireguard) return std::nullopt;
    const auto& part = *record.wireguard;
    return StepStart{part.Server(),
                     [this, part, key = start.account.private_key,
                      adapter = part.Adapter(kAdapterName, kill_switch)]() -> base::Result<void> {
                       auto text = part.UAPI(key);
                       if (!text) return std::unexpected(text.error());
                       return core_.StartWireGuard(*text, adapter);
                     }};
  }
  const std::optional<proto::Xray>* part = nullptr;
  if (normal == proto::VlessRawStep()) part = &record.xray;
  if (normal == proto::VlessXhttpStep()) part = &record.xray_xhttp;
  if (!part || !*part) return std::nullopt;
  return StepStart{(*part)->Server(),
                   [this, xray = **part, adapter = (*part)->Adapter(kAdapterName, kill_switch)] {
                     return core_.StartXray(xray, adapter);
                   }};
}

bool Connection::waitUp(const base::Context& ctx, const proto::Step& s, bool pinned,
                        const ipc::Start& start, base::Time t0,
                        std::optional<base::Time> deadline) {
  auto budget = scaled(pinned ? kPinnedBudget : kBudget);
  if (s.protocol == proto::kWireGuard) {
    // No probe can pass before the first handshake; waiting for it is cheaper.
    const auto limit =
        Limit(t0, scaled(pinned ? kPinnedHandshakeLimit : kHandshakeLimit), deadline);
    // The session clock may be the wall clock: the steady limit keeps a clock that jumps
    // back from stretching the wait.
    const auto bounded = ctx.WithTimeout(limit.Sub(settings_.now()));
    while (core_.Stats().handshake <= 0) {
      const auto now = settings_.now();
      const auto left = limit.Sub(now);
      if (left <= std::chrono::nanoseconds::zero()) return false;
      const auto wait = scaled(HandshakeWait(now.Sub(t0) * settings_.scale));
      if (!settings_.sleep(bounded, std::min(wait, left))) return false;
    }
    const auto seen = settings_.now();
    // A pinned step keeps its whole budget from the start; another probes a little longer.
    budget = pinned ? budget - seen.Sub(t0) : scaled(kAfterHandshake);
    t0 = seen;
  }
  return probeUntil(ctx, probeHost(start), Limit(t0, budget, deadline));
}

bool Connection::probeUntil(const base::Context& ctx, const std::string& host, base::Time limit) {
  if (host.empty()) return false;
  const auto bounded = ctx.WithTimeout(limit.Sub(settings_.now()));
  while (!bounded.Done()) {
    const auto left = limit.Sub(settings_.now());
    if (left <= std::chrono::nanoseconds::zero()) return false;
    if (core_.Probe(bounded.WithTimeout(std::min(scaled(kProbeLimit), left)), host)) return true;
    const auto rest = limit.Sub(settings_.now());
    if (rest <= std::chrono::nanoseconds::zero()) return false;
    settings_.sleep(bounded, std::min(scaled(kProbePause), rest));
  }
  return false;
}

}  // namespace tunnel
