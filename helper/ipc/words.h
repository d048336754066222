// The tunnel session's states and notices, each with its one table of wire texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ipc {

// What a reply's "status" says of the tunnel.
enum class Status { kDisconnected, kConnecting, kConnected, kReasserting, kDisconnecting };

// What a batch's "notice" tells the application once.
enum class Notice {
  kTryWorked,      // the asked-for try of a normal server carries traffic
  kTryFailed,      // it did not; the stealth tunnel is back
  kTryVoid,        // it could not be judged: no network, or nothing to come back to
  kTryNotFetched,  // the service gave no normal record
  kAutoNormal,     // the session moved the network back to normal servers
  kAutoStealth,    // the session moved the network to stealth servers
  kStealthSwitch,  // the stealth allowance ran out: a normal server took over
};

std::string Text(Status status);
std::string Text(Notice notice);
std::optional<Status> ParseStatus(std::string_view text);
std::optional<Notice> ParseNotice(std::string_view text);

}  // namespace ipc
