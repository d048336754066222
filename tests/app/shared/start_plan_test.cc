// The start plan is handed to the back end once, as a start option of JSON bytes.
#include "shared/auto_mode.h"

#include "app/shared/stores.h"

namespace shared {
namespace {

using testing::TempDefaults;

TEST(StartPlan, TakenOnceAsItsJSON) {
  TempDefaults defaults;
  defaults->setCodable(QStringLiteral("startPlan"), StartPlan{true, 4.5});
  EXPECT_EQ(StartPlan::options(*defaults),
            (QVariantMap{{QStringLiteral("startPlan"), QByteArray(R"({"auto":true,"cut":4.5})")}}));
  EXPECT_FALSE(defaults->contains(QStringLiteral("startPlan")));
  // Absent, or unreadable, is a plan without auto and cut.
  EXPECT_EQ(StartPlan::options(*defaults),
            (QVariantMap{{QStringLiteral("startPlan"), QByteArray(R"({"auto":false})")}}));
  defaults->setData(QStringLiteral("startPlan"), QByteArray("{"));
  EXPECT_EQ(StartPlan::options(*defaults).value(QStringLiteral("startPlan")),
            QByteArray(R"({"auto":false})"));
  EXPECT_FALSE(defaults->contains(QStringLiteral("startPlan")));
}

}  // namespace
}  // namespace shared
