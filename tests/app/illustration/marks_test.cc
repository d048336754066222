// The note rows' marks: when each row's tick grows and square fills, where the tick stands,
// and which of them read right to left.
#include "illustration/marks.h"

#include <gtest/gtest.h>
#include <QImage>

#include "app/harness/qt_printers.h"
#include "design/palette.h"

namespace illustration {
namespace {

using namespace Qt::StringLiterals;

UClock at(double t) { return UClock{t, false, false}; }
const UClock kReduced{kStillTime, true, false};

TEST(Marks, EachRowStartsInTurnAndTakesItsTime) {
  // Ticks from a first mark at 0.5: 0.5, 0.58, 0.66 s, each growing for 0.45 s.
  for (const auto& [row, start] : {std::pair{0, 0.5}, {1, 0.58}, {2, 0.66}}) {
    const double delay = TickMark::delay(0.5, row);
    EXPECT_NEAR(delay, start, 1e-12) << row;
    EXPECT_EQ(TickMark::grown(at(start - 0.01), delay), 0) << row;
    EXPECT_GT(TickMark::grown(at(start + 0.02), delay), 0) << row;
    EXPECT_LT(TickMark::grown(at(start + 0.4), delay), 1) << row;
    EXPECT_EQ(TickMark::grown(at(start + 0.45), delay), 1) << row;
    EXPECT_EQ(TickMark::grown(kReduced, delay), 1) << row;
  }
  // Squares from a first mark at 3.5: 3.5, 3.65, 3.8 s, each filling for 0.3 s.
  for (const auto& [row, start] : {std::pair{0, 3.5}, {1, 3.65}, {2, 3.8}}) {
    const double delay = BitMark::delay(3.5, row);
    EXPECT_NEAR(delay, start, 1e-12) << row;
    EXPECT_EQ(BitMark::filled(at(start - 0.01), delay, false), 0) << row;
    EXPECT_GT(BitMark::filled(at(start + 0.02), delay, false), 0) << row;
    EXPECT_LT(BitMark::filled(at(start + 0.28), delay, false), 1) << row;
    EXPECT_EQ(BitMark::filled(at(start + 0.3), delay, false), 1) << row;
    EXPECT_EQ(BitMark::filled(kReduced, delay, false), 1) << row;
    EXPECT_EQ(BitMark::filled(at(0), delay, true), 1) << "still: filled from the first frame";
  }
}

TEST(Marks, TheTickStandsAtItsRowsPlace) {
  const struct {
    int row;
    double x;
  } cases[] = {{0, 2}, {1, 6}, {2, 10}, {3, 14}, {4, 2}, {9, 6}};
  for (const auto& c : cases) EXPECT_EQ(TickMark::position(c.row), c.x) << c.row;
}

TEST(Marks, TheDeadlineArrowGlidesForwardAndBackEveryCycle) {
  const struct {
    UClock clock;
    double dx;
  } cases[] = {{at(-1), 0},  {at(0), 0},   {at(0.6), 1}, {at(1.2), 2},
               {at(1.8), 1}, {at(2.4), 0}, {at(3.6), 2}, {kReduced, 0}};
  for (const auto& c : cases) EXPECT_NEAR(DeadlineIcon::glide(c.clock), c.dx, 1e-9) << c.clock.t;
}

class MarkPictures : public ::testing::Test {
 protected:
  Scene scene(double t, const char* lang) const {
    Scene s;
    s.clock = at(t);
    s.fonts.lang = QString::fromUtf8(lang);
    s.colors = design::Palette::shared().light();
    return s;
  }
  template <typename Draw>
  static QImage picture(Draw draw) {
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(4, 4);
    draw(painter);
    return image;
  }
  const QColor accent = design::Palette::shared().light().value(u"accent"_s);
};

TEST_F(MarkPictures, TheRulerReadsRightToLeftInPersian) {
  // Row 0's tick, fully grown, half-way up: at x 2 in English, at x 14 in Persian.
  const auto tick = [&](const char* lang) {
    return picture([&](QPainter& p) { TickMark::draw(p, 0, 0, scene(1, lang)); });
  };
  const QImage en = tick("en");
  const QImage fa = tick("fa");
  EXPECT_EQ(en.pixelColor(4 * 2, 4 * 6), accent);
  EXPECT_NE(en.pixelColor(4 * 14, 4 * 6), accent);
  EXPECT_EQ(fa.pixelColor(4 * 14, 4 * 6), accent);
  EXPECT_NE(fa.pixelColor(4 * 2, 4 * 6), accent);
  // Before its delay the row's place on the ruler is empty above the baseline.
  const QImage early = picture([&](QPainter& p) { TickMark::draw(p, 0, 0.5, scene(0.4, "en")); });
  EXPECT_EQ(early.pixelColor(4 * 2, 4 * 6).alpha(), 0);
}

TEST_F(MarkPictures, TheSquareTurnsToAccentAndIsNeverMirrored) {
  const auto square = [&](double t, const char* lang) {
    return picture([&](QPainter& p) { BitMark::draw(p, 1, false, scene(t, lang)); });
  };
  const QPoint centre(4 * 8, 4 * 8);
  EXPECT_EQ(square(0.5, "en").pixelColor(centre),
            design::Palette::shared().light().value(u"border"_s));
  EXPECT_EQ(square(1.3, "en").pixelColor(centre), accent);
  EXPECT_EQ(square(1.15, "fa"), square(1.15, "en"));
}

}  // namespace
}  // namespace illustration
