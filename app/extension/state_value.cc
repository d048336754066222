/*
 * Converts untyped stored defaults into tagged values, and tagged values into nested dictionaries
 * and back. The position of a payload in the variant ties everything together: it selects the case
 * name when writing, and the position of the name found selects the payload type when reading.
 * Conversion from a stored object goes by its exact type and never by what QVariant could convert,
 * so a text of digits stays a text.
 */
#include "extension/state_value.h"

#include <array>
#include <cmath>
#include <limits>

#include <QMetaType>
#include <QVariantMap>

namespace extension {
namespace {

// The order must match the alternatives of StateValue::Payload and the case numbers in fromPlist.
// If two names were swapped here, payloads would be written under the wrong name.
constexpr std::array<const char*, 6> kCases = {"string", "date", "bool", "data", "int", "map"};

// A number of the platform's number kinds; booleans are told apart by their type.
std::optional<StateValue> fromNumber(const QVariant& v) {
  switch (v.metaType().id()) {
    case QMetaType::Bool:
      return StateValue::boolean(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
      return StateValue::integer(v.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
      const qulonglong u = v.toULongLong();
      // The largest signed value is 9223372036854775807; anything above it would turn negative in
      // the cast.
      if (u > static_cast<qulonglong>(std::numeric_limits<qint64>::max())) return std::nullopt;
      return StateValue::integer(static_cast<qint64>(u));
    }
    case QMetaType::Double:
    case QMetaType::Float: {
      // Truncation drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2. The upper bound
      // below is exclusive because 2 to the power 63 is itself a double but no longer fits, while
      // its negative does.
      const double d = std::trunc(v.toDouble());
      // Outside 64 bits (or NaN) there is no integer value to give.
      if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return std::nullopt;
      return StateValue::integer(static_cast<qint64>(d));
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<StateValue> StateValue::from(const std::optional<QVariant>& stored) {
  if (!stored || !stored->isValid()) return std::nullopt;
  const QVariant& v = *stored;
  const int type = v.metaType().id();
  if (type == QMetaType::QString) return string(v.toString());
  if (type == QMetaType::QDateTime) {
    // An invalid date is dropped here because plist::encode refuses it, which would fail the
    // snapshot that holds it.
    if (!v.toDateTime().isValid()) return std::nullopt;
    return date(v.toDateTime());
  }
  if (type == QMetaType::QByteArray) return data(v.toByteArray());
  if (auto number = fromNumber(v)) return number;
  if (type == QMetaType::QVariantMap) {
    TextMap out;
    const QVariantMap m = v.toMap();
    for (auto it = m.begin(); it != m.end(); ++it) {
      // A single entry that is not a text refuses the whole map; no partial map is returned.
      if (it.value().metaType().id() != QMetaType::QString) return std::nullopt;
      out.insert(it.key(), it.value().toString());
    }
    return map(std::move(out));
  }
  return std::nullopt;
}

// The integer 5 has index 4 and becomes {"int": {"_0": 5}}. The inner writer would report only
// "_0" on failure, so the error is recorded under the case's name instead.
void toPlist(plist::DictWriter& w, const StateValue& v) {
  const char* name = kCases[v.v_.index()];
  std::visit(
      [&](const auto& payload) {
        plist::DictWriter inner;
        inner.put("_0", payload);
        if (inner.error()) return w.fail(name);
        w.put(name, inner.take());
      },
      v.v_);
}

void fromPlist(plist::DictReader& r, StateValue& v) {
  const plist::Dict& d = r.dict();
  std::optional<std::size_t> found;
  int count = 0;
  // Looks through every name instead of stopping at the first, since a dictionary with two cases
  // must be refused as well. Keys that are not case names do not count.
  for (std::size_t i = 0; i < kCases.size(); ++i) {
    if (d.contains(QString::fromLatin1(kCases[i]))) {
      found = i;
      ++count;
    }
  }
  if (count != 1) return r.fail(QString::fromLatin1(kStateValueKeys));
  const plist::Value& outer = d.at(QString::fromLatin1(kCases[*found]));
  const plist::Dict* inner = outer.get<plist::Dict>();
  if (!inner)
    return r.fail(
        QStringLiteral("\"%1\" is not a dictionary").arg(QLatin1StringView(kCases[*found])));
  plist::DictReader in(*inner);
  // The numbers are positions in kCases. If the payload is missing or of another type, `v`
  // receives an empty or default payload, and the error passed on below makes plist::decode fail.
  switch (*found) {
    case 0: {
      QString p;
      in.required("_0", p);
      v = StateValue::string(std::move(p));
      break;
    }
    case 1: {
      QDateTime p;
      in.required("_0", p);
      v = StateValue::date(std::move(p));
      break;
    }
    case 2: {
      bool p = false;
      in.required("_0", p);
      v = StateValue::boolean(p);
      break;
    }
    case 3: {
      QByteArray p;
      in.required("_0", p);
      v = StateValue::data(std::move(p));
      break;
    }
    case 4: {
      qint64 p = 0;
      in.required("_0", p);
      v = StateValue::integer(p);
      break;
    }
    default: {
      StateValue::TextMap p;
      in.required("_0", p);
      v = StateValue::map(std::move(p));
      break;
    }
  }
  if (in.error())
    r.fail(QStringLiteral("\"%1\": %2").arg(QLatin1StringView(kCases[*found]), *in.error()));
}

}  // namespace extension
