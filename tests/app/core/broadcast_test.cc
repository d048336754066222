// Broadcasts: strict members, and which notices this application shows, in which order.
#include "core/broadcast.h"

#include <gtest/gtest.h>

#include "app/core/record_checks.h"

namespace core {
namespace {

using namespace Qt::StringLiterals;
using records::Json;

Json broadcasts() { return records::fixture("app/records/broadcasts.json"); }

TEST(BroadcastList, MembersOfTheBroadcastList) {
  const std::string b = "/results/0";
  records::checkMembers<BroadcastList>(
      broadcasts(),
      {.required = {"/results", b + "/id", b + "/title", b + "/body", b + "/countryCodes",
                    b + "/platforms", b + "/startsAt", b + "/endsAt"},
       .optional = {b + "/title/en", b + "/title/fa", b + "/body/en", b + "/body/fa"}});
  records::checkDates<BroadcastList>(broadcasts(), {b + "/startsAt", b + "/endsAt"});

  // One bad broadcast fails the whole list.
  Json doc = broadcasts();
  doc["results"][1]["endsAt"] = "next week";
  EXPECT_EQ(records::decode<BroadcastList>(doc).error().text(),
            u"results[1].endsAt: bad date next week");
}

QDateTime utc(int y, int mo, int d, int h = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, 0), Qt::UTC);
}

Broadcast make(const char* id, QStringList countries, QStringList platforms, QDateTime startsAt,
               QDateTime endsAt) {
  return {.id = QString::fromUtf8(id),
          .title = {{u"en"_s, u"Title"_s}},
          .body = {},
          .countryCodes = std::move(countries),
          .platforms = std::move(platforms),
          .startsAt = std::move(startsAt),
          .endsAt = std::move(endsAt)};
}

QStringList ids(const QList<Broadcast>& list) {
  QStringList out;
  for (const Broadcast& b : list) out.push_back(b.id);
  return out;
}

TEST(Broadcast, VisibleFiltersEachTest) {
  const QDateTime now = utc(2026, 3, 1, 12);
  const QDateTime start = utc(2026, 3, 1), end = utc(2026, 3, 2);
  struct Case {
    const char* name;
    Broadcast broadcast;
    QString country;
    QSet<QString> dismissed;
    bool visible;
  } cases[] = {
      {"for everyone", make("a", {}, {}, start, end), u"IR"_s, {}, true},
      {"unknown country, every country", make("a", {}, {}, start, end), u"ZZ"_s, {}, true},
      {"unknown country never matches a list",
       make("a", {u"ZZ"_s}, {}, start, end),
       u"ZZ"_s,
       {},
       false},
      {"country listed", make("a", {u"TR"_s, u"IR"_s}, {}, start, end), u"IR"_s, {}, true},
      {"country not listed", make("a", {u"TR"_s}, {}, start, end), u"IR"_s, {}, false},
      {"country codes are exact", make("a", {u"ir"_s}, {}, start, end), u"IR"_s, {}, false},
      {"other platforms only",
       make("a", {}, {u"ios"_s, u"android"_s}, start, end),
       u"IR"_s,
       {},
       false},
      {"macos among others", make("a", {}, {u"ios"_s, u"macos"_s}, start, end), u"IR"_s, {}, true},
      {"platforms are exact", make("a", {}, {u"macOS"_s}, start, end), u"IR"_s, {}, false},
      {"starts now", make("a", {}, {}, now, end), u"IR"_s, {}, true},
      {"starts later", make("a", {}, {}, now.addMSecs(1), end), u"IR"_s, {}, false},
      {"ends now", make("a", {}, {}, start, now), u"IR"_s, {}, false},
      {"ends just after now", make("a", {}, {}, start, now.addMSecs(1)), u"IR"_s, {}, true},
      {"dismissed", make("a", {}, {}, start, end), u"IR"_s, {u"a"_s}, false},
      {"another dismissed", make("a", {}, {}, start, end), u"IR"_s, {u"b"_s}, true},
  };
  for (const auto& c : cases) {
    const auto shown = Broadcast::visible({c.broadcast}, c.country, c.dismissed, now);
    EXPECT_EQ(shown.size(), c.visible ? 1 : 0) << c.name;
  }
}

TEST(Broadcast, VisibleSortsLatestStartFirstAndKeepsTheServiceOrderOnTies) {
  const QDateTime now = utc(2026, 3, 10);
  const QDateTime end = utc(2026, 4, 1);
  const QList<Broadcast> list = {
      make("old", {}, {}, utc(2026, 3, 1), end),
      make("tie-1", {}, {}, utc(2026, 3, 5), end),
      make("hidden", {u"TR"_s}, {}, utc(2026, 3, 9), end),
      make("tie-2", {}, {}, utc(2026, 3, 5), end),
      make("new", {}, {}, utc(2026, 3, 8), end),
      make("tie-3", {}, {}, utc(2026, 3, 5), end),
  };
  EXPECT_EQ(ids(Broadcast::visible(list, u"IR"_s, {}, now)),
            (QStringList{u"new"_s, u"tie-1"_s, u"tie-2"_s, u"tie-3"_s, u"old"_s}));
  EXPECT_TRUE(Broadcast::visible({}, u"IR"_s, {}, now).isEmpty());
  EXPECT_EQ(list[0].id, u"old"_s) << "the input is left as it was";

  // The fixture at a moment when both are current: the later start comes first.
  const auto fixture = records::decode<BroadcastList>(broadcasts());
  ASSERT_TRUE(fixture);
  EXPECT_EQ(ids(Broadcast::visible(fixture->results, u"IR"_s, {}, utc(2026, 3, 2))),
            (QStringList{u"maintenance-0301"_s, u"welcome"_s}));
  EXPECT_EQ(ids(Broadcast::visible(fixture->results, u"ZZ"_s, {}, utc(2026, 3, 2))),
            QStringList{u"welcome"_s});
}

}  // namespace
}  // namespace core
