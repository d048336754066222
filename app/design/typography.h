// The type scale, the text sizes the user can pick, and the font rule that sets every text.
#pragma once

#include <optional>

#include <QFont>
#include <QString>

#include "design/look.h"

namespace design {

// The text style a size scales with.
enum class TextStyle { largeTitle, title, title2, headline, body, callout, footnote, caption };

struct TypeSpec {
  double size;
  QFont::Weight weight;
  TextStyle textStyle;
};

TypeSpec spec(TypeStyle style);

inline constexpr TypeSize kDefaultTypeSize = TypeSize::large;
// How much a size grows every text against the default.
double scaleFactor(TypeSize size);
bool isAccessibilitySize(TypeSize size);
// The size the windows draw with: the largest sizes are held at accessibility3, where the
// fixed-size windows and sheets still hold their text.
inline constexpr TypeSize kLargestWindowTypeSize = TypeSize::accessibility3;
constexpr TypeSize windowTypeSize(TypeSize size) {
  return size > kLargestWindowTypeSize ? kLargestWindowTypeSize : size;
}
// The stored text of a size ("large", "accessibility2" ...), and back.
QString typeSizeText(TypeSize size);
std::optional<TypeSize> typeSizeFrom(const QString& text);

// A face by name, as the font files name it, and the family and weight it is set with.
struct Face {
  QString family;
  QFont::Weight weight;
  bool operator==(const Face&) const = default;
};
// Nothing for a name that no bundled font carries.
std::optional<Face> resolveFace(const QString& faceName);

// What one text is set in: a family at a weight and a fixed size in logical pixels (the
// design's points).
struct FontChoice {
  QString family;
  QFont::Weight weight;
  double size;
  bool operator==(const FontChoice&) const = default;
  // Sized for the screen's logical resolution, so that the text measures `size` pixels.
  [[nodiscard]] QFont font() const;
};

// The one conversion of a design size to a font size: Qt scales a point size by the
// resolution it draws at (96 per inch on Linux screens, 72 on the Mac), so a size of
// `pixels` is `pixels` × 72 / `logicalDpi` points there. Fractional sizes are kept, which a
// whole pixel size would round.
void setLogicalPixelSize(QFont& font, double pixels, double logicalDpi);
// The logical resolution that Qt sizes fonts with when no device is named: the primary
// screen's.
double screenLogicalDpi();

// What the font rule reads besides its arguments.
struct FontContext {
  QString lang;
  AppStyle look = AppStyle::pulse;
  bool hasVazirmatn = false;
  TypeSize typeSize = kDefaultTypeSize;
};

// The font rule: the look's monospaced face when `mono`; Vazirmatn in Persian and
// Arabic (numbers too) when it is there; "PingFang SC" in simplified Chinese unless
// `numeric`; else the look's face for the weight, monospaced when `numeric`. The size
// is the style's, grown with the text size. A weight of nothing is the style's.
FontChoice vxFont(TypeStyle style, std::optional<QFont::Weight> weight, bool numeric, bool mono,
                  const FontContext& context);

// The look's own face for a weight, monospaced or not, at a fixed `size` that no language
// and no text size changes: for marks (a flag's letters, chips, code boxes).
FontChoice lookFont(AppStyle look, QFont::Weight weight, bool mono, double size);

// The extra line spacing of a text set with a colour: 0.15 of the style's size in
// Persian and Arabic, none elsewhere.
double vxLineSpacing(TypeStyle style, const QString& lang);

}  // namespace design
