// The small marks of the update screens' lines: the note rows' ruler tick of the isometric
// design, growing in turn, the bracketed square of the instrument design, filling in turn,
// and the deadline's icons.
#pragma once

#include <QPainter>

#include "illustration/scene.h"

namespace illustration {

// A 16 × 16 ruler whose row's own tick grows from the baseline in 0.45 s once its delay has
// passed; the ruler reads right to left in Persian and Arabic.
class TickMark {
 public:
  TickMark() = delete;
  static constexpr double kSize = 16;
  static constexpr double kGrowth = 0.45;

  // Where row i's tick stands on the ruler: 2, 6, 10, 14, then 2 again.
  static double position(int row);
  // How far the tick has grown, 0 to 1: all of it under reduce motion.
  static double grown(const UClock& clock, double delay);
  // The delay of row i's tick when the first starts at `mark`.
  static double delay(double mark, int row) { return mark + 0.08 * row; }
  static void draw(QPainter& painter, int row, double delay, const Scene& scene);
};

// A 16 × 16 pair of brackets whose square turns from the border colour to the accent in
// 0.3 s once its delay has passed, or stands filled when still. Never mirrored.
class BitMark {
 public:
  BitMark() = delete;
  static constexpr double kSize = 16;
  static constexpr double kFill = 0.3;

  // How far the square has turned, 0 to 1: all of it when still or under reduce motion.
  static double filled(const UClock& clock, double delay, bool still);
  // The delay of row i's square when the first starts at `mark`.
  static double delay(double mark, int row) { return mark + 0.15 * row; }
  static void draw(QPainter& painter, double delay, bool still, const Scene& scene);
};

// The deadline line's icons: a still 18 × 18 ruler with a pennant in the instrument design,
// and in the isometric design 20 × 20 bars with an arrow gliding 2 points forward and back
// every 2.4 s. Both read right to left in Persian and Arabic.
class DeadlineIcon {
 public:
  DeadlineIcon() = delete;
  static constexpr double kSizeI = 18;
  static constexpr double kSizeH = 20;
  static constexpr double kCycle = 2.4;

  // How far forward the arrow stands: none under reduce motion.
  static double glide(const UClock& clock);
  static void drawI(QPainter& painter, const Scene& scene);
  static void drawH(QPainter& painter, const Scene& scene);
};

}  // namespace illustration
