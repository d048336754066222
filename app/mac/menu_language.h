// The language of the application's own menus and dialogs, kept in line with its language.
#pragma once

#include <QString>

#include "core/defaults.h"

namespace mac {

class MenuLanguage {
 public:
  MenuLanguage() = delete;

  // On `own`, the application's own store: both right-to-left keys true for a
  // right-to-left language ("fa", "ar") and removed otherwise, and the language list
  // the one-element list of `lang`. Writes only what differs.
  static void sync(core::Defaults& own, const QString& lang);
  // The same with the application's own store and its current language.
  static void sync();
};

}  // namespace mac
