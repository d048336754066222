// The panel's place by the tray icon: at the top and the bottom of the screen, near its
// edges, and by the pointer when the host gives no icon geometry.
#include "mac/panel_placement.h"

#include <gtest/gtest.h>

namespace mac {
namespace {

TEST(PanelPlacement, OpensByTheIconInsideTheFreeArea) {
  // A 1920 x 1080 screen with a 32-point bar at the top or at the bottom.
  const QRect belowTopBar(0, 32, 1920, 1048);
  const QRect aboveBottomBar(0, 0, 1920, 1048);
  const QSize panel(300, 400);
  struct Case {
    const char* name;
    QRect icon;
    QPoint cursor;
    QRect available;
    QPoint corner;
  };
  const Case cases[] = {
      {"tray at the top: centred under the icon",
       QRect(1000, 4, 24, 24),
       {},
       belowTopBar,
       QPoint(862, 32)},
      {"tray at the bottom: above the icon",
       QRect(1000, 1052, 24, 24),
       {},
       aboveBottomBar,
       QPoint(862, 648)},
      {"near the right edge: kept on the screen",
       QRect(1890, 4, 24, 24),
       {},
       belowTopBar,
       QPoint(1620, 32)},
      {"near the left edge", QRect(2, 1052, 24, 24), {}, aboveBottomBar, QPoint(0, 648)},
      {"no icon geometry: by the pointer", QRect(), QPoint(700, 10), belowTopBar, QPoint(550, 32)},
      {"no icon geometry, pointer low: above it", QRect(), QPoint(700, 1040), aboveBottomBar,
       QPoint(550, 640)},
      {"a panel taller than the room",
       QRect(1000, 4, 24, 24),
       {},
       QRect(0, 32, 1920, 300),
       QPoint(862, 32)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(panelPosition(c.icon, c.cursor, c.available, panel), c.corner);
  }
}

}  // namespace
}  // namespace mac
