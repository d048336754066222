// The signed API host list's payload: the hosts the daemon may call, newest list wins.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include "core/json.h"

namespace shared {

// The verified payload of the signed host list, in its own JSON form.
struct ApiHostsPayload {
  struct Host {
    QString host;
    bool operator==(const Host&) const = default;
  };

  qint64 v = 0;  // a higher number is newer
  QDateTime issuedAt;
  QDateTime expiresAt;
  QList<Host> hosts;  // in order of preference

  bool operator==(const ApiHostsPayload&) const = default;
};

void readJSON(core::json::Object& o, ApiHostsPayload::Host& h);
void writeJSON(core::json::ObjectWriter& o, const ApiHostsPayload::Host& h);
void readJSON(core::json::Object& o, ApiHostsPayload& p);
void writeJSON(core::json::ObjectWriter& o, const ApiHostsPayload& p);

}  // namespace shared
