// What a frame of an update illustration is drawn from: the clock, the design, the versions and
// the palette, language and type, copied on the UI thread so that painting never reads live
// objects.
#pragma once

#include <QColor>
#include <QHash>
#include <QSizeF>
#include <QString>

#include "design/enums.h"
#include "design/typography.h"
#include "illustration/motion.h"

namespace illustration {

// The two illustration designs: the isometric one, and the instrument one of the signal look.
enum class UpdateDesign { H, I };
inline UpdateDesign updateDesign(design::AppStyle look) {
  return look == design::AppStyle::signal ? UpdateDesign::I : UpdateDesign::H;
}

// The running version and the offered one; equal once the new version has arrived.
struct UpdateVersions {
  QString oldVersion;
  QString newVersion;
  bool operator==(const UpdateVersions&) const = default;
};

struct Scene {
  UClock clock;
  // The drawing space: the canvas's fixed w × h, or the item's size when it has none.
  QSizeF size;
  UpdateVersions versions;
  // The palette's tokens as the look and appearance resolve them now.
  QHash<QString, QColor> colors;
  // Language, look, Vazirmatn and text size, for uFont and ut.
  design::FontContext fonts;

  [[nodiscard]] UpdateDesign updateDesign() const { return illustration::updateDesign(fonts.look); }
  [[nodiscard]] bool rightToLeft() const {
    return fonts.lang == QStringLiteral("fa") || fonts.lang == QStringLiteral("ar");
  }
  // A token's colour; the palette's loud missing colour for a name it lacks.
  [[nodiscard]] QColor color(const QString& token) const;
};

}  // namespace illustration
