// The application's view of the service's connection credentials for one location and kind.
#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/json.h"
#include "core/localized_text.h"

namespace core {

// One protocol step: "wireguard", or "vless-reality" with its transport ("raw" or
// "xhttp"). Also the step kept in the per-network protocol memory.
struct ConnectStep {
  QString protocol;
  std::optional<QString> transport;

  // An absent transport equals only an absent one.
  bool operator==(const ConnectStep&) const = default;
};

// Only what the application reads of the connect answer. The raw answer, not this
// view, is what is stored and handed to the daemon, which checks every member; this
// view is stricter than the daemon in requiring "city" and "issuedAt".
struct ConnectResult {
  struct WG {
    QString address;
    bool operator==(const WG&) const = default;
  };
  // Either proxy section: "xray" (raw transport) and "xrayXhttp" alike.
  struct XrayPart {
    QStringList dns;
    std::optional<QString> transport;
    bool operator==(const XrayPart&) const = default;
  };

  QString machineId;
  QString locationId;  // travels as "locationId", unlike a location's "id"
  QString kind;
  QString countryCode;
  LocalizedText city;
  QDateTime issuedAt;
  std::optional<QList<ConnectStep>> protocolOrder;
  std::optional<WG> wireguard;
  std::optional<XrayPart> xray;
  std::optional<XrayPart> xrayXhttp;

  bool operator==(const ConnectResult&) const = default;
};

void readJSON(json::Object& o, ConnectStep& step);
void writeJSON(json::ObjectWriter& o, const ConnectStep& step);
void readJSON(json::Object& o, ConnectResult::WG& wg);
void writeJSON(json::ObjectWriter& o, const ConnectResult::WG& wg);
void readJSON(json::Object& o, ConnectResult::XrayPart& part);
void writeJSON(json::ObjectWriter& o, const ConnectResult::XrayPart& part);
void readJSON(json::Object& o, ConnectResult& result);
void writeJSON(json::ObjectWriter& o, const ConnectResult& result);

}  // namespace core
