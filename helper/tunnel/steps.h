// The step runner's vocabulary: step starts, the network key, held-back work, stop codes.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/ip.h"
#include "base/time.h"
#include "ipc/records.h"
#include "proto/step.h"

namespace tunnel {

// The name both engines give the tunnel's interface settings.
inline constexpr char kAdapterName[] = "TOLVO VPN";

// No step reached its wait, or the gate could not be raised. Nobody retries it.
inline constexpr char kTunnelFailed[] = "TUNNEL_FAILED";
// At least one step started, and none came up within its wait.
inline constexpr char kServerUnreachable[] = "SERVER_UNREACHABLE";

// The service did not answer a request for fresh credentials. Only the monitor sees it: it
// decides whether the silence ends the session.
inline constexpr char kNoAnswer[] = "NO_ANSWER";

// The service had no server ready in time: the connect request is sent once more at once.
inline constexpr char kProvisionTimeout[] = "PROVISION_TIMEOUT";

// Reports and memory changes that a try of a normal server holds back; the try runs them
// in order once it knows its outcome, or drops them.
using Pending = std::vector<std::function<void()>>;

// A change to the protocol memory, given the time at which it is applied.
using MemoryChange = std::function<proto::Memory(const proto::Memory&, const base::Time& now)>;

// How one protocol step starts.
struct StepStart {
  base::Addr server;                          // kept reachable outside the tunnel
  std::function<base::Result<void>()> start;  // starts the engine
};

// The network the machine is on, as the memories and the reports name it.
struct Network {
  std::string key;    // the interface class, "|", and the network value or "none"
  std::string value;  // the application's network value for the class; empty when none
};

// `interface_class` is the core's ("wifi" or "other").
Network NetworkOf(const ipc::Start& start, std::string_view interface_class);

// How long to wait, `elapsed` after the engine was configured, before looking again for its
// first WireGuard handshake. The looks come after 2, 4, 8 ... ms, as the handshake usually
// comes within one round trip, and then every full period from the start, so that a slow
// server is not asked about too often.
std::chrono::nanoseconds HandshakeWait(std::chrono::nanoseconds elapsed);

}  // namespace tunnel
