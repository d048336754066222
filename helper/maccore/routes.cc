/*
 * Picks at most one default route per family, writes marked static routes through it, and watches
 * for its loss. Set keeps a fixed order: stop the old follower, purge marked routes, choose hops,
 * write routes, start a new follower. The follower's reader thread only arms a timer; the check
 * runs from that timer, rereads the system's table and calls on_change if a hop is gone. A failed
 * read counts as an empty list, so a family may get no hop when choosing, and a hop may look gone
 * when checking.
 */
#include "maccore/routes.h"

#include <algorithm>
#include <cerrno>
#include <thread>

namespace maccore {
namespace {

bool IsTunnel(const sys::Link& link) { return link.name.starts_with("utun"); }

bool Forwards(const sys::Route& r) { return r.type == sys::RouteType::kUnicast && !r.link_down; }

std::optional<Hop> ChooseDefault(const std::vector<sys::Link>& links,
                                 const std::vector<sys::Route>& routes) {
  // The first candidate to pass wins. With defaults of metric 0 on utun3, 50 on a link that is
  // down and 100 on a usable link, the first two are skipped and the third is returned.
  for (const sys::Route* r : sys::ByPreference(routes)) {
    if (!r->IsDefault() || !Forwards(*r)) continue;
    const sys::Link* link = sys::FindLink(links, r->index);
    if (link == nullptr || !link->up || link->loopback || IsTunnel(*link)) continue;
    if (!r->gateway.Valid() && !link->point_to_point) continue;
    return Hop{.index = r->index, .gateway = r->gateway};
  }
  return std::nullopt;
}

template <typename T>
T ValueOr(base::Result<T> r) {
  return r ? std::move(*r) : T{};
}

}  // namespace

Hops ChooseDefaults(const std::vector<sys::Link>& links, const std::vector<sys::Route>& v4,
                    const std::vector<sys::Route>& v6) {
  return {.v4 = ChooseDefault(links, v4), .v6 = ChooseDefault(links, v6)};
}

Hops Defaults(sys::RouteTable& table) {
  return ChooseDefaults(ValueOr(table.Links()), ValueOr(table.Routes(sys::Family::kV4)),
                        ValueOr(table.Routes(sys::Family::kV6)));
}

bool HopPresent(const std::vector<sys::Link>& links, const std::vector<sys::Route>& v4,
                const std::vector<sys::Route>& v6, const Hop& hop) {
  const sys::Link* link = sys::FindLink(links, hop.index);
  if (link == nullptr || !link->up) return false;
  // The gateway must match too: a default route that stays on the interface but moves to another
  // gateway counts as gone.
  const auto same = [&](const sys::Route& r) {
    return r.index == hop.index && r.IsDefault() && Forwards(r) && r.gateway == hop.gateway;
  };
  return std::ranges::any_of(v4, same) || std::ranges::any_of(v6, same);
}

bool Present(sys::RouteTable& table, const Hop& hop) {
  auto links = table.Links();
  if (!links) return false;
  return HopPresent(*links, ValueOr(table.Routes(sys::Family::kV4)),
                    ValueOr(table.Routes(sys::Family::kV6)), hop);
}

std::optional<sys::Route> RouteFor(const base::Prefix& prefix, const Hops& hops) {
  if (!prefix.Valid()) return std::nullopt;
  if (prefix.addr.Is6() && prefix.bits != 128) return std::nullopt;
  const auto& hop = prefix.addr.Is6() ? hops.v6 : hops.v4;
  if (!hop) return std::nullopt;
  return sys::Route{.dst = prefix.Masked(),
                    .gateway = hop->gateway,
                    .index = hop->index,
                    .table = sys::kMainTable,
                    .protocol = kRouteMark,
                    .type = sys::RouteType::kUnicast};
}

std::error_code Write(sys::RouteTable& table, bool add, const sys::Route& route) {
  const std::error_code e = add ? table.Add(route) : table.Delete(route);
  // Routing calls report a missing route as ESRCH, which reads here as no_such_process.
  if (e == std::errc::file_exists || e == std::errc::no_such_process) return {};
  return e;
}

void PurgeRoutes(sys::RouteTable& table) {
  for (const auto family : {sys::Family::kV4, sys::Family::kV6}) {
    for (const auto& r : ValueOr(table.Routes(family))) {
      if (r.protocol == kRouteMark) (void)Write(table, false, r);
    }
  }
}

// Reads change events on a thread of its own and, once they settle, checks the hops.
class Routes::Follower : public std::enable_shared_from_this<Follower> {
 public:
  Follower(sys::RouteTable& table, base::Timers& timers, std::unique_ptr<sys::RouteEvents> events,
           Hops hops, std::function<void()> on_change)
      : table_(table),
        timers_(timers),
        events_(std::move(events)),
        hops_(std::move(hops)),
        on_change_(std::move(on_change)) {}
  ~Follower() { Stop(); }
  Follower(const Follower&) = delete;
  Follower& operator=(const Follower&) = delete;

  // Kept out of the constructor because Run uses weak_from_this, which is empty until a shared_ptr
  // owns the object.
  void Start() {
    reader_ = std::jthread([this] { Run(); });
  }

  // Never called on the reader's thread, which calls nothing outside this class.
  void Stop() {
    {
      // Setting off_ and cancelling under one lock means a reader already past Next cannot arm
      // another timer afterwards.
      std::lock_guard lock(mu_);
      off_ = true;
      if (timer_ != 0) timers_.Cancel(timer_);
      timer_ = 0;
    }
    // The lock is released by now: the reader takes it for each event, so joining while holding it
    // could wait forever.
    events_->Close();
    if (reader_.joinable()) reader_.join();
  }

 private:
  void Run() {
    while (events_->Next()) {
      std::lock_guard lock(mu_);
      if (off_) return;
      // Each event restarts the wait: events at 0, 1 and 1.5 seconds lead to one check at 3.5.
      if (timer_ != 0) timers_.Cancel(timer_);
      // The timer holds the follower only weakly: one that has been dropped checks nothing.
      timer_ = timers_.After(kSettle, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->Check();
      });
    }
  }

  void Check() {
    {
      // Held only for this test. A callback that calls Set reaches Stop, which takes mu_ again and
      // would deadlock if it were still held.
      std::lock_guard lock(mu_);
      if (off_ || !on_change_) return;
    }
    for (const auto& hop : {hops_.v4, hops_.v6}) {
      if (hop && !Present(table_, *hop)) {
        on_change_();
        return;
      }
    }
  }

  sys::RouteTable& table_;
  base::Timers& timers_;
  const std::unique_ptr<sys::RouteEvents> events_;
  const Hops hops_;
  const std::function<void()> on_change_;
  std::mutex mu_;  // guards off_ and timer_; the timers' lock is taken inside it
  bool off_ = false;
  base::Timers::Id timer_ = 0;
  std::jthread reader_;
};

Routes::~Routes() {
  std::lock_guard lock(ops_);
  if (follow_) follow_->Stop();
}

void Routes::Set(const std::vector<base::Prefix>& prefixes, std::function<void()> on_change) {
  std::lock_guard lock(ops_);
  if (follow_) {
    // Stopped before the purge, so that our own deletions do not arm its timer.
    follow_->Stop();
    follow_.reset();
  }
  PurgeRoutes(table_);
  if (prefixes.empty()) return;
  // Read after the purge, so that a zero-length prefix we wrote earlier cannot be chosen as the
  // system's default route.
  const Hops hops = Defaults(table_);
  for (const auto& prefix : prefixes) {
    if (auto route = RouteFor(prefix, hops)) (void)Write(table_, true, *route);
  }
  auto events = table_.Watch();
  if (!events) return;
  follow_ =
      std::make_shared<Follower>(table_, timers_, std::move(events), hops, std::move(on_change));
  follow_->Start();
}

}  // namespace maccore
