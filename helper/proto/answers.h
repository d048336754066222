// The service's answers the daemon reads besides the connection record: error codes and
// the account's entitlement.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace proto {

// The code an answer carries when it names none.
inline constexpr char kInternal[] = "INTERNAL";

// The members of the entitlement the daemon acts on.
struct Entitlement {
  bool serving = false;  // the plan serves traffic now
  bool stealth_exhausted = false;
  bool throttled = false;  // normal traffic is slowed under the fair-use rule
};

// The service's error code in an answer body ({"error": {"code": text}}); kInternal when it
// carries none.
std::string ErrorCode(std::string_view body);

// A 200 answer to the entitlement request. "serving" must be there: read as false it would
// end the user's session for a garbled answer.
base::Result<Entitlement> DecodeEntitlement(std::string_view body);

}  // namespace proto
