// The formatting operations of Localizing, through ICU: QLocale knows neither the
// Persian calendar nor a locale id that asks for Latin digits in Arabic.
#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

#include <QLocale>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/measunit.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include "core/isolate.h"
#include "core/l10n.h"

namespace core {
namespace {

using namespace Qt::StringLiterals;

QString fromIcu(const icu::UnicodeString& text) {
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::Locale icuLocale(const QString& id) {
  return icu::Locale::createFromName(id.toStdString().c_str());
}

// As the platform prints a double when no formatter can.
QString plainNumber(double value) {
  return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Making a formatter loads its locale's data, and ICU compiles one only after a few uses:
// each thread keeps those it has made, by what they were made for (a few dozen at most).
template <typename Key, typename Make>
const icu::number::LocalizedNumberFormatter& kept(
    std::map<Key, icu::number::LocalizedNumberFormatter>& made, const Key& key, Make make) {
  if (const auto found = made.find(key); found != made.end()) return found->second;
  return made.emplace(key, make()).first->second;
}

const icu::number::LocalizedNumberFormatter& numberFormatter(const QString& locale, int minFraction,
                                                             int maxFraction) {
  thread_local std::map<std::tuple<QString, int, int>, icu::number::LocalizedNumberFormatter> made;
  return kept(made, std::make_tuple(locale, minFraction, maxFraction), [&] {
    return icu::number::NumberFormatter::withLocale(icuLocale(locale))
        .grouping(UNUM_GROUPING_OFF)
        .roundingMode(UNUM_ROUND_HALFEVEN)
        .precision(icu::number::Precision::minMaxFraction(minFraction, maxFraction));
  });
}

std::optional<QString> formatNumber(const QString& locale, double value, int minFraction,
                                    int maxFraction) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString text = numberFormatter(locale, minFraction, maxFraction)
                                      .formatDouble(value, status)
                                      .toString(status);
  if (U_FAILURE(status)) return std::nullopt;
  return fromIcu(text);
}

struct ByteUnit {
  double threshold;
  double divisor;
  const char16_t* key;
};

constexpr ByteUnit kByteUnits[] = {
    {1e12, 1e12, u"unit.tb"},
    {1e9, 1e9, u"unit.gb"},
    {1e6, 1e6, u"unit.mb"},
    {1e3, 1e3, u"unit.kb"},
};

std::optional<QString> formatDate(const icu::Locale& locale, const icu::UnicodeString& pattern,
                                  const QDateTime& at) {
  UErrorCode status = U_ZERO_ERROR;
  icu::SimpleDateFormat formatter(pattern, locale, status);
  if (U_FAILURE(status)) return std::nullopt;
  icu::UnicodeString text;
  formatter.format(static_cast<UDate>(at.toMSecsSinceEpoch()), text);
  return fromIcu(text);
}

}  // namespace

QString Localizing::num(double value, int decimals, bool trim) const {
  decimals = std::clamp(decimals, 0, 15);
  return formatNumber(locale(), value, trim ? 0 : decimals, decimals).value_or(plainNumber(value));
}

QString Localizing::bytes(qint64 count, bool trim) const {
  const auto v = static_cast<double>(count);
  // Below a kilobyte, and for a negative count, the amount is a fraction of a kilobyte.
  const ByteUnit* unit = &kByteUnits[std::size(kByteUnits) - 1];
  for (const ByteUnit& candidate : kByteUnits) {
    if (v >= candidate.threshold) {
      unit = &candidate;
      break;
    }
  }
  return (*this)(QString::fromUtf16(unit->key), {{u"value"_s, num(v / unit->divisor, 1, trim)}});
}

QString Localizing::speed(double bytesPerSecond) const {
  const double bits = bytesPerSecond * 8;
  if (bits >= 1e6) return (*this)(u"unit.mbps"_s, {{u"value"_s, num(bits / 1e6, 1, false)}});
  return (*this)(u"unit.kbps"_s, {{u"value"_s, num(bits / 1e3, 0, false)}});
}

QString Localizing::percent(double fraction) const {
  thread_local std::map<QString, icu::number::LocalizedNumberFormatter> made;
  const QString id = locale();
  const auto& formatter = kept(made, id, [&] {
    return icu::number::NumberFormatter::withLocale(icuLocale(id))
        .unit(icu::MeasureUnit::getPercent())
        .scale(icu::number::Scale::powerOfTen(2))
        .precision(icu::number::Precision::integer());
  });
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString text = formatter.formatDouble(fraction, status).toString(status);
  if (U_SUCCESS(status) && !text.isEmpty()) return fromIcu(text);
  return QString::number(static_cast<qint64>(fraction * 100)) + u'%';
}

QString Localizing::duration(qint64 seconds) const {
  const QString loc = locale();
  const qint64 h = seconds / 3600;
  const qint64 m = seconds / 60 - h * 60;
  const qint64 s = seconds % 60;
  const QString zero = num(0, 0, false);
  auto part = [&](qint64 value) {
    const auto v = static_cast<double>(value);
    QString text = formatNumber(loc, v, 0, 0).value_or(plainNumber(v));
    if (text.size() <= 1) text.prepend(zero);
    return text;
  };
  return ltr(part(h) + u':' + part(m) + u':' + part(s));
}

QString Localizing::time(const QDateTime& at) const {
  return formatDate(icuLocale(locale()), u"HH:mm", at).value_or(QString());
}

QString Localizing::date(const std::optional<QDateTime>& at, bool year) const {
  if (!at || !at->isValid()) return (*this)(u"common.none"_s);
  icu::Locale loc = icuLocale(locale());
  UErrorCode status = U_ZERO_ERROR;
  if (lang() == u"fa") {
    loc.setKeywordValue("calendar", "persian", status);
    return formatDate(loc, year ? u"d MMMM y" : u"d MMMM", *at).value_or(QString());
  }
  loc.setKeywordValue("calendar", "gregorian", status);
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(loc, status));
  if (U_FAILURE(status)) return {};
  const icu::UnicodeString pattern = generator->getBestPattern(year ? u"dMMMy" : u"dMMM", status);
  if (U_FAILURE(status)) return {};
  return formatDate(loc, pattern, *at).value_or(QString());
}

}  // namespace core
