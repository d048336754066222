// The per-network server-kind memory as the application stores it ("serverType.networks").
#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QMap>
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

// A move between normal and stealth that the tunnel side made ("serverType.notice").
struct AutoNotice {
  QString move;  // "toNormal" or "toStealth"
  QString locationId;
  QString network;  // the network key

  bool operator==(const AutoNotice&) const = default;
};

void readJSON(core::json::Object& o, AutoNotice& n);
void writeJSON(core::json::ObjectWriter& o, const AutoNotice& n);

class AutoRules {
 public:
  AutoRules() = delete;

  static constexpr qint64 kKeepSeconds = 30 * 86'400;
  static constexpr qsizetype kMaxEntries = 50;

  // The entries pinned into the future or used within the last 30 days, at most 50:
  // pinned ones first, then the most recently used.
  static QList<AutoEntry> pruned(const QList<AutoEntry>& entries, const QDateTime& now);
};

class AutoMemory {
 public:
  AutoMemory() = delete;

  // Kind ("normal", "stealth") to the location id last used for it, from
  // "serverType.targets"; empty when absent.
  static QMap<QString, QString> targets(const core::Defaults& defaults = core::Shared::defaults());
};

}  // namespace shared
