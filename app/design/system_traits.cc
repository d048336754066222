#include "design/system_traits.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

#include "core/keys.h"
#include "core/shared.h"

namespace design {

SystemTraits::SystemTraits(core::Defaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults) {
  lastTraits_ = traits();
  if (QCoreApplication::instance() != nullptr)
    QCoreApplication::instance()->installEventFilter(this);
  connect(&defaults_, &core::Defaults::changed, this, &SystemTraits::onDefaultsChanged);
}

SystemTraits& SystemTraits::shared() {
  static SystemTraits* const instance = new SystemTraits(core::Shared::defaults());
  return *instance;
}

core::MacTraits::Style SystemTraits::desktopStyle() const {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
    return core::MacTraits::Style::light;
  const QColor window = QGuiApplication::palette().color(QPalette::Window);
  return window.lightnessF() < 0.5 ? core::MacTraits::Style::dark : core::MacTraits::Style::light;
}

core::MacTraits SystemTraits::traits() const {
  if (appearanceOverride_) return core::MacTraits{*appearanceOverride_};
  return core::MacTraits{preferredAppearance_.value_or(desktopStyle())};
}

bool SystemTraits::reduceMotion() const {
  return reduceMotionOverride_.value_or(defaults_.value(core::keys::reduceMotion));
}

TypeSize SystemTraits::typeSize() const {
  if (typeSizeOverride_) return *typeSizeOverride_;
  const auto stored = defaults_.get(core::keys::typeSize);
  return stored ? typeSizeFrom(*stored).value_or(kDefaultTypeSize) : kDefaultTypeSize;
}

void SystemTraits::setReduceMotion(bool on) { defaults_.set(core::keys::reduceMotion, on); }

void SystemTraits::setTypeSize(TypeSize size) {
  defaults_.set(core::keys::typeSize, typeSizeText(size));
}

void SystemTraits::preferAppearance(std::optional<core::MacTraits::Style> style) {
  const core::MacTraits before = traits();
  preferredAppearance_ = style;
  announceAppearance(before);
}

void SystemTraits::overrideAppearance(std::optional<core::MacTraits::Style> style) {
  const core::MacTraits before = traits();
  appearanceOverride_ = style;
  announceAppearance(before);
}

void SystemTraits::overrideReduceMotion(std::optional<bool> on) {
  const bool before = reduceMotion();
  reduceMotionOverride_ = on;
  if (reduceMotion() != before) Q_EMIT reduceMotionChanged();
}

void SystemTraits::overrideTypeSize(std::optional<TypeSize> size) {
  const TypeSize before = typeSize();
  typeSizeOverride_ = size;
  if (typeSize() != before) Q_EMIT typeSizeChanged();
}

void SystemTraits::announceAppearance(core::MacTraits before) {
  lastTraits_ = traits();
  if (lastTraits_ != before) Q_EMIT appearanceChanged();
}

bool SystemTraits::eventFilter(QObject* watched, QEvent* event) {
  if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
    announceAppearance(lastTraits_);
  return QObject::eventFilter(watched, event);
}

void SystemTraits::onDefaultsChanged(const QString& key) {
  // A change under an override is not seen by anyone.
  if (key == core::keys::reduceMotion.name && !reduceMotionOverride_) Q_EMIT reduceMotionChanged();
  if (key == core::keys::typeSize.name && !typeSizeOverride_) Q_EMIT typeSizeChanged();
}

}  // namespace design
