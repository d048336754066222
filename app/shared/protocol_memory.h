// Protocol memory records: per network and server kind, the protocol step that last worked.
#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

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

void readJSON(core::json::Object& o, ConnectStep& s);
void writeJSON(core::json::ObjectWriter& o, const ConnectStep& s);
void readJSON(core::json::Object& o, RememberedStep& r);
void writeJSON(core::json::ObjectWriter& o, const RememberedStep& r);

}  // namespace shared
