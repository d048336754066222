// The service's catalogue of server locations and the key that names one row of it.
#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/json.h"
#include "core/localized_text.h"

namespace core {

// One row of the location lists: a location id with a server kind ("normal" or
// "stealth"). The same location may be offered once per kind, so the id alone names
// no row. Stored as it travels: {"id", "kind"}.
struct RowKey {
  QString id;
  QString kind;

  bool operator==(const RowKey&) const = default;
  // Orders by id, then kind, so keys can index sorted maps.
  bool operator<(const RowKey& other) const;
};

size_t qHash(const RowKey& key, size_t seed = 0) noexcept;

// One connectable row: a city served by one kind of server.
struct Location {
  // The TCP endpoint that the latency measurement connects to.
  struct Probe {
    QString host;
    qint64 port = 0;
    bool operator==(const Probe&) const = default;
  };

  QString locationId;  // travels as "id"
  QString kind;
  LocalizedText city;
  double load = 0;  // 0 to 1
  QStringList protocols;
  bool available = false;
  bool recommended = false;
  bool locked = false;
  bool p2p = false;
  std::optional<Probe> probe;
  // As sent; without one, the first two characters of the id in upper case.
  QString countryCode;

  [[nodiscard]] RowKey id() const { return {locationId, kind}; }

  bool operator==(const Location&) const = default;
};

size_t qHash(const Location::Probe& probe, size_t seed = 0) noexcept;
size_t qHash(const Location& location, size_t seed = 0) noexcept;

// The country of a location that does not name one: the first two user-perceived
// characters of its id (the whole id when shorter) in upper case, so "nl-ams" is "NL".
QString countryFromLocationId(const QString& locationId);

// The answer of the location endpoint, grouped by country in the service's order.
struct LocationList {
  struct Country {
    QString countryCode;
    QList<Location> cities;
    bool operator==(const Country&) const = default;
  };

  std::optional<QDateTime> updatedAt;
  QList<Country> countries;

  // Every city of every country, in order, each carrying its country's code in
  // place of whatever it carried itself. Nothing is sorted, merged or filtered.
  [[nodiscard]] QList<Location> all() const;

  bool operator==(const LocationList&) const = default;
};

void readJSON(json::Object& o, RowKey& key);
void writeJSON(json::ObjectWriter& o, const RowKey& key);
void readJSON(json::Object& o, Location::Probe& probe);
void writeJSON(json::ObjectWriter& o, const Location::Probe& probe);
void readJSON(json::Object& o, Location& location);
void writeJSON(json::ObjectWriter& o, const Location& location);
void readJSON(json::Object& o, LocationList::Country& country);
void writeJSON(json::ObjectWriter& o, const LocationList::Country& country);
void readJSON(json::Object& o, LocationList& list);
void writeJSON(json::ObjectWriter& o, const LocationList& list);

}  // namespace core
