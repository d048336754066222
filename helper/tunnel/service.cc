// The daemon's own service calls: fresh connection records and the account's entitlement,
// with the device's connect token, through the tunnel or outside it.
#include <utility>

#include "hosts/failover.h"
#include "hosts/http_date.h"
#include "ipc/json.h"
#include "tunnel/session.h"

namespace tunnel {
namespace {

using namespace std::chrono_literals;

constexpr auto kEntitlementTimeout = 10s;
constexpr auto kConnectTimeout = 12s;
constexpr char kInternal[] = "INTERNAL";

// {"error": {"code": text}}; other members are ignored.
struct ErrorObject {
  std::string code;
};

base::Result<void> FromJSON(const ipc::json::Value& v, ErrorObject& e) {
  if (auto r = ipc::json::NeedObject(v); !r) return r;
  return ipc::json::Reader(v).Text("code", e.code).Finish();
}

struct ErrorAnswer {
  ErrorObject error;
};

base::Result<void> FromJSON(const ipc::json::Value& v, ErrorAnswer& a) {
  if (auto r = ipc::json::NeedObject(v); !r) return r;
  return ipc::json::Reader(v).Record("error", a.error).Finish();
}

struct StealthPart {
  bool exhausted = false;
};
struct NormalPart {
  bool throttled = false;
};

base::Result<void> FromJSON(const ipc::json::Value& v, StealthPart& p) {
  if (auto r = ipc::json::NeedObject(v); !r) return r;
  return ipc::json::Reader(v).Bool("exhausted", p.exhausted).Finish();
}

base::Result<void> FromJSON(const ipc::json::Value& v, NormalPart& p) {
  if (auto r = ipc::json::NeedObject(v); !r) return r;
  return ipc::json::Reader(v).Bool("throttled", p.throttled).Finish();
}

// The members of the entitlement the daemon acts on. "serving" must be there: read as
// false it would end the user's session for a garbled answer.
base::Result<Entitlement> DecodeEntitlement(std::string_view body) {
  auto v = ipc::json::ParseValue(body);
  if (!v) return std::unexpected(v.error());
  if (auto r = ipc::json::NeedObject(*v); !r) return std::unexpected(r.error());
  Entitlement e;
  StealthPart stealth;
  NormalPart normal;
  ipc::json::Reader reader(*v);
  reader.Bool("serving", e.serving).Record("stealth", stealth).Record("normal", normal);
  if (auto r = reader.Finish(); !r) return std::unexpected(r.error());
  // The reader leaves an absent member as it was: read once more from true to tell an
  // absent member from false.
  bool again = true;
  (void)ipc::json::Reader(*v).Bool("serving", again).Finish();
  if (e.serving != again) return base::Fail("entitlement: no serving");
  e.stealth_exhausted = stealth.exhausted;
  e.throttled = normal.throttled;
  return e;
}

}  // namespace

std::string ErrorCode(std::string_view body) {
  auto answer = ipc::json::Decode<ErrorAnswer>(body);
  if (!answer || answer->error.code.empty()) return kInternal;
  return answer->error.code;
}

std::optional<hosts::Response> Session::call(const base::Context& ctx, const std::string& method,
                                             const std::string& path,
                                             std::chrono::milliseconds timeout, bool through,
                                             const std::string& body) {
  const auto start = config().first;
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
    std::lock_guard lock(mu_);
    // The record current now, not the one the request began with: an update that
    // arrived meanwhile is kept.
    if (start_) {
      auto copy = std::make_shared<ipc::Start>(*start_);
      copy->hosts.last_good = answer->host;
      copy->hosts.last_good_at = now;
      start_ = std::move(copy);
    }
    last_sync_ = date.value_or(now);
  }
  return std::move(answer->response);
}

Entitlement Session::entitlement(const base::Context& ctx, bool through) {
  Entitlement e;
  const auto response = call(ctx, "GET", "/v1/me/entitlement", kEntitlementTimeout, through);
  if (!response) {
    e.unreached = true;
    return e;
  }
  if (response->status == 200) {
    if (auto decoded = DecodeEntitlement(response->body)) return *decoded;
  }
  e.code = ErrorCode(response->body);
  return e;
}

Fetched Session::connect(const base::Context& ctx, const std::string& location_id,
                         const std::string& kind, bool through) {
  const auto start = config().first;
  if (!start) return {};
  // Keys in ascending order; the service reads "ZZ" (country unknown) as no country.
  ipc::json::Value body = ipc::json::Value::object();
  if (start->country != "ZZ") body["countryCode"] = start->country;
  body["deviceId"] = start->account.device_id;
  body["kind"] = kind;
  body["locationId"] = location_id;

  const auto response =
      call(ctx, "POST", "/v1/connect", kConnectTimeout, through, ipc::json::Dump(body));
  if (!response) return {};
  if (response->status != 200) return {nullptr, ErrorCode(response->body)};
  auto record = proto::ParseConnect(response->body);
  if (!record) return {nullptr, kInternal};
  // The application keeps every record the daemon fetched, used or not.
  add([&](ipc::Batch& b) { b.configs.push_back(ipc::json::Raw{response->body}); });
  return {std::make_shared<const proto::ConnectResult>(std::move(*record)), ""};
}

}  // namespace tunnel
