/*
 * Reads named colours from JSON and answers lookups with colours that can follow the appearance.
 * The file is read by load, then checked and converted into three maps by fromJSON, with failures
 * passed back as text; shared does this once for the process and stops it on failure. A lookup
 * through token joins the maps into one DynamicColor, which picks its value only when resolved.
 */
#include "design/palette.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <set>

#include "design/tokens.h"

namespace design {
namespace {

using namespace Qt::StringLiterals;

// Only members that are objects of texts count as colour maps.
bool isTextObject(const QJsonValue& value) {
  if (!value.isObject()) return false;
  const QJsonObject object = value.toObject();
  // An empty object passes too, since all_of holds for no elements; every token then reads as
  // kMissing.
  return std::all_of(object.begin(), object.end(),
                     [](const QJsonValue& v) { return v.isString(); });
}

Palette::Map colourMap(const QJsonObject& object) {
  Palette::Map map;
  for (auto it = object.begin(); it != object.end(); ++it)
    map.insert(it.key(), Palette::parseColor(it.value().toString()));
  return map;
}

}  // namespace

const QColor Palette::kMissing = QColor(255, 45, 85);

DynamicColor DynamicColor::fixed(QColor color) {
  return DynamicColor([color](const core::MacTraits&) { return color; });
}

QColor Palette::parseColor(const QString& text) {
  const QString digits = text.mid(1);
  bool ok = false;
  quint64 value = digits.toULongLong(&ok, 16);
  if (!ok) value = 0;
  // Six digits gain an opaque alpha byte: "#FF2D55" becomes 0xFF2D55FF, read below as 255, 45, 85
  // and 255. Six unreadable digits therefore give opaque black, while eight give transparent
  // black.
  if (digits.size() == 6) value = (value << 8) + 255;
  const auto part = [value](int shift) { return static_cast<int>((value >> shift) & 0xFF); };
  return QColor(part(24), part(16), part(8), part(0));
}

std::expected<Palette, QString> Palette::fromJSON(const QByteArray& json) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError) return std::unexpected(error.errorString());
  if (!document.isObject()) return std::unexpected(u"not a JSON object"_s);
  const QJsonValue color = document.object().value(u"color"_s);
  if (!color.isObject()) return std::unexpected(u"no \"color\" object"_s);
  const QJsonObject maps = color.toObject();
  Palette palette;
  for (const auto& [name, target] :
       {std::pair{u"light"_s, &palette.light_}, std::pair{u"dark"_s, &palette.dark_},
        std::pair{u"signal"_s, &palette.signal_}}) {
    const QJsonValue map = maps.value(name);
    if (!isTextObject(map))
      return std::unexpected(u"no \"%1\" map of colour texts in \"color\""_s.arg(name));
    *target = colourMap(map.toObject());
  }
  return palette;
}

std::expected<Palette, QString> Palette::load(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return std::unexpected(u"%1: cannot be read (%2)"_s.arg(path, file.errorString()));
  auto palette = fromJSON(file.readAll());
  // The message from fromJSON knows no file, so it gains the path here.
  if (!palette) return std::unexpected(u"%1: %2"_s.arg(path, palette.error()));
  return palette;
}

DynamicColor Palette::token(const QString& name, AppStyle style) const {
  const auto light = light_.constFind(name);
  const auto dark = dark_.constFind(name);
  const auto signal = signal_.constFind(name);
  // All three maps must hold the name whatever the style, so a gap in one shows up in both looks.
  if (light == light_.cend() || dark == dark_.cend() || signal == signal_.cend())
    return DynamicColor::fixed(kMissing);
  if (style == AppStyle::signal) return DynamicColor::fixed(*signal);
  // The lambda copies both colours, so the result stays usable after the palette is gone.
  return DynamicColor([lightColor = *light, darkColor = *dark](const core::MacTraits& traits) {
    return traits.userInterfaceStyle == core::MacTraits::Style::dark ? darkColor : lightColor;
  });
}

QStringList Palette::names() const {
  // The set merges names held by several maps and gives the sorted order that a hash lacks.
  std::set<QString> all;
  for (const Map* map : {&light_, &dark_, &signal_})
    for (auto it = map->cbegin(); it != map->cend(); ++it) all.insert(it.key());
  return QStringList(all.begin(), all.end());
}

const Palette& Palette::shared() {
  static const Palette palette = [] {
    auto loaded = load(tokensPath());
    if (!loaded) qFatal("%s", qUtf8Printable(loaded.error()));
    return std::move(*loaded);
  }();
  return palette;
}

}  // namespace design
