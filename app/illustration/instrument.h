// The instrument illustration of the signal look: a seven-segment readout moving from the
// installed version to the new one, a trace panel where a noisy signal gives way to a clean
// wave, and a radio mast whose arcs pulse and light up when the new version arrives.
#pragma once

#include <array>

#include <QPainter>
#include <QPointF>
#include <QSizeF>

#include "illustration/scene.h"

namespace illustration {

class HeroI {
 public:
  HeroI() = delete;

  // Seconds after the screen's start at which the strip, its wave and the tile begin; the
  // card begins at once.
  static constexpr double kStripDelay = 0.5;
  // The length of the whole story, and the cycle of the arcs and of the sweep.
  static constexpr double kStory = 3.4;
  static constexpr double kCycle = 2.4;

  // Progress through the story for a delay: 1 under reduce motion or once arrived.
  static double progress(const UClock& clock, double delay);
  // The keyframe rows, at a progress.
  static double switchValue(double c);
  static double revealScope(double c);
  static double revealWave(double c);
  static double noisyOpacity(double c);
  static double noisyAmplitude(double c);
  static double cleanOpacity(double c);
  static double cleanAmplitude(double c);
  // The opacity of arc pair i (inner 0 to outer 2): pulsing for as long as it is shown.
  static double arcPulse(const UClock& clock, int pair);

  // The readout's size in points: the strip's within 96 points at scale 1 at most, the
  // card's within half its measured first row (156 points before it is measured) at
  // scale 1.3125 at most.
  static QSizeF readoutSize(const UpdateVersions& versions, bool small, double row);
  // How far a readout of that size may draw beyond either side: a version shown as text
  // takes its cells' width and 10 figure units more on each side.
  static double readoutOverhang(QSizeF size) { return 10 * size.height() / 32; }

  // The fixed noisy traces: 83 vertices 3 apart from x = 64 in the scope, 76 from x = 0 in
  // the wave.
  static const std::array<QPointF, 83>& scopeTrace();
  static const std::array<QPointF, 76>& waveTrace();

  // The readout scaled into `size` (its own readoutSize), at the switch value of its delay.
  static void readout(QPainter& painter, QSizeF size, bool small, const Scene& scene);
  // The scope panel (310 : 128, scaled to the width); mirrored in Persian and Arabic.
  static void scope(QPainter& painter, QSizeF size, const Scene& scene);
  // The strip's trace: x scaled to the width, y in points; mirrored in Persian and Arabic.
  static void wave(QPainter& painter, QSizeF size, const Scene& scene);
  // The whole strip: the wave beside the readout's panel, on its rounded background.
  static void strip(QPainter& painter, QSizeF size, const Scene& scene);
  // The card's scope panel on its rounded background and outline.
  static void scopePanel(QPainter& painter, QSizeF size, const Scene& scene);
  // The card's arrow from the old version to the new, 18 × 12, pointing along the reading.
  static void arrow(QPainter& painter, const Scene& scene);
};

// The 56 × 56 tile with the mast at the head of a row.
class ITile {
 public:
  ITile() = delete;
  static constexpr double kSize = 56;
  static void draw(QPainter& painter, const Scene& scene);
};

}  // namespace illustration
