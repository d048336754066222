// The palette: colour texts, the bundled tokens.json in all three maps, a token some
// map lacks, and following the appearance without being rebuilt.
#include "design/palette.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "app/harness/qt_printers.h"
#include "design/tokens.h"

namespace design {
namespace {

using namespace Qt::StringLiterals;
using core::MacTraits;

constexpr MacTraits kLight{MacTraits::Style::light};
constexpr MacTraits kDark{MacTraits::Style::dark};

TEST(Palette, ReadsColourTexts) {
  struct Case {
    QString text;
    QColor colour;
  };
  const Case cases[] = {
      {u"#1F5FD6"_s, QColor(0x1F, 0x5F, 0xD6, 255)},    // six digits: opaque
      {u"#1F5FD680"_s, QColor(0x1F, 0x5F, 0xD6, 128)},  // eight: the last two are alpha
      {u"#00000000"_s, QColor(0, 0, 0, 0)},
      {u"#zzzzzz"_s, QColor(0, 0, 0, 255)},  // not hexadecimal: 0, still opaque
      {u"#ffffff"_s, QColor(255, 255, 255, 255)},
  };
  for (const Case& c : cases) {
    const QColor colour = Palette::parseColor(c.text);
    EXPECT_EQ(colour.rgba(), c.colour.rgba()) << c.text.toStdString();
  }
  EXPECT_EQ(Palette::parseColor(u"#1F5FD680"_s).alphaF(), 128.0f / 255.0f);
}

TEST(Palette, RefusesAFileWithoutItsThreeMaps) {
  const struct {
    const char* json;
    const char* says;
  } cases[] = {
      {"[1]", "not a JSON object"},
      {"{\"color\": 1}", "\"color\""},
      {"{\"color\": {\"light\": {}, \"dark\": {}}}", "\"signal\""},
      {"{\"color\": {\"light\": {}, \"dark\": {\"text\": 1}, \"signal\": {}}}", "\"dark\""},
      {"{\"color\": ", ""},
  };
  for (const auto& c : cases) {
    const auto palette = Palette::fromJSON(QByteArray(c.json));
    ASSERT_FALSE(palette.has_value()) << c.json;
    EXPECT_TRUE(palette.error().contains(QString::fromUtf8(c.says)))
        << palette.error().toStdString();
  }
  EXPECT_TRUE(
      Palette::fromJSON(R"({"color": {"light": {}, "dark": {}, "signal": {}}})").has_value());

  // Loading names the file whatever the fault, so a packaging error is plain.
  QTemporaryDir dir;
  const QString missing = dir.filePath(u"tokens.json"_s);
  const auto absent = Palette::load(missing);
  ASSERT_FALSE(absent.has_value());
  EXPECT_TRUE(absent.error().startsWith(missing)) << absent.error().toStdString();
}

TEST(Palette, ATokenSomeMapLacksDrawsPinkInBothLooks) {
  const auto palette = Palette::fromJSON(R"({"color": {
      "light": {"accent": "#111111", "halfway": "#222222"},
      "dark": {"accent": "#333333", "halfway": "#444444"},
      "signal": {"accent": "#555555"}}})");
  ASSERT_TRUE(palette.has_value());
  for (AppStyle style : {AppStyle::pulse, AppStyle::signal})
    for (MacTraits traits : {kLight, kDark}) {
      EXPECT_EQ(palette->color(u"halfway"_s, style, traits), Palette::kMissing);
      EXPECT_EQ(palette->color(u"nowhere"_s, style, traits), Palette::kMissing);
    }
  EXPECT_EQ(palette->color(u"accent"_s, AppStyle::signal, kLight), QColor(0x55, 0x55, 0x55));
}

TEST(Palette, PulseFollowsTheAppearanceOfOneLookupAndSignalStays) {
  const auto palette = Palette::fromJSON(R"({"color": {
      "light": {"text": "#111111"}, "dark": {"text": "#EEEEEE"}, "signal": {"text": "#00FF00"}}})");
  ASSERT_TRUE(palette.has_value());
  // One lookup, resolved again when the appearance changes: nothing is rebuilt.
  const DynamicColor pulse = palette->token(u"text"_s, AppStyle::pulse);
  EXPECT_EQ(pulse.resolve(kLight), QColor(0x11, 0x11, 0x11));
  EXPECT_EQ(pulse.resolve(kDark), QColor(0xEE, 0xEE, 0xEE));
  const DynamicColor signal = palette->token(u"text"_s, AppStyle::signal);
  EXPECT_EQ(signal.resolve(kLight), QColor(0, 255, 0));
  EXPECT_EQ(signal.resolve(kDark), QColor(0, 255, 0));
}

// WCAG relative luminance and contrast ratio.
double luminance(const QColor& c) {
  const auto channel = [](double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(Palette, BundledTokensHoldEveryTokenAndLegibleText) {
  const auto palette = Palette::load(tokensPath());
  ASSERT_TRUE(palette.has_value()) << palette.error().toStdString();
  const QStringList tokens{
      u"text"_s,
      u"textSecondary"_s,
      u"textTertiary"_s,
      u"textOnAccent"_s,
      u"textOnDanger"_s,
      u"accent"_s,
      u"accentText"_s,
      u"accentSoft"_s,
      u"accentLine"_s,
      u"accentPressed"_s,
      u"bg"_s,
      u"surface"_s,
      u"surfaceAlt"_s,
      u"border"_s,
      u"borderStrong"_s,
      u"danger"_s,
      u"dangerText"_s,
      u"dangerSoft"_s,
      u"warning"_s,
      u"warningText"_s,
      u"warningSoft"_s,
      u"ringConnected"_s,
      u"ringReasserting"_s,
      u"ringError"_s,
      u"ringTrack"_s,
      u"ringButtonFill"_s,
      u"loadMid"_s,
      u"loadHigh"_s,
  };
  const std::pair<QString, QString> pairs[] = {
      {u"text"_s, u"bg"_s},
      {u"text"_s, u"surface"_s},
      {u"text"_s, u"surfaceAlt"_s},
      {u"textSecondary"_s, u"bg"_s},
      {u"textSecondary"_s, u"surface"_s},
      {u"textSecondary"_s, u"surfaceAlt"_s},
      {u"textOnAccent"_s, u"accent"_s},
      {u"textOnDanger"_s, u"danger"_s},
  };
  for (const auto& [mapName, map] :
       {std::pair{"light", &palette->light()}, std::pair{"dark", &palette->dark()},
        std::pair{"signal", &palette->signal()}}) {
    for (const QString& token : tokens)
      EXPECT_TRUE(map->contains(token)) << mapName << " lacks " << token.toStdString();
    for (const auto& [front, back] : pairs) {
      const QColor f = map->value(front);
      const QColor b = map->value(back);
      EXPECT_EQ(f.alpha(), 255) << mapName << " " << front.toStdString();
      EXPECT_EQ(b.alpha(), 255) << mapName << " " << back.toStdString();
      EXPECT_GE(contrast(f, b), 4.5)
          << mapName << ": " << front.toStdString() << " on " << back.toStdString();
    }
  }
}

}  // namespace
}  // namespace design
