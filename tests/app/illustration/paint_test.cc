// QPainter's traps, handled once: nested opacity multiplies, dashes and widths are in the
// drawing's units under a scale.
#include "illustration/paint.h"

#include <gtest/gtest.h>
#include <QImage>

namespace illustration::paint {
namespace {

TEST(Paint, OpacityMultipliesAndEndsWithItsScope) {
  QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  painter.setOpacity(0.5);
  {
    const Saved saved(painter);
    multiplyOpacity(painter, 0.5);
    EXPECT_DOUBLE_EQ(painter.opacity(), 0.25);
  }
  EXPECT_DOUBLE_EQ(painter.opacity(), 0.5);
}

TEST(Paint, DashesAndWidthsInTheDrawingsUnits) {
  // Under a scale of 2, a 4-point pen is 2 units wide; dashes of 4 on and 4 off are in units.
  QPen line = pen(Qt::black, 4, 2);
  EXPECT_EQ(line.widthF(), 2);
  setDashes(line, {4, 4}, 2);
  EXPECT_EQ(line.dashPattern(), (QList<qreal>{2, 2}));
  EXPECT_EQ(line.dashOffset(), 1);

  // Drawn: 8 pixels on, 8 off along the line, the first dash shortened by the phase of 4.
  QImage image(40, 8, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.scale(2, 2);
    QPen dashed = pen(Qt::black, 4, 2);
    setDashes(dashed, {4, 4}, 2);
    painter.setPen(dashed);
    painter.drawLine(QPointF(0, 2), QPointF(20, 2));
  }
  const auto inked = [&](int x) { return image.pixelColor(x, 4) == QColor(Qt::black); };
  EXPECT_TRUE(inked(1));
  EXPECT_FALSE(inked(5)) << "the first dash ends after 4 pixels (phase 2 units)";
  EXPECT_FALSE(inked(11));
  EXPECT_TRUE(inked(13));
  EXPECT_TRUE(inked(19));
  EXPECT_FALSE(inked(21));
}

}  // namespace
}  // namespace illustration::paint
