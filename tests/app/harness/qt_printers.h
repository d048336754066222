// How GoogleTest prints Qt values in failure messages.
#pragma once

#include <ostream>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

inline void PrintTo(const QByteArray& b, std::ostream* os) {
  *os << "QByteArray(" << b.toHex().toStdString() << ')';
}

inline void PrintTo(const QDateTime& d, std::ostream* os) {
  *os << (d.isValid() ? d.toString(Qt::ISODateWithMs).toStdString() : std::string("invalid"));
}

inline void PrintTo(const QStringList& list, std::ostream* os) {
  *os << '[';
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (i > 0) *os << ", ";
    PrintTo(list[i], os);
  }
  *os << ']';
}
