// Connection reports: one per attempt to bring a protocol step up.
#pragma once

#include <string>

#include "base/error.h"
#include "ipc/json.h"
#include "ipc/time.h"

namespace proto {

struct Report {
  std::string machine_id;
  std::string kind;
  std::string protocol;
  std::string transport;
  std::string outcome;  // "success" or "failure"
  ipc::Time at;         // written in UTC
  std::string country_code;
  std::string network;
  bool automatic = false;  // JSON "auto"

  bool operator==(const Report&) const = default;
};

ipc::json::Value ToJSON(const Report& r);
base::Result<void> FromJSON(const ipc::json::Value& v, Report& r);

}  // namespace proto
