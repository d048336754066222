#include "shared/auto_entry.h"

#include <algorithm>

#include <QDate>
#include <QTime>
#include <QTimeZone>

namespace shared {

QDateTime distantFuture() { return QDateTime(QDate(4001, 1, 1), QTime(0, 0), QTimeZone::utc()); }

namespace {

// The members in field order, read and written alike.
template <typename Object, typename Record>
void entryFields(Object& o, Record& e) {
  o.field("network", e.network)
      .field("kind", e.kind)
      .field("since", e.since)
      .field("backoff", e.backoff)
      .field("nextNormalTry", e.nextNormalTry)
      .field("pinnedUntil", e.pinnedUntil)
      .field("movedToNormalAt", e.movedToNormalAt)
      .field("usedAt", e.usedAt);
}

}  // namespace

void readJSON(core::json::Object& o, AutoEntry& e) { entryFields(o, e); }
void writeJSON(core::json::ObjectWriter& o, const AutoEntry& e) { entryFields(o, e); }

}  // namespace shared
