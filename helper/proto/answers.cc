/*
 * Turns JSON answer bodies into an error code or an entitlement. Nested objects are read into
 * small private structs first, and the two public functions copy the values out, so the JSON's
 * nesting stays out of the public types. A malformed error body falls back to a fixed code, while
 * a malformed entitlement comes back as an error.
 */
#include "proto/answers.h"

#include "json/json.h"

namespace proto {
namespace {

// {"error": {"code": text}}; other members are ignored.
struct ErrorObject {
  std::string code;
};

base::Result<void> FromJSON(const json::Value& v, ErrorObject& e) {
  if (auto r = json::NeedObject(v); !r) return r;
  return json::Reader(v).Text("code", e.code).Finish();
}

struct ErrorAnswer {
  ErrorObject error;
};

base::Result<void> FromJSON(const json::Value& v, ErrorAnswer& a) {
  if (auto r = json::NeedObject(v); !r) return r;
  return json::Reader(v).Record("error", a.error).Finish();
}

struct StealthPart {
  bool exhausted = false;
};
struct NormalPart {
  bool throttled = false;
};

base::Result<void> FromJSON(const json::Value& v, StealthPart& p) {
  if (auto r = json::NeedObject(v); !r) return r;
  return json::Reader(v).Bool("exhausted", p.exhausted).Finish();
}

base::Result<void> FromJSON(const json::Value& v, NormalPart& p) {
  if (auto r = json::NeedObject(v); !r) return r;
  return json::Reader(v).Bool("throttled", p.throttled).Finish();
}

}  // namespace

// An undecodable body, a missing code and an empty code are treated alike, so the result is never
// empty.
std::string ErrorCode(std::string_view body) {
  auto answer = json::Decode<ErrorAnswer>(body);
  if (!answer || answer->error.code.empty()) return kInternal;
  return answer->error.code;
}

base::Result<Entitlement> DecodeEntitlement(std::string_view body) {
  auto v = json::ParseValue(body);
  if (!v) return std::unexpected(v.error());
  if (auto r = json::NeedObject(*v); !r) return std::unexpected(r.error());
  Entitlement e;
  // These start out false, so an answer without either object counts as not exhausted and not
  // throttled.
  StealthPart stealth;
  NormalPart normal;
  json::Reader reader(*v);
  reader.Bool("serving", e.serving).Record("stealth", stealth).Record("normal", normal);
  if (auto r = reader.Finish(); !r) return std::unexpected(r.error());
  // The reader leaves an absent member as it was: read once more from true to tell an
  // absent member from false.
  bool again = true;
  (void)json::Reader(*v).Bool("serving", again).Finish();
  // An absent member leaves false against true and fails here; a present false reads false both
  // times, a present true reads true both times.
  if (e.serving != again) return base::Fail("entitlement: no serving");
  e.stealth_exhausted = stealth.exhausted;
  e.throttled = normal.throttled;
  return e;
}

}  // namespace proto
