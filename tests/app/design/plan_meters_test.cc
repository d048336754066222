// The usage meters, the plan line and their spoken summaries.
#include "design/plan_meters.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "app/harness/qt_printers.h"
#include "core/l10n.h"

namespace design {
namespace {

using namespace Qt::StringLiterals;
using Meter = PlanMeters::Meter;
using Tone = PlanMeters::Tone;

constexpr qint64 GB = 1'000'000'000;
const QDateTime kNow(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);

// A serving plan with ten days left, renewing, with 2 of 5 devices.
core::Entitlement serving() {
  core::Entitlement e;
  e.status = u"active"_s;
  e.serving = true;
  e.autoRenew = true;
  e.serverTime = kNow;
  e.fetchedAt = kNow;
  e.periodEnd = kNow.addDays(10);
  e.cycleEnd = kNow.addDays(3);
  e.deviceLimit = 5;
  e.devicesUsed = 2;
  e.normal.usedBytes = 20 * GB;
  e.normal.fairUseBytes = 100 * GB;
  e.stealth.allowanceBytes = 100 * GB;
  e.stealth.remainingBytes = 60 * GB;
  e.stealth.usedBytes = 40 * GB;
  return e;
}

QString date(const std::optional<QDateTime>& at) { return core::L->date(at, true); }

class PlanMetersTest : public ::testing::Test {
 protected:
  void SetUp() override { core::L10n::shared().setLang(u"en"_s); }
  void TearDown() override { core::L10n::shared().setLang(u"en"_s); }
};

TEST_F(PlanMetersTest, NoMetersForAPlanThatDoesNotServeButStillAPlanLine) {
  core::Entitlement e = serving();
  e.serving = false;
  EXPECT_FALSE(PlanMeters::fairUse(e, u"normal"_s, kNow));
  EXPECT_FALSE(PlanMeters::stealth(e, true, kNow));
  EXPECT_EQ(PlanMeters::planLine(e, kNow).segments.size(), 2);
  EXPECT_EQ(PlanMeters::cardA11y(e, u"normal"_s, true, kNow), PlanMeters::planA11y(e, kNow));
}

TEST_F(PlanMetersTest, TheFairUseMeter) {
  const auto throttledText = [](const core::Entitlement& e) {
    return core::L(u"home.fairUse.throttled"_s,
                   {{u"mbps"_s, u"\u20665\u2069"_s}, {u"date"_s, date(e.cycleEnd)}});
  };
  const struct {
    const char* name;
    std::function<void(core::Entitlement&)> arrange;
    QString kind;
    double fraction;
    bool warning;
    QString firstText;  // empty: the throttled text
    bool stealthFull;
  } cases[] = {
      {"a fifth used", [](core::Entitlement&) {}, u"normal"_s, 0.2, false, u"20.0 GB of 100 GB"_s,
       false},
      {"past the volume, not slowed", [](core::Entitlement& e) { e.normal.usedBytes = 150 * GB; },
       u"normal"_s, 1.0, false, u"150.0 GB of 100 GB"_s, false},
      {"no volume", [](core::Entitlement& e) { e.normal.fairUseBytes = 0; }, u"normal"_s, 0.0,
       false, u"20.0 GB of 0 KB"_s, false},
      {"a volume below zero",
       [](core::Entitlement& e) { e.normal.fairUseBytes = -5; },
       u"normal"_s,
       0.0,
       false,
       {},
       false},
      {"slowed until tomorrow",
       [](core::Entitlement& e) {
         e.normal.throttled = true;
         e.normal.throttleMbps = 5;
         e.cycleEnd = kNow.addDays(1);
       },
       u"normal"_s,
       1.0,
       true,
       {},
       false},
      {"slowed, on stealth",
       [](core::Entitlement& e) {
         e.normal.throttled = true;
         e.normal.throttleMbps = 5;
       },
       u"stealth"_s,
       1.0,
       true,
       {},
       true},
      {"slowed until yesterday",
       [](core::Entitlement& e) {
         e.normal.throttled = true;
         e.cycleEnd = kNow.addDays(-1);
       },
       u"normal"_s, 0.2, false, u"20.0 GB of 100 GB"_s, false},
      {"slowed until now",
       [](core::Entitlement& e) {
         e.normal.throttled = true;
         e.cycleEnd = kNow;
       },
       u"normal"_s, 0.2, false, u"20.0 GB of 100 GB"_s, false},
      {"slowed with no cycle end",
       [](core::Entitlement& e) {
         e.normal.throttled = true;
         e.cycleEnd.reset();
       },
       u"stealth"_s, 0.2, false, u"20.0 GB of 100 GB"_s, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    core::Entitlement e = serving();
    c.arrange(e);
    const std::optional<Meter> m = PlanMeters::fairUse(e, c.kind, kNow);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->fraction, c.fraction);
    EXPECT_EQ(m->warning, c.warning);
    ASSERT_FALSE(m->lines.isEmpty());
    if (c.warning) {
      EXPECT_EQ(m->lines[0], (PlanMeters::Line{throttledText(e), Tone::warning}));
    } else {
      EXPECT_EQ(m->lines[0].tone, Tone::secondary);
      if (!c.firstText.isEmpty()) {
        EXPECT_EQ(m->lines[0].text, c.firstText);
      }
    }
    EXPECT_EQ(m->lines.size(), c.stealthFull ? 2 : 1);
    if (c.stealthFull) {
      EXPECT_EQ(m->lines[1],
                (PlanMeters::Line{core::L(u"home.fairUse.stealthFull"_s), Tone::secondary}));
    }
  }
}

TEST_F(PlanMetersTest, TheStealthMeterShowsWhatIsLeft) {
  const struct {
    const char* name;
    qint64 remaining;
    qint64 allowance;
    double fraction;
    bool warning;
  } cases[] = {
      {"plenty left", 60 * GB, 100 * GB, 0.6, false},
      {"a tenth left is not low yet", 10 * GB, 100 * GB, 0.1, false},
      {"just below a tenth", 9'900'000'000, 100 * GB, 0.099, true},
      {"nothing left", 0, 100 * GB, 0.0, true},
      {"no allowance", 0, 0, 0.0, false},
      {"more left than allowed", 150 * GB, 100 * GB, 1.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    core::Entitlement e = serving();
    e.stealth.remainingBytes = c.remaining;
    e.stealth.allowanceBytes = c.allowance;
    const std::optional<Meter> m = PlanMeters::stealth(e, true, kNow);
    ASSERT_TRUE(m);
    ASSERT_TRUE(m->fraction);
    EXPECT_DOUBLE_EQ(*m->fraction, c.fraction);
    EXPECT_EQ(m->warning, c.warning);
    ASSERT_EQ(m->lines.size(), 2);
    EXPECT_EQ(m->lines[0],
              (PlanMeters::Line{core::L(u"home.stealth.left"_s,
                                        {{u"remaining"_s, core::L->bytes(c.remaining, false)}}),
                                c.warning ? Tone::warning : Tone::primary}));
    EXPECT_EQ(m->lines[1],
              (PlanMeters::Line{core::L(u"home.stealth.allowance"_s,
                                        {{u"allowance"_s, core::L->bytes(c.allowance, true)}}),
                                Tone::secondary}));
  }
  // Amounts left show their fraction digit; the allowance does not.
  core::Entitlement e = serving();
  e.stealth.remainingBytes = 10 * GB;
  const auto m = PlanMeters::stealth(e, true, kNow);
  EXPECT_EQ(m->lines[0].text, u"10.0 GB stealth left"_s);
  EXPECT_EQ(m->lines[1].text, u"100 GB stealth allowance"_s);
}

TEST_F(PlanMetersTest, TheStealthMeterAppearsOnceStealthIsOnOrWasUsed) {
  core::Entitlement e = serving();
  e.stealth.usedBytes = 0;
  EXPECT_FALSE(PlanMeters::stealth(e, false, kNow));
  EXPECT_TRUE(PlanMeters::stealth(e, true, kNow));
  e.stealth.usedBytes = 1;
  EXPECT_TRUE(PlanMeters::stealth(e, false, kNow));
}

TEST_F(PlanMetersTest, AUsedUpAllowanceSaysUntilWhen) {
  const struct {
    const char* name;
    bool autoRenew;
    std::optional<QDateTime> periodEnd;
    std::optional<QDateTime> cycleEnd;
    std::optional<QString> key;  // none: the ordinary meter
  } cases[] = {
      {"ends with the plan", false, kNow.addDays(3), kNow.addDays(3), u"home.stealth.usedNoDate"_s},
      {"renews", true, kNow.addDays(3), kNow.addDays(3), u"home.stealth.used"_s},
      {"the plan runs on", false, kNow.addDays(10), kNow.addDays(3), u"home.stealth.used"_s},
      {"no plan end", false, {}, kNow.addDays(3), u"home.stealth.used"_s},
      {"the cycle is over", false, kNow.addDays(3), kNow.addDays(-1), {}},
      {"no cycle end", false, kNow.addDays(3), {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    core::Entitlement e = serving();
    e.stealth.exhausted = true;
    e.stealth.remainingBytes = 0;
    e.autoRenew = c.autoRenew;
    e.periodEnd = c.periodEnd;
    e.cycleEnd = c.cycleEnd;
    const std::optional<Meter> m = PlanMeters::stealth(e, false, kNow);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->fraction, 0.0);
    EXPECT_TRUE(m->warning);
    if (c.key) {
      ASSERT_EQ(m->lines.size(), 1);
      EXPECT_EQ(m->lines[0], (PlanMeters::Line{core::L(*c.key, {{u"date"_s, date(c.cycleEnd)}}),
                                               Tone::warning}));
    } else {
      EXPECT_EQ(m->lines.size(), 2);
    }
  }
  // Past the cycle, half of it back: the ordinary meter without a warning.
  core::Entitlement e = serving();
  e.stealth.exhausted = true;
  e.stealth.remainingBytes = 50 * GB;
  e.cycleEnd = kNow.addSecs(-1);
  const auto m = PlanMeters::stealth(e, true, kNow);
  EXPECT_EQ(m->fraction, 0.5);
  EXPECT_FALSE(m->warning);
}

TEST_F(PlanMetersTest, ThePlanLineAndItsSummary) {
  core::Entitlement e = serving();
  const QString days = core::L->plural(u"unit.days"_s, 10);
  const QString devices = u"2/5 devices"_s;
  const QString summary = u"10 days left, 2 of 5 devices"_s;

  EXPECT_EQ(PlanMeters::planLine(e, kNow),
            (PlanMeters::PlanLine{core::L(u"home.plan.unlimited"_s), {days, devices}}));
  EXPECT_EQ(PlanMeters::planA11y(e, kNow), summary);
  EXPECT_EQ(days, u"10 days"_s);

  e.autoRenew = false;
  const QString ends = core::L(u"home.plan.ends"_s, {{u"date"_s, date(e.periodEnd)}});
  EXPECT_EQ(PlanMeters::planLine(e, kNow).segments, (QStringList{days, devices, ends}));
  EXPECT_EQ(PlanMeters::planA11y(e, kNow), summary + u", "_s + ends);
  EXPECT_TRUE(ends.contains(u"2026"_s));

  // A plan that ends without a known end still says so.
  e.periodEnd.reset();
  EXPECT_EQ(PlanMeters::planLine(e, kNow).segments.last(),
            core::L(u"home.plan.ends"_s, {{u"date"_s, core::L(u"common.none"_s)}}));
}

TEST_F(PlanMetersTest, TheCardSummaryAddsEveryMeterLine) {
  core::Entitlement e = serving();
  const auto fair = PlanMeters::fairUse(e, u"normal"_s, kNow);
  const auto stealth = PlanMeters::stealth(e, true, kNow);
  EXPECT_EQ(PlanMeters::cardA11y(e, u"normal"_s, true, kNow),
            QStringList({PlanMeters::planA11y(e, kNow), fair->lines[0].text, stealth->lines[0].text,
                         stealth->lines[1].text})
                .join(u", "_s));
  e.stealth.usedBytes = 0;
  EXPECT_EQ(PlanMeters::cardA11y(e, u"normal"_s, false, kNow),
            PlanMeters::planA11y(e, kNow) + u", "_s + fair->lines[0].text);
}

TEST_F(PlanMetersTest, PersianTextsUsePersianDigits) {
  core::L10n::shared().setLang(u"fa"_s);
  core::Entitlement e = serving();
  e.autoRenew = false;
  e.normal.throttled = true;
  e.normal.throttleMbps = 5;
  QStringList texts = PlanMeters::planLine(e, kNow).segments;
  for (const auto& meter :
       {PlanMeters::fairUse(e, u"normal"_s, kNow), PlanMeters::stealth(e, true, kNow)}) {
    ASSERT_TRUE(meter);
    for (const auto& line : meter->lines) texts.append(line.text);
  }
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_FALSE(text.contains(QRegularExpression(u"[0-9]"_s)));
    EXPECT_TRUE(text.contains(QRegularExpression(u"[\u06F0-\u06F9]"_s)));
  }
  EXPECT_TRUE(texts[1].contains(u"۲"_s) && texts[1].contains(u"۵"_s));
}

}  // namespace
}  // namespace design
