/*
 * Reads dates with a strict left-to-right cursor and writes them back through UTC. Both parsers
 * call the cursor in the order the text must have and give up at the first mismatch, so the
 * sequence of calls is the grammar. Digit groups are only counted and converted on the way;
 * whether the day exists and the time is in range is settled once the whole text has matched.
 */
#include "core/iso_date.h"

#include <QTime>

namespace core {
namespace {

// A cursor over the text that reads fixed-width ASCII digit groups and separators.
class Scanner {
 public:
  explicit Scanner(QStringView text) : text_(text) {}

  // Moves the cursor only on success. The fraction loop relies on this: the digit read that fails
  // on "Z" or a sign leaves that character for the offset step.
  std::optional<int> digits(qsizetype count) {
    if (pos_ + count > text_.size()) return std::nullopt;
    int value = 0;
    for (qsizetype i = 0; i < count; ++i) {
      const char16_t c = text_[pos_ + i].unicode();
      if (c < u'0' || c > u'9') return std::nullopt;
      value = value * 10 + (c - u'0');
    }
    pos_ += count;
    return value;
  }

  bool take(char16_t c) {
    if (pos_ >= text_.size() || text_[pos_].unicode() != c) return false;
    ++pos_;
    return true;
  }

  bool atEnd() const { return pos_ == text_.size(); }

 private:
  QStringView text_;
  qsizetype pos_ = 0;
};

}  // namespace

std::optional<QDateTime> parseInternetDate(QStringView text, Fraction fraction) {
  Scanner s(text);
  const auto year = s.digits(4);
  if (!year || !s.take(u'-')) return std::nullopt;
  const auto month = s.digits(2);
  if (!month || !s.take(u'-')) return std::nullopt;
  const auto day = s.digits(2);
  if (!day || !s.take(u'T')) return std::nullopt;
  const auto hour = s.digits(2);
  if (!hour || !s.take(u':')) return std::nullopt;
  const auto minute = s.digits(2);
  if (!minute || !s.take(u':')) return std::nullopt;
  const auto second = s.digits(2);
  if (!second) return std::nullopt;

  int millis = 0;
  if (fraction == Fraction::Required) {
    if (!s.take(u'.')) return std::nullopt;
    int count = 0;
    while (auto d = s.digits(1)) {
      // Digits after the third are consumed but not added, so ".1239" gives 123 and a long
      // fraction cannot overflow the int.
      if (count < 3) millis = millis * 10 + *d;
      ++count;
    }
    if (count == 0) return std::nullopt;
    // Short fractions are scaled up to milliseconds: ".5" leaves 5 with a count of 1, and two
    // rounds make it 500.
    for (int i = count; i < 3; ++i) millis *= 10;
  }

  int offset = 0;
  if (!s.take(u'Z')) {
    int sign = 0;
    if (s.take(u'+')) {
      sign = 1;
    } else if (s.take(u'-')) {
      sign = -1;
    } else {
      return std::nullopt;
    }
    const auto oh = s.digits(2);
    if (!oh || !s.take(u':')) return std::nullopt;
    const auto om = s.digits(2);
    if (!om || *oh > 23 || *om > 59) return std::nullopt;
    // The sign covers hours and minutes together: "-05:30" gives -(18000 + 1800) = -19800 seconds.
    offset = sign * (*oh * 3600 + *om * 60);
  }
  if (!s.atEnd()) return std::nullopt;

  const QDate date(*year, *month, *day);
  // Second 60 is refused, so a leap second does not parse.
  if (!date.isValid() || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  const QDateTime result(date, QTime(*hour, *minute, *second, millis), Qt::OffsetFromUTC, offset);
  if (!result.isValid()) return std::nullopt;
  return result.toUTC();
}

std::optional<QDate> parseCalendarDay(QStringView text) {
  Scanner s(text);
  const auto year = s.digits(4);
  if (!year || !s.take(u'-')) return std::nullopt;
  const auto month = s.digits(2);
  if (!month || !s.take(u'-')) return std::nullopt;
  const auto day = s.digits(2);
  if (!day || !s.atEnd()) return std::nullopt;
  const QDate date(*year, *month, *day);
  if (!date.isValid()) return std::nullopt;
  return date;
}

std::optional<QString> formatInternetDate(const QDateTime& date) {
  if (!date.isValid()) return std::nullopt;
  const QDateTime utc = date.toUTC();
  const QDate d = utc.date();
  const QTime t = utc.time();
  // The year is tested after the move to UTC, because an offset can cross a year's end:
  // 9999-12-31T23:30 at -01:00 falls in year 10000.
  if (d.year() < 1 || d.year() > 9999) return std::nullopt;
  return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02dZ", d.year(), d.month(), d.day(), t.hour(),
                           t.minute(), t.second());
}

}  // namespace core
