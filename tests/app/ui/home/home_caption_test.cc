// The home pieces' decisions: the caption's content, freezing and height by connection and
// look, the timer's seconds and stand-in text, the banner's form at each text size, the
// plan line, the mode tag and the press feedback.
#include <gtest/gtest.h>
#include <QSignalSpy>

#include "app/model/fakes.h"

#include "ui/home/home_caption.h"
#include "ui/home/home_pieces.h"
#include "ui/status/home_banner.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using design::AppStyle;
using model::Conn;
using Content = HomeCaptionRules::Content;

// Checks the home screen's decisions without loading any QML, mostly as tables of inputs and
// expected faces fed to plain functions. Two objects hold state and are driven step by step: the
// pulse timer, which reads a bench clock the test moves by hand, and the notice card, whose
// actions run callbacks. The helper here maps each decimal digit by value onto the Persian block,
// so 7 becomes U+06F7 while colons and direction marks pass through.
QString persian(const QString& digits) {
  QString out;
  for (const QChar c : digits) out += c.isDigit() ? QChar(0x06F0 + c.digitValue()) : c;
  return out;
}

TEST(HomeCaption, ContentAndHeightByConnectionAndLook) {
  struct Case {
    Conn conn;
    Content pulse, signal;
    double pulseHeight;
  };
  // The two looks differ for the connected and reasserting states, where pulse shows a timer and
  // signal shows nothing. Pulse reserves 44 exactly where it has content, so the height is 0 in
  // the other rows.
  const Case cases[] = {
      {Conn::disconnected(), Content::none, Content::none, 0},
      {Conn::connecting(), Content::connecting, Content::connecting, 44},
      {Conn::connected(), Content::timer, Content::none, 44},
      {Conn::reasserting(), Content::timer, Content::none, 44},
      {Conn::disconnecting(), Content::none, Content::none, 0},
      {Conn::error(u"PROVISION_TIMEOUT"_s), Content::none, Content::none, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.conn.kind()));
    EXPECT_EQ(HomeCaptionRules::content(c.conn, AppStyle::pulse), c.pulse);
    EXPECT_EQ(HomeCaptionRules::content(c.conn, AppStyle::signal), c.signal);
    EXPECT_EQ(HomeCaptionRules::minHeight(c.conn, AppStyle::pulse), c.pulseHeight);
    EXPECT_EQ(HomeCaptionRules::minHeight(c.conn, AppStyle::signal), 0) << "never in signal";
  }
}

TEST(HomeCaption, TheTimerFreezesOnlyWhileTheTunnelItselfReasserts) {
  // Both arguments matter: reasserting freezes the timer unless the flag says a normal server is
  // being tried, and a connected state does not freeze with either flag.
  EXPECT_TRUE(HomeCaptionRules::frozen(Conn::reasserting(), false));
  EXPECT_FALSE(HomeCaptionRules::frozen(Conn::reasserting(), true)) << "a normal-server try";
  EXPECT_FALSE(HomeCaptionRules::frozen(Conn::connected(), false));
  EXPECT_FALSE(HomeCaptionRules::frozen(Conn::connected(), true));
}

TEST(HomeCaption, TimerSeconds) {
  const QDateTime now(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);
  EXPECT_EQ(timerSeconds(std::nullopt, now), 0);
  EXPECT_EQ(timerSeconds(now.addSecs(30), now), 0) << "a start ahead of the clock";
  EXPECT_EQ(timerSeconds(now, now), 0);
  // 1,999 ms is one whole second and a remainder that is dropped.
  EXPECT_EQ(timerSeconds(now.addMSecs(-1999), now), 1) << "truncated";
  EXPECT_EQ(timerSeconds(now.addSecs(-3723), now), 3723);
  // An optional that holds an invalid time counts as no start, the same as an empty one.
  EXPECT_EQ(timerSeconds(QDateTime(), now), 0);
}

TEST(HomeCaption, TheTimerReadsTheModelsClockAndStopsWhileFrozenOrHidden) {
  model::testing::ModelBench bench;
  auto app = bench.make();
  // Ten seconds before the bench clock, so the first reading is 10 without waiting for a tick.
  app->setConnectedAt(bench.now.addSecs(-10));
  PulseTimerState timer;
  timer.setModel(app.get());
  EXPECT_EQ(timer.seconds(), 10) << "read at once";
  EXPECT_TRUE(timer.running());

  QSignalSpy ticks(&timer, &PulseTimerState::secondsChanged);
  // The tick comes from real time but the value comes from the bench clock, so the result is
  // exactly 10 + 2 = 12 however long the wait takes.
  bench.now = bench.now.addSecs(2);
  ASSERT_TRUE(ticks.wait(2500)) << "a tick within a second or so";
  EXPECT_EQ(timer.seconds(), 12);

  // The first pass is frozen and visible, the second hidden and not frozen, so each condition has
  // to stop the timer by itself.
  for (const bool frozen : {true, false}) {
    timer.setFrozen(frozen);
    timer.setHidden(!frozen);
    EXPECT_FALSE(timer.running());
    // Cleared after both setters, because the second pass unfreezes before it hides and may signal
    // a change in between.
    ticks.clear();
    // Moving the clock makes a stray tick visible: the seconds would change and the spy would
    // count it.
    bench.now = bench.now.addSecs(5);
    // Longer than the one-second tick, so a timer still running would have fired.
    model::testing::spinFor(std::chrono::milliseconds(1300));
    EXPECT_EQ(ticks.count(), 0) << "no tick while " << (frozen ? "frozen" : "hidden");
  }
  timer.setHidden(false);
  EXPECT_TRUE(timer.running());
  // The start was 10 s back, then the clock moved 2, 5 and 5 s, which makes 22.
  EXPECT_EQ(timer.seconds(), 22) << "caught up on resuming";

  // A new connection time is read at once, frozen or not; none shows 0.
  timer.setFrozen(true);
  // The timer is frozen here, so the 0 has to come from the change of connection time and not from
  // a tick.
  app->setConnectedAt(std::nullopt);
  EXPECT_EQ(timer.seconds(), 0);
}

TEST(HomeCaption, TimerPlaceholder) {
  struct Case {
    const char* lang;
    QString shown;
    QString placeholder;
  };
  // Persian digits turn into the Persian 3 under fa and ar, one for one, so the length stays the
  // same; under en they are left as they are.
  const Case cases[] = {
      {"fa", persian(u"01:28:59"_s), persian(u"33:33:33"_s)},
      // The direction marks and separators stay.
      {"fa", u"\u2066"_s + persian(u"10:00:07"_s) + u"\u2069"_s,
       u"\u2066"_s + persian(u"33:33:33"_s) + u"\u2069"_s},
      // Arabic shows Latin digits: the value itself.
      {"ar", u"01:28:59"_s, u"01:28:59"_s},
      // Only the Persian digits are replaced, not the Arabic-Indic ones.
      {"ar", u"\u0661\u0662"_s, u"\u0661\u0662"_s},
      {"ar", persian(u"90"_s), persian(u"33"_s)},
      {"en", persian(u"12"_s), persian(u"12"_s)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(timerPlaceholder(c.shown, QString::fromLatin1(c.lang)), c.placeholder)
        << c.lang << " " << c.shown.toStdString();
  }
}

TEST(HomeBanner, FormAtEachTextSize) {
  using design::TypeSize;
  // Walks the sizes by number, which relies on the enumerators being consecutive and in ascending
  // order.
  for (int i = int(TypeSize::xSmall); i <= int(TypeSize::accessibility5); ++i) {
    const auto size = TypeSize(i);
    // From this size on, a compact request yields the full card, still with padding 12 and no
    // body, and the action indent drops from 48 to 0 in both forms.
    const bool large = size >= TypeSize::accessibility1;
    SCOPED_TRACE(i);
    // Compact asked: the row, or at an accessibility size the full card without body in
    // the compact padding, its actions from the card's edge.
    EXPECT_EQ(
        bannerForm(true, true, size),
        (BannerForm{
            .compact = !large, .body = false, .padding = 12, .actionIndent = large ? 0.0 : 48.0}));
    // Full asked: the body when there is one.
    EXPECT_EQ(
        bannerForm(false, true, size),
        (BannerForm{
            .compact = false, .body = true, .padding = 16, .actionIndent = large ? 0.0 : 48.0}));
    // Asking for the full form does not invent a body when the notice has none.
    EXPECT_FALSE(bannerForm(false, false, size).body);
  }
}

TEST(HomeBanner, ActionsRunOnceAndAGoneNoticeKeepsItsContentButActsNoMore) {
  HomeNoticeCard card;
  card.setSource(HomeNoticeCard::Source::none);
  int primary = 0;
  HomeProblem problem;
  problem.title = u"t"_s;
  problem.primary = HomeAction{u"Go"_s, [&] { ++primary; }, true};
  card.setProblem(problem);
  // The problem has a primary action alone, so running the other two must neither call it nor mark
  // the card as leaving fast.
  card.run(HomeNoticeCard::Action::secondary);
  card.run(HomeNoticeCard::Action::close);
  EXPECT_EQ(primary, 0);
  EXPECT_FALSE(card.leavesFast());
  card.run(HomeNoticeCard::Action::primary);
  EXPECT_EQ(primary, 1);
  EXPECT_TRUE(card.leavesFast());
  EXPECT_TRUE(card.hasPrimary());
  EXPECT_FALSE(card.hasSecondary());
  // Taking the problem away ends the card's presence but not its content, so the two have to be
  // tracked separately.
  card.setProblem(std::nullopt);
  EXPECT_FALSE(card.present());
  // The banner fades out with the content it had, but its buttons no longer act.
  EXPECT_EQ(card.title(), u"t"_s);
  EXPECT_TRUE(card.hasPrimary());
  EXPECT_EQ(card.primaryLabel(), u"Go"_s);
  card.run(HomeNoticeCard::Action::primary);
  // Still 1: the label and button remain, yet the callback is no longer reached.
  EXPECT_EQ(primary, 1);
}

TEST(HomePieces, PlanLineByKind) {
  using K = HomePlan::Kind;
  struct Case {
    K kind;
    bool shown, dot;
    QString key, style, color;
  };
  // An empty key does not mean a hidden line: blocked is shown, with a dot, and has no key, while
  // serving is not shown at all.
  const Case cases[] = {
      {K::blocked, true, true, {}, u"callout"_s, u"dangerText"_s},
      {K::serving, false, false, {}, u"callout"_s, {}},
      {K::loading, true, false, u"common.loading"_s, u"callout"_s, u"textSecondary"_s},
      {K::failed, true, false, u"home.chip.failed"_s, u"callout"_s, u"text"_s},
      {K::none, true, false, u"home.chip.none"_s, u"headline"_s, u"accentText"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    const PlanLineFace face = planLineFace(c.kind);
    EXPECT_EQ(face.shown, c.shown);
    EXPECT_EQ(face.dot, c.dot);
    EXPECT_EQ(face.key, c.key);
    EXPECT_EQ(face.typeStyle, c.style);
    EXPECT_EQ(face.color, c.color);
    // The weight is tied to one kind, so it is derived here rather than given a column.
    EXPECT_EQ(face.semibold, c.kind == K::none);
  }
  // A kind string that matches nothing gives a hidden line instead of falling back to one of the
  // visible faces.
  EXPECT_FALSE(HomePieces().planLine(u"unheard-of"_s).shown);
}

TEST(HomePieces, ModeTagAndPress) {
  EXPECT_EQ(modeTagFace(u"stealth"_s),
            (ModeTagFace{u"home.mode.stealth"_s, u"accentText"_s, u"accentSoft"_s}));
  EXPECT_EQ(modeTagFace(u"normal"_s),
            (ModeTagFace{u"home.mode.normal"_s, u"textSecondary"_s, u"surfaceAlt"_s}));

  struct Case {
    bool pressed, fill, reduceMotion;
    double scale, opacity;
    QString background;
  };
  // A plain row answers a press by shrinking to 0.98 and fading to 0.85; reduced motion drops the
  // shrinking but keeps the fade. A filled row keeps scale and opacity at 1 and changes its
  // background instead, and only while pressed.
  const Case cases[] = {
      {false, false, false, 1, 1, {}},  {true, false, false, 0.98, 0.85, {}},
      {true, false, true, 1, 0.85, {}}, {true, true, false, 1, 1, u"surfaceAlt"_s},
      {false, true, false, 1, 1, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HomeRowPress::scale(c.pressed, c.fill, c.reduceMotion), c.scale);
    EXPECT_EQ(HomeRowPress::opacity(c.pressed, c.fill), c.opacity);
    EXPECT_EQ(HomeRowPress::background(c.pressed, c.fill), c.background);
  }
}

}  // namespace
}  // namespace ui
