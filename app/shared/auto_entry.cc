#include "shared/auto_entry.h"

#include <algorithm>

#include <QDate>
#include <QTime>
#include <QTimeZone>

namespace shared {

QDateTime distantFuture() { return QDateTime(QDate(4001, 1, 1), QTime(0, 0), QTimeZone::utc()); }

void readJSON(core::json::Object& o, AutoEntry& e) {
  o.field("network", e.network)
      .field("kind", e.kind)
      .field("since", e.since)
      .field("backoff", e.backoff)
      .field("nextNormalTry", e.nextNormalTry)
      .field("pinnedUntil", e.pinnedUntil)
      .field("movedToNormalAt", e.movedToNormalAt)
      .field("usedAt", e.usedAt);
}

void writeJSON(core::json::ObjectWriter& o, const AutoEntry& e) {
  o.field("network", e.network)
      .field("kind", e.kind)
      .field("since", e.since)
      .field("backoff", e.backoff)
      .field("nextNormalTry", e.nextNormalTry)
      .field("pinnedUntil", e.pinnedUntil)
      .field("movedToNormalAt", e.movedToNormalAt)
      .field("usedAt", e.usedAt);
}

void readJSON(core::json::Object& o, AutoNotice& n) {
  o.field("move", n.move).field("locationId", n.locationId).field("network", n.network);
}

void writeJSON(core::json::ObjectWriter& o, const AutoNotice& n) {
  o.field("move", n.move).field("locationId", n.locationId).field("network", n.network);
}

QList<AutoEntry> AutoRules::pruned(const QList<AutoEntry>& entries, const QDateTime& now) {
  const QDateTime oldest = now.addSecs(-kKeepSeconds);
  QList<AutoEntry> pinned;
  QList<AutoEntry> used;
  for (const AutoEntry& e : entries) {
    if (e.pinnedUntil && *e.pinnedUntil > now) {
      pinned.push_back(e);
    } else if (e.usedAt >= oldest) {
      used.push_back(e);
    }
  }
  const auto recentFirst = [](const AutoEntry& a, const AutoEntry& b) {
    return a.usedAt > b.usedAt;
  };
  std::stable_sort(pinned.begin(), pinned.end(), recentFirst);
  std::stable_sort(used.begin(), used.end(), recentFirst);
  pinned.append(used);
  if (pinned.size() > kMaxEntries) pinned.resize(kMaxEntries);
  return pinned;
}

QMap<QString, QString> AutoMemory::targets(const core::Defaults& defaults) {
  return defaults.textMap(QStringLiteral("serverType.targets")).value_or(QMap<QString, QString>{});
}

}  // namespace shared
