// The service stand-in's records decode as the application's strict decoders read them, so
// that a developer's edit that the application would refuse shows here and not in a run.
#include <gtest/gtest.h>
#include <QFile>

#include "core/account.h"
#include "core/broadcast.h"
#include "core/device.h"
#include "core/entitlement.h"
#include "core/json.h"
#include "core/location.h"
#include "core/plan.h"
#include "core/shield.h"
#include "core/usage_report.h"
#include "shared/direct_routes.h"

namespace {

QByteArray record(const char* name) {
  QFile file(QStringLiteral(TOLVO_FIXTURES "/../../tools/standin/fixtures/%1.json")
                 .arg(QLatin1StringView(name)));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return file.readAll();
}

template <typename T>
T decoded(const char* name) {
  auto value = core::JSONDecoder::api().decode<T>(record(name));
  EXPECT_TRUE(value.has_value()) << name << ": "
                                 << (value ? "" : value.error().text().toStdString());
  return value ? std::move(*value) : T{};
}

TEST(StandInRecords, EveryRecordDecodes) {
  EXPECT_EQ(decoded<core::User>("user").status, u"active");
  EXPECT_TRUE(decoded<core::Entitlement>("entitlement").plan.has_value());
  EXPECT_FALSE(decoded<core::PlanList>("plans").results.isEmpty());
  EXPECT_GT(decoded<core::DeviceList>("devices").deviceLimit, 0);
  EXPECT_FALSE(decoded<core::BroadcastList>("broadcasts").results.isEmpty());
  EXPECT_FALSE(decoded<core::ShieldSettings>("shield").categories.isEmpty());
  EXPECT_FALSE(decoded<core::UsageReport>("usage").days.isEmpty());
  EXPECT_TRUE(decoded<shared::DirectRoutes>("direct-routes").valid());
}

// A few connectable locations in several countries, each with a probe for its latency.
TEST(StandInRecords, LocationsSpanCountriesAndCanBeMeasured) {
  const auto list = decoded<core::LocationList>("locations");
  QSet<QString> countries;
  for (const auto& location : list.all()) {
    EXPECT_TRUE(location.available) << location.locationId.toStdString();
    EXPECT_TRUE(location.probe.has_value()) << location.locationId.toStdString();
    countries.insert(location.countryCode);
  }
  EXPECT_GE(countries.size(), 3);
}

}  // namespace
