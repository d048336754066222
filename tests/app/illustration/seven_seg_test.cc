// Seven-segment figures: versions to cells, the segment outlines, and what a cross-fade between
// two versions lights, in segments or as text.
#include "illustration/seven_seg.h"

#include <gtest/gtest.h>
#include <QImage>

#include "app/harness/qt_printers.h"

namespace illustration {
namespace {

using namespace Qt::StringLiterals;
using Cell = SevenSeg::Cell;
using Cells = QList<Cell>;

TEST(SevenSeg, VersionsToCells) {
  const struct {
    const char16_t* version;
    std::optional<Cells> cells;
  } cases[] = {
      {u"1.10.2",
       Cells{{u"bc"_s, true}, {u"bc"_s, false}, {u"abcdef"_s, true}, {u"abged"_s, false}}},
      {u"10", Cells{{u"bc"_s, false}, {u"abcdef"_s, false}}},
      {u"1..2", Cells{{u"bc"_s, true}, {u"abged"_s, false}}},
      {u"6789",
       Cells{{u"afgedc"_s, false}, {u"abc"_s, false}, {u"abcdefg"_s, false}, {u"abcdfg"_s, false}}},
      {u"2.", Cells{{u"abged"_s, true}}},
      {u"", Cells{}},
      {u".5", std::nullopt},
      {u"2.4.1-beta", std::nullopt},
      {u"2 4", std::nullopt},
      {u"\u0662.\u0664", std::nullopt},  // Arabic-Indic digits
      {u"\uff12.\uff14", std::nullopt},  // full-width digits
  };
  for (const auto& c : cases)
    EXPECT_EQ(SevenSeg::cells(QString::fromUtf16(c.version)), c.cells)
        << QString::fromUtf16(c.version).toStdString();
  EXPECT_EQ(SevenSeg::cellCount({u"2.4"_s, u"2.10"_s}), 3);
  EXPECT_EQ(SevenSeg::cellCount({u"1"_s, u"beta"_s}), 3) << "text counts 3";
  EXPECT_EQ(SevenSeg::cellCount({u"1.2.3.4.5"_s, u"beta"_s}), 5);
}

TEST(SevenSeg, OutlinesAreClosedSixCorneredBars) {
  const QPainterPath a =
      SevenSeg::poly(u"2.40,1.70 4.10,0.00 13.90,0.00 15.60,1.70 13.90,3.40 4.10,3.40");
  ASSERT_EQ(a.elementCount(), 7) << "six corners and the closing line";
  EXPECT_EQ(a.boundingRect(), QRectF(2.4, 0, 13.2, 3.4));
  EXPECT_EQ(QPointF(a.elementAt(6)), QPointF(2.4, 1.7));
  // Pieces that are not numbers are dropped.
  EXPECT_EQ(SevenSeg::poly(u"  0,0  x,1 4,0,9 4,4 "_s).elementCount(), 4);
}

// Paints a pair at progress p into an image scaled 4×, 100 units in from its left edge, with
// one pure colour per role.
class Figures : public ::testing::Test {
 protected:
  QImage draw(const UpdateVersions& versions, double p) {
    QImage image(4 * 300, 4 * 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(4, 4);
    painter.translate(kLeft, 0);
    const QTransform before = painter.transform();
    SevenSeg::draw(painter, versions, p, scene);
    EXPECT_EQ(painter.transform(), before) << "the painter was left changed";
    return image;
  }
  // The colour at a point of cell i, in figure units before the slant.
  static QColor at(const QImage& image, int cell, QPointF point) {
    const QPointF device = QTransform::fromScale(4, 4).map(
        SevenSeg::kSlant.map(point + QPointF(29.0 * cell, 0)) + QPointF(kLeft, 0));
    return image.pixelColor(device.toPoint());
  }
  static constexpr double kLeft = 100;
  Scene scene{.colors = {{u"border"_s, QColor(255, 0, 0)},
                         {u"textSecondary"_s, QColor(0, 255, 0)},
                         {u"accent"_s, QColor(0, 0, 255)}}};
};

const QPointF kTop(9, 1.7), kUpperLeft(1.7, 9), kUpperRight(16.3, 9), kMiddle(9, 16),
    kDot(23.7, 30.3);

TEST_F(Figures, CrossFadeLightsEachSegmentOfEitherVersion) {
  const QImage image = draw({u"2.4"_s, u"2.10"_s}, 0.5);
  // Cell 0: 2 in both, over its unlit shape: grey and accent at half each.
  const QColor both = at(image, 0, kTop);
  EXPECT_GT(both.green(), 60);
  EXPECT_GT(both.blue(), 60);
  EXPECT_GT(both.red(), 20) << "the unlit shape shows through";
  // Cell 1: 4 fading out, 1 fading in.
  const QColor oldOnly = at(image, 1, kUpperLeft);
  EXPECT_GT(oldOnly.green(), 60);
  EXPECT_EQ(oldOnly.blue(), 0);
  const QColor shared = at(image, 1, kUpperRight);
  EXPECT_GT(shared.green(), 60);
  EXPECT_GT(shared.blue(), 60);
  // Cell 2: only the new 0; its middle bar is unlit.
  const QColor newOnly = at(image, 2, kTop);
  EXPECT_EQ(newOnly.green(), 0);
  EXPECT_GT(newOnly.blue(), 100);
  EXPECT_EQ(at(image, 2, kMiddle), QColor(255, 0, 0));
  // The dot of cell 0 is lit in both and has no unlit shape; cell 1 has none.
  // Grey then accent at half over the white ground: (64, 128, 191); over a red unlit shape
  // it would be (64, 64, 128).
  const QColor dot = at(image, 0, kDot);
  EXPECT_NEAR(dot.green(), 128, 8) << "no unlit dot under it";
  EXPECT_NEAR(dot.blue(), 191, 8);
  EXPECT_EQ(at(image, 1, kDot), QColor(Qt::white));
}

TEST_F(Figures, EndsShowOneVersionAlone) {
  const QImage before = draw({u"2.4"_s, u"2.10"_s}, 0);
  EXPECT_EQ(at(before, 1, kUpperLeft), QColor(0, 255, 0));
  EXPECT_EQ(at(before, 2, kTop), QColor(255, 0, 0)) << "no third digit before";
  const QImage after = draw({u"2.4"_s, u"2.10"_s}, 1);
  EXPECT_EQ(at(after, 1, kUpperLeft), QColor(255, 0, 0));
  EXPECT_EQ(at(after, 2, kTop), QColor(0, 0, 255));
  // An empty old version: only the new one's cells.
  const QImage single = draw({u""_s, u"7"_s}, 1);
  EXPECT_EQ(at(single, 0, kTop), QColor(0, 0, 255));
  EXPECT_EQ(at(single, 1, kTop), QColor(Qt::white));
  // A trailing dot lights beyond the nominal width 29·n − 7.
  const QImage trailing = draw({u"7."_s, u"7."_s}, 1);
  EXPECT_GT(kDot.x() + 1.7, SevenSeg::width(1));
  EXPECT_EQ(at(trailing, 0, kDot), QColor(0, 0, 255));
}

// The horizontal extent of everything not white, in figure units.
std::pair<double, double> inkSpan(const QImage& image) {
  int left = image.width();
  int right = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) != QColor(Qt::white)) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  return {left / 4.0 - 100, (right + 1) / 4.0 - 100};
}

TEST_F(Figures, TextModeWhenEitherVersionIsNoFigure) {
  const QImage image = draw({u"1.0"_s, u"2.0-rc"_s}, 0);
  bool red = false;
  bool green = false;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      red = red || (c.red() > 200 && c.green() < 50);
      green = green || (c.green() > 200 && c.red() < 50);
    }
  EXPECT_TRUE(green) << "the old text in grey";
  EXPECT_FALSE(red) << "no unlit segments in text mode";
  // Centred on W / 2 with W = 80 for three cells.
  const auto [left, right] = inkSpan(image);
  EXPECT_NEAR((left + right) / 2, 40, 2);

  // A long text is shrunk to W + 20 …
  const auto [l2, r2] = inkSpan(draw({u"1.0.0-beta.2"_s, u"x"_s}, 0));
  EXPECT_LE(r2 - l2, 100.5);
  EXPECT_GT(r2 - l2, 80);
  // … but never below 0.3 of its size.
  const auto [l3, r3] = inkSpan(draw({u"1.0.0-beta.2+build.20260101.abcdef"_s, u"x"_s}, 0));
  EXPECT_GT(r3 - l3, 100.5);
}

}  // namespace
}  // namespace illustration
