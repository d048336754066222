/*
 * Draws a signal picture in which a ragged trace gives way to a smooth wave while a mast and a
 * digit readout switch over. progress() turns the scene's clock into a story position from 0 to 1,
 * and the small curve functions turn that position into reveal widths, opacities and amplitudes.
 * scope() and wave() layer grid, ragged trace, smooth wave and sweep in that order; strip() and
 * scopePanel() add backgrounds and borders around them. Nothing is remembered between frames
 * except constant paths and points, so the same scene gives the same picture.
 */
#include "illustration/instrument.h"

#include <algorithm>
#include <cmath>

#include <QLinearGradient>

#include "illustration/motion.h"
#include "illustration/paint.h"
#include "illustration/seven_seg.h"
#include "illustration/svg_path.h"

namespace illustration {
namespace {

using namespace Qt::StringLiterals;

const TimingCurve kLinear{0, 0, 1, 1};

// Call sites name N because it cannot be deduced from a bare braced list. The shared N keeps times
// and values equal in length, but a list that is too short is filled with zeros instead of being
// rejected.
template <size_t N>
double track(double c, const std::array<double, N>& times, const std::array<double, N>& values,
             const TimingCurve& curve) {
  return kf(c, times, values, curve);
}

// The trace's y values; the rest of the figure is the stated spacing.
constexpr std::array<double, 83> kScopeY{
    64,   44,   59.3, 24.9, 43.9, 36.5, 52.2, 40.5, 74.1, 35.3, 66.4, 55,   34.3, 64.5,
    32.9, 59.5, 35.1, 36.5, 58.9, 86,   38.7, 45.4, 72.6, 94.1, 69.2, 57.1, 96,   104,
    33.5, 88.1, 49.9, 40.1, 38.3, 24,   24,   51.1, 85.2, 42.5, 69.5, 73.3, 55.4, 67.2,
    34.6, 34.4, 44.2, 76.1, 59.1, 51.5, 69.7, 60.9, 50.5, 83.8, 77.4, 46.8, 69,   24,
    65.7, 89.2, 79.4, 49.7, 96.3, 38.3, 58.5, 81.3, 40.6, 63.3, 33,   75.3, 81.8, 68.9,
    89.2, 51.5, 77.1, 70.3, 69.4, 61.1, 86.8, 93.9, 24,   62.3, 75,   34.5, 49.4};
constexpr std::array<double, 76> kWaveY{
    28,   34,   46.5, 37.7, 39.1, 39.3, 26.4, 30,   42.3, 26.8, 28.3, 30.9, 17.4, 28.4, 32.4, 37.8,
    14.4, 48,   21.4, 14.2, 38.4, 34.5, 12.6, 44.2, 43.6, 48,   8,    33.2, 31.9, 16.5, 11.7, 29,
    13.2, 17.6, 19.3, 12.2, 26.8, 26,   39.5, 28.6, 32.7, 28,   33.5, 26.6, 20.5, 44.7, 44.7, 39.4,
    48,   35,   8,    21.8, 18.9, 20.9, 13.6, 36.9, 8,    24.7, 39.6, 24.2, 43.4, 39.7, 48,   11.2,
    18.2, 41.8, 27,   44.1, 24.6, 13.7, 32.3, 37.4, 20.3, 14.1, 22.4, 38.8};

// Points stand 3 units apart. The 83 scope values starting at x = 64 end at 64 + 82 · 3 = 310, the
// right edge of that drawing; the 76 wave values end at 225 in a space 226 wide. Changing the
// number of values moves the end of the trace.
template <size_t N>
std::array<QPointF, N> polyline(double x0, const std::array<double, N>& ys) {
  std::array<QPointF, N> points;
  for (size_t i = 0; i < N; ++i) points[i] = QPointF(x0 + 3.0 * static_cast<double>(i), ys[i]);
  return points;
}

template <size_t N>
QPainterPath pathThrough(const std::array<QPointF, N>& points) {
  QPainterPath path(points[0]);
  for (size_t i = 1; i < N; ++i) path.lineTo(points[i]);
  return path;
}

// Built on first use and then reused for every frame. Initialization of a local static is
// thread-safe, which matters because painting may happen on a render thread.
const QPainterPath& scopeTracePath() {
  static const QPainterPath path = pathThrough(HeroI::scopeTrace());
  return path;
}
const QPainterPath& waveTracePath() {
  static const QPainterPath path = pathThrough(HeroI::waveTrace());
  return path;
}

// Scales a path vertically by `q` about the line y = mid.
QPainterPath squeezed(const QPainterPath& path, double mid, double q) {
  // Gives y' = mid + q · (y - mid). With mid = 64 and q = 0.55, a point at 24 moves to 42.
  // Squeezing the path instead of the painter leaves the pen's width alone.
  return QTransform(1, 0, 0, q, 0, mid - q * mid).map(path);
}

QPen gridPen(const QColor& color, double scale) {
  return paint::pen(color, 1, scale, Qt::FlatCap, Qt::RoundJoin);
}

void stroke(QPainter& painter, const QPainterPath& path, const QPen& pen, double opacity = 1) {
  const paint::Saved saved(painter);
  paint::multiplyOpacity(painter, opacity);
  painter.strokePath(path, pen);
}

// A mast in the units of its own drawing. Each entry of `arcs` holds a right arc and its left
// twin, ordered from the inner pair to the outer, so both sides pulse together. `delay` shifts
// only the color switch, not the pulse.
struct Mast {
  const char16_t* frame;
  const char16_t* bracing;
  QRectF dot;
  std::array<const char16_t*, 3> arcs;
  double lineWidth;
  double delay;
};

// The dot and all arcs share the center (32, 34), with radii 9, 15 and 21. The arcs reach no
// further right than x = 53, clear of the trace area that begins at 64; moving the mast means
// changing every path and the dot together.
const Mast kScopeMast{
    u"M20.0 118 L32 44 L44.0 118 M15.0 118 H49.0 M32 44 V37.5",
    u"M29.0 62.5 L38.0 81.0 L23.0 99.5 L43.8 116.5",
    QRectF(28.6, 30.6, 6.8, 6.8),
    {u"M38.36 27.64 A9.00 9.00 0 0 1 38.36 40.36 M25.64 27.64 A9.00 9.00 0 0 0 25.64 40.36",
     u"M42.61 23.39 A15.00 15.00 0 0 1 42.61 44.61 M21.39 23.39 A15.00 15.00 0 0 0 21.39 44.61",
     u"M46.85 19.15 A21.00 21.00 0 0 1 46.85 48.85 M17.15 19.15 A21.00 21.00 0 0 0 17.15 48.85"},
    1.5,
    0};
// Same figure around the center (24, 14) with radii 6, 10 and 14. Its switch waits for the strip's
// delay, so it changes together with the strip's trace and digits.
const Mast kTileMast{
    u"M16.0 43 L24 24 L32.0 43 M11.0 43 H37.0 M24 24 V17.5",
    u"M22.0 28.8 L28.0 33.5 L18.0 38.2 L31.8 42.6",
    QRectF(21.5, 11.5, 5, 5),
    {u"M28.24 9.76 A6.00 6.00 0 0 1 28.24 18.24 M19.76 9.76 A6.00 6.00 0 0 0 19.76 18.24",
     u"M31.07 6.93 A10.00 10.00 0 0 1 31.07 21.07 M16.93 6.93 A10.00 10.00 0 0 0 16.93 21.07",
     u"M33.90 4.10 A14.00 14.00 0 0 1 33.90 23.90 M14.10 4.10 A14.00 14.00 0 0 0 14.10 23.90"},
    1.8,
    HeroI::kStripDelay};

QPainterPath parsed(const char16_t* d) { return SVG::parse(QString::fromUtf16(d)); }

// The mast in a drawing scaled by `scale`.
void drawMast(QPainter& painter, const Mast& mast, double scale, const Scene& scene) {
  // Share of the accent color, from 0 to 1. In between, the old color stays at full strength
  // underneath and the accent fades in over it, so the shape does not turn see-through halfway;
  // the old layer is skipped only once the accent covers it completely.
  const double w = HeroI::switchValue(HeroI::progress(scene.clock, mast.delay));
  const QColor lines = scene.color(u"textSecondary"_s);
  const QColor accent = scene.color(u"accent"_s);
  painter.strokePath(parsed(mast.frame), paint::roundPen(lines, mast.lineWidth, scale));
  painter.strokePath(parsed(mast.bracing), paint::roundPen(lines, mast.lineWidth, scale));
  for (int i = 0; i < 3; ++i) {
    const paint::Saved saved(painter);
    paint::multiplyOpacity(painter, HeroI::arcPulse(scene.clock, i));
    const QPainterPath arcs = parsed(mast.arcs[static_cast<size_t>(i)]);
    if (w < 1)
      painter.strokePath(arcs,
                         paint::roundPen(scene.color(u"borderStrong"_s), mast.lineWidth, scale));
    // The share is multiplied onto the pulse already set for this pair: at a pulse of 0.5 and a
    // share of 0.5 the accent is drawn at 0.25.
    if (w > 0) stroke(painter, arcs, paint::roundPen(accent, mast.lineWidth, scale), w);
  }
  QPainterPath dot;
  dot.addEllipse(mast.dot);
  if (w < 1) painter.fillPath(dot, lines);
  if (w > 0) {
    const paint::Saved saved(painter);
    paint::multiplyOpacity(painter, w);
    painter.fillPath(dot, accent);
  }
}

// The sweep's band and leading line over `band` (already in device units of the drawing).
void drawSweep(QPainter& painter, const QRectF& band, const QRectF& line, const Scene& scene) {
  // Both ends of the gradient use the accent color and differ only in alpha, so the band fades
  // without shifting toward another hue.
  QColor clear = scene.color(u"accent"_s);
  QColor tint = clear;
  clear.setAlphaF(0);
  tint.setAlphaF(0.13f);
  QLinearGradient gradient(band.topLeft(), band.topRight());
  gradient.setColorAt(0, clear);
  gradient.setColorAt(1, tint);
  painter.fillRect(band, gradient);
  QColor lead = scene.color(u"accent"_s);
  lead.setAlphaF(0.7f);
  painter.fillRect(line, lead);
}

QString gridPath(std::initializer_list<double> xs, double height,
                 std::initializer_list<double> ys = {}, double fromX = 0, double toX = 0) {
  QString d;
  // Each x adds a vertical line from the top, for example "M38 0V56"; each y adds a horizontal one
  // from `fromX` to `toX`. With the default ends a horizontal line would have no length, so
  // passing `ys` requires passing both ends.
  for (double x : xs) d += u"M%1 0V%2"_s.arg(x).arg(height);
  for (double y : ys) d += u"M%1 %2H%3"_s.arg(fromX).arg(y).arg(toX);
  return d;
}

}  // namespace

// Reduce motion and an arrived update both jump to the end of the story. Otherwise the position
// stays 0 until `delay` has passed, then grows evenly over kStory and is held at 1.
double HeroI::progress(const UClock& clock, double delay) {
  if (clock.rm || clock.arrived) return 1;
  return std::clamp((clock.t - delay) / kStory, 0.0, 1.0);
}

// Stays at 0 until 0.82 of the story and is 1 from 0.88 on, inside the stretch where the ragged
// trace fades out and the smooth one fades in.
double HeroI::switchValue(double c) {
  return track<4>(c, {0, 0.82, 0.88, 1}, {0, 0, 1, 1}, Ez::ease);
}
// The reveal is complete at 0.635, just before the ragged trace starts to fade at 0.64. At c =
// 0.325 half of it is open, which scope() turns into a clip 123 units wide.
double HeroI::revealScope(double c) {
  return track<4>(c, {0, 0.015, 0.635, 1}, {0, 0, 1, 1}, kLinear);
}
double HeroI::revealWave(double c) { return track<3>(c, {0, 0.622, 1}, {0, 1, 1}, kLinear); }
// Falls to 0 at 0.92, while cleanOpacity() starts rising at 0.79, so both traces are visible for a
// while and the picture is never without one. Shifting one of these curves means checking the
// other.
double HeroI::noisyOpacity(double c) {
  return track<5>(c, {0, 0.64, 0.82, 0.92, 1}, {1, 1, 0.8, 0, 0}, kLinear);
}
// The ragged trace flattens to 0.12 of its height by the time it vanishes, and cleanAmplitude()
// starts from the same 0.12, so the smooth wave seems to grow out of the flattened one.
double HeroI::noisyAmplitude(double c) {
  return track<5>(c, {0, 0.64, 0.82, 0.92, 1}, {1, 1, 0.55, 0.12, 0.12}, kLinear);
}
double HeroI::cleanOpacity(double c) { return track<3>(c, {0, 0.79, 1}, {0, 0, 1}, Ez::out); }
double HeroI::cleanAmplitude(double c) {
  return track<3>(c, {0, 0.79, 1}, {0.12, 0.12, 1}, Ez::out);
}

// Pair 0 starts at once, pair 1 at 0.4 and pair 2 at 0.8, so the pulse travels outward. The early
// return also keeps negative times away from fmod, whose result would be negative. The pulse
// follows the clock, not the story, so it continues after arrival; reduce motion shows all pairs
// fully.
double HeroI::arcPulse(const UClock& clock, int pair) {
  if (clock.rm) return 1;
  const double start = 0.4 * pair;
  if (clock.t < start) return 0.25;
  const double phase = std::fmod(clock.t - start, kCycle) / kCycle;
  return track<4>(phase, {0, 0.3, 0.6, 1}, {0.25, 1, 0.25, 0.25}, Ez::inOut);
}

QSizeF HeroI::readoutSize(const UpdateVersions& versions, bool small, double row) {
  const double w = SevenSeg::width(SevenSeg::cellCount(versions));
  if (w <= 0) return {};  // two empty versions: nothing to show
  const double budget = small ? 96 : (row > 0 ? row / 2 : 156);
  // Shrinks to the budget but limits enlargement. Small, a width of 120 gives 96 / 120 = 0.8 and a
  // width of 80 stays at 1. Large with a row of 300, the budget is 150, and a width of 100 is held
  // to 1.3125 rather than 1.5.
  const double s = std::min(budget / w, small ? 1.0 : 1.3125);
  return {w * s, SevenSeg::kHeight * s};
}

const std::array<QPointF, 83>& HeroI::scopeTrace() {
  static const auto points = polyline(64, kScopeY);
  return points;
}

const std::array<QPointF, 76>& HeroI::waveTrace() {
  static const auto points = polyline(0, kWaveY);
  return points;
}

void HeroI::readout(QPainter& painter, QSizeF size, bool small, const Scene& scene) {
  const double w = SevenSeg::width(SevenSeg::cellCount(scene.versions));
  // Covers the empty size that readoutSize() returns for two empty versions, and prevents the
  // division by zero below.
  if (w <= 0 || size.isEmpty()) return;
  const paint::Saved saved(painter);
  // The scale comes from the width alone, so `size` should have the proportions that readoutSize()
  // gives.
  const double s = size.width() / w;
  painter.scale(s, s);
  SevenSeg::draw(painter, scene.versions,
                 switchValue(progress(scene.clock, small ? kStripDelay : 0)), scene);
}

void HeroI::scope(QPainter& painter, QSizeF size, const Scene& scene) {
  const paint::Saved saved(painter);
  // Mirroring takes the width in the caller's units, so it has to come before the scale to the
  // 310-unit space.
  paint::mirrorForReading(painter, size.width(), scene.rightToLeft());
  const double k = size.width() / 310;
  painter.scale(k, k);
  static const QString grid = gridPath({105, 146, 187, 228, 269}, 128, {24, 44, 84, 104}, 64, 310);
  painter.strokePath(SVG::parse(grid), gridPen(scene.color(u"surfaceAlt"_s), k));
  painter.strokePath(SVG::parse(u"M64 64H310M64 0V128"_s), gridPen(scene.color(u"border"_s), k));
  drawMast(painter, kScopeMast, k, scene);

  // Starts one unit right of the axis at x = 64, so traces and sweep do not paint over that line.
  // The mast is drawn before this clip because it stands to the left of it.
  painter.setClipRect(QRectF(65, 0, 245, 128), Qt::IntersectClip);
  const double c = progress(scene.clock, 0);
  const double reveal = revealScope(c);
  const double noisy = noisyOpacity(c);
  if (reveal > 0 && noisy > 0) {
    const paint::Saved clipped(painter);
    painter.setClipRect(QRectF(64, 0, 246 * reveal, 128), Qt::IntersectClip);
    stroke(painter, squeezed(scopeTracePath(), 64, noisyAmplitude(c)),
           paint::roundPen(scene.color(u"textSecondary"_s), 1.4, k), noisy);
  }
  if (const double clean = cleanOpacity(c); clean > 0) {
    // One half wave of 20.5 plus 11 repeats spans 12 · 20.5 = 246, from 64 to 310. Each "t"
    // mirrors the previous control point, so the humps alternate; a control offset of 36 gives a
    // peak of 18, half as much.
    static const QString d = u"M64 64 q10.25 -36 20.5 0"_s + u" t20.5 0"_s.repeated(11);
    stroke(painter, squeezed(SVG::parse(d), 64, cleanAmplitude(c)),
           paint::roundPen(scene.color(u"accent"_s), 2, k), clean);
  }
  if (!scene.clock.rm && scene.clock.t >= 0) {
    // The band runs from x = 34 to 314. At the start its leading line is at 58, left of the clip,
    // and at the end the whole band lies beyond 310, so the jump back is not seen.
    const double x = 34 + 280 * std::fmod(scene.clock.t, kCycle) / kCycle;
    drawSweep(painter, QRectF(x, 0, 24, 128), QRectF(x + 24 - 0.5, 0, 1, 128), scene);
  }
}

void HeroI::wave(QPainter& painter, QSizeF size, const Scene& scene) {
  const paint::Saved saved(painter);
  paint::mirrorForReading(painter, size.width(), scene.rightToLeft());
  // Only x is scaled, through the paths, so widths stay in points.
  const QTransform t = QTransform::fromScale(size.width() / 226, 1);
  static const QString grid = gridPath({38, 76, 114, 152, 190}, 56);
  painter.strokePath(t.map(SVG::parse(grid)), gridPen(scene.color(u"surfaceAlt"_s), 1));
  painter.strokePath(t.map(SVG::parse(u"M0 28H226"_s)), gridPen(scene.color(u"border"_s), 1));

  // Every timed part here uses the strip's delay, so this story runs behind the one in scope() by
  // that amount.
  const double c = progress(scene.clock, kStripDelay);
  const double reveal = revealWave(c);
  const double noisy = noisyOpacity(c);
  if (reveal > 0 && noisy > 0) {
    const paint::Saved clipped(painter);
    // The painter itself is not scaled, so the clip must go through the same transform as the
    // paths; otherwise the reveal and the trace would drift apart.
    painter.setClipRect(t.mapRect(QRectF(0, 0, 226 * reveal, 56)), Qt::IntersectClip);
    stroke(painter, t.map(squeezed(waveTracePath(), 28, noisyAmplitude(c))),
           paint::roundPen(scene.color(u"textSecondary"_s), 1.3, 1), noisy);
  }
  if (const double clean = cleanOpacity(c); clean > 0) {
    // Twelve half waves of 18.8333 fill the width of 226. The control offset of 18 gives peaks of
    // 9 around the middle line at 28.
    static const QString d = u"M0 28 q9.41667 -18 18.8333 0"_s + u" t18.8333 0"_s.repeated(11);
    stroke(painter, t.map(squeezed(SVG::parse(d), 28, cleanAmplitude(c))),
           paint::roundPen(scene.color(u"accent"_s), 2, 1), clean);
  }
  if (!scene.clock.rm && scene.clock.t >= kStripDelay) {
    // The band starts fully before the left edge, at -30 to -6, and ends past 226. Nothing here
    // clips it, so the caller has to hide what overhangs.
    const double x = -30 + 262 * std::fmod(scene.clock.t - kStripDelay, kCycle) / kCycle;
    drawSweep(painter, t.mapRect(QRectF(x, 0, 24, 56)), t.mapRect(QRectF(x + 24 - 0.5, 0, 1, 56)),
              scene);
  }
}

void HeroI::strip(QPainter& painter, QSizeF size, const Scene& scene) {
  constexpr double kPanel = 112;
  const QRectF whole(QPointF(0, 0), size);
  QPainterPath shape;
  shape.addRoundedRect(whole, 8, 8);
  const paint::Saved saved(painter);
  painter.setClipPath(shape, Qt::IntersectClip);
  painter.fillRect(whole, scene.color(u"bg"_s));
  // The panel stands at the end of the reading: right, or left in Persian and Arabic.
  const bool rtl = scene.rightToLeft();
  // A strip narrower than the panel leaves the wave a width of 0 instead of a negative one.
  const double waveWidth = std::max(0.0, size.width() - kPanel);
  const QRectF panel(rtl ? 0 : waveWidth, 0, kPanel, size.height());
  {
    const paint::Saved waveSpace(painter);
    // Only the place of the wave's area changes with the reading direction here; wave() mirrors
    // its own content within that area.
    painter.translate(rtl ? kPanel : 0, (size.height() - 56) / 2);
    wave(painter, QSizeF(waveWidth, 56), scene);
  }
  // Filled after the wave because the sweep runs past the wave's end into this area, and the panel
  // has to cover it.
  painter.fillRect(panel, scene.color(u"surface"_s));
  // Half a unit inside the panel, so the one-unit line fills exactly its first unit: with a strip
  // 338 wide the panel starts at 226 and the line is centered on 226.5.
  const double edge = rtl ? panel.right() - 0.5 : panel.left() + 0.5;
  painter.strokePath(SVG::parse(u"M%1 0V%2"_s.arg(edge).arg(size.height())),
                     gridPen(scene.color(u"border"_s), 1));
  const QSizeF digits = readoutSize(scene.versions, true, 0);
  {
    const paint::Saved readoutSpace(painter);
    painter.translate(panel.center() - QPointF(digits.width() / 2, digits.height() / 2));
    readout(painter, digits, true, scene);
  }
  // The border is drawn unclipped so that the rounded clip does not shave its edge. Inset by 0.5
  // with the radius reduced from 8 to 7.5, its outer side follows the edge of the filled shape.
  painter.setClipping(false);
  QPainterPath outline;
  outline.addRoundedRect(whole.adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
  painter.strokePath(outline, gridPen(scene.color(u"border"_s), 1));
}

void HeroI::scopePanel(QPainter& painter, QSizeF size, const Scene& scene) {
  const QRectF whole(QPointF(0, 0), size);
  QPainterPath shape;
  shape.addRoundedRect(whole, 6, 6);
  {
    // This block ends before the outline is drawn, so the clip applies to the background and the
    // scope but not to the border.
    const paint::Saved saved(painter);
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.fillRect(whole, scene.color(u"bg"_s));
    scope(painter, size, scene);
  }
  QPainterPath outline;
  outline.addRoundedRect(whole.adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);
  painter.strokePath(outline, gridPen(scene.color(u"border"_s), 1));
}

void HeroI::arrow(QPainter& painter, const Scene& scene) {
  static const SVGShape line{u"M1 6c1.1-5 2.3-5 3.4 0s2.3 4 3.4 0c.8-2.4 1.6-2.4 2.4 0H17"_s,
                             QSizeF(18, 12)};
  static const SVGShape head{u"M14.5 3.5 17 6l-2.5 2.5"_s, QSizeF(18, 12)};
  const paint::Saved saved(painter);
  // Flips within the arrow's own 18-unit width, so line and head turn together and stay in the
  // same box.
  paint::mirrorForReading(painter, 18, scene.rightToLeft());
  const QRectF box(0, 0, 18, 12);
  const QPen pen = paint::roundPen(scene.color(u"textSecondary"_s), 1.5, 1);
  painter.strokePath(line.path(box), pen);
  painter.strokePath(head.path(box), pen);
}

void ITile::draw(QPainter& painter, const Scene& scene) {
  const paint::Saved saved(painter);
  QPainterPath background;
  background.addRoundedRect(QRectF(0, 0, 56, 56), 8, 8);
  painter.fillPath(background, scene.color(u"bg"_s));
  QPainterPath outline;
  outline.addRoundedRect(QRectF(0.5, 0.5, 55, 55), 7.5, 7.5);
  painter.strokePath(outline,
                     paint::pen(scene.color(u"border"_s), 1, 1, Qt::RoundCap, Qt::RoundJoin));
  // The mast's axis at x = 24 lands at 8 + 24 · 5/6 = 28, the middle of the 56-unit tile. The same
  // 5/6 is passed to drawMast() for its pens and has to change along with the painter's scale.
  painter.translate(8, 8);
  painter.scale(5.0 / 6, 5.0 / 6);
  drawMast(painter, kTileMast, 5.0 / 6, scene);
}

}  // namespace illustration
