// Connection reports: how each protocol step the tunnel side tried went, for the service.
#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "core/json.h"

namespace shared {

// Passed on to the service as it came; the application does not check the values.
struct ConnectionReport {
  QString machineId;
  QString kind;                      // "normal" or "stealth"
  QString protocol;                  // "wireguard" or "vless-reality"
  std::optional<QString> transport;  // "raw" or "xhttp"; absent for WireGuard
  QString outcome;                   // "success" or "failure"
  QDateTime at;                      // when the step ended
  QString countryCode;               // the client's country the start carried; "ZZ" unknown
  std::optional<QString> network;    // the client network id, when known
  std::optional<bool> automatic;     // JSON "auto": the start ran the automatic plan

  // Absent and false differ for `automatic`, as for every optional member.
  bool operator==(const ConnectionReport&) const = default;
};

void readJSON(core::json::Object& o, ConnectionReport& r);
void writeJSON(core::json::ObjectWriter& o, const ConnectionReport& r);

}  // namespace shared
