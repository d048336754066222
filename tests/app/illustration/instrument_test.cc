// The instrument illustration: its timeline, pulses, readout sizes, fixed traces, and pictures
// that mirror in Persian while the digits do not, still under reduce motion.
#include "illustration/instrument.h"

#include <gtest/gtest.h>
#include <QImage>

#include "app/harness/qt_printers.h"
#include "design/palette.h"

namespace illustration {
namespace {

using namespace Qt::StringLiterals;

TEST(HeroI, TimelineOfTheSwitch) {
  const auto switched = [](double t, double delay) {
    return HeroI::switchValue(HeroI::progress(UClock{t, false, false}, delay));
  };
  // Card (no delay): the switch runs from 2.788 s to 2.992 s; the strip half a second later.
  for (const auto& [delay, start, end] :
       {std::tuple{0.0, 2.788, 2.992}, std::tuple{HeroI::kStripDelay, 3.288, 3.492}}) {
    EXPECT_EQ(switched(start - 0.01, delay), 0);
    EXPECT_NEAR(switched(start, delay), 0, 1e-9);
    EXPECT_GT(switched(start + 0.02, delay), 0);
    EXPECT_LT(switched(end - 0.02, delay), 1);
    EXPECT_NEAR(switched(end, delay), 1, 1e-9);
    EXPECT_EQ(switched(end + 1, delay), 1);
  }
  EXPECT_EQ(HeroI::progress(UClock{0, true, false}, 0.5), 1) << "reduce motion: the end";
  EXPECT_EQ(HeroI::progress(UClock{0, false, true}, 0.5), 1) << "arrived: the end";
  EXPECT_EQ(HeroI::progress(UClock{0.2, false, false}, 0.5), 0);
  // The other rows at their corners.
  EXPECT_EQ(HeroI::revealScope(0.015), 0);
  EXPECT_NEAR(HeroI::revealScope(0.635), 1, 1e-12);
  EXPECT_NEAR(HeroI::revealWave(0.311), 0.5, 1e-9);
  EXPECT_NEAR(HeroI::noisyOpacity(0.82), 0.8, 1e-12);
  EXPECT_EQ(HeroI::noisyOpacity(0.95), 0);
  EXPECT_NEAR(HeroI::noisyAmplitude(0.92), 0.12, 1e-12);
  EXPECT_EQ(HeroI::cleanOpacity(0.79), 0);
  EXPECT_NEAR(HeroI::cleanAmplitude(1), 1, 1e-12);
  EXPECT_NEAR(HeroI::cleanAmplitude(0.5), 0.12, 1e-12);
}

TEST(HeroI, ArcsPulseInTurnAndStandUnderReduceMotion) {
  for (int pair = 0; pair < 3; ++pair) {
    const double start = 0.4 * pair;
    EXPECT_EQ(HeroI::arcPulse(UClock{start - 0.01, false, false}, pair), 0.25);
    EXPECT_NEAR(HeroI::arcPulse(UClock{start + 0.72, false, false}, pair), 1, 1e-9) << pair;
    EXPECT_NEAR(HeroI::arcPulse(UClock{start + 0.72 + 2.4, false, true}, pair), 1, 1e-9)
        << "arrived changes nothing";
    EXPECT_NEAR(HeroI::arcPulse(UClock{start + 2.0, false, false}, pair), 0.25, 1e-9);
    EXPECT_EQ(HeroI::arcPulse(UClock{kStillTime, true, false}, pair), 1);
  }
}

TEST(HeroI, ReadoutSizes) {
  const UpdateVersions three{u"2.4"_s, u"2.10"_s};
  const UpdateVersions five{u"1.2.3.4.5"_s, u"1.2.3.4.6"_s};
  const struct {
    const char* name;
    UpdateVersions versions;
    bool small;
    double row;
    QSizeF size;
  } cases[] = {
      {"strip, three cells at scale 1", three, true, 0, {80, 32}},
      {"strip, five cells within 96", five, true, 500, {96, 96.0 / 138 * 32}},
      {"card before measuring", three, false, 0, {105, 42}},
      {"card with room", three, false, 400, {105, 42}},
      {"card in a narrow row", three, false, 100, {50, 20}},
      {"card with a text version", {u"1.0"_s, u"1.1-beta"_s}, false, 0, {105, 42}},
      {"both empty", {u""_s, u""_s}, true, 0, {}},
  };
  for (const auto& c : cases) {
    const QSizeF size = HeroI::readoutSize(c.versions, c.small, c.row);
    EXPECT_NEAR(size.width(), c.size.width(), 1e-9) << c.name;
    EXPECT_NEAR(size.height(), c.size.height(), 1e-9) << c.name;
  }
  EXPECT_NEAR(HeroI::readoutSize(five, true, 0).height(), 22.26, 0.005);
}

TEST(HeroI, FixedNoisyTraces) {
  const auto check = [](const auto& trace, double x0, double lo, double hi, QPointF end,
                        std::vector<QPointF> firsts, std::vector<double> lows,
                        std::vector<double> highs) {
    for (size_t i = 0; i < trace.size(); ++i) {
      EXPECT_DOUBLE_EQ(trace[i].x(), x0 + 3.0 * static_cast<double>(i));
      EXPECT_GE(trace[i].y(), lo);
      EXPECT_LE(trace[i].y(), hi);
      const bool low = std::find(lows.begin(), lows.end(), trace[i].x()) != lows.end();
      const bool high = std::find(highs.begin(), highs.end(), trace[i].x()) != highs.end();
      EXPECT_EQ(trace[i].y() == lo, low) << "x " << trace[i].x();
      EXPECT_EQ(trace[i].y() == hi, high) << "x " << trace[i].x();
    }
    for (size_t i = 0; i < firsts.size(); ++i) EXPECT_EQ(trace[i], firsts[i]);
    EXPECT_EQ(trace.back(), end);
  };
  EXPECT_EQ(HeroI::scopeTrace().size(), 83u);
  check(HeroI::scopeTrace(), 64, 24, 104, {310, 49.4},
        {{64, 64}, {67, 44}, {70, 59.3}, {73, 24.9}, {76, 43.9}, {79, 36.5}}, {163, 166, 229, 298},
        {145});
  EXPECT_EQ(HeroI::waveTrace().size(), 76u);
  check(HeroI::waveTrace(), 0, 8, 48, {225, 38.8},
        {{0, 28}, {3, 34}, {6, 46.5}, {9, 37.7}, {12, 39.1}, {15, 39.3}}, {78, 150, 168},
        {51, 75, 144, 186});
}

// Drawings at a moment, in a language, on the light palette.
class Pictures : public ::testing::Test {
 protected:
  Scene at(double t, const char* lang, bool rm = false) const {
    Scene scene;
    scene.clock = UClock{rm ? kStillTime : t, rm, false};
    scene.versions = {u"2.4"_s, u"2.10"_s};
    scene.fonts.lang = QString::fromUtf8(lang);
    const design::Palette& palette = design::Palette::shared();
    scene.colors = palette.light();
    return scene;
  }
  template <typename Draw>
  static QImage picture(QSizeF size, Draw draw) {
    QImage image(size.toSize() * 2, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(2, 2);
    draw(painter);
    return image;
  }
  // The share of pixels that differ by more than a little.
  static double difference(const QImage& a, const QImage& b) {
    int differ = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) {
        const QColor p = a.pixelColor(x, y);
        const QColor q = b.pixelColor(x, y);
        if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                std::abs(p.blue() - q.blue()) + std::abs(p.alpha() - q.alpha()) >
            40)
          ++differ;
      }
    return static_cast<double>(differ) / (a.width() * a.height());
  }
};

TEST_F(Pictures, TheScopeRunsRightToLeftInPersian) {
  const QSizeF size(310, 128);
  const auto scope = [&](const char* lang) {
    return picture(size, [&](QPainter& p) { HeroI::scope(p, size, at(2.0, lang)); });
  };
  const QImage en = scope("en");
  const QImage fa = scope("fa");
  const double unmirrored = difference(en, fa);
  const double mirrored = difference(en.mirrored(true, false), fa);
  EXPECT_GT(unmirrored, 0.02) << "the trace is not symmetric";
  EXPECT_LT(mirrored, unmirrored / 5) << "fa is en mirrored, but for antialiasing";
}

TEST_F(Pictures, TheStripMirrorsItsTraceButNotItsDigits) {
  const QSizeF size(320, 56);
  const auto strip = [&](const char* lang) {
    return picture(size, [&](QPainter& p) { HeroI::strip(p, size, at(2.0, lang)); });
  };
  const QImage en = strip("en");
  const QImage fa = strip("fa");
  // The panel with the digits sits right in en and left in fa, the same way round (inside
  // its separator and the strip's rounded corners).
  const QRect enPanel(2 * 218, 2 * 8, 2 * 92, 2 * 40);
  const QRect faPanel(2 * 10, 2 * 8, 2 * 92, 2 * 40);
  const double same = difference(en.copy(enPanel), fa.copy(faPanel));
  EXPECT_LT(same, 0.002);
  EXPECT_GT(difference(en.copy(enPanel), fa.copy(faPanel).mirrored(true, false)), 0.02)
      << "the digits are not symmetric";
  // The wave is mirrored.
  const QRect enWave(2 * 10, 2 * 2, 2 * 190, 2 * 52);
  const QRect faWave(2 * 120, 2 * 2, 2 * 190, 2 * 52);
  EXPECT_LT(difference(en.copy(enWave).mirrored(true, false), fa.copy(faWave)),
            difference(en.copy(enWave), fa.copy(faWave)) / 5);
}

TEST_F(Pictures, ReduceMotionIsStillAndTheSweepMoves) {
  const QSizeF size(310, 128);
  const auto scope = [&](double t, bool rm) {
    return picture(size, [&](QPainter& p) { HeroI::scope(p, size, at(t, "en", rm)); });
  };
  // Past the story, only the sweep and the arcs move.
  EXPECT_GT(difference(scope(5.0, false), scope(5.6, false)), 0.001);
  EXPECT_EQ(scope(5.0, true), scope(9.0, true));
  // Under reduce motion the end shows at once: in the plot the same as after the story at
  // a moment when the sweep is behind the axis, and the mast's dot in accent.
  const QImage still = scope(0, true);
  const QRect plot(2 * 66, 0, 2 * 243, 2 * 128);
  EXPECT_GT(difference(still.copy(plot), scope(0.1, false).copy(plot)), 0.01);
  EXPECT_LT(difference(still.copy(plot), scope(4.81, false).copy(plot)), 0.001);
  EXPECT_GT(difference(still.copy(plot), scope(5.5, false).copy(plot)), 0.002) << "a sweep";
  const QColor accent = design::Palette::shared().light().value(u"accent"_s);
  EXPECT_EQ(still.pixelColor(2 * 32, 2 * 34), accent);
}

TEST_F(Pictures, TheTileLightsItsMastWhenTheVersionArrives) {
  const auto tile = [&](double t) {
    return picture(QSizeF(56, 56), [&](QPainter& p) { ITile::draw(p, at(t, "en")); });
  };
  const QImage early = tile(0.1);
  const QImage lit = tile(4.0);
  // The dot at (24, 14) of the glyph, drawn at 8 + 5/6 of it, twice the size.
  const QPoint dot = ((QPointF(8, 8) + QPointF(24, 14) * 5.0 / 6) * 2).toPoint();
  const QColor accent = design::Palette::shared().light().value(u"accent"_s);
  EXPECT_NE(early.pixelColor(dot), accent);
  EXPECT_EQ(lit.pixelColor(dot), accent);
}

}  // namespace
}  // namespace illustration
