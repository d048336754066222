// The onboarding art's geometry: the reticle's brackets in drawing order, as an open
// path, and the frame's scale.
#include "design/onboarding_art.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

#include "app/harness/qt_printers.h"

namespace design {
namespace {

TEST(OnboardingReticle, FourOpenBracketsFromEachVerticalArmToItsHorizontalOne) {
  const auto brackets = reticleBrackets(QRectF(0, 0, 170, 170), 22, 8);
  const std::array<CornerBracket, 4> expected{{
      {{0, 22}, {0, 8}, {0, 0}, {8, 0}, {22, 0}},
      {{170, 22}, {170, 8}, {170, 0}, {162, 0}, {148, 0}},
      {{0, 148}, {0, 162}, {0, 170}, {8, 170}, {22, 170}},
      {{170, 148}, {170, 162}, {170, 170}, {162, 170}, {148, 170}},
  }};
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(brackets[i].from, expected[i].from);
    EXPECT_EQ(brackets[i].bend, expected[i].bend);
    EXPECT_EQ(brackets[i].control, expected[i].control);
    EXPECT_EQ(brackets[i].curveTo, expected[i].curveTo);
    EXPECT_EQ(brackets[i].to, expected[i].to);
  }

  // Offset rectangles keep the same shape at their own corners.
  const auto moved = reticleBrackets(QRectF(10, 20, 100, 50), 12, 4);
  EXPECT_EQ(moved[3].from, QPointF(110, 58));
  EXPECT_EQ(moved[3].to, QPointF(98, 70));
}

TEST(OnboardingReticle, ThePathHasFourSubpathsNoneClosed) {
  const QPainterPath path = reticlePath(QRectF(0, 0, 170, 170), 22, 8);
  QList<QPointF> starts;
  QList<QPointF> ends;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    if (e.isMoveTo()) {
      if (i > 0) ends.push_back(path.elementAt(i - 1));
      starts.push_back(e);
    }
  }
  ends.push_back(path.elementAt(path.elementCount() - 1));
  EXPECT_EQ(starts, (QList<QPointF>{{0, 22}, {170, 22}, {0, 148}, {170, 148}}));
  EXPECT_EQ(ends, (QList<QPointF>{{22, 0}, {148, 0}, {22, 170}, {148, 170}}));
  for (int i = 0; i < 4; ++i) EXPECT_NE(starts[i], ends[i]) << "subpath " << i << " is open";
}

TEST(OnboardingReticle, RadiusZeroGivesSquareBrackets) {
  for (const CornerBracket& b : reticleBrackets(QRectF(0, 0, 100, 60), 10, 0)) {
    EXPECT_EQ(b.bend, b.control) << "the curve collapses onto the corner";
    EXPECT_EQ(b.curveTo, b.control);
  }
  // Stroked, the corner pixel is covered, which a rounded bracket leaves clear.
  const auto cornerAlpha = [](double radius) {
    ReticleShape shape;
    shape.setSize({40, 40});
    shape.setArm(12);
    shape.setRadius(radius);
    shape.setLineWidth(2);
    shape.setColor(Qt::black);
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    shape.paint(&painter);
    painter.end();
    return image.pixelColor(0, 0).alpha();
  };
  EXPECT_GT(cornerAlpha(0), 200);
  EXPECT_EQ(cornerAlpha(8), 0);
}

TEST(OnboardingFrame, TheArtShrinksToShorterFramesAndNeverGrows) {
  const struct {
    double height;
    double scale;
  } cases[] = {{170, 0.5}, {340, 1}, {400, 1}, {85, 0.25}, {0, 0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(onboardingFrameScale(c.height), c.scale) << c.height;
}

}  // namespace
}  // namespace design
