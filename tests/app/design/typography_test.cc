// The type rule: the scale, the face each language, look and flag picks, the extra
// line spacing, that every face name is a bundled font that draws as itself, and that a
// size measures as many logical pixels on screens of any resolution.
#include "design/typography.h"

#include <gtest/gtest.h>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include "app/harness/qt_printers.h"
#include "core/l10n.h"
#include "design/fonts.h"

namespace design {
namespace {

using namespace Qt::StringLiterals;

class Typography : public ::testing::Test {
 protected:
  // The language object registers the bundle's fonts, as at the application's start.
  static void SetUpTestSuite() {
    const QTemporaryDir dir;
    core::Defaults defaults(dir.path());
    hasVazirmatn = core::L10n(defaults, core::bundleResources()).hasVazirmatn();
    Fonts::substituteSystemFonts();
  }
  static bool hasVazirmatn;
};
bool Typography::hasVazirmatn = false;

TEST_F(Typography, BundledFontsAreInstalled) {
  EXPECT_TRUE(hasVazirmatn);
  EXPECT_TRUE(Fonts::available(u"Vazirmatn"_s));
  EXPECT_FALSE(Fonts::available(u"No Such Family"_s));
}

TEST_F(Typography, EveryFaceNameDrawsAsItsBundledFont) {
  for (AppStyle look : {AppStyle::pulse, AppStyle::signal})
    for (bool mono : {false, true})
      for (QFont::Weight weight : {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold}) {
        const QString name = faceName(look, weight, mono);
        const auto face = resolveFace(name);
        ASSERT_TRUE(face.has_value()) << name.toStdString();
        const QFont font = FontChoice{face->family, face->weight, 12}.font();
        const QFontInfo info(font);
        EXPECT_EQ(info.family(), face->family) << name.toStdString() << " fell back";
        EXPECT_EQ(info.weight(), face->weight) << name.toStdString();
      }
  EXPECT_EQ(resolveFace(u"IBMPlexSans-SmBld"_s), (Face{u"IBM Plex Sans"_s, QFont::DemiBold}));
  EXPECT_FALSE(resolveFace(u"Helvetica"_s).has_value());
}

TEST_F(Typography, ScaleAndTextSizes) {
  const TypeSpec timer = spec(TypeStyle::timer);
  EXPECT_EQ(timer.size, 44);
  EXPECT_EQ(timer.weight, QFont::DemiBold);
  EXPECT_EQ(timer.textStyle, TextStyle::largeTitle);
  EXPECT_EQ(spec(TypeStyle::caption).weight, QFont::Medium);

  const FontContext en{u"en"_s, AppStyle::pulse, true, TypeSize::large};
  EXPECT_EQ(vxFont(TypeStyle::timer, std::nullopt, true, false, en),
            (FontChoice{u"Geist Mono"_s, QFont::DemiBold, 44}));
  FontContext bigger = en;
  bigger.typeSize = TypeSize::accessibility2;
  EXPECT_GT(vxFont(TypeStyle::timer, std::nullopt, true, false, bigger).size, 44 * 1.5);
  EXPECT_TRUE(isAccessibilitySize(TypeSize::accessibility1));
  EXPECT_FALSE(isAccessibilitySize(TypeSize::xxxLarge));
  // Sizes grow step by step.
  for (int s = 1; s <= static_cast<int>(TypeSize::accessibility5); ++s)
    EXPECT_GT(scaleFactor(static_cast<TypeSize>(s)), scaleFactor(static_cast<TypeSize>(s - 1)));
  EXPECT_EQ(scaleFactor(kDefaultTypeSize), 1.0);
  EXPECT_EQ(typeSizeFrom(typeSizeText(TypeSize::accessibility3)), TypeSize::accessibility3);
  EXPECT_FALSE(typeSizeFrom(u"huge"_s).has_value());
}

TEST_F(Typography, FontRuleByLanguageLookAndFlags) {
  const struct {
    const char* lang;
    AppStyle look;
    bool vazirmatn;
    std::optional<QFont::Weight> weight;
    bool numeric;
    bool mono;
    QString family;
    QFont::Weight applied;
  } cases[] = {
      {"en", AppStyle::pulse, true, QFont::Normal, true, false, u"Geist Mono"_s, QFont::Normal},
      {"en", AppStyle::pulse, true, QFont::Medium, true, false, u"Geist Mono"_s, QFont::DemiBold},
      {"en", AppStyle::pulse, true, std::nullopt, false, false, u"Geist"_s, QFont::Normal},
      {"en", AppStyle::signal, true, QFont::DemiBold, false, false, u"IBM Plex Sans"_s,
       QFont::DemiBold},
      {"fa", AppStyle::pulse, true, QFont::Normal, true, false, u"Vazirmatn"_s, QFont::Normal},
      {"ar", AppStyle::signal, true, QFont::Bold, false, false, u"Vazirmatn"_s, QFont::Bold},
      {"fa", AppStyle::pulse, true, QFont::Normal, false, true, u"Geist Mono"_s, QFont::Normal},
      {"fa", AppStyle::signal, false, QFont::Medium, false, false, u"IBM Plex Sans"_s,
       QFont::Medium},
      {"zh-Hans", AppStyle::pulse, true, QFont::Medium, false, false, u"PingFang SC"_s,
       QFont::Medium},
      {"zh-Hans", AppStyle::pulse, true, QFont::Normal, true, false, u"Geist Mono"_s,
       QFont::Normal},
      {"zh-Hans", AppStyle::signal, true, QFont::Normal, false, true, u"IBM Plex Mono"_s,
       QFont::Normal},
  };
  for (const auto& c : cases) {
    const FontContext context{QString::fromUtf8(c.lang), c.look, c.vazirmatn, TypeSize::large};
    const FontChoice choice = vxFont(TypeStyle::callout, c.weight, c.numeric, c.mono, context);
    EXPECT_EQ(choice.family, c.family) << c.lang << " numeric " << c.numeric << " mono " << c.mono;
    EXPECT_EQ(choice.weight, c.applied) << c.lang;
    EXPECT_EQ(choice.size, 15);
  }
}

// Runs on the default offscreen screen (96 dots per inch, where a point size comes out a
// third larger), and again on one of 72 (TOLVO_SCREEN_DPI names the run's screen).
TEST_F(Typography, EveryStyleMeasuresItsSizeInLogicalPixels) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const int screenDpi = qEnvironmentVariableIsSet("TOLVO_SCREEN_DPI")
                            ? qEnvironmentVariableIntValue("TOLVO_SCREEN_DPI")
                            : 96;
  ASSERT_EQ(screen->logicalDotsPerInchY(), screenDpi) << "the run's screen is not the one named";

  const struct {
    TypeStyle style;
    int pixels;
  } cases[] = {
      {TypeStyle::display, 34},  {TypeStyle::title1, 28},  {TypeStyle::title2, 22},
      {TypeStyle::headline, 17}, {TypeStyle::body, 17},    {TypeStyle::callout, 15},
      {TypeStyle::footnote, 13}, {TypeStyle::caption, 12}, {TypeStyle::timer, 44},
  };
  for (const char* lang : {"en", "fa"}) {
    const FontContext context{QString::fromUtf8(lang), AppStyle::pulse, hasVazirmatn,
                              kDefaultTypeSize};
    for (const auto& c : cases) {
      const QFont font = vxFont(c.style, std::nullopt, false, false, context).font();
      EXPECT_EQ(QFontInfo(font).pixelSize(), c.pixels)
          << lang << " style " << static_cast<int>(c.style) << " at " << screenDpi << " dpi";
      // Measured as the same face set in whole pixels.
      QFont inPixels = font;
      inPixels.setPixelSize(c.pixels);
      EXPECT_DOUBLE_EQ(QFontMetricsF(font).height(), QFontMetricsF(inPixels).height())
          << lang << " style " << static_cast<int>(c.style);
    }
  }
  // The look's fixed faces too (a flag's letters, the chips).
  EXPECT_EQ(QFontInfo(lookFont(AppStyle::signal, QFont::Medium, true, 11).font()).pixelSize(), 11);
}

TEST_F(Typography, SimplifiedChineseDrawsInTheSystemCJKFont) {
  const FontContext zh{u"zh-Hans"_s, AppStyle::pulse, true, TypeSize::large};
  const QFont font = vxFont(TypeStyle::body, std::nullopt, false, false, zh).font();
  EXPECT_EQ(QFontInfo(font).family(), QString::fromUtf16(Fonts::kChineseHere));
}

TEST_F(Typography, LineSpacingOnlyInPersianAndArabic) {
  const struct {
    TypeStyle style;
    const char* lang;
    double spacing;
  } cases[] = {
      {TypeStyle::callout, "ar", 2.25}, {TypeStyle::footnote, "ar", 1.95},
      {TypeStyle::caption, "ar", 1.8},  {TypeStyle::caption, "fa", 1.8},
      {TypeStyle::callout, "en", 0},    {TypeStyle::display, "zh-Hans", 0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(vxLineSpacing(c.style, QString::fromUtf8(c.lang)), c.spacing) << c.lang;
}

}  // namespace
}  // namespace design
