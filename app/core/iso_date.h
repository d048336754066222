// ISO 8601 internet date-times ("2026-03-01T10:20:30Z") as the service and the daemon write them.
#pragma once

#include <optional>

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

namespace core {

enum class Fraction {
  None,      // whole seconds only: 2026-03-01T10:20:30Z
  Required,  // a dot and at least one digit after the seconds: 2026-03-01T10:20:30.123Z
};

// Parses a full date with dashes, "T", a time with colons, and "Z" or a signed
// hours-and-minutes offset with a colon; nothing before or after. The result is
// in UTC; digits past the millisecond are dropped. None when malformed.
std::optional<QDateTime> parseInternetDate(QStringView text, Fraction fraction);

// Parses a calendar day written "yyyy-MM-dd" with exactly four, two and two ASCII
// digits (the service's form of a usage day); none when malformed or no such day.
std::optional<QDate> parseCalendarDay(QStringView text);

// Writes the date in UTC with whole seconds (the part below a second is dropped)
// and "Z"; none for an invalid date or a year outside 1 to 9999.
std::optional<QString> formatInternetDate(const QDateTime& date);

}  // namespace core
