// The path-data parser: tokens, numbers by position, repetition, reflection, arcs, the cache
// under concurrent callers, and fitting a view box.
#include "illustration/svg_path.h"

#include <gtest/gtest.h>
#include <cmath>
#include <thread>
#include <vector>

#include "app/harness/qt_printers.h"

namespace illustration {
namespace {

using namespace Qt::StringLiterals;

// Checks what SVG::parse and SVG::absolute make of path data, and how SVGShape scales a path into
// a rectangle. Where the exact geometry matters, describe turns a QPainterPath into short rounded
// text, so a failure shows two readable strings. The cache and thread tests compare QPainterPath
// values directly, because they ask whether separate calls agree.
QString number(double v) {
  const double rounded = std::round(v * 1e4) / 1e4;
  // A tiny negative value rounds to minus zero, which equals 0 but could print as "-0" and miss
  // the expected text.
  return QString::number(rounded == 0 ? 0 : rounded, 'g', 10);
}

// The path's elements as "M x,y", "L x,y" and "C c1 c2 end", every point rounded.
QString describe(const QPainterPath& path) {
  QStringList parts;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    const QString point = number(e.x) + u',' + number(e.y);
    switch (e.type) {
      case QPainterPath::MoveToElement:
        parts << u'M' + point;
        break;
      case QPainterPath::LineToElement:
        parts << u'L' + point;
        break;
      case QPainterPath::CurveToElement:
        parts << u'C' + point;
        break;
      // Qt stores a cubic as one CurveToElement with the first control point, then two data
      // elements for the second control point and the end. Those two join the part already begun,
      // so one curve reads as C with three points.
      case QPainterPath::CurveToDataElement:
        parts.last() += u' ' + point;
        break;
    }
  }
  return parts.join(u' ');
}

struct Case {
  const char* name;
  const char16_t* d;
  const char* path;
};

TEST(SVGParse, PathsOfTheNotation) {
  // Quadratics are expected as cubics whose control points lie two thirds of the way from each end
  // to the quadratic's own: Q10 0 20 10 from 0,0 gives 6.6667,0 and 13.3333,3.3333. The T after it
  // reflects 10,0 about 20,10 to 30,20, hence 26.6667,16.6667 and 33.3333,20. In M1e3 4 the e
  // stands where y is due and reads as 0, so 3 4 is left to repeat as a line.
  const Case cases[] = {
      {"empty", u"", ""},
      {"numbers after a move repeat as lines", u"M10 10 20 20 30 10", "M10,10 L20,20 L30,10"},
      {"relative move repeats as relative line", u"m10 10 5 5", "M10,10 L15,15"},
      {"a minus starts a number", u"M0 0L10-5", "M0,0 L10,-5"},
      {"spaced minus", u"M0 0L10 -5", "M0,0 L10,-5"},
      {"a second point starts a number", u"M.5.5", "M0.5,0.5"},
      {"compact relative curve", u"M0 0c.8-2.4 1 1 2 2", "M0,0 C0.8,-2.4 1,1 2,2"},
      {"shipped implicit repetition", u"M14.5 3.5 17 6l-2.5 2.5", "M14.5,3.5 L17,6 L14.5,8.5"},
      {"a relative command keeps its base", u"M10 10c1 1 2 2 3 3", "M10,10 C11,11 12,12 13,13"},
      {"plus signs", u"M+5+6", "M5,6"},
      {"S reflects after C", u"M0 0C10 0 20 10 20 20S30 40 40 40",
       "M0,0 C10,0 20,10 20,20 C20,30 30,40 40,40"},
      {"S does not reflect after Q", u"M0 0Q10 0 20 10S30 20 40 20",
       "M0,0 C6.6667,0 13.3333,3.3333 20,10 C20,10 30,20 40,20"},
      {"T reflects after Q", u"M0 0Q10 0 20 10T40 20",
       "M0,0 C6.6667,0 13.3333,3.3333 20,10 C26.6667,16.6667 33.3333,20 40,20"},
      {"T does not reflect after L", u"M0 0L20 10T40 20",
       "M0,0 L20,10 C20,10 26.6667,13.3333 40,20"},
      {"half circle", u"M0 0A10 10 0 0 1 20 0",
       "M0,0 C0,-5.5228 4.4772,-10 10,-10 C15.5228,-10 20,-5.5228 20,0"},
      {"ry and rotation are ignored", u"M0 0A10 99 45 0 1 20 0",
       "M0,0 C0,-5.5228 4.4772,-10 10,-10 C15.5228,-10 20,-5.5228 20,0"},
      {"a radius too small is half the chord", u"M0 0A5 5 0 0 1 20 0",
       "M0,0 C0,-5.5228 4.4772,-10 10,-10 C15.5228,-10 20,-5.5228 20,0"},
      {"sweep clear turns the other way", u"M0 0A10 10 0 0 0 20 0",
       "M0,0 C0,5.5228 4.4772,10 10,10 C15.5228,10 20,5.5228 20,0"},
      {"relative arc moves only its end", u"M10 10a10 10 0 0 1 20 0",
       "M10,10 C10,4.4772 14.4772,0 20,0 C25.5228,0 30,4.4772 30,10"},
      {"zero radius is a line", u"M0 0A0 0 0 0 1 20 0", "M0,0 L20,0"},
      {"missing y is 0", u"M10 10L20", "M10,10 L20,0"},
      {"Z read as a number never closes", u"M10 10L20Z", "M10,10 L20,0"},
      {"a command read as a number is lost", u"M0 0L5M9 9", "M0,0 L5,0 L9,9"},
      {"closed square, then from its start", u"M0 0H10V10H0Zl5 5",
       "M0,0 L10,0 L10,10 L0,10 L0,0 M0,0 L5,5"},
      {"numbers after Z draw nothing", u"M0 0L10 0Z5 5L1 1", "M0,0 L10,0 L0,0 M0,0 L1,1"},
      {"e is a letter that swallows a number", u"M10 20e5", "M10,20"},
      {"exponents split", u"M1e3 4", "M1,0 L3,4"},
      {"other scripts' letters swallow a number", u"M1 1\u0436 9L2 2", "M1,1 L2,2"},
      {"other scripts' digits are dropped", u"M\u0661\u0660 5 7", "M5,7"},
      {"a lone sign or point is dropped", u"M - 5 . 6", "M5,6"},
      {"relative H and V", u"M5 5h10v-3H0V0", "M5,5 L15,5 L15,2 L0,2 L0,0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe(SVG::parse(QString::fromUtf16(c.d))), QString::fromUtf8(c.path)) << c.name;
  }
}

TEST(SVGParse, AHitIsACopyOfTheFirstParse) {
  const QString d = u"M3 4L7 9C1 2 3 4 5 6Z"_s;
  const QPainterPath first = SVG::parse(d);
  QPainterPath changed = SVG::parse(d);
  EXPECT_EQ(changed, first);
  // Moves every point and adds one in the caller's copy, while first stays as it was for the last
  // comparison.
  changed.translate(100, 100);
  changed.lineTo(1, 1);
  EXPECT_EQ(SVG::parse(d), first) << "a caller's change reached the cache";
}

TEST(SVGParse, ConcurrentParsesAgree) {
  // New strings for every run, parsed by several threads at once.
  QStringList strings;
  // Steps of 7 from 1000 make all 200 strings different, while the arc's end cycles through 1 to
  // 13.
  for (int i = 0; i < 200; ++i)
    strings << u"M%1 2l3 4a5 5 0 0 1 %2 0q1 2 3 4t5 6z"_s.arg(i * 7 + 1000).arg(i % 13 + 1);
  constexpr int kThreads = 8;
  // Sized before the threads start, so each thread appends to a vector of its own and needs no
  // lock.
  std::vector<std::vector<QPainterPath>> results(kThreads);
  {
    // The jthreads join as this block ends, so results is complete before it is read below.
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        for (int round = 0; round < 3; ++round)
          for (const QString& d : strings) results[t].push_back(SVG::parse(d));
      });
  }
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(results[t].size(), 3 * static_cast<size_t>(strings.size()));
    // i runs over all three rounds, 0 to 599, so the string at fault is strings[i % 200].
    for (size_t i = 0; i < results[t].size(); ++i)
      EXPECT_EQ(results[t][i], results[0][i]) << "thread " << t << " string " << i;
  }
  // Agreement alone would also hold if every thread got the same empty path, so one result is tied
  // to its text.
  EXPECT_EQ(describe(results[0][0]).left(8), u"M1000,2 "_s);
}

TEST(SVGParse, AbsoluteTextDrawsTheSamePath) {
  // The second pair counts from 10,10, giving 15,15, and gets the L that the input leaves implied.
  EXPECT_EQ(SVG::absolute(u"m10 10 5 5z"_s), u"M 10 10 L 15 15 Z"_s);
  EXPECT_EQ(SVG::absolute(u""_s), u""_s);
  for (const QString& d : {u"M0 0A10 10 0 0 1 20 0"_s, u"M0 0Q10 0 20 10T40 20"_s,
                           u"m14.5 3.5 17 6l-2.5 2.5s1 2 3 4zh5v5"_s, u"M.5.5c.8-2.4 1 1 2 2"_s})
    EXPECT_EQ(describe(SVG::parse(SVG::absolute(d))), describe(SVG::parse(d))) << d.toStdString();
}

TEST(SVGShape, FitsItsViewBoxUniformlyAndCentred) {
  // The smaller ratio sets the scale: min(36/18, 36/12) is 2, which leaves 12 of the height, 6
  // above and 6 below. In the second rectangle min(90/18, 24/12) is again 2; the 36 wide result
  // leaves 54 across, so x starts at 10 + 27 = 37.
  const SVGShape shape{u"M0 0L18 12"_s, QSizeF(18, 12)};
  EXPECT_EQ(describe(shape.path(QRectF(0, 0, 36, 36))), u"M0,6 L36,30"_s)
      << "scale 2, shifted down 6";
  EXPECT_EQ(describe(shape.path(QRectF(10, 20, 90, 24))), u"M37,20 L73,44"_s)
      << "scale 2 by height, centred across";
}

}  // namespace
}  // namespace illustration
