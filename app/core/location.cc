#include "core/location.h"

#include <tuple>

#include <QHashFunctions>
#include <QTextBoundaryFinder>

namespace core {
namespace {

// Each record's members in field order, read and written alike.

template <typename Object, typename Record>
void rowKeyFields(Object& o, Record& key) {
  o.field("id", key.id).field("kind", key.kind);
}

template <typename Object, typename Record>
void probeFields(Object& o, Record& probe) {
  o.field("host", probe.host).field("port", probe.port);
}

// All but the country code, which reading may derive.
template <typename Object, typename Record>
void locationFields(Object& o, Record& l) {
  o.field("id", l.locationId)
      .field("kind", l.kind)
      .field("city", l.city)
      .field("load", l.load)
      .field("protocols", l.protocols)
      .field("available", l.available)
      .field("recommended", l.recommended)
      .field("locked", l.locked)
      .field("p2p", l.p2p)
      .field("probe", l.probe);
}

template <typename Object, typename Record>
void countryFields(Object& o, Record& country) {
  o.field("countryCode", country.countryCode).field("cities", country.cities);
}

template <typename Object, typename Record>
void listFields(Object& o, Record& list) {
  o.field("updatedAt", list.updatedAt).field("countries", list.countries);
}

}  // namespace

bool RowKey::operator<(const RowKey& other) const {
  return std::tie(id, kind) < std::tie(other.id, other.kind);
}

size_t qHash(const RowKey& key, size_t seed) noexcept { return qHashMulti(seed, key.id, key.kind); }

size_t qHash(const Location::Probe& probe, size_t seed) noexcept {
  return qHashMulti(seed, probe.host, probe.port);
}

size_t qHash(const Location& l, size_t seed) noexcept {
  seed = qHashMulti(seed, l.locationId, l.kind, l.city, l.load, l.protocols, l.available,
                    l.recommended, l.locked, l.p2p, l.probe.has_value());
  if (l.probe) seed = qHash(*l.probe, seed);
  return qHash(l.countryCode, seed);
}

QString countryFromLocationId(const QString& locationId) {
  // Grapheme boundaries, so that a letter with a combining mark counts as one.
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, locationId);
  qsizetype end = 0;
  for (int taken = 0; taken < 2; ++taken) {
    const qsizetype next = graphemes.toNextBoundary();
    if (next < 0) break;
    end = next;
  }
  return locationId.first(end).toUpper();
}

QList<Location> LocationList::all() const {
  QList<Location> out;
  for (const Country& country : countries) {
    for (Location city : country.cities) {
      city.countryCode = country.countryCode;
      out.push_back(std::move(city));
    }
  }
  return out;
}

void readJSON(json::Object& o, RowKey& k) { rowKeyFields(o, k); }
void writeJSON(json::ObjectWriter& o, const RowKey& k) { rowKeyFields(o, k); }
void readJSON(json::Object& o, Location::Probe& p) { probeFields(o, p); }
void writeJSON(json::ObjectWriter& o, const Location::Probe& p) { probeFields(o, p); }

void readJSON(json::Object& o, Location& l) {
  locationFields(o, l);
  std::optional<QString> countryCode;
  o.field("countryCode", countryCode);
  l.countryCode = countryCode ? *countryCode : countryFromLocationId(l.locationId);
}

void writeJSON(json::ObjectWriter& o, const Location& l) {
  locationFields(o, l);
  o.field("countryCode", l.countryCode);
}

void readJSON(json::Object& o, LocationList::Country& c) { countryFields(o, c); }
void writeJSON(json::ObjectWriter& o, const LocationList::Country& c) { countryFields(o, c); }
void readJSON(json::Object& o, LocationList& l) { listFields(o, l); }
void writeJSON(json::ObjectWriter& o, const LocationList& l) { listFields(o, l); }

}  // namespace core
