// The per-network server-kind memory as the application stores it (keys::serverTypeNetworks).
#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "core/defaults.h"
#include "core/json.h"
#include "core/shared.h"

namespace shared {

// The date that stands for "never": a pin until then is a pin without end.
QDateTime distantFuture();

// Which server kind works on one network.
struct AutoEntry {
  QString network;  // the network key
  QString kind;     // "normal" or "stealth"
  QDateTime since;  // when this kind started to apply here
  qint64 backoff = 0;
  std::optional<QDateTime> nextNormalTry;
  std::optional<QDateTime> pinnedUntil;  // distantFuture(): pinned without end
  std::optional<QDateTime> movedToNormalAt;
  QDateTime usedAt;

  bool operator==(const AutoEntry&) const = default;
};

void readJSON(core::json::Object& o, AutoEntry& e);
void writeJSON(core::json::ObjectWriter& o, const AutoEntry& e);

}  // namespace shared
