// The per-network server-kind memory on the daemon's socket, and the try of a normal server.
#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

#include "core/json.h"
#include "shared/auto_entry.h"
#include "shared/normal_try.h"

namespace daemonclient {

struct RawJSON;

// The daemon's form of one stored AutoEntry. A pin without end is `pinned` true
// here and the distant-future date in AutoEntry.
struct NetKind {
  QString network;
  QString kind;  // "normal" or "stealth"
  QDateTime since;
  QDateTime used;
  std::optional<qint64> backoff;  // absent: level 0
  std::optional<QDateTime> nextNormalTry;
  std::optional<QDateTime> pinnedUntil;
  std::optional<bool> pinned;  // true: pinned without end
  std::optional<QDateTime> movedAt;

  NetKind() = default;
  // The wire record of one stored entry.
  explicit NetKind(const shared::AutoEntry& entry);

  // The list to send: the stored entries of a known kind whose network key is at
  // most 64 bytes, the last 50 of them, in stored order.
  static QList<NetKind> table(const QList<shared::AutoEntry>& entries);
  // The entries a batch carries, in its order. None when the batch has no kinds or
  // they are not a JSON array; an element that does not decode, or names another
  // kind, is skipped. No limit applies here: the caller prunes after merging.
  static std::optional<QList<shared::AutoEntry>> rows(const std::optional<RawJSON>& kinds);

  bool operator==(const NetKind&) const = default;
};

void readJSON(core::json::Object& o, NetKind& k);
void writeJSON(core::json::ObjectWriter& o, const NetKind& k);

// A normal location for the daemon to try while its tunnel runs on a stealth server.
struct Try {
  QString locationId;
  bool operator==(const Try&) const = default;
};

void writeJSON(core::json::ObjectWriter& o, const Try& t);

// The outcome of a try of a normal server from the daemon's notice word ("TRY_WORKED",
// "TRY_NOT_FETCHED", "TRY_FAILED", "TRY_VOID"); none for any other notice.
std::optional<shared::NormalTry::Outcome> tryOutcome(const QString& notice, const QString& back,
                                                     const QString& normal);

}  // namespace daemonclient
