// Connection reports, one per attempt to bring a protocol step up, and the self
// check that turns an entitlement answer into the monitor's next action.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/time.h"
#include "json/json.h"

namespace proto {

inline constexpr char kSuccess[] = "success";
inline constexpr char kFailure[] = "failure";

struct Report {
  std::string machine_id;
  std::string kind;
  std::string protocol;
  std::string transport;
  std::string outcome;  // "success" or "failure"
  base::Time at;        // written in UTC
  std::string country_code;
  std::string network;
  bool automatic = false;  // JSON "auto"

  bool operator==(const Report&) const = default;
};

inline constexpr std::chrono::seconds kReportMaxAge = std::chrono::days{7};
inline constexpr std::size_t kReportMaxCount = 200;

// The reports younger than 7 days (future ones included), of those the 200 added
// last, in the order they were added.
std::vector<Report> PruneReports(const std::vector<Report>& reports, const base::Time& now);

// What the monitor does after asking the service for the entitlement.
enum class CheckAction {
  kNothing = 0,
  kStop = 1,              // stop the session with the verdict's code
  kStealthExhausted = 2,  // the stealth allowance is used up: switch to a normal record
  kRefresh = 3,           // the service answers but the tunnel does not: fresh credentials
};

struct CheckInput {
  std::string code;          // the service's error code; empty when it answered plainly
  bool unreachable = false;  // the service did not answer
  bool serving = false;      // the plan serves this device
  bool stealth_exhausted = false;
  std::string kind;    // the current record's kind
  bool quiet = false;  // the tunnel is calm, or the failure does not count
};

struct Verdict {
  CheckAction action = CheckAction::kNothing;
  std::string code;

  bool operator==(const Verdict&) const = default;
};

Verdict SelfCheck(const CheckInput& in);

json::Value ToJSON(const Report& r);
base::Result<void> FromJSON(const json::Value& v, Report& r);

}  // namespace proto
