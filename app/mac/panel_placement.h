// Where the menu-bar panel opens: by the tray icon, inside the screen's free area.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace mac {

// The panel's top-left corner. It opens centred under the tray icon `icon`, or above it when
// there is no room below (a tray at the bottom of the screen), and is moved inside
// `available` (the screen's area outside its panels). Some hosts give no icon geometry: an
// empty `icon` puts the panel by the pointer at `cursor` the same way.
[[nodiscard]] QPoint panelPosition(const QRect& icon, const QPoint& cursor, const QRect& available,
                                   const QSize& panel);

}  // namespace mac
