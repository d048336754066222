// The daemon's own service calls: fresh connection records and the account's entitlement,
// with the device's connect token, through the tunnel or outside it.
#include <utility>

#include "hosts/failover.h"
#include "hosts/http_date.h"
#include "json/json.h"
#include "proto/answers.h"
#include "tunnel/road.h"

namespace tunnel {
namespace {

using namespace std::chrono_literals;

constexpr auto kEntitlementTimeout = 10s;
constexpr auto kConnectTimeout = 12s;

}  // namespace

std::optional<hosts::Response> Connection::call(const base::Context& ctx, const std::string& method,
                                                const std::string& path,
                                                std::chrono::milliseconds timeout, bool through,
                                                const std::string& body) {
  const auto start = board_.records().first;
  if (!start) return std::nullopt;

  hosts::Request req;
  req.method = method;
  req.path = path;
  req.body = body;
  req.timeout = timeout;
  req.header["Authorization"] = "Device " + start->account.connect_token;
  if (!body.empty()) req.header["Content-Type"] = "application/json";

  const auto order = start->hosts.Order(settings_.now());
  hosts::Passes passes;
  // Inside the tunnel the tunnel's own DNS resolves; the public resolvers are for
  // networks that interfere with name lookup.
  passes.resolvers = !through;
  const auto sender = through ? core_.Through() : core_.Outside();
  auto answer = hosts::Do(ctx, order, passes, sender, req);
  if (!answer) {
    Log("call " + path, &answer.error().error);
    return std::nullopt;
  }

  if (answer->response.OK()) {
    const auto now = settings_.now();
    const auto date = hosts::ParseHTTPDate(answer->response.Get("Date"), now);
    // The record current now, not the one the request began with: an update that
    // arrived meanwhile is kept.
    board_.amend([&](ipc::Start& current, ipc::Batch&) {
      current.hosts.last_good = answer->host;
      current.hosts.last_good_at = now;
    });
    board_.synced(date.value_or(now));
  }
  return std::move(answer->response);
}

Entitlement Connection::entitlement(const base::Context& ctx, bool through) {
  Entitlement e;
  const auto response = call(ctx, "GET", "/v1/me/entitlement", kEntitlementTimeout, through);
  if (!response) {
    e.unreached = true;
    return e;
  }
  if (response->status == 200) {
    if (auto decoded = proto::DecodeEntitlement(response->body)) {
      e.serving = decoded->serving;
      e.stealth_exhausted = decoded->stealth_exhausted;
      e.throttled = decoded->throttled;
      return e;
    }
  }
  e.code = proto::ErrorCode(response->body);
  return e;
}

Fetched Connection::connect(const base::Context& ctx, const std::string& location_id,
                            const std::string& kind, bool through) {
  const auto start = board_.records().first;
  if (!start) return {};
  // Keys in ascending order; the service reads "ZZ" (country unknown) as no country.
  json::Value body = json::Value::object();
  if (start->country != "ZZ") body["countryCode"] = start->country;
  body["deviceId"] = start->account.device_id;
  body["kind"] = kind;
  body["locationId"] = location_id;

  const auto response =
      call(ctx, "POST", "/v1/connect", kConnectTimeout, through, json::Dump(body));
  if (!response) return {};
  if (response->status != 200) return {nullptr, proto::ErrorCode(response->body)};
  auto record = proto::ParseConnect(response->body);
  if (!record) return {nullptr, proto::kInternal};
  // The application keeps every record the daemon fetched, used or not.
  board_.add([&](ipc::Batch& b) { b.configs.push_back(json::Raw{response->body}); });
  return {std::make_shared<const proto::ConnectResult>(std::move(*record)), ""};
}

}  // namespace tunnel
