// The codes a session ends with, and the service's error codes that decide them: each
// text written once.
#pragma once

namespace proto {

// Why a session ended, as its stop reason tells the application.
inline constexpr char kTunnelFailed[] = "TUNNEL_FAILED";
inline constexpr char kServerUnreachable[] = "SERVER_UNREACHABLE";
inline constexpr char kPlanExpired[] = "PLAN_EXPIRED";
inline constexpr char kTokenInvalid[] = "TOKEN_INVALID";
// These three are also the service's own codes, passed on as they are.
inline constexpr char kAccountBlocked[] = "ACCOUNT_BLOCKED";
inline constexpr char kMachineFull[] = "MACHINE_FULL";
inline constexpr char kLocationUnavailable[] = "LOCATION_UNAVAILABLE";
inline constexpr char kStealthAllowanceUsed[] = "STEALTH_ALLOWANCE_USED";

// The service's error codes the daemon acts on.
inline constexpr char kNoPlan[] = "NO_PLAN";
inline constexpr char kUnauthenticated[] = "UNAUTHENTICATED";
inline constexpr char kSessionRevoked[] = "SESSION_REVOKED";
// The service had no server ready in time: the connect request is sent once more at once.
inline constexpr char kProvisionTimeout[] = "PROVISION_TIMEOUT";
// The code an answer carries when it names none.
inline constexpr char kInternal[] = "INTERNAL";

}  // namespace proto
