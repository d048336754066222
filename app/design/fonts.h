// The bundled fonts: registered for this process, with the system font that stands in for "PingFang
// SC".
#pragma once

#include <QString>

namespace design {

class Fonts {
 public:
  Fonts() = delete;

  // The family set for simplified Chinese, and what draws it on this system.
  static constexpr auto kChinese = u"PingFang SC";
  static constexpr auto kChineseHere = u"Noto Sans CJK SC";

  // Registers every ".ttf" at the top level of the folder (subfolders are not read;
  // a font that fails to register is skipped) and maps the Chinese family to the one
  // this system has. Returns whether "Vazirmatn" can now be set.
  static bool install(const QString& folder);
  // Whether a family can be set without falling back to another.
  static bool available(const QString& family);
};

}  // namespace design
