// Registers the screens' view-models of every area for QML, in one place above the areas.
#pragma once

namespace ui {

// Registers the screens' view-models for QML as "Tolvo.Screens"; once, before the
// first such view loads.
void registerScreens();

}  // namespace ui
