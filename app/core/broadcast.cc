#include "core/broadcast.h"

#include <algorithm>

#include "core/device.h"

namespace core {
namespace {

// The members in field order, read and written alike.
template <typename Object, typename Record>
void broadcastFields(Object& o, Record& b) {
  o.field("id", b.id)
      .field("title", b.title)
      .field("body", b.body)
      .field("countryCodes", b.countryCodes)
      .field("platforms", b.platforms)
      .field("startsAt", b.startsAt)
      .field("endsAt", b.endsAt);
}

}  // namespace

QList<Broadcast> Broadcast::visible(const QList<Broadcast>& list, const QString& country,
                                    const QSet<QString>& dismissed, const QDateTime& now) {
  QList<Broadcast> out;
  for (const Broadcast& b : list) {
    const bool forPlatform = b.platforms.isEmpty() || b.platforms.contains(kPlatform);
    const bool forCountry =
        b.countryCodes.isEmpty() || (country != u"ZZ" && b.countryCodes.contains(country));
    const bool current = b.startsAt <= now && now < b.endsAt;
    if (forPlatform && forCountry && current && !dismissed.contains(b.id)) out.push_back(b);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Broadcast& a, const Broadcast& b) { return a.startsAt > b.startsAt; });
  return out;
}

void readJSON(json::Object& o, Broadcast& b) { broadcastFields(o, b); }
void writeJSON(json::ObjectWriter& o, const Broadcast& b) { broadcastFields(o, b); }
void readJSON(json::Object& o, BroadcastList& l) { o.field("results", l.results); }
void writeJSON(json::ObjectWriter& o, const BroadcastList& l) { o.field("results", l.results); }

}  // namespace core
