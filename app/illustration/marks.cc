#include "illustration/marks.h"

#include <algorithm>
#include <array>
#include <cmath>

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

}  // namespace

double TickMark::position(int row) { return kTicks[static_cast<size_t>(((row % 4) + 4) % 4)]; }

double TickMark::grown(const UClock& clock, double delay) {
  return kTickCurve(progress(clock, delay, kGrowth));
}

void TickMark::draw(QPainter& painter, int row, double delay, const Scene& scene) {
  const paint::Saved saved(painter);
  paint::mirrorForReading(painter, kSize, scene.rightToLeft());
  const double x = position(row);
  const QPen ruler = paint::roundPen(scene.color(u"textTertiary"_s), 1.25);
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
    painter.strokePath(own, paint::roundPen(scene.color(u"accent"_s), 1.5));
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

double DeadlineIcon::glide(const UClock& clock) {
  if (clock.rm) return 0;
  const double q = clock.t < 0 ? 0 : std::fmod(clock.t, kCycle) / kCycle;
  return kf(q, std::array<double, 3>{0, 0.5, 1}, std::array<double, 3>{0, 2, 0}, Ez::inOut);
}

void DeadlineIcon::drawI(QPainter& painter, const Scene& scene) {
  const paint::Saved saved(painter);
  paint::mirrorForReading(painter, kSizeI, scene.rightToLeft());
  const QPen pen = paint::roundPen(scene.color(u"warningText"_s), 1.5);
  painter.strokePath(SVG::parse(u"M1.5 15.5h15M3.5 13.5v2M7 13.5v2M14.5 13.5v2"_s), pen);
  painter.strokePath(SVG::parse(u"M11 15.5V2.5"_s), pen);
  painter.strokePath(SVG::parse(u"M11 2.5h4.5l-1.3 2 1.3 2H11"_s), pen);
}

void DeadlineIcon::drawH(QPainter& painter, const Scene& scene) {
  const paint::Saved saved(painter);
  paint::mirrorForReading(painter, kSizeH, scene.rightToLeft());
  const QPen pen = paint::roundPen(scene.color(u"warningText"_s), 1.25);
  painter.strokePath(SVG::parse(u"M3 4V16M17 7V13M9 8.5V11.5M13 8.5V11.5"_s), pen);
  painter.translate(glide(scene.clock), 0);
  painter.strokePath(SVG::parse(u"M3 10H14M14 10l-3.5-3M14 10l-3.5 3"_s), pen);
}

}  // namespace illustration
