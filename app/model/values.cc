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

namespace {

struct ServerTypeText {
  ServerType type;
  QStringView raw;
  QStringView key;
};

constexpr ServerTypeText kServerTypes[] = {
    {ServerType::automatic, u"auto", u"serverType.auto"},
    {ServerType::stealth, u"stealth", u"serverType.stealth"},
    {ServerType::normal, u"normal", u"serverType.normal"},
};

const ServerTypeText& texts(ServerType type) {
  for (const auto& t : kServerTypes) {
    if (t.type == type) return t;
  }
  return kServerTypes[0];
}

}  // namespace

std::optional<ServerType> serverTypeFrom(QStringView raw) {
  for (const auto& t : kServerTypes) {
    if (raw == t.raw) return t.type;
  }
  return std::nullopt;
}

QString rawValue(ServerType type) { return texts(type).raw.toString(); }

QString titleKey(ServerType type) { return texts(type).key.toString(); }

void AlertInfo::choose(qsizetype index) const {
  if (index < 0 || index >= actions.size()) return;
  if (const auto& run = actions.at(index).run) run();
}

}  // namespace model
