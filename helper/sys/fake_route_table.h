// A RouteTable for tests: links and routes in memory, failures and change events on demand.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sys/route_table.h"

namespace sys {

class FakeRouteTable final : public RouteTable {
 public:
  FakeRouteTable();
  ~FakeRouteTable() override;

  void SetLinks(std::vector<Link> links);
  // Replaces the routes of both families.
  void SetRoutes(std::vector<Route> routes);
  [[nodiscard]] std::vector<Route> RoutesNow() const;
  // Add and Delete of a route to `dst` give `error` instead of acting.
  void FailWrites(const base::Prefix& dst, std::error_code error);
  void FailReads(bool fail);
  void FailWatch(bool fail);

  // Every Add and Delete tried, in order: "add <route>" or "delete <route>" (Describe).
  [[nodiscard]] std::vector<std::string> Writes() const;
  void ClearWrites();
  // How many times Links or Routes were read.
  [[nodiscard]] int Reads() const;
  // Subscriptions open now.
  [[nodiscard]] int Watching() const;
  // Reports one change to every open subscription and waits until each reader has taken it
  // and waits for the next; false when that takes longer than `limit`.
  bool Notify(std::chrono::milliseconds limit = std::chrono::seconds(5));

  base::Result<std::vector<Link>> Links() override;
  base::Result<std::vector<Route>> Routes(Family family) override;
  std::error_code Add(const Route& route) override;
  std::error_code Delete(const Route& route) override;
  std::unique_ptr<RouteEvents> Watch() override;

 private:
  struct Shared;
  class Events;

  std::shared_ptr<Shared> s_;
};

}  // namespace sys
