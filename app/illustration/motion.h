// The update illustrations' motion: timing curves, keyframe tracks and the illustration clock.
#pragma once

#include <span>

#include <QDateTime>

namespace illustration {

// A timing curve as CSS writes one: a cubic Bézier from (0, 0) to (1, 1) through two control
// points, read as y at a given x.
class TimingCurve {
 public:
  constexpr TimingCurve(double x1, double y1, double x2, double y2)
      : x1_(x1), y1_(y1), x2_(x2), y2_(y2) {}
  // y where the curve's x is `x` (clamped to 0 … 1).
  [[nodiscard]] double operator()(double x) const;

  [[nodiscard]] constexpr double x1() const { return x1_; }
  [[nodiscard]] constexpr double y1() const { return y1_; }
  [[nodiscard]] constexpr double x2() const { return x2_; }
  [[nodiscard]] constexpr double y2() const { return y2_; }

 private:
  double x1_, y1_, x2_, y2_;
};

namespace Ez {
inline constexpr TimingCurve out{0.2, 0.8, 0.2, 1};
inline constexpr TimingCurve ease{0.25, 0.1, 0.25, 1};
inline constexpr TimingCurve inOut{0.42, 0, 0.58, 1};
}  // namespace Ez

// A keyframe track: values[0] up to times[0], the last value after the last time, and in
// between the first segment whose end is at or past x, shaped by the curve. Two equal
// times make a jump. `times` ascend and both lists have one entry at least, of equal length.
double kf(double x, std::span<const double> times, std::span<const double> values,
          const TimingCurve& curve);

// What an animated drawing is handed each frame.
struct UClock {
  double t = 0;          // seconds on the illustration's timeline
  bool rm = false;       // reduce motion: every drawing shows its end state
  bool arrived = false;  // the new version is already here
  bool operator==(const UClock&) const = default;
};

// Under reduce motion, a time past the end of every timeline.
inline constexpr double kStillTime = 100000;

// The clock at `now` of a timeline begun at `start`; an invalid start is the distant past,
// so a drawing that no screen gave a start shows its end.
UClock clockAt(const QDateTime& now, const QDateTime& start, bool rm, bool arrived);

}  // namespace illustration
