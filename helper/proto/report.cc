/*
 * Trims the list of connection reports by age and count, converts reports to and from JSON, and
 * decides what follows from an entitlement answer. SelfCheck keeps no state: its verdict depends
 * only on the CheckInput it is given.
 */
#include "proto/report.h"

#include <algorithm>
#include <iterator>

#include "proto/step.h"

namespace proto {

using json::Omit;

// Keeps the list order instead of sorting by time, so new reports have to be appended: with 203
// young ones the first 3 are cut.
std::vector<Report> PruneReports(const std::vector<Report>& reports, const base::Time& now) {
  std::vector<Report> out;
  std::copy_if(reports.begin(), reports.end(), std::back_inserter(out),
               [&](const Report& r) { return now.Sub(r.at) < kReportMaxAge; });
  if (out.size() > kReportMaxCount) {
    out.erase(out.begin(), out.end() - static_cast<std::ptrdiff_t>(kReportMaxCount));
  }
  return out;
}

// The order of the tests is the rule. Codes about the account come before quiet, so they stop even
// a calm tunnel, and a code given along with unreachable is ignored.
Verdict SelfCheck(const CheckInput& in) {
  if (!in.unreachable) {
    if (in.code == "UNAUTHENTICATED" || in.code == "SESSION_REVOKED") {
      return {CheckAction::kStop, "TOKEN_INVALID"};
    }
    if (in.code == "ACCOUNT_BLOCKED") return {CheckAction::kStop, "ACCOUNT_BLOCKED"};
    if (in.code.empty()) {
      // After a plain answer the plan comes first, then the stealth allowance, which matters only
      // on a stealth record. Credentials are refreshed only if both are in order and the tunnel is
      // not quiet.
      if (!in.serving) return {CheckAction::kStop, "PLAN_EXPIRED"};
      if (in.kind == kStealth && in.stealth_exhausted) return {CheckAction::kStealthExhausted, ""};
      return {in.quiet ? CheckAction::kNothing : CheckAction::kRefresh, ""};
    }
  }
  // No answer, or a code that says nothing about the account.
  if (in.quiet) return {CheckAction::kNothing, ""};
  return {CheckAction::kStop, "SERVER_UNREACHABLE"};
}

json::Value ToJSON(const Report& r) {
  return json::Writer{}
      .Text("machineId", r.machine_id)
      .Text("kind", r.kind)
      .Text("protocol", r.protocol)
      .Text("transport", r.transport, Omit::kEmpty)
      .Text("outcome", r.outcome)
      .Time("at", r.at.UTC())
      .Text("countryCode", r.country_code)
      .Text("network", r.network, Omit::kEmpty)
      .Bool("auto", r.automatic, Omit::kEmpty)
      .Take();
}

base::Result<void> FromJSON(const json::Value& v, Report& r) {
  if (auto ok = json::NeedObject(v); !ok) return ok;
  return json::Reader(v)
      .Text("machineId", r.machine_id)
      .Text("kind", r.kind)
      .Text("protocol", r.protocol)
      .Text("transport", r.transport)
      .Text("outcome", r.outcome)
      .Time("at", r.at)
      .Text("countryCode", r.country_code)
      .Text("network", r.network)
      .Bool("auto", r.automatic)
      .Finish();
}

}  // namespace proto
