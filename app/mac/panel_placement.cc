#include "mac/panel_placement.h"

#include <algorithm>

namespace mac {

QPoint panelPosition(const QRect& icon, const QPoint& cursor, const QRect& available,
                     const QSize& panel) {
  const QRect anchor = icon.isEmpty() ? QRect(cursor, QSize(1, 1)) : icon;
  const int centreX = anchor.left() + anchor.width() / 2;
  int x = centreX - panel.width() / 2;
  // Below the anchor when it fits, else above it.
  int y = anchor.bottom() + 1;
  if (y + panel.height() > available.bottom() + 1 &&
      anchor.top() - panel.height() >= available.top())
    y = anchor.top() - panel.height();
  // Inside the free area; a panel larger than it keeps its top-left corner there.
  x = std::max(available.left(), std::min(x, available.right() + 1 - panel.width()));
  y = std::max(available.top(), std::min(y, available.bottom() + 1 - panel.height()));
  return {x, y};
}

}  // namespace mac
