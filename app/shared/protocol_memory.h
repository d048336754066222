// Protocol memory records: per network and server kind, the protocol step that last worked.
#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

#include "core/defaults.h"
#include "core/json.h"

namespace shared {

// One protocol step of a connection.
struct ConnectStep {
  QString protocol;                  // "wireguard" or "vless-reality"
  std::optional<QString> transport;  // "raw" or "xhttp" under "vless-reality"

  bool operator==(const ConnectStep&) const = default;
};

// The step that last worked on a network for a server kind.
struct RememberedStep {
  QString network;  // the network key
  QString kind;     // "normal" or "stealth"
  ConnectStep step;
  QDateTime at;

  bool operator==(const RememberedStep&) const = default;
};

// The application's copy of the tunnel side's memory (keys::protocolMemory). The
// application never changes the list itself: it keeps what the tunnel side reports
// and hands it back with every start.
class ProtocolMemory {
 public:
  ProtocolMemory() = delete;

  // The stored list; none when missing or unreadable (one bad element spoils it all).
  static std::optional<QList<RememberedStep>> stored(const core::Defaults& defaults);
  // Stores the reported list unless its JSON is the stored data already; true when
  // it wrote, so an unchanged list announces no change.
  static bool keep(const QList<RememberedStep>& memory, core::Defaults& defaults);
};

void readJSON(core::json::Object& o, ConnectStep& s);
void writeJSON(core::json::ObjectWriter& o, const ConnectStep& s);
void readJSON(core::json::Object& o, RememberedStep& r);
void writeJSON(core::json::ObjectWriter& o, const RememberedStep& r);

}  // namespace shared
