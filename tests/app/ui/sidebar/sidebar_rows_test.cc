// What the sidebar's rows and footer say: load levels at and around the thresholds, the
// spoken label for every load a service might send, latency and busy texts, the chevron in
// both directions, the fastest entry's line, and the footer's stealth line and server type.
#include "ui/sidebar/sidebar_rows.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "app/harness/qt_printers.h"
#include "app/ui/sidebar/sidebar_fake.h"
#include "core/l10n.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using design::PlanMeters;
using Tone = PlanMeters::Tone;

// Checks, as plain values and with no window or QML, the functions that turn a load, latency,
// location or entitlement into the sidebar's levels, texts, colour names and angles. Many cases
// run from tables, and those loops add the load or the case's name to a failure. The wording
// depends on the language held by the shared core::L10n object, so the fixture sets English around
// each test and a test may switch in between. Region names come from a fake and the present moment
// is passed in, so neither the system's names nor its clock affects these results.
constexpr qint64 GB = 1'000'000'000;
// One fixed moment serves as server time, fetch time and the present, so no time passes between
// them. It is in UTC to keep the machine's time zone out of the results.
const QDateTime kNow(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);

class SidebarRows : public ::testing::Test {
 protected:
  void SetUp() override { core::L10n::shared().setLang(u"en"_s); }
  // The language outlives the test, and the latency test ends in Persian without switching back,
  // so the reset here keeps that from reaching later tests.
  void TearDown() override { core::L10n::shared().setLang(u"en"_s); }

  testing::FakeRegionNames names;
};

// A threshold belongs to the level above it: 0.5999 is still low and 0.6 is already medium. Loads
// outside 0 to 1 get a level as well: -1 and NaN count as low, 1.5 as high.
TEST_F(SidebarRows, LoadLevelsIncludeTheirThresholds) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double load;
    int level;
    const char* key;
  } cases[] = {
      {0, 1, "picker.load.low"},      {0.5999, 1, "picker.load.low"},
      {0.6, 2, "picker.load.medium"}, {0.7999, 2, "picker.load.medium"},
      {0.8, 3, "picker.load.high"},   {1.5, 3, "picker.load.high"},
      {nan, 1, "picker.load.low"},    {-1, 1, "picker.load.low"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sidebarLoadLevel(c.load), c.level) << c.load;
    EXPECT_EQ(sidebarLoadKey(c.load), QString::fromLatin1(c.key)) << c.load;
  }
}

// The percentage is the load times 100, cut towards zero: 0.876 gives 87 and -0.019 gives -1.
// Converting a double that does not fit the integer type is undefined in C++, so such loads must
// give no value. 9.2e16 becomes 9.2e18, just under the qint64 limit of about 9.22e18, while 1e17
// would become 1e19 and is refused.
TEST_F(SidebarRows, TheSpokenLoadIsTruncatedAndNeverUndefined) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double load;
    std::optional<qint64> percent;
  } cases[] = {
      {0.876, 87},
      {0.999, 99},
      {1, 100},
      {0, 0},
      {-0.019, -1},
      {std::nan(""), std::nullopt},
      {inf, std::nullopt},
      {-inf, std::nullopt},
      {1e300, std::nullopt},
      {-1e300, std::nullopt},
      {9.2e16, 9'200'000'000'000'000'000},
      {1e17, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(sidebarLoadPercent(c.load), c.percent) << c.load;

  core::Location l = testing::place(u"nl-ams"_s, u"NL"_s, u"Amsterdam"_s);
  l.load = 0.876;
  EXPECT_EQ(sidebarRowLabel(l, 42, names, u"en_GB"_s, u"en"_s),
            u"Amsterdam, Netherlands, load 87 percent, 42 ms"_s);
  EXPECT_EQ(sidebarRowLabel(l, std::nullopt, names, u"en_GB"_s, u"en"_s),
            u"Amsterdam, Netherlands, load 87 percent, response time unknown"_s);
  // A load without a percentage still gives a full label, with the word None in the number's
  // place.
  for (const double load : {std::nan(""), inf, -inf, 1e300}) {
    l.load = load;
    EXPECT_EQ(sidebarRowLabel(l, 42, names, u"en_GB"_s, u"en"_s),
              u"Amsterdam, Netherlands, load None percent, 42 ms"_s);
  }
}

TEST_F(SidebarRows, LatencyKeepsItsOrderAndDimsWhileTheTunnelIsUp) {
  EXPECT_EQ(sidebarLatencyText(std::nullopt), u"None"_s);
  // U+2066 and U+2069 open and close a left-to-right isolate, which keeps the number before its
  // unit inside right-to-left text.
  EXPECT_EQ(sidebarLatencyText(42), u"\u206642 ms\u2069"_s);
  core::L10n::shared().setLang(u"fa"_s);
  EXPECT_TRUE(sidebarLatencyText(42).startsWith(u'\u2066'));
  // The digits follow the language too: these are the Persian digits for 42.
  EXPECT_TRUE(sidebarLatencyText(42).contains(u"۴۲"_s));
  EXPECT_TRUE(sidebarLatencyText(42).endsWith(u'\u2069'));

  EXPECT_EQ(sidebarLatencyColor(false), u"textSecondary"_s);
  EXPECT_EQ(sidebarLatencyColor(true), u"textTertiary"_s);
  using model::Conn;
  // Reasserting counts as up, while connecting and disconnecting do not.
  for (const Conn& up : {Conn::connected(), Conn::reasserting()}) EXPECT_TRUE(sidebarTunnelUp(up));
  for (const Conn& down :
       {Conn::connecting(), Conn::disconnected(), Conn::disconnecting(), Conn::error(u"X"_s)})
    EXPECT_FALSE(sidebarTunnelUp(down));
}

// QML hands over undefined as an invalid QVariant, null as a null pointer, and numbers as int or
// double. Whatever is not a number reads as no latency.
TEST_F(SidebarRows, ViewsHandTheLatencyOverAsAnyValue) {
  const SidebarTexts texts;
  EXPECT_EQ(texts.latencyText(QVariant()), u"None"_s);
  EXPECT_EQ(texts.latencyText(QVariant::fromValue(nullptr)), u"None"_s);
  EXPECT_EQ(texts.latencyText(u"fast"_s), u"None"_s);
  EXPECT_EQ(texts.latencyText(42), u"\u206642 ms\u2069"_s);
  EXPECT_EQ(texts.latencyText(42.0), u"\u206642 ms\u2069"_s);
}

TEST_F(SidebarRows, BusyAndFileSharingInTheTooltipAndSpokenValue) {
  core::Location l = testing::place(u"nl-ams"_s, u"NL"_s, u"Amsterdam"_s);
  l.load = 0.7;
  // 0.7 lies in the medium range, from 0.6 up to but not including 0.8.
  EXPECT_EQ(sidebarRowTooltip(l), u"Medium load"_s);
  EXPECT_EQ(sidebarRowValue(l), QString());
  l.p2p = true;
  EXPECT_EQ(sidebarRowTooltip(l), u"Medium load · File sharing allowed"_s);
  EXPECT_EQ(sidebarRowValue(l), u"File sharing allowed"_s);
  l.available = false;
  // Busy takes the place of the load level in the tooltip and goes in front in the spoken value,
  // which otherwise leaves the load out. The tooltip joins its parts with a dot, the spoken value
  // with a comma.
  EXPECT_EQ(sidebarRowTooltip(l), u"Busy · File sharing allowed"_s);
  EXPECT_EQ(sidebarRowValue(l), u"Busy, File sharing allowed"_s);
}

// A folded country has no rotation in either direction. An open one turns by 90 degrees, clockwise
// in left-to-right languages and the other way in Persian and Arabic.
TEST_F(SidebarRows, TheChevronTurnsTowardsTheEndOfTheLine) {
  EXPECT_EQ(sidebarChevronRotation(false, u"en"_s), 0);
  EXPECT_EQ(sidebarChevronRotation(false, u"fa"_s), 0);
  EXPECT_EQ(sidebarChevronRotation(true, u"en"_s), 90);
  EXPECT_EQ(sidebarChevronRotation(true, u"ru"_s), 90);
  EXPECT_EQ(sidebarChevronRotation(true, u"fa"_s), -90);
  EXPECT_EQ(sidebarChevronRotation(true, u"ar"_s), -90);
}

TEST_F(SidebarRows, CityAndTheFastestEntrysLine) {
  core::Location l = testing::place(u"nl-ams"_s, u"NL"_s, u"Amsterdam"_s, u"آمستردام"_s, u"fa"_s);
  EXPECT_EQ(sidebarCityName(l, u"fa"_s), u"آمستردام"_s);
  EXPECT_EQ(sidebarCityName(l, u"ru"_s), u"Amsterdam"_s);
  // With only a German name left, asking for English gives an empty string, not the German name.
  l.city = core::LocalizedText{{u"de"_s, u"Amsterdam"_s}};
  EXPECT_EQ(sidebarCityName(l, u"en"_s), QString());

  EXPECT_EQ(sidebarFastestLine(std::nullopt, names, u"en_GB"_s, u"en"_s),
            core::L(u"picker.fastest.body"_s));
  const core::Location pick = testing::place(u"de-fra"_s, u"DE"_s, u"Frankfurt"_s);
  EXPECT_EQ(sidebarFastestLine(pick, names, u"en_GB"_s, u"en"_s), u"Now: Frankfurt, Germany"_s);
  // A code without a name shows as itself.
  const core::Location nowhere = testing::place(u"xq-one"_s, u"XQ"_s, u"Nowhere"_s);
  EXPECT_EQ(sidebarFastestLine(nowhere, names, u"en_GB"_s, u"en"_s), u"Now: Nowhere, XQ"_s);
}

// A serving entitlement with the stealth meter given.
core::Entitlement serving(qint64 allowance, qint64 remaining, qint64 used) {
  // Remaining and used bytes are set independently, so a case may combine figures that do not add
  // up, such as 5 GB left of 100 with nothing used.
  core::Entitlement e;
  e.status = u"active"_s;
  e.serving = true;
  e.serverTime = kNow;
  e.fetchedAt = kNow;
  e.cycleEnd = kNow.addDays(3);
  e.stealth.allowanceBytes = allowance;
  e.stealth.remainingBytes = remaining;
  e.stealth.usedBytes = used;
  return e;
}

TEST_F(SidebarRows, TheStealthLineWarnsOrStatesTheAllowance) {
  // The 50 GB come from the allowance passed to sidebarStealthLine, not from the entitlement,
  // whose own allowance is 100 GB in these cases.
  const PlanMeters::Line allowance{u"50 GB stealth allowance"_s, Tone::secondary};
  const struct {
    const char* name;
    std::optional<core::Entitlement> entitlement;
    bool stealthOn;
    PlanMeters::Line line;
    bool shownWithAuto;
  } cases[] = {
      {"no entitlement", std::nullopt, true, allowance, false},
      {"plenty left", serving(100 * GB, 60 * GB, 40 * GB), true, allowance, false},
      {"low",
       serving(100 * GB, 5 * GB, 95 * GB),
       true,
       {u"5.0 GB stealth left"_s, Tone::warning},
       true},
      // Off and never used: no meter, so no warning either.
      {"low, off, unused", serving(100 * GB, 5 * GB, 0), false, allowance, false},
      {"not serving",
       [] {
         // Nothing is left here, yet an entitlement that is not serving must give the plain
         // allowance and no warning.
         core::Entitlement e = serving(100 * GB, 0, 100 * GB);
         e.serving = false;
         return e;
       }(),
       true, allowance, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PlanMeters::Line line = sidebarStealthLine(c.entitlement, 50 * GB, c.stealthOn, kNow);
    EXPECT_EQ(line.text, c.line.text);
    EXPECT_EQ(line.tone, c.line.tone);
    // With false as the first argument the line shows whatever it says; with true only the warning
    // is worth showing.
    EXPECT_TRUE(sidebarStealthLineShown(false, line));
    EXPECT_EQ(sidebarStealthLineShown(true, line), c.shownWithAuto);
  }
}

}  // namespace
}  // namespace ui
