// The normal-try spread against known digests, and the outcome record.
#include "shared/normal_try.h"

#include "app/core/record_checks.h"

namespace shared {
namespace {

using records::Json;

TEST(NormalTry, SpreadFollowsTheKeysDigest) {
  struct Case {
    const char* key;
    double seconds;
  };
  // The empty text's digest starts e3 b0 c4 42, "abc"'s ba 78 16 bf.
  const Case cases[] = {
      {"", 537'918.7937513737},
      {"abc", 440'533.2419489821},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_DOUBLE_EQ(NormalTry::spread(QString::fromUtf8(c.key)), c.seconds);
  }
}

TEST(NormalTry, SpreadStaysWithinTheWeekAndDependsOnTheWholeKey) {
  const QString device = QStringLiteral("7F3C2A10-1B2C-4D5E-8F90-A1B2C3D4E5F6");
  const double first = NormalTry::spread(device);
  EXPECT_EQ(NormalTry::spread(device), first);
  EXPECT_NE(NormalTry::spread(device.toLower()), first);
  for (int i = 0; i < 200; ++i) {
    const double s = NormalTry::spread(QStringLiteral("device-%1").arg(i));
    ASSERT_GE(s, 0.0);
    ASSERT_LE(s, 604'800.0);
  }
}

TEST(NormalTry, OutcomeMembers) {
  records::checkMembers<NormalTry::Outcome>(records::fixture("app/shared/normal-try-outcome.json"),
                                            {.required = {"/outcome", "/back", "/normal"}});
}

}  // namespace
}  // namespace shared
