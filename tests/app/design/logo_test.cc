// The artwork's path reader and the logo outline: what each piece of path data draws, and
// the outline fitted and centred in a rectangle with its tip moved.
#include "design/logo.h"

#include <gtest/gtest.h>

#include "design/svg_path.h"

namespace design {
namespace {

using E = QPainterPath::ElementType;

struct Step {
  E type;
  double x;
  double y;
};

void expectSteps(const char16_t* data, const std::vector<Step>& steps) {
  const QPainterPath path = parseSvgPath(QStringView(data));
  ASSERT_EQ(path.elementCount(), qsizetype(steps.size()))
      << QStringView(data).toString().toStdString();
  for (size_t i = 0; i < steps.size(); ++i) {
    const QPainterPath::Element e = path.elementAt(qsizetype(i));
    EXPECT_EQ(e.type, steps[i].type) << i;
    EXPECT_DOUBLE_EQ(e.x, steps[i].x) << i;
    EXPECT_DOUBLE_EQ(e.y, steps[i].y) << i;
  }
}

TEST(SvgPath, ReadsTheArtworksSubset) {
  // A further pair after a move draws a line.
  expectSteps(u"M 10 10 20 20", {{E::MoveToElement, 10, 10}, {E::LineToElement, 20, 20}});
  // A minus sign starts a new number.
  expectSteps(u"M0,0L10-5", {{E::MoveToElement, 0, 0}, {E::LineToElement, 10, -5}});
  expectSteps(u"M0 0H10V10H0Z", {{E::MoveToElement, 0, 0},
                                 {E::LineToElement, 10, 0},
                                 {E::LineToElement, 10, 10},
                                 {E::LineToElement, 0, 10},
                                 {E::LineToElement, 0, 0}});  // closed
  // A curve with five numbers draws nothing; the next command still runs.
  expectSteps(u"M0 0C1 2 3 4 5L7 8", {{E::MoveToElement, 0, 0}, {E::LineToElement, 7, 8}});
  expectSteps(u"M0 0C1 2 3 4 5 6", {{E::MoveToElement, 0, 0},
                                    {E::CurveToElement, 1, 2},
                                    {E::CurveToDataElement, 3, 4},
                                    {E::CurveToDataElement, 5, 6}});
  // Lower case and exponents spoil the numbers they join: "m5" and "1e1" are dropped,
  // and a lone trailing number is an incomplete pair.
  expectSteps(u"M0 0 m5 5", {{E::MoveToElement, 0, 0}});
  expectSteps(u"M0 0L1e1 4 6 7", {{E::MoveToElement, 0, 0}, {E::LineToElement, 4, 6}});
  expectSteps(u"M-1.5-.5", {{E::MoveToElement, -1.5, -0.5}});
  EXPECT_TRUE(parseSvgPath(u"").isEmpty());
}

TEST(Logo, FitsCentredAndMovesOnlyTheTip) {
  const QRectF wide(0, 0, 120, 68);
  const QRectF drawn = logoPath(wide, 0).boundingRect();
  const QRectF box = logoPath(QRectF(0, 0, 60, 68), 0).boundingRect();
  // At scale 1 the mark sits 30 in from each side of a 120-wide rectangle.
  EXPECT_NEAR(drawn.left(), box.left() + 30, 1e-6);
  EXPECT_NEAR(drawn.top(), box.top(), 1e-6);
  EXPECT_NEAR(drawn.width(), box.width(), 1e-6);
  // The artwork stays inside its 60 × 68 design box.
  EXPECT_GE(box.left(), -1e-6);
  EXPECT_GE(box.top(), -1e-6);
  EXPECT_LE(box.right(), 60 + 1e-6);
  EXPECT_LE(box.bottom(), 68 + 1e-6);

  // Twice the height: twice the size, centred horizontally.
  const QRectF big = logoPath(QRectF(0, 0, 300, 136), 0).boundingRect();
  EXPECT_NEAR(big.width(), box.width() * 2, 1e-6);
  EXPECT_NEAR(big.center().x(), 150 + (box.center().x() - 30) * 2, 1e-6);

  // The pressed tip lands on the stem: the point just above the stem's top, inside the
  // stem's width, is empty when released and filled when pressed.
  const QPointF gap(36.18 - 6, 40.5 - 2);
  EXPECT_FALSE(logoPath(QRectF(0, 0, 60, 68), 0).contains(gap));
  EXPECT_TRUE(logoPath(QRectF(0, 0, 60, 68), kLogoTipTravel).contains(gap));
}

}  // namespace
}  // namespace design
