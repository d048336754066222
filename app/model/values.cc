#include "model/values.h"

#include <QMetaEnum>

namespace model {

std::optional<SheetKind> sheetKindFrom(QStringView raw) {
  const QMetaEnum meta = QMetaEnum::fromType<SheetKind>();
  for (int i = 0; i < meta.keyCount(); ++i) {
    if (raw == QLatin1StringView(meta.key(i))) return static_cast<SheetKind>(meta.value(i));
  }
  return std::nullopt;
}

QString rawValue(SheetKind kind) {
  return QString::fromLatin1(QMetaEnum::fromType<SheetKind>().valueToKey(static_cast<int>(kind)));
}

void AlertInfo::choose(qsizetype index) const {
  if (index < 0 || index >= actions.size()) return;
  if (const auto& run = actions.at(index).run) run();
}

}  // namespace model
