// What every view test of the illustrations needs once per process: the fonts, `L`, and the
// design and illustration QML types.
#pragma once

#include "core/l10n.h"
#include "design/fonts.h"
#include "design/theme.h"
#include "illustration/hero_canvas.h"
#include "ui/l10n_binding.h"

namespace illustration::testing {

inline void registerOnce() {
  static const bool once = [] {
    design::Fonts::substituteSystemFonts();
    ui::exposeL10n(core::L10n::shared());
    design::registerQmlTypes();
    illustration::registerQmlTypes();
    return true;
  }();
  (void)once;
}

}  // namespace illustration::testing
