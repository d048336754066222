// The update screens' text style and font rule, per language, look and text size.
#pragma once

#include <optional>

#include <QFont>

#include "design/typography.h"

namespace illustration {

// How one text of the update screens is set.
struct UTextStyle {
  design::FontChoice font;  // at the size grown with the text size
  double lineSpacing = 0;   // extra points between lines
  double tracking = 0;      // points between letters
  bool operator==(const UTextStyle&) const = default;
};

// The face at a fixed `size` (no further growth): the look's monospaced face when `mono`;
// Vazirmatn in Persian and Arabic when it is installed; "PingFang SC" (whatever draws it
// here) in simplified Chinese; else the look's face.
design::FontChoice uFont(double size, QFont::Weight weight, bool mono,
                         const design::FontContext& context);

// The style of a text designed at `base` points: the size grown with the text size, the
// line spacing that brings the face's natural line height to `line` (`rtlLine` or a
// table in Persian and Arabic), and the titles' tighter tracking in the Latin-script
// languages.
UTextStyle ut(double base, QFont::Weight weight, std::optional<double> line,
              std::optional<double> rtlLine, bool mono, bool title,
              const design::FontContext& context);

}  // namespace illustration
