// What the shared controls' view-models resolve colours against: the palette, the look and the
// appearance, with one signal for a change of either.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>

#include "design/look.h"
#include "design/palette.h"
#include "design/system_traits.h"

namespace design {

class ControlTheme {
 public:
  ControlTheme(const Palette& palette, Look& look, SystemTraits& traits)
      : palette_(&palette), look_(&look), traits_(&traits) {}
  // The process's palette, look and traits, as the QML singletons show them.
  static ControlTheme shared();

  [[nodiscard]] QColor color(const QString& token) const {
    return palette_->color(token, look_->style(), traits_->traits());
  }
  [[nodiscard]] AppStyle look() const { return look_->style(); }

  // Calls `changed` in `receiver`'s context whenever the look or the appearance changes.
  template <class Slot>
  void watch(const QObject* receiver, Slot changed) const {
    QObject::connect(look_, &Look::styleChanged, receiver, changed);
    QObject::connect(traits_, &SystemTraits::appearanceChanged, receiver, changed);
  }

 private:
  const Palette* palette_;
  Look* look_;
  SystemTraits* traits_;
};

}  // namespace design
