// The allowed app: the one executable, by path and code hash, that may use the socket.
#pragma once

#include <string>

#include "base/error.h"
#include "json/json.h"
#include "sys/paths.h"

namespace macsock {

struct Allowed {
  std::string exe;     // absolute path of the app's main executable
  std::string cdhash;  // its code hash, lower-case hex

  bool operator==(const Allowed&) const = default;
};

json::Value ToJSON(const Allowed& r);
base::Result<void> FromJSON(const json::Value& v, Allowed& r);

// Reads app.json; "no app" when either member is empty.
base::Result<Allowed> ReadConf(const sys::Paths& paths);

}  // namespace macsock
