/*
 * Turns DMI files and a fixed table of phone identifiers into product names. MacModel opens its
 * DMI file anew on each call, under a root the caller may replace, while DeviceModel looks an
 * identifier up in the table and falls back to MacModel when it finds nothing. The table is the
 * one piece of shared state and is not changed once built, so the calls need no particular order.
 */
#include "model/device_model.h"

#include <optional>

#include <QDir>
#include <QFile>
#include <QHash>

namespace model {
namespace {

// A DMI value as text: the bytes before the first zero byte, invalid UTF-8 repaired,
// without the line end the kernel appends. None when the file cannot be read.
std::optional<QString> dmiValue(const QString& root, const QString& name) {
  QFile file(QDir(root).filePath(name));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // A read that fails after the open gives an empty array, so the result is then empty text, not
  // none.
  QByteArray bytes = file.read(4096);  // the table's strings are short
  // Without a zero byte indexOf gives -1 and the value stays whole; "ab\0cd" becomes "ab".
  if (const qsizetype zero = bytes.indexOf('\0'); zero >= 0) bytes.truncate(zero);
  return QString::fromUtf8(bytes).trimmed();
}

// The names cannot be computed from the numbers: "iPhone14,5" is the 13 but "iPhone14,7" the 14.
// Values leave out "iPhone ", which name() puts in front, and must not be empty, since name()
// takes an empty one for an unknown phone.
const QHash<QString, QString>& phones() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const QHash<QString, QString> table{
      {QStringLiteral("iPhone11,2"), QStringLiteral("XS")},
      {QStringLiteral("iPhone11,4"), QStringLiteral("XS Max")},
      {QStringLiteral("iPhone11,6"), QStringLiteral("XS Max")},
      {QStringLiteral("iPhone11,8"), QStringLiteral("XR")},
      {QStringLiteral("iPhone12,1"), QStringLiteral("11")},
      {QStringLiteral("iPhone12,3"), QStringLiteral("11 Pro")},
      {QStringLiteral("iPhone12,5"), QStringLiteral("11 Pro Max")},
      {QStringLiteral("iPhone12,8"), QStringLiteral("SE (2nd gen)")},
      {QStringLiteral("iPhone13,1"), QStringLiteral("12 mini")},
      {QStringLiteral("iPhone13,2"), QStringLiteral("12")},
      {QStringLiteral("iPhone13,3"), QStringLiteral("12 Pro")},
      {QStringLiteral("iPhone13,4"), QStringLiteral("12 Pro Max")},
      {QStringLiteral("iPhone14,4"), QStringLiteral("13 mini")},
      {QStringLiteral("iPhone14,5"), QStringLiteral("13")},
      {QStringLiteral("iPhone14,2"), QStringLiteral("13 Pro")},
      {QStringLiteral("iPhone14,3"), QStringLiteral("13 Pro Max")},
      {QStringLiteral("iPhone14,6"), QStringLiteral("SE (3rd gen)")},
      {QStringLiteral("iPhone14,7"), QStringLiteral("14")},
      {QStringLiteral("iPhone14,8"), QStringLiteral("14 Plus")},
      {QStringLiteral("iPhone15,2"), QStringLiteral("14 Pro")},
      {QStringLiteral("iPhone15,3"), QStringLiteral("14 Pro Max")},
      {QStringLiteral("iPhone15,4"), QStringLiteral("15")},
      {QStringLiteral("iPhone15,5"), QStringLiteral("15 Plus")},
      {QStringLiteral("iPhone16,1"), QStringLiteral("15 Pro")},
      {QStringLiteral("iPhone16,2"), QStringLiteral("15 Pro Max")},
      {QStringLiteral("iPhone17,3"), QStringLiteral("16")},
      {QStringLiteral("iPhone17,4"), QStringLiteral("16 Plus")},
      {QStringLiteral("iPhone17,1"), QStringLiteral("16 Pro")},
      {QStringLiteral("iPhone17,2"), QStringLiteral("16 Pro Max")},
      {QStringLiteral("iPhone17,5"), QStringLiteral("16e")},
      {QStringLiteral("iPhone18,3"), QStringLiteral("17")},
      {QStringLiteral("iPhone18,1"), QStringLiteral("17 Pro")},
      {QStringLiteral("iPhone18,2"), QStringLiteral("17 Pro Max")},
      {QStringLiteral("iPhone18,4"), QStringLiteral("Air")},
      {QStringLiteral("iPhone18,5"), QStringLiteral("17e")},
      {QStringLiteral("iPhone19,2"), QStringLiteral("18 Pro")},
      {QStringLiteral("iPhone19,3"), QStringLiteral("18 Pro Max")},
  };
  return table;
}

}  // namespace

QString MacModel::identifier(const QString& root) {
  return dmiValue(root, QStringLiteral("product_name")).value_or(QString());
}

QString MacModel::name(const QString& root) {
  const auto family = dmiValue(root, QStringLiteral("product_family"));
  // An empty family names nothing the user would recognise.
  if (!family || family->isEmpty()) return QStringLiteral("Mac");
  return *family;
}

// The match is exact, case included; value() gives an empty string for a missing key and adds
// nothing to the table.
QString DeviceModel::phone(const QString& identifier) { return phones().value(identifier); }

QString DeviceModel::name(const QString& identifier) {
  const QString product = phone(identifier);
  // Registration passes this computer's own DMI identifier, which ends here unless the table lists
  // it; so does an empty one.
  if (product.isEmpty()) return MacModel::name();
  // "iPhone12,8" gives "iPhone SE (2nd gen)".
  return QStringLiteral("iPhone ") + product;
}

}  // namespace model
