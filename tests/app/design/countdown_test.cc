// The countdown button's logic: whole seconds rounded up, the title only once less than
// a second is left, the caller's enabled flag only then, and a new face on each tick,
// on a new `blockedUntil` and on a new language.
#include "design/countdown.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"

namespace design {
namespace {

using namespace Qt::StringLiterals;
using model::testing::ModelBench;

// Checks how a button held until a set time shows the wait. Pure functions round the time left up
// to whole seconds and turn it into a label and an enabled flag; tables test them first. The
// fixture then joins the live object to a model whose clock is the bench's now, moved by hand. The
// face is worked out again on a tick, a setter or a new limit, never because that clock moved.
TEST(Countdown, SecondsLeftRoundUp) {
  const QDateTime now(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);
  // Rounding goes towards the future on both sides of zero: 1001 ms gives 2, while −1500 ms gives
  // −1. A block that is still on therefore never reads as 0.
  const struct {
    qint64 aheadMs;
    qint64 seconds;
  } cases[] = {{200, 1}, {1000, 1}, {1001, 2}, {59'999, 60}, {0, 0}, {-1, 0}, {-1500, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(secondsUntil(now, now.addMSecs(c.aheadMs)), c.seconds) << c.aheadMs;
  EXPECT_EQ(secondsUntil(now, QDateTime()), 0) << "no time at all blocks nothing";
}

TEST(Countdown, FaceShowsTheTitleOnlyBelowOneSecond) {
  const auto duration = [](qint64 s) { return u"d%1"_s.arg(s); };
  // While time remains the caller's true is overridden. At zero and below it passes through
  // unchanged, so a negative count acts like zero.
  const struct {
    qint64 remaining;
    bool enabled;
    CountdownFace face;
  } cases[] = {
      {1, true, {u"d1"_s, false}},   {75, true, {u"d75"_s, false}},
      {0, true, {u"Send"_s, true}},  {0, false, {u"Send"_s, false}},
      {-3, true, {u"Send"_s, true}}, {-3, false, {u"Send"_s, false}},
  };
  for (const auto& c : cases) {
    const CountdownFace face = countdownFace(c.remaining, u"Send"_s, c.enabled, duration);
    EXPECT_EQ(face.label, c.face.label) << c.remaining;
    EXPECT_EQ(face.enabled, c.face.enabled) << c.remaining << c.enabled;
  }
}

class CountdownTest : public ::testing::Test {
 protected:
  CountdownTest() {
    countdown_.setTitle(u"Send"_s);
    countdown_.setModel(model_.get());
  }
  // Expected labels come from the same translations as the button's, so the tests hold in any
  // language.
  [[nodiscard]] static QString duration(qint64 seconds) {
    return core::L10n::shared().duration(seconds);
  }

  ModelBench bench_;
  std::unique_ptr<model::AppModel> model_ = bench_.make();
  // Declared last so that it is destroyed first, while the model it was given by raw pointer still
  // exists.
  Countdown countdown_;
};

TEST_F(CountdownTest, AFifthOfASecondAheadShowsOneSecondDisabled) {
  model_->setBlockedUntil(bench_.now.addMSecs(200));
  EXPECT_EQ(countdown_.label(), duration(1));
  EXPECT_FALSE(countdown_.ready());
}

TEST_F(CountdownTest, APastLimitShowsTheTitleEnabledExactlyWhenTheCallerIs) {
  model_->setBlockedUntil(bench_.now.addSecs(-5));
  EXPECT_EQ(countdown_.label(), u"Send"_s);
  EXPECT_TRUE(countdown_.ready());
  countdown_.setEnabled(false);
  EXPECT_EQ(countdown_.label(), u"Send"_s);
  EXPECT_FALSE(countdown_.ready());
  countdown_.setEnabled(true);
  EXPECT_TRUE(countdown_.ready());
}

TEST_F(CountdownTest, EachTickReadsTheModelClock) {
  model_->setBlockedUntil(bench_.now.addMSecs(2500));
  EXPECT_EQ(countdown_.label(), duration(3));
  QSignalSpy face(&countdown_, &Countdown::faceChanged);

  bench_.now = bench_.now.addSecs(1);
  EXPECT_EQ(countdown_.label(), duration(3)) << "nothing changes between ticks";
  // 1500 ms are left, which rounds up to 2. The next ticks see 500 ms, shown as 1, and then −500
  // ms, which brings the title back.
  countdown_.tick();
  EXPECT_EQ(countdown_.label(), duration(2));
  bench_.now = bench_.now.addSecs(1);
  countdown_.tick();
  EXPECT_EQ(countdown_.label(), duration(1));
  EXPECT_FALSE(countdown_.ready());
  bench_.now = bench_.now.addSecs(1);
  countdown_.tick();
  EXPECT_EQ(countdown_.label(), u"Send"_s);
  EXPECT_TRUE(countdown_.ready());
  countdown_.tick();
  EXPECT_EQ(face.count(), 3) << "an unchanged face is not announced";

  // A new limit shows at once, without waiting for a tick.
  model_->setBlockedUntil(bench_.now.addSecs(90));
  EXPECT_EQ(countdown_.label(), duration(90));
}

TEST_F(CountdownTest, TheTimelineTicksEverySecondOnlyWhileRunning) {
  model_->setBlockedUntil(bench_.now.addSecs(10));
  EXPECT_EQ(countdown_.label(), duration(10));
  bench_.now = bench_.now.addSecs(4);
  countdown_.setRunning(true);
  EXPECT_TRUE(countdown_.running());
  EXPECT_EQ(countdown_.label(), duration(6)) << "the timeline starts with a tick";

  bench_.now = bench_.now.addSecs(1);
  // Attached after the starting tick, so the wait below can only be ended by a timed one. The
  // timer runs in real time although the label is worked out from the bench's clock.
  QSignalSpy face(&countdown_, &Countdown::faceChanged);
  ASSERT_TRUE(face.wait(3 * Countdown::kTickMs));
  EXPECT_EQ(countdown_.label(), duration(5));

  countdown_.setRunning(false);
  // The clock moves on so that a stray tick would change the label to 4 seconds and be noticed;
  // otherwise silence would prove nothing.
  bench_.now = bench_.now.addSecs(1);
  EXPECT_FALSE(face.wait(Countdown::kTickMs + 300)) << "a view off screen stops its timeline";
  EXPECT_EQ(countdown_.label(), duration(5));
}

TEST_F(CountdownTest, WithoutAModelTheButtonIsNeverHeld) {
  countdown_.setModel(nullptr);
  EXPECT_EQ(countdown_.label(), u"Send"_s);
  EXPECT_TRUE(countdown_.ready());
  // The old model is still alive and announces this limit, so a connection left behind would show
  // up in the label.
  model_->setBlockedUntil(bench_.now.addSecs(30));
  EXPECT_EQ(countdown_.label(), u"Send"_s) << "the old model is no longer watched";
}

}  // namespace
}  // namespace design
