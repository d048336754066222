// The HTTPS sender that performs one API request against one host.
#pragma once

#include "hosts/dialer.h"
#include "hosts/request.h"

namespace hosts {

// The largest answer body kept in memory.
inline constexpr std::size_t kMaxAnswer = 4 * 1024 * 1024;

// A sender whose connections are made by `dialer`. Each call makes its own connection
// (TLS 1.2 at least, certificates checked, HTTP/2 offered, no keep-alive, redirects
// returned as they are). The request's timeout runs from the moment of connection; the
// dialer's margin on top of it bounds the connection phase. Failures before a
// connection are `Unreached`.
Sender Direct(Dialer dialer);

}  // namespace hosts
