/*
 * Builds the shared theme from the process-wide objects, held by address.
 */
#include "design/control_theme.h"

namespace design {

ControlTheme ControlTheme::shared() {
  return ControlTheme(Palette::shared(), Look::shared(), SystemTraits::shared());
}

}  // namespace design
