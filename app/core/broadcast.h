// Notices from the service, and the choice of those this application may show now.
#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "core/json.h"
#include "core/localized_text.h"

namespace core {

// One notice; identified by `id`, which is also the key under which it is dismissed.
struct Broadcast {
  QString id;
  LocalizedText title;
  LocalizedText body;
  QStringList countryCodes;  // empty: every country
  QStringList platforms;     // empty: every platform
  QDateTime startsAt;        // current from startsAt (inclusive)
  QDateTime endsAt;          // to endsAt (exclusive)

  // The broadcasts of `list` meant for this platform ("macos") and `country`, current
  // at `now` and not dismissed, the latest start first; equal starts keep the list's
  // order. "ZZ", the country when none is known, matches only broadcasts for every
  // country. All text tests are exact.
  [[nodiscard]] static QList<Broadcast> visible(const QList<Broadcast>& list,
                                                const QString& country,
                                                const QSet<QString>& dismissed,
                                                const QDateTime& now);

  bool operator==(const Broadcast&) const = default;
};

struct BroadcastList {
  QList<Broadcast> results;
  bool operator==(const BroadcastList&) const = default;
};

void readJSON(json::Object& o, Broadcast& broadcast);
void writeJSON(json::ObjectWriter& o, const Broadcast& broadcast);
void readJSON(json::Object& o, BroadcastList& list);
void writeJSON(json::ObjectWriter& o, const BroadcastList& list);

}  // namespace core
