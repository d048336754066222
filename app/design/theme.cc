#include "design/theme.h"

#include <QMetaEnum>
#include <QQmlEngine>

namespace design {

PaletteMap::PaletteMap(const Palette& palette, Look& look, SystemTraits& traits, QObject* parent)
    : QQmlPropertyMap(this, parent), palette_(palette), look_(look), traits_(traits) {
  refresh();
  QObject::connect(&look_, &Look::styleChanged, this, &PaletteMap::refresh);
  QObject::connect(&traits_, &SystemTraits::appearanceChanged, this, &PaletteMap::refresh);
}

QColor PaletteMap::color(const QString& name) const {
  return palette_.color(name, look_.style(), traits_.traits());
}

void PaletteMap::refresh() {
  for (const QString& name : palette_.names()) {
    const QColor value = color(name);
    if (this->value(name).value<QColor>() != value) insert(name, value);
  }
}

TypographyObject::TypographyObject(core::L10n& l10n, Look& look, SystemTraits& traits,
                                   bool hasVazirmatn, QObject* parent)
    : QObject(parent), l10n_(l10n), look_(look), traits_(traits), hasVazirmatn_(hasVazirmatn) {
  connect(&l10n_, &core::L10n::langChanged, this, &TypographyObject::bump);
  connect(&look_, &Look::styleChanged, this, &TypographyObject::bump);
  connect(&traits_, &SystemTraits::typeSizeChanged, this, &TypographyObject::bump);
}

void TypographyObject::bump() {
  ++revision_;
  Q_EMIT changed();
}

FontContext TypographyObject::context() const {
  return FontContext{l10n_.lang(), look_.style(), hasVazirmatn_, traits_.typeSize()};
}

TypeStyle TypographyObject::typeStyleFrom(const QString& name) {
  bool ok = false;
  const int value = QMetaEnum::fromType<TypeStyle>().keyToValue(name.toLatin1().constData(), &ok);
  return ok ? static_cast<TypeStyle>(value) : TypeStyle::body;
}

QFont TypographyObject::font(const QString& style, int weight, bool numeric, bool mono) const {
  const std::optional<QFont::Weight> w =
      weight < 0 ? std::nullopt : std::optional(static_cast<QFont::Weight>(weight));
  return vxFont(typeStyleFrom(style), w, numeric, mono, context()).font();
}

void registerQmlTypes() {
  static constexpr auto kUri = "Tolvo.Design";
  Look& look = Look::shared();
  SystemTraits& traits = SystemTraits::shared();
  // Singletons for the process; no engine owns them.
  registerProcessSingleton(kUri, "P", new PaletteMap(Palette::shared(), look, traits));
  registerProcessSingleton(kUri, "Look", &look);
  registerProcessSingleton(kUri, "SystemTraits", &traits);
  registerProcessSingleton(kUri, "Tokens", new TokensObject(Tokens::shared()));
  registerProcessSingleton(kUri, "Sz", new SzObject(Sz::shared()));
  registerProcessSingleton(kUri, "RingSize", new RingSizeObject());
  registerProcessSingleton(kUri, "Typography",
                           new TypographyObject(core::L10n::shared(), look, traits,
                                                core::L10n::shared().hasVazirmatn()));
}

}  // namespace design
