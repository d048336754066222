// Stop causes: the extension's stop error read as a cause, its reason and hold words.
#include "extension/stop.h"

#include "app/harness/qt_printers.h"
#include "app/shared/stores.h"

namespace extension {
namespace {

using shared::testing::at;

ProviderError error(qint64 code, QVariantMap info = {}) {
  return {QString::fromLatin1(TunnelStop::kDomain), code, std::move(info)};
}

TEST(TunnelStop, TheTableOfCauses) {
  struct Row {
    qint64 code;
    std::optional<QString> reason;
    std::optional<QString> hold;
  };
  const auto t = [](const char* s) { return std::optional<QString>(QString::fromLatin1(s)); };
  const Row rows[] = {
      {1, std::nullopt, t("USER")},
      {2, std::nullopt, std::nullopt},
      {3, std::nullopt, t("USER")},
      {10, t("SERVER_UNREACHABLE"), t("SERVER_UNREACHABLE")},
      {11, t("PLAN_EXPIRED"), t("PLAN_EXPIRED")},
      {13, t("ACCOUNT_BLOCKED"), t("ACCOUNT_BLOCKED")},
      {14, t("TOKEN_INVALID"), t("TOKEN_INVALID")},
      {15, t("STEALTH_ALLOWANCE_USED"), t("STEALTH_ALLOWANCE_USED")},
      {16, t("MACHINE_FULL"), t("MACHINE_FULL")},
      {17, t("LOCATION_UNAVAILABLE"), t("LOCATION_UNAVAILABLE")},
  };
  for (const Row& row : rows) {
    const auto stop = TunnelStop::fromRawValue(row.code);
    ASSERT_TRUE(stop) << row.code;
    EXPECT_EQ(stop->rawValue(), row.code);
    EXPECT_EQ(stop->reason(), row.reason) << row.code;
    EXPECT_EQ(stop->hold(), row.hold) << row.code;
  }
  for (qint64 code : {0, 4, 5, 9, 12, 18, -1}) EXPECT_FALSE(TunnelStop::fromRawValue(code)) << code;
}

TEST(TunnelStop, OnlyErrorsOfTheDomainAndOfThisSessionCount) {
  const QDateTime since = at("2026-03-01T10:00:00Z");
  EXPECT_FALSE(TunnelStop::from(std::nullopt, since));
  EXPECT_EQ(TunnelStop::from(error(1, {{QStringLiteral("at"), since}}), since)->cause(),
            TunnelStop::User);
  EXPECT_FALSE(TunnelStop::from(error(10, {{QStringLiteral("at"), since.addSecs(-1)}}), since));
  EXPECT_EQ(TunnelStop::from(error(10), since)->cause(), TunnelStop::ServerUnreachable);
  // An "at" that is no date does not hide the cause.
  EXPECT_TRUE(
      TunnelStop::from(error(10, {{QStringLiteral("at"), QStringLiteral("yesterday")}}), since));
  ProviderError other = error(10);
  other.domain = QStringLiteral("NEVPNConnectionErrorDomain");
  EXPECT_FALSE(TunnelStop::from(other, since));
  for (qint64 code : {0, 4, 9, 18}) EXPECT_FALSE(TunnelStop::from(error(code), since)) << code;
}

TEST(TunnelStop, RowOnlyWhenAValidRowText) {
  EXPECT_FALSE(TunnelStop::row(std::nullopt));
  EXPECT_EQ(TunnelStop::row(error(10, {{QStringLiteral("row"), QStringLiteral("de-fra|stealth")}})),
            QStringLiteral("de-fra|stealth"));
  EXPECT_FALSE(
      TunnelStop::row(error(10, {{QStringLiteral("row"), QStringLiteral("de-fra|auto")}})));
  EXPECT_FALSE(TunnelStop::row(error(10, {{QStringLiteral("row"), 7}})));
  EXPECT_FALSE(TunnelStop::row(error(10)));
}

}  // namespace
}  // namespace extension
