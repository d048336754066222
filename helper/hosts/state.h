// The API host state the application hands over: the signed host list and the last good host.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/time.h"
#include "hosts/builtin.h"
#include "json/json.h"

namespace hosts {

struct Host {
  std::string host;
  bool operator==(const Host&) const = default;
};

// The verified payload of the signed host list.
struct List {
  std::int64_t v = 0;
  base::Time issued_at;
  base::Time expires_at;
  std::vector<Host> hosts;

  bool operator==(const List&) const = default;
};

struct State {
  std::optional<List> list;
  std::string last_good;
  base::Time last_good_at;

  // The hosts to try at `now`, in order: the last good host when it answered less
  // than an hour ago, the list's hosts while the list has not expired, then `builtin`.
  // A list or built-in host equal to one already taken, ignoring case, is left out.
  [[nodiscard]] std::vector<std::string> Order(
      const base::Time& now, std::span<const std::string_view> builtin = kBuiltinHosts) const;

  bool operator==(const State&) const = default;
};

// "^[A-Za-z0-9]([A-Za-z0-9.-]{0,251}[A-Za-z0-9])?$"
bool ValidHostName(std::string_view name);

// 1 to 64 hosts, each a valid host name.
bool ValidList(const List& l);

json::Value ToJSON(const Host& h);
base::Result<void> FromJSON(const json::Value& v, Host& h);
json::Value ToJSON(const List& l);
base::Result<void> FromJSON(const json::Value& v, List& l);
json::Value ToJSON(const State& s);
base::Result<void> FromJSON(const json::Value& v, State& s);

}  // namespace hosts
