#include "illustration/marks.h"

#include <algorithm>
#include <array>

#include "illustration/motion.h"
#include "illustration/paint.h"
#include "illustration/svg_path.h"

namespace illustration {
namespace {

using namespace Qt::StringLiterals;

constexpr std::array<double, 4> kTicks{2, 6, 10, 14};
constexpr double kBase = 12.5;
constexpr TimingCurve kTickCurve{0.3, 0.7, 0.4, 1.0};

double progress(const UClock& clock, double delay, double duration) {
  if (clock.rm) return 1;
  return std::clamp((clock.t - delay) / duration, 0.0, 1.0);
}

QPen roundPen(const QColor& color, double width) {
  return paint::pen(color, width, 1, Qt::RoundCap, Qt::RoundJoin);
}

}  // namespace

double TickMark::position(int row) { return kTicks[static_cast<size_t>(((row % 4) + 4) % 4)]; }

double TickMark::grown(const UClock& clock, double delay) {
  return kTickCurve(progress(clock, delay, kGrowth));
}

void TickMark::draw(QPainter& painter, int row, double delay, const Scene& scene) {
  const paint::Saved saved(painter);
  if (scene.rightToLeft()) {
    painter.translate(kSize, 0);
    painter.scale(-1, 1);
  }
  const double x = position(row);
  const QPen ruler = roundPen(scene.color(u"textTertiary"_s), 1.25);
  painter.strokePath(SVG::parse(u"M1.5 12.5H14.5"_s), ruler);
  QPainterPath ticks;
  for (double tick : kTicks) {
    if (tick == x) continue;
    ticks.moveTo(tick, kBase);
    ticks.lineTo(tick, kBase - 3);
  }
  painter.strokePath(ticks, ruler);
  if (const double e = grown(scene.clock, delay); e > 0) {
    QPainterPath own(QPointF(x, kBase));
    own.lineTo(x, kBase - 9 * e);
    painter.strokePath(own, roundPen(scene.color(u"accent"_s), 1.5));
  }
}

double BitMark::filled(const UClock& clock, double delay, bool still) {
  if (still) return 1;
  return Ez::ease(progress(clock, delay, kFill));
}

void BitMark::draw(QPainter& painter, double delay, bool still, const Scene& scene) {
  const paint::Saved saved(painter);
  painter.strokePath(
      SVG::parse(u"M5 1.5H2v13h3M11 1.5h3v13h-3"_s),
      paint::pen(scene.color(u"textSecondary"_s), 1.5, 1, Qt::SquareCap, Qt::MiterJoin));
  const QRectF square(5.5, 5.5, 5, 5);
  const double e = filled(scene.clock, delay, still);
  if (e < 1) painter.fillRect(square, scene.color(u"border"_s));
  if (e > 0) {
    const paint::Saved faded(painter);
    paint::multiplyOpacity(painter, e);
    painter.fillRect(square, scene.color(u"accent"_s));
  }
}

}  // namespace illustration
