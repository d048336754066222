// The system fonts that stand in for fonts the design names but this system lacks.
#pragma once

#include <QString>

namespace design {

class Fonts {
 public:
  Fonts() = delete;

  // The family set for simplified Chinese, and what draws it on this system.
  static constexpr auto kChinese = u"PingFang SC";
  static constexpr auto kChineseHere = u"Noto Sans CJK SC";

  // Maps the Chinese family to the one this system has; before the first text is set.
  static void substituteSystemFonts();
  // Whether a family can be set without falling back to another.
  static bool available(const QString& family);
};

}  // namespace design
