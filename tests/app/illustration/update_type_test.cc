// The update screens' text style and font rule by language, look, Vazirmatn and text size.
#include "illustration/update_type.h"

#include <gtest/gtest.h>

#include "app/harness/qt_printers.h"

namespace illustration {
namespace {

using namespace Qt::StringLiterals;
using design::AppStyle;
using design::FontChoice;
using design::FontContext;
using design::TypeSize;

// Checks the two functions that choose text appearance: ut, which derives size, extra line spacing
// and tracking from a base size, and uFont, which picks the family. Both read a FontContext, and
// this helper builds one so that a table row names only what differs from Vazirmatn present, the
// pulse look and the large text size. At large, ut returns the base size unchanged, so the tables
// can state unscaled numbers; the larger and smaller sizes are checked separately.
FontContext in(const char* lang, bool vazirmatn = true, AppStyle look = AppStyle::pulse,
               TypeSize size = TypeSize::large) {
  return {QString::fromUtf8(lang), look, vazirmatn, size};
}

TEST(UpdateType, LineSpacingAndTracking) {
  const double S = 14 * design::scaleFactor(TypeSize::xxLarge);
  const struct {
    const char* name;
    double base;
    // Empty means the caller names no line height; fa and ar then take one by base size, such as
    // 22 at 14, and the en row without one gets no extra spacing.
    std::optional<double> line, rtlLine;
    bool mono, title;
    FontContext context;
    double spacing, tracking;
  } cases[] = {
      {"fa with Vazirmatn, table line",
       14,
       {},
       {},
       false,
       false,
       in("fa"),
       (22 - 21.875) / 14 * 14,
       0},
      {"ar at base 17 is 1.5 × base",
       17,
       {},
       {},
       false,
       false,
       in("ar", false),
       25.5 - 1.3 * 17,
       0},
      {"fa at base 17 clamps at 0", 17, {}, {}, false, false, in("fa"), 0, 0},
      {"ar without Vazirmatn", 14, {}, {}, false, false, in("ar", false), 22 - 1.3 * 14, 0},
      {"rtlLine wins over the table", 14, 40.0, 30.0, false, false, in("fa"), 30 - 21.875, 0},
      {"mono in fa follows line", 12, 16.0, 30.0, true, false, in("fa"), 16 - 1.3 * 12, 0},
      {"mono en", 12, 16.0, {}, true, false, in("en"), 0.4, 0},
      {"zh-Hans face is taller", 14, 22.0, {}, false, false, in("zh-Hans"), 22 - 1.4 * 14, 0},
      {"never negative", 14, 10.0, {}, false, false, in("en"), 0, 0},
      {"no line: 1.3 × base, no extra", 15, {}, {}, false, false, in("en"), 0, 0},
      {"title 34 in ru", 34, {}, {}, false, true, in("ru"), 0, 0},
      {"title 34 in tr", 34, {}, {}, false, true, in("tr"), 0, -0.02 * 34},
      {"title 28 in pt-BR", 28, {}, {}, false, true, in("pt-BR"), 0, -0.02 * 28},
      {"title 22 is too small", 22, {}, {}, false, true, in("en"), 0, 0},
      {"mono title", 34, {}, {}, true, true, in("en"), 0, 0},
  };
  for (const auto& c : cases) {
    const UTextStyle style =
        ut(c.base, QFont::Normal, c.line, c.rtlLine, c.mono, c.title, c.context);
    // The expected values are computed in another order than the results may be, so they are
    // compared within rounding error.
    EXPECT_NEAR(style.lineSpacing, c.spacing, 1e-9) << c.name;
    EXPECT_NEAR(style.tracking, c.tracking, 1e-9) << c.name;
    EXPECT_EQ(style.font.size, c.base) << c.name;
  }
  // The text size grows the size, the spacing and the tracking with it.
  const UTextStyle grown = ut(14, QFont::Normal, {}, {}, false, false,
                              in("fa", true, AppStyle::pulse, TypeSize::xxLarge));
  EXPECT_NEAR(grown.font.size, S, 1e-9);
  // The spacing of 0.125 at base 14 grows by S / 14, the same factor as the font.
  EXPECT_NEAR(grown.lineSpacing, (22 - 21.875) * S / 14, 1e-9);
  const UTextStyle title =
      ut(34, QFont::Bold, {}, {}, false, true, in("tr", true, AppStyle::pulse, TypeSize::xxLarge));
  EXPECT_NEAR(title.tracking, -0.02 * 34 * design::scaleFactor(TypeSize::xxLarge), 1e-9);
  const UTextStyle mono = ut(12, QFont::Normal, 16.0, {}, true, false,
                             in("en", true, AppStyle::pulse, TypeSize::xSmall));
  // Scaling by the size that ut itself returned checks the proportion without naming the factor
  // for xSmall.
  EXPECT_NEAR(mono.lineSpacing, 0.4 * mono.font.size / 12, 1e-9);
}

TEST(UpdateType, FontByLanguageAndLook) {
  // Mono takes the look's own mono family whatever the language, as the fa and zh-Hans rows show.
  // Otherwise the script's face comes before the look's, and the Vazirmatn flag changes nothing
  // for en, ru or zh-Hans.
  const struct {
    const char* lang;
    bool vazirmatn;
    AppStyle look;
    bool mono;
    FontChoice font;
  } cases[] = {
      {"en", true, AppStyle::pulse, false, {u"Geist"_s, QFont::DemiBold, 20}},
      {"en", true, AppStyle::signal, false, {u"IBM Plex Sans"_s, QFont::DemiBold, 20}},
      {"fa", true, AppStyle::signal, true, {u"IBM Plex Mono"_s, QFont::DemiBold, 20}},
      {"ar", true, AppStyle::pulse, false, {u"Vazirmatn"_s, QFont::DemiBold, 20}},
      {"fa", false, AppStyle::pulse, false, {u"Geist"_s, QFont::DemiBold, 20}},
      {"zh-Hans", true, AppStyle::pulse, false, {u"PingFang SC"_s, QFont::DemiBold, 20}},
      {"zh-Hans", true, AppStyle::pulse, true, {u"Geist Mono"_s, QFont::DemiBold, 20}},
      {"ru", true, AppStyle::signal, false, {u"IBM Plex Sans"_s, QFont::DemiBold, 20}},
  };
  // At the largest text size too: the size given is final.
  for (const auto& c : cases)
    EXPECT_EQ(
        uFont(20, QFont::DemiBold, c.mono, in(c.lang, c.vazirmatn, c.look, TypeSize::xxxLarge)),
        c.font)
        << c.lang << (c.mono ? " mono" : "") << " look " << static_cast<int>(c.look);
}

}  // namespace
}  // namespace illustration
