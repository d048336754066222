// A TLS client handshake on a connected socket, the way the daemon's probes make it.
#pragma once

#include <string>

#include "base/context.h"
#include "base/error.h"

namespace tolvocore {

// A TLS client handshake on connected socket `fd` with `host` as the server name, the server's
// certificate checked for that name against the system's roots (or the file `roots`), TLS 1.2
// at least, within `ctx`.
base::Result<void> Handshake(const base::Context& ctx, int fd, const std::string& host,
                             const std::string& roots);

}  // namespace tolvocore
