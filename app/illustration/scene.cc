#include "illustration/scene.h"

#include "design/palette.h"

namespace illustration {

QColor Scene::color(const QString& token) const {
  return colors.value(token, design::Palette::kMissing);
}

}  // namespace illustration
