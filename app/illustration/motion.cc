#include "illustration/motion.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace illustration {
namespace {

// One coordinate of the unit Bézier with control values a and b, and its slope.
double bezier(double a, double b, double s) {
  return 3 * a * (1 - s) * (1 - s) * s + 3 * b * (1 - s) * s * s + s * s * s;
}
double slope(double a, double b, double s) {
  return 3 * a * (1 - s) * (1 - s) + 6 * (b - a) * (1 - s) * s + 3 * (1 - b) * s * s;
}

}  // namespace

double TimingCurve::operator()(double x) const {
  x = std::clamp(x, 0.0, 1.0);
  // Newton's method from s = x converges in a few steps on these curves; bisection
  // finishes where the slope is too flat for it.
  double s = x;
  for (int i = 0; i < 8; ++i) {
    const double error = bezier(x1_, x2_, s) - x;
    if (std::abs(error) < 1e-9) return bezier(y1_, y2_, s);
    const double d = slope(x1_, x2_, s);
    if (std::abs(d) < 1e-6) break;
    s -= error / d;
  }
  double lo = 0;
  double hi = 1;
  s = x;
  for (int i = 0; i < 60 && hi - lo > 1e-12; ++i) {
    const double v = bezier(x1_, x2_, s);
    if (v < x)
      lo = s;
    else
      hi = s;
    s = (lo + hi) / 2;
  }
  return bezier(y1_, y2_, s);
}

double kf(double x, std::span<const double> times, std::span<const double> values,
          const TimingCurve& curve) {
  assert(!times.empty() && times.size() == values.size());
  if (x <= times[0]) return values[0];
  for (size_t i = 0; i + 1 < times.size(); ++i) {
    if (x <= times[i + 1]) {
      const double d = times[i + 1] - times[i];
      const double u = d > 0 ? (x - times[i]) / d : 1;
      return values[i] + curve(u) * (values[i + 1] - values[i]);
    }
  }
  return values.back();
}

UClock clockAt(const QDateTime& now, const QDateTime& start, bool rm, bool arrived) {
  if (rm) return {kStillTime, true, arrived};
  static const QDateTime kDistantPast(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
  const QDateTime& from = start.isValid() ? start : kDistantPast;
  return {static_cast<double>(from.msecsTo(now)) / 1000.0, false, arrived};
}

}  // namespace illustration
