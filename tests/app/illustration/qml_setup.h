// What the view tests of the illustrations share: the controls' view setup, with the
// illustrations' QML types registered once per process after it.
#pragma once

#include "app/ui/view_setup.h"
#include "illustration/hero_canvas.h"

namespace illustration::testing {

using ui::testing::writeQml;

inline void registerOnce() {
  static const bool once = [] {
    ui::testing::registerViewTypes();
    illustration::registerQmlTypes();
    return true;
  }();
  (void)once;
}

}  // namespace illustration::testing
