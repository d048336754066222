// The home logo's clock on a fake clock: 5-second steps since 2001, the first hop one period
// after hopping starts, none while paused or not idle, and when the tip springs.
#include "design/home_logo.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

#include "design/logo.h"

namespace design {
namespace {

const QDateTime kReference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

TEST(HomeLogo, TriggerCountsWholeFiveSecondSteps) {
  EXPECT_EQ(hopTrigger(kReference.addMSecs(4999), true), 0);
  EXPECT_EQ(hopTrigger(kReference.addSecs(5), true), 1);
  EXPECT_EQ(hopTrigger(kReference.addSecs(5 * 1000 + 3), true), 1000);
  EXPECT_EQ(hopTrigger(kReference.addSecs(5 * 1000 + 3), false), 0);
}

TEST(HomeLogo, HopsOnePeriodAfterHoppingStartsAndNeverWhilePausedOrBusy) {
  QDateTime now = kReference.addSecs(800'000'000 + 2);
  LogoHop logo([&] { return now; });
  QSignalSpy hops(&logo, &LogoHop::hop);
  logo.setRunning(true);
  EXPECT_EQ(logo.intervalMs(), kRestingTickMs) << "not idle: one tick an hour";

  logo.setIdle(true);
  EXPECT_TRUE(logo.hopping());
  EXPECT_EQ(logo.intervalMs(), kHopEveryMs);
  EXPECT_EQ(hops.count(), 0) << "no hop when hopping starts";
  now = now.addSecs(5);
  logo.tick();
  EXPECT_EQ(hops.count(), 1) << "the first hop one period later";
  now = now.addSecs(5);
  logo.tick();
  EXPECT_EQ(hops.count(), 2);

  logo.setPaused(true);
  EXPECT_FALSE(logo.hopping());
  EXPECT_EQ(logo.intervalMs(), kRestingTickMs);
  for (int i = 0; i < 3; ++i) {
    now = now.addSecs(5);
    logo.tick();
  }
  EXPECT_EQ(hops.count(), 2) << "paused: no hop";

  logo.setPaused(false);
  logo.setIdle(false);
  now = now.addSecs(5);
  logo.tick();
  EXPECT_EQ(hops.count(), 2) << "busy ring: no hop";

  logo.setRunning(false);
  EXPECT_FALSE(logo.ticking()) << "off screen, no clock";
}

TEST(HomeLogo, TheTipSpringsOnlyIntoOrOutOfTheConnectedPosition) {
  EXPECT_TRUE(tipSprings(2.5, kLogoTipTravel));
  EXPECT_TRUE(tipSprings(kLogoTipTravel, 0));
  EXPECT_FALSE(tipSprings(1.0, 2.0)) << "the connecting oscillation is drawn frame by frame";
  EXPECT_FALSE(tipSprings(kLogoTipTravel, kLogoTipTravel));
}

}  // namespace
}  // namespace design
