// The service stand-in's records decode as the application's strict decoders read them, so
// that a developer's edit that the application would refuse shows here and not in a run.
#include <gtest/gtest.h>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/account.h"
#include "core/app_update.h"
#include "core/broadcast.h"
#include "core/device.h"
#include "core/entitlement.h"
#include "core/json.h"
#include "core/l10n.h"
#include "core/location.h"
#include "core/plan.h"
#include "core/shield.h"
#include "core/usage_report.h"
#include "shared/direct_routes.h"

namespace {

using namespace Qt::StringLiterals;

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

// Every city reads in its own words whichever of the application's languages is chosen.
TEST(StandInRecords, CitiesAreNamedInEveryLanguage) {
  const auto list = decoded<core::LocationList>("locations");
  ASSERT_FALSE(list.all().isEmpty());
  for (const auto& location : list.all()) {
    for (const core::Language& language : core::L10n::languages()) {
      EXPECT_TRUE(location.city[language.code].has_value())
          << location.locationId.toStdString() << " " << language.code.toStdString();
    }
  }
}

// The optional and the required offer, as the stand-in answers them, are updates the
// application shows: a later build, notes in every language, and only the required one
// beyond putting off.
TEST(StandInRecords, TheUpdateOffersDecodeAsTheApplicationReadsThem) {
  QFile file(QStringLiteral(TOLVO_FIXTURES "/../../tools/standin/fixtures/app-update.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonObject offers = QJsonDocument::fromJson(file.readAll()).object();
  for (const auto& [offer, critical] : {std::pair{"available", false}, {"required", true}}) {
    QJsonObject answer = offers.value(QLatin1StringView(offer)).toObject();
    QJsonObject latest = answer.value(u"latest").toObject();
    latest.insert(u"build"_s, 8);
    answer.insert(u"latest"_s, latest);
    answer.insert(u"channel"_s, u"macos-unsigned"_s);
    answer.insert(u"build"_s, 7);
    answer.insert(u"status"_s, QLatin1StringView(offer));
    const auto update = core::JSONDecoder::api().decode<core::AppUpdate>(
        QJsonDocument(answer).toJson(QJsonDocument::Compact));
    ASSERT_TRUE(update.has_value()) << offer << ": " << update.error().text().toStdString();
    ASSERT_TRUE(update->latest.has_value()) << offer;
    EXPECT_EQ(update->critical, critical) << offer;
    EXPECT_FALSE(update->latest->version.isEmpty()) << offer;
    for (const core::Language& language : core::L10n::languages()) {
      EXPECT_TRUE(update->latest->notes[language.code].has_value())
          << offer << " " << language.code.toStdString();
    }
  }
}

}  // namespace
