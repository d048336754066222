#include "shared/normal_try.h"

#include <QCryptographicHash>

namespace shared {

double NormalTry::spread(const QString& key) {
  const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
  quint32 first = 0;
  for (int i = 0; i < 4; ++i) first = (first << 8) | static_cast<quint8>(digest[i]);
  // In this order, in double precision, so that every platform lands on the same value.
  return static_cast<double>(first) / 4294967295.0 * 7.0 * 86400.0;
}

void readJSON(core::json::Object& o, NormalTry::Outcome& r) {
  o.field("outcome", r.outcome).field("back", r.back).field("normal", r.normal);
}

void writeJSON(core::json::ObjectWriter& o, const NormalTry::Outcome& r) {
  o.field("outcome", r.outcome).field("back", r.back).field("normal", r.normal);
}

}  // namespace shared
