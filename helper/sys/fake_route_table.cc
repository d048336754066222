/*
 * Plays the part of the kernel's route table in memory. The table and every event reader it hands
 * out hold the same Shared block, and each access takes its mutex, so a test may drive the table
 * from one thread while others read it. Add and Delete log the attempt first, then look for a
 * scripted failure, and only then edit the list that Routes filters. Watch registers a
 * subscription whose pending count Notify raises and Next lowers, both sleeping on one condition
 * variable. Changing links or routes wakes no reader: that takes a Notify.
 */
#include "sys/fake_route_table.h"

#include <algorithm>
#include <cerrno>

namespace sys {

// Everything under one lock, shared with the subscriptions so that they may outlive the table.
struct FakeRouteTable::Shared {
  // State of one reader: `pending` counts changes reported but not yet taken, and `waiting` is
  // true while Next sleeps for another.
  struct Subscription {
    int pending = 0;
    bool waiting = false;
    bool closed = false;
  };

  mutable std::mutex mu;
  std::condition_variable changed;
  std::vector<Link> links;
  std::vector<Route> routes;
  std::map<base::Prefix, std::error_code> failing;
  bool fail_reads = false;
  bool fail_watch = false;
  std::vector<std::string> writes;
  int reads = 0;
  std::vector<std::shared_ptr<Subscription>> subs;
};

class FakeRouteTable::Events final : public RouteEvents {
 public:
  Events(std::shared_ptr<Shared> s, std::shared_ptr<Shared::Subscription> sub)
      : s_(std::move(s)), sub_(std::move(sub)) {}
  ~Events() override { Close(); }

  bool Next() override {
    std::unique_lock lock(s_->mu);
    sub_->waiting = true;
    // A Notify may be sleeping until this reader comes back, so it must recheck now that `waiting`
    // is true.
    s_->changed.notify_all();
    s_->changed.wait(lock, [&] { return sub_->pending > 0 || sub_->closed; });
    sub_->waiting = false;
    // Closing wins over changes still pending: they are never delivered.
    if (sub_->closed) return false;
    --sub_->pending;
    return true;
  }

  void Close() override {
    std::lock_guard lock(s_->mu);
    sub_->closed = true;
    // Erasing by value makes a second Close, such as the destructor's after an explicit one, find
    // nothing to remove.
    std::erase(s_->subs, sub_);
    s_->changed.notify_all();
  }

 private:
  std::shared_ptr<Shared> s_;
  std::shared_ptr<Shared::Subscription> sub_;
};

FakeRouteTable::FakeRouteTable() : s_(std::make_shared<Shared>()) {}
FakeRouteTable::~FakeRouteTable() = default;

void FakeRouteTable::SetLinks(std::vector<Link> links) {
  std::lock_guard lock(s_->mu);
  s_->links = std::move(links);
}

void FakeRouteTable::SetRoutes(std::vector<Route> routes) {
  std::lock_guard lock(s_->mu);
  s_->routes = std::move(routes);
}

std::vector<Route> FakeRouteTable::RoutesNow() const {
  std::lock_guard lock(s_->mu);
  return s_->routes;
}

void FakeRouteTable::FailWrites(const base::Prefix& dst, std::error_code error) {
  std::lock_guard lock(s_->mu);
  // A later call for the same prefix replaces the error. An empty error_code stays a match too:
  // the write then reports success but changes no route.
  s_->failing[dst] = error;
}

void FakeRouteTable::FailReads(bool fail) {
  std::lock_guard lock(s_->mu);
  s_->fail_reads = fail;
}

void FakeRouteTable::FailWatch(bool fail) {
  std::lock_guard lock(s_->mu);
  s_->fail_watch = fail;
}

std::vector<std::string> FakeRouteTable::Writes() const {
  std::lock_guard lock(s_->mu);
  return s_->writes;
}

void FakeRouteTable::ClearWrites() {
  std::lock_guard lock(s_->mu);
  s_->writes.clear();
}

int FakeRouteTable::Reads() const {
  std::lock_guard lock(s_->mu);
  return s_->reads;
}

int FakeRouteTable::Watching() const {
  std::lock_guard lock(s_->mu);
  return static_cast<int>(s_->subs.size());
}

bool FakeRouteTable::Notify(std::chrono::milliseconds limit) {
  std::unique_lock lock(s_->mu);
  // A copy, because the wait below releases the lock and Close may then erase from the shared
  // list. Subscriptions opened during the wait are not waited for, and with none open the result
  // is true at once.
  const auto subs = s_->subs;
  for (const auto& sub : subs) ++sub->pending;
  s_->changed.notify_all();
  // A count back at 0 is not enough. The reader takes the change with `waiting` false, and the
  // condition holds only once it calls Next again, so its work on the change is finished when this
  // returns true.
  return s_->changed.wait_for(lock, limit, [&] {
    return std::ranges::all_of(
        subs, [](const auto& sub) { return sub->closed || (sub->pending == 0 && sub->waiting); });
  });
}

base::Result<std::vector<Link>> FakeRouteTable::Links() {
  std::lock_guard lock(s_->mu);
  // Counted before the failure check, so failed reads count as well.
  ++s_->reads;
  if (s_->fail_reads) return base::Fail("netlink: receive: Operation not permitted");
  return s_->links;
}

base::Result<std::vector<Route>> FakeRouteTable::Routes(Family family) {
  std::lock_guard lock(s_->mu);
  ++s_->reads;
  if (s_->fail_reads) return base::Fail("netlink: receive: Operation not permitted");
  std::vector<Route> out;
  std::ranges::copy_if(s_->routes, std::back_inserter(out),
                       [family](const Route& r) { return r.family() == family; });
  return out;
}

std::error_code FakeRouteTable::Add(const Route& route) {
  std::lock_guard lock(s_->mu);
  s_->writes.push_back("add " + Describe(route));
  // Looked up by destination alone, so one entry covers that prefix in every table and with every
  // metric.
  if (auto it = s_->failing.find(route.dst); it != s_->failing.end()) return it->second;
  // As the kernel does for an exclusive create: one route per destination, table and metric.
  const bool there = std::ranges::any_of(s_->routes, [&](const Route& r) {
    return r.dst == route.dst && r.table == route.table && r.metric == route.metric;
  });
  if (there) return std::make_error_code(std::errc::file_exists);
  s_->routes.push_back(route);
  return {};
}

std::error_code FakeRouteTable::Delete(const Route& route) {
  std::lock_guard lock(s_->mu);
  s_->writes.push_back("delete " + Describe(route));
  if (auto it = s_->failing.find(route.dst); it != s_->failing.end()) return it->second;
  // Fields left empty in the request match any value, as in the kernel.
  const auto it = std::ranges::find_if(s_->routes, [&](const Route& r) {
    return r.dst == route.dst && r.table == route.table &&
           (route.protocol == 0 || r.protocol == route.protocol) &&
           (route.index == 0 || r.index == route.index) &&
           (!route.gateway.Valid() || r.gateway == route.gateway) &&
           (route.metric == 0 || r.metric == route.metric);
  });
  if (it == s_->routes.end()) return std::make_error_code(std::errc::no_such_process);
  // One route goes per call, the first match in list order: with metrics 100 and 200 stored in
  // that order, a request with metric 0 removes the 100 one.
  s_->routes.erase(it);
  return {};
}

std::unique_ptr<RouteEvents> FakeRouteTable::Watch() {
  std::lock_guard lock(s_->mu);
  if (s_->fail_watch) return nullptr;
  auto sub = std::make_shared<Shared::Subscription>();
  s_->subs.push_back(sub);
  return std::make_unique<Events>(s_, std::move(sub));
}

}  // namespace sys
