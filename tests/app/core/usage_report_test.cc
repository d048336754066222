// Usage reports: strict rows, exact 64-bit counters, and days kept in their text form.
#include "core/usage_report.h"

#include <gtest/gtest.h>

#include "app/core/record_checks.h"

namespace core {
namespace {

using namespace Qt::StringLiterals;
using records::Json;

// Decodes a usage report from a shared JSON fixture and encodes it again, checking that nothing is
// rounded, reordered or reinterpreted on the way. Tests change one part of a fresh copy of the
// fixture and look at the decoded record, the error text or the JSON written back. A day is stored
// as text and turned into a date only on request, so an odd day does not fail the report.
Json report() { return records::fixture("app/records/usage.json"); }

TEST(UsageReport, MembersOfTheUsageReport) {
  std::vector<std::string> required = {
      "/from", "/to", "/totals", "/days", "/days/0/day", "/devices", "/devices/0/deviceId"};
  // Three kinds of row times four counters give twelve paths, used twice: as required members and
  // as integers.
  std::vector<std::string> counters;
  for (const char* row : {"/totals", "/days/0", "/devices/0"}) {
    for (const char* counter : {"/upBytes", "/downBytes", "/normalBytes", "/stealthBytes"}) {
      counters.push_back(std::string(row) + counter);
    }
  }
  required.insert(required.end(), counters.begin(), counters.end());
  records::checkMembers<UsageReport>(report(),
                                     {.required = required, .optional = {"/devices/0/name"}});
  records::checkIntegers<UsageReport>(report(), counters);
}

TEST(UsageReport, CountersAboveThirtyTwoBitsAreExact) {
  const auto r = records::decode<UsageReport>(report());
  ASSERT_TRUE(r) << r.error().text().toStdString();
  // The values are 5, 40, 42 and 3 GiB; the first two and the last two both add up to 45 GiB.
  EXPECT_EQ(r->totals, (UsageReport::Totals{5368709120, 42949672960, 45097156608, 3221225472}));
  // This is 2^32, one more than an unsigned 32-bit counter can hold.
  EXPECT_EQ(r->days[0].upBytes, 4294967296);
  // 2^53 + 1 has no exact double.
  Json doc = report();
  // Passing through a double would turn this into 9007199254740992, so the exact comparisons below
  // catch a detour through floating point when reading or writing.
  doc["devices"][1]["downBytes"] = 9007199254740993;
  const auto big = records::decode<UsageReport>(doc);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->devices[1].downBytes, 9007199254740993);
  EXPECT_EQ(records::encode(*big)["devices"][1]["downBytes"], Json(9007199254740993));
}

TEST(UsageReport, EmptyListsDecodeAndAMissingListFails) {
  Json doc = report();
  doc["days"] = Json::array();
  doc["devices"] = Json::array();
  const auto empty = records::decode<UsageReport>(doc);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->days.isEmpty());
  EXPECT_TRUE(empty->devices.isEmpty());
  // An empty list is a valid answer, but a list that is left out is an error that names the
  // member.
  doc.erase("devices");
  EXPECT_EQ(records::decode<UsageReport>(doc).error().text(), u"devices: missing");
}

// Only the ten-character form with dashes that names a real day gives a date: 2024-02-29 does,
// 2026-02-29 does not. Year 0000 fails as well, since QDate has no year 0.
TEST(UsageReport, DaysKeepTheirTextAndTheirOrder) {
  struct Case {
    const char* text;
    std::optional<QDate> date;
  } cases[] = {
      {"2026-02-01", QDate(2026, 2, 1)},
      {"2024-02-29", QDate(2024, 2, 29)},
      {"2026-12-31", QDate(2026, 12, 31)},
      {"2026-02-29", std::nullopt},
      {"2026-2-1", std::nullopt},
      {"2026-02-01T00:00:00Z", std::nullopt},
      {"20260201", std::nullopt},
      {"2026/02/01", std::nullopt},
      {" 2026-02-01", std::nullopt},
      {"0000-01-01", std::nullopt},
      {"", std::nullopt},
  };
  Json doc = report();
  // Copying a real day keeps the counters every row must have, so only the day's text differs.
  const Json prototype = doc["days"][0];
  doc["days"] = Json::array();
  for (const auto& c : cases) {
    Json day = prototype;
    day["day"] = c.text;
    doc["days"].push_back(day);
  }
  // The same day twice stays twice, in the service's order.
  doc["days"].push_back(doc["days"][0]);
  const auto r = records::decode<UsageReport>(doc);
  ASSERT_TRUE(r) << r.error().text().toStdString();
  // Eleven cases and the repeated first day make twelve; none was rejected or merged.
  ASSERT_EQ(r->days.size(), qsizetype(std::size(cases) + 1));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(r->days[qsizetype(i)].day, QString::fromUtf8(cases[i].text));
    EXPECT_EQ(r->days[qsizetype(i)].date(), cases[i].date) << cases[i].text;
  }
  EXPECT_EQ(r->days.back().day, u"2026-02-01"_s);
  // Written back as the same texts.
  EXPECT_EQ(records::encode(*r)["days"], doc["days"]);
}

TEST(UsageReport, ADeviceWithoutANameWritesNone) {
  const auto r = records::decode<UsageReport>(report());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->devices[0].name, u"Work laptop"_s);
  EXPECT_EQ(r->devices[1].name, std::nullopt);
  Json doc = report();
  // A null name decodes like a missing one, so the report equals the untouched fixture, whose
  // second device has no name. Encoding then leaves the key out and does not write null.
  doc["devices"][1]["name"] = nullptr;
  const auto nulled = records::decode<UsageReport>(doc);
  ASSERT_TRUE(nulled);
  EXPECT_EQ(*nulled, *r);
  EXPECT_FALSE(records::encode(*nulled)["devices"][1].contains("name"));
}

}  // namespace
}  // namespace core
