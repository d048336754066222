// The entitlement record: strict members, exact counters, days left on the service's
// clock and the meters' reset, across time zones, daylight-saving changes and month ends.
#include "core/entitlement.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include "app/core/record_checks.h"

namespace core {
namespace {

using namespace Qt::StringLiterals;
using records::Json;

// Checks the entitlement record against one fixture answer and against records built by hand. A
// helper loads the fixture anew for each caller, so a test may erase or replace members in its own
// copy before decoding it. The tests of days left and of the meters' reset skip JSON and set just
// the times that the calculation needs. Their instants come from two small builders, one for UTC
// and one for a named zone, so the zone cases need the system's time zone data.
Json answer() { return records::fixture("app/records/entitlement.json"); }

TEST(Entitlement, MembersOfTheEntitlementAnswer) {
  // A parent and its children are listed separately. /plan may be missing as a whole, but once a
  // plan is present, /plan/id and the other required members below it must be there too.
  records::checkMembers<Entitlement>(
      answer(), {.required = {"/status",
                              "/serving",
                              "/plan/id",
                              "/plan/name",
                              "/plan/name/en",
                              "/plan/status",
                              "/plan/deviceLimit",
                              "/plan/fairUseBytes",
                              "/plan/throttleMbps",
                              "/plan/stealthAllowanceBytes",
                              "/plan/deviceChangeLimit",
                              "/plan/deviceChangeWindowDays",
                              "/autoRenew",
                              "/deviceLimit",
                              "/devicesUsed",
                              "/serverTime",
                              "/normal",
                              "/normal/usedBytes",
                              "/normal/fairUseBytes",
                              "/normal/throttled",
                              "/normal/throttleMbps",
                              "/stealth",
                              "/stealth/usedBytes",
                              "/stealth/allowanceBytes",
                              "/stealth/remainingBytes",
                              "/stealth/exhausted",
                              "/deviceChanges",
                              "/deviceChanges/used",
                              "/deviceChanges/limit",
                              "/deviceChanges/windowDays"},
                 .optional = {"/plan", "/plan/name/fa", "/periodStart", "/periodEnd", "/cycleStart",
                              "/cycleEnd", "/deviceChanges/nextAvailableAt", "/features",
                              "/features/autoServerType", "/fetchedAt"}});
  records::checkDates<Entitlement>(
      answer(), {"/periodStart", "/periodEnd", "/cycleStart", "/cycleEnd", "/serverTime",
                 "/deviceChanges/nextAvailableAt", "/fetchedAt"});
  records::checkIntegers<Entitlement>(
      answer(),
      {"/deviceLimit", "/devicesUsed", "/normal/usedBytes", "/normal/fairUseBytes",
       "/normal/throttleMbps", "/stealth/usedBytes", "/stealth/allowanceBytes",
       "/stealth/remainingBytes", "/deviceChanges/used", "/deviceChanges/limit",
       "/deviceChanges/windowDays", "/plan/deviceLimit", "/plan/fairUseBytes", "/plan/throttleMbps",
       "/plan/stealthAllowanceBytes", "/plan/deviceChangeLimit", "/plan/deviceChangeWindowDays"});
}

TEST(Entitlement, DecodesEveryMember) {
  const auto e = records::decode<Entitlement>(answer());
  ASSERT_TRUE(e) << e.error().text().toStdString();
  EXPECT_EQ(e->status, u"active"_s);
  EXPECT_TRUE(e->serving);
  ASSERT_TRUE(e->plan);
  EXPECT_EQ(e->plan->id, u"pro-annual"_s);
  EXPECT_EQ(e->periodEnd, QDateTime(QDate(2026, 2, 28), QTime(0, 0), Qt::UTC));
  // The byte counts need 64 bits: 53687091200 is 50 * 2^30 and 214748364800 is 200 * 2^30, both
  // far past 2^32. In the stealth meter used and remaining add up to the allowance: 1 * 2^30 + 9 *
  // 2^30 = 10 * 2^30.
  EXPECT_EQ(e->normal, (NormalMeter{53687091200, 214748364800, false, 10}));
  EXPECT_EQ(e->stealth, (StealthMeter{1073741824, 10737418240, 9663676416, false}));
  EXPECT_EQ(e->deviceChanges.nextAvailableAt, QDateTime(QDate(2026, 2, 20), QTime(8, 30), Qt::UTC));
  EXPECT_EQ(e->fetchedAt, QDateTime(QDate(2026, 2, 14), QTime(12, 0, 5), Qt::UTC));
  EXPECT_TRUE(e->grantsAutoServerType());
}

TEST(Entitlement, AMinimalAnswerLeavesEveryOptionalEmpty) {
  Json doc = answer();
  for (const char* key :
       {"plan", "periodStart", "periodEnd", "cycleStart", "cycleEnd", "features", "fetchedAt"}) {
    doc.erase(key);
  }
  // This optional sits inside the required deviceChanges object, so the inner key alone is erased.
  // /plan/name/fa and /features/autoServerType need no step of their own, as they went with their
  // parents above.
  doc["deviceChanges"].erase("nextAvailableAt");
  const auto e = records::decode<Entitlement>(doc);
  ASSERT_TRUE(e) << e.error().text().toStdString();
  EXPECT_EQ(e->plan, std::nullopt);
  EXPECT_EQ(e->periodStart, std::nullopt);
  EXPECT_EQ(e->periodEnd, std::nullopt);
  EXPECT_EQ(e->cycleStart, std::nullopt);
  EXPECT_EQ(e->cycleEnd, std::nullopt);
  EXPECT_EQ(e->features, std::nullopt);
  EXPECT_EQ(e->fetchedAt, std::nullopt);
  EXPECT_EQ(e->deviceChanges.nextAvailableAt, std::nullopt);
  // Written back, it is exactly what came in.
  EXPECT_EQ(records::encode(*e).dump(), doc.dump());
}

// Five different ways of not saying true must all read as not granted: no features object, a null
// one, an empty one, a null flag and a false flag. A missing permission therefore never turns into
// a decoding error or a grant.
TEST(Entitlement, OnlyAPresentTrueGrantsTheAutomaticChoice) {
  struct Case {
    const char* features;  // nullptr: no "features" member
    bool granted;
  } cases[] = {
      {nullptr, false},
      {"null", false},
      {"{}", false},
      {R"({"autoServerType": null})", false},
      {R"({"autoServerType": false})", false},
      {R"({"autoServerType": true})", true},
  };
  for (const auto& c : cases) {
    Json doc = answer();
    // The fixture itself grants the choice, so its member must go first. Otherwise the nullptr row
    // would keep it and come out as granted.
    doc.erase("features");
    if (c.features != nullptr) doc["features"] = Json::parse(c.features);
    const auto e = records::decode<Entitlement>(doc);
    ASSERT_TRUE(e) << (c.features ? c.features : "(absent)");
    EXPECT_EQ(e->grantsAutoServerType(), c.granted) << (c.features ? c.features : "(absent)");
  }
}

TEST(Entitlement, RecordsDifferingOnlyInFetchedAtDiffer) {
  const auto e = records::decode<Entitlement>(answer());
  ASSERT_TRUE(e);
  Entitlement stamped = *e;
  // One millisecond is enough to make two records unequal, so fetchedAt takes part in the
  // comparison at full precision.
  stamped.fetchedAt = e->fetchedAt->addMSecs(1);
  EXPECT_NE(stamped, *e);
  // toTimeZone changes how the instant is written, not the instant, and QDateTime compares
  // instants. The record is therefore equal again.
  stamped.fetchedAt = e->fetchedAt->toTimeZone(QTimeZone("Asia/Tehran"));
  EXPECT_EQ(stamped, *e) << "the same instant in another zone";
}

// A wall-clock time in a named zone.
QDateTime local(int y, int mo, int d, int h, int mi, const char* zone, int s = 0, int ms = 0) {
  const QTimeZone tz(zone);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
  // function that returns one. A zone missing from the system is reported by name and the test
  // goes on.
  EXPECT_TRUE(tz.isValid()) << zone;
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), tz);
}

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// The expected counts follow one rule: take periodEnd - serverTime, subtract the time from
// fetchedAt to now but never less than zero, and round up to days of 86,400 seconds. Without a
// period end, or with nothing left, the count is 0. For example, from 18 February 12:00 to 20
// February 00:00 is 1.5 days; half a day since receipt leaves exactly 1.
TEST(Entitlement, DaysLeftCountsServiceDaysUpwards) {
  const QDateTime server = utc(2026, 2, 14, 12);
  struct Case {
    const char* name;
    std::optional<QDateTime> periodEnd;
    // Marks the moment of receipt on the local clock. It is subtracted from now, so an error in
    // the local clock cancels out as long as it is the same at both moments.
    std::optional<QDateTime> fetchedAt;
    QDateTime serverTime;
    // Fractions of a second must survive the subtraction. With 86400.5 seconds left at receipt and
    // 0.5 seconds passed since, exactly one day remains; dropping the half second that passed
    // would round up to 2.
    QDateTime now;
    // Rounding up happens after the elapsed time is taken off. In the month-end row 27 days and 2
    // hours were left at receipt and 3 hours have passed, so 26 days and 23 hours remain and count
    // as 27. Rounding first would give 28.
    qint64 days;
  } cases[] = {
      {"no period end", std::nullopt, server, server, server, 0},
      {"ended", server.addSecs(-1), server, server, server, 0},
      {"ends now", server, server, server, server, 0},
      {"a millisecond left", server.addMSecs(1), server, server, server, 1},
      {"a second left", server.addSecs(1), server, server, server, 1},
      {"exactly a day", server.addSecs(86400), server, server, server, 1},
      {"a day and a second", server.addSecs(86401), server, server, server, 2},
      // The local clock only measures the time since receipt.
      {"without fetchedAt, now plays no part", server.addDays(3), std::nullopt, server,
       utc(2031, 1, 1), 3},
      {"a clock set back counts as no time", server.addDays(3), utc(2026, 2, 14, 13), server,
       utc(2026, 2, 14, 12), 3},
      {"two days since receipt of a three-day rest", utc(2026, 2, 13), utc(2026, 2, 10),
       utc(2026, 2, 10), utc(2026, 2, 12), 1},
      {"the service clock differs from the local one", utc(2026, 2, 20), utc(2000, 1, 1),
       utc(2026, 2, 18, 12), utc(2000, 1, 1, 12), 1},
      {"time since receipt counts its fractions", server.addMSecs(86400500),
       utc(2026, 2, 14, 12, 0, 0, 250), server, utc(2026, 2, 14, 12, 0, 0, 750), 1},
      // Months are no unit: 86,400-second days across month ends and a leap day.
      {"to the end of February", utc(2026, 2, 28), utc(2026, 1, 31), utc(2026, 1, 31),
       utc(2026, 1, 31), 28},
      {"across a leap day", utc(2024, 3, 1), utc(2024, 1, 31), utc(2024, 1, 31), utc(2024, 1, 31),
       30},
      {"receipt and now on either side of a month end", utc(2026, 2, 28), utc(2026, 1, 31, 22),
       utc(2026, 1, 31, 22), local(2026, 2, 1, 2, 0, "Europe/Amsterdam"), 27},
      // Zones change the writing of an instant, never the count.
      {"end written in Tehran time, tomorrow there but past already",
       local(2026, 2, 1, 0, 30, "Asia/Tehran"), std::nullopt,
       local(2026, 1, 31, 23, 30, "America/Los_Angeles"), utc(2026, 1, 31), 0},
      {"now in Los Angeles, receipt in UTC, end in Tehran", local(2026, 3, 1, 3, 30, "Asia/Tehran"),
       utc(2026, 2, 27, 8), utc(2026, 2, 27, 8), local(2026, 2, 28, 0, 0, "America/Los_Angeles"),
       1},
      // A wall-clock day that lasts 25 hours is still more than one service day.
      {"over the end of summer time", local(2026, 10, 25, 12, 0, "Europe/Amsterdam"), std::nullopt,
       local(2026, 10, 24, 12, 0, "Europe/Amsterdam"), utc(2026, 10, 24), 2},
      {"over the start of summer time", local(2026, 3, 29, 12, 0, "Europe/Amsterdam"), std::nullopt,
       local(2026, 3, 28, 12, 0, "Europe/Amsterdam"), utc(2026, 3, 28), 1},
  };
  for (const auto& c : cases) {
    // A fresh record per row, so no time carries over from the row before. The members not set
    // here keep their defaults and have no part in the count.
    Entitlement e;
    e.periodEnd = c.periodEnd;
    e.fetchedAt = c.fetchedAt;
    e.serverTime = c.serverTime;
    EXPECT_EQ(e.daysLeft(c.now), c.days) << c.name;
  }
}

// The cycle end is returned as the reset unless it is missing or is the same instant as the period
// end. The comparison is for equality, not for order: a cycle end of 31 January 2027 is returned
// although the period ends on 31 December 2026.
TEST(Entitlement, ResetsOnlyWhenTheCycleEndsBeforeThePeriodDoes) {
  const QDateTime periodEnd = utc(2026, 12, 31);
  struct Case {
    const char* name;
    std::optional<QDateTime> cycleEnd;
    std::optional<QDateTime> periodEnd;
    // Holds the cycle end unchanged, or nothing when no reset is to be shown. A single second
    // between the two ends is enough for a reset.
    std::optional<QDateTime> resets;
  } cases[] = {
      {"no cycle end", std::nullopt, periodEnd, std::nullopt},
      {"no cycle end nor period end", std::nullopt, std::nullopt, std::nullopt},
      {"cycle ends with the period", periodEnd, periodEnd, std::nullopt},
      {"the same instant written in another zone",
       periodEnd.toTimeZone(QTimeZone("America/Los_Angeles")), periodEnd, std::nullopt},
      {"cycle ends at a month end inside the period", utc(2026, 2, 28, 23, 59, 59), periodEnd,
       utc(2026, 2, 28, 23, 59, 59)},
      {"a second apart", periodEnd.addSecs(-1), periodEnd, periodEnd.addSecs(-1)},
      {"cycle ends after the period", utc(2027, 1, 31), periodEnd, utc(2027, 1, 31)},
      {"no period end", utc(2026, 3, 1), std::nullopt, utc(2026, 3, 1)},
  };
  for (const auto& c : cases) {
    Entitlement e;
    e.cycleEnd = c.cycleEnd;
    e.periodEnd = c.periodEnd;
    EXPECT_EQ(e.resets(), c.resets) << c.name;
  }
}

}  // namespace
}  // namespace core
