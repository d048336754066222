// How views reach the localisation object: the QML singleton "Tolvo.Core/L10n" behind `L`.
#pragma once

namespace core {
class L10n;
}

namespace ui {

// Makes `l10n` the object behind `L` in every QML engine that first uses it after this
// call. Call before loading a view that shows a text.
void exposeL10n(core::L10n& l10n);

}  // namespace ui
