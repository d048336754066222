/*
 * Builds the order in which API hosts are tried, checks host names and lists, and converts the
 * state to and from JSON. `Order` takes the state as it is and does not call `ValidList`, so
 * checking a list is up to whoever stores it.
 */
#include "hosts/state.h"

#include "base/ascii.h"

#include <algorithm>
#include <chrono>

namespace hosts {

using json::Omit;

namespace {
bool AlNum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
}  // namespace

bool ValidHostName(std::string_view name) {
  if (name.empty() || name.size() > 253) return false;
  // Both ends must be a letter or digit, so "-a" and "a." fail, while "a..b" passes: single labels
  // are not looked at.
  if (!AlNum(name.front()) || !AlNum(name.back())) return false;
  for (char c : name) {
    if (!AlNum(c) && c != '.' && c != '-') return false;
  }
  return true;
}

namespace {
bool SameHost(std::string_view a, std::string_view b) { return base::EqualFold(a, b); }
}  // namespace

std::vector<std::string> State::Order(const base::Time& now,
                                      std::span<const std::string_view> builtin) const {
  std::vector<std::string> order;
  auto add = [&order](std::string_view host) {
    if (std::ranges::none_of(order, [&](const std::string& h) { return SameHost(h, host); })) {
      order.emplace_back(host);
    }
  };
  // A host that answered exactly an hour ago no longer counts. It goes in without `add` because
  // `order` is still empty, and its spelling wins over that of the same host in the list.
  if (!last_good.empty() && now.Sub(last_good_at) < std::chrono::hours(1)) {
    order.push_back(last_good);
  }
  if (list && list->expires_at > now) {
    for (const auto& h : list->hosts) add(h.host);
  }
  for (auto h : builtin) add(h);
  return order;
}

bool ValidList(const List& l) {
  if (l.hosts.empty() || l.hosts.size() > 64) return false;
  for (const auto& h : l.hosts) {
    if (!ValidHostName(h.host)) return false;
  }
  return true;
}

json::Value ToJSON(const Host& h) { return json::Writer{}.Text("host", h.host).Take(); }

base::Result<void> FromJSON(const json::Value& v, Host& h) {
  if (auto ok = json::NeedObject(v); !ok) return ok;
  return json::Reader(v).Text("host", h.host).Finish();
}

json::Value ToJSON(const List& l) {
  return json::Writer{}
      .Int("v", l.v)
      .Time("issuedAt", l.issued_at)
      .Time("expiresAt", l.expires_at)
      .List("hosts", l.hosts)
      .Take();
}

base::Result<void> FromJSON(const json::Value& v, List& l) {
  if (auto ok = json::NeedObject(v); !ok) return ok;
  return json::Reader(v)
      .Int("v", l.v)
      .Time("issuedAt", l.issued_at)
      .Time("expiresAt", l.expires_at)
      .List("hosts", l.hosts)
      .Finish();
}

json::Value ToJSON(const State& s) {
  return json::Writer{}
      .Record("list", s.list)
      .Text("lastGood", s.last_good, Omit::kEmpty)
      .Time("lastGoodAt", s.last_good_at, Omit::kEmpty)
      .Take();
}

base::Result<void> FromJSON(const json::Value& v, State& s) {
  if (auto ok = json::NeedObject(v); !ok) return ok;
  // The keys are those `ToJSON` writes, so a renamed key has to change in both.
  return json::Reader(v)
      .Record("list", s.list)
      .Text("lastGood", s.last_good)
      .Time("lastGoodAt", s.last_good_at)
      .Finish();
}

}  // namespace hosts
