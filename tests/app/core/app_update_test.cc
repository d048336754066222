// The update-check answer: strict members, dates, exact integers, and equality and
// hashing that the model relies on to skip unchanged answers.
#include "core/app_update.h"

#include <functional>

#include <gtest/gtest.h>

#include "app/core/record_checks.h"

namespace core {
namespace {

using namespace Qt::StringLiterals;
using records::Json;

Json update() { return records::fixture("app/records/app-update.json"); }

TEST(AppUpdate, MembersOfTheUpdateAnswer) {
  const std::string file = "/latest/files/0";
  records::checkMembers<AppUpdate>(
      update(), {.required = {"/channel", "/build", "/status", "/critical", "/latest/version",
                              "/latest/build", "/latest/files", "/latest/notes", file + "/arch",
                              file + "/path", file + "/sha256", file + "/size"},
                 .optional = {"/latest", "/forceAt", "/latest/minOs", "/latest/storeUrl",
                              "/latest/notes/en", "/latest/notes/fa"},
                 .ignored = {"/rolloutPercent"}});
  records::checkDates<AppUpdate>(update(), {"/forceAt"});
  records::checkIntegers<AppUpdate>(update(), {"/build", "/latest/build", file + "/size"});

  // One bad file fails the whole answer; so does a date given as a number.
  Json doc = update();
  doc["latest"]["files"][1]["size"] = "big";
  EXPECT_EQ(records::decode<AppUpdate>(doc).error().text(),
            u"latest.files[1].size: want an integer, found a text");
  EXPECT_FALSE(records::decode<AppUpdate>(
      records::with(update(), Json::json_pointer("/forceAt"), 1893456000)));

  // No release at all, and no files, are answers too.
  doc = records::with(update(), Json::json_pointer("/latest/files"), Json::array());
  const auto noFiles = records::decode<AppUpdate>(doc);
  ASSERT_TRUE(noFiles);
  EXPECT_TRUE(noFiles->latest->files.isEmpty());
}

TEST(AppUpdate, EqualAnswersHashAlikeAndEveryFieldCounts) {
  const AppUpdate base = records::decode<AppUpdate>(update()).value();
  AppUpdate same = base;
  // The same instant written with an offset, and notes in another order, are equal.
  same.forceAt = QDateTime::fromString(u"2030-01-01T01:00:00+01:00"_s, Qt::ISODate);
  same.latest->notes = {{u"fa"_s, base.latest->notes.texts.value(u"fa"_s)},
                        {u"en"_s, base.latest->notes.texts.value(u"en"_s)}};
  EXPECT_EQ(same, base);
  EXPECT_EQ(qHash(same), qHash(base));

  const std::function<void(AppUpdate&)> changes[] = {
      [](AppUpdate& u) { u.channel = u"beta"_s; },
      [](AppUpdate& u) { u.build += 1; },
      [](AppUpdate& u) { u.status = u"required"_s; },
      [](AppUpdate& u) { u.critical = true; },
      [](AppUpdate& u) { u.forceAt.reset(); },
      [](AppUpdate& u) { u.latest.reset(); },
      [](AppUpdate& u) { u.latest->minOs.reset(); },
      [](AppUpdate& u) { u.latest->storeUrl.reset(); },
      [](AppUpdate& u) { std::swap(u.latest->files[0], u.latest->files[1]); },
      [](AppUpdate& u) { u.latest->files[1].sha256 = u"00"_s; },
      [](AppUpdate& u) { u.latest->notes.texts.remove(u"fa"_s); },
  };
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    AppUpdate changed = base;
    changes[i](changed);
    EXPECT_NE(changed, base) << "change " << i;
    EXPECT_NE(qHash(changed), qHash(base)) << "change " << i;
  }

  // Absent is not the same as empty.
  AppUpdate absent = base;
  absent.latest->minOs.reset();
  AppUpdate empty = base;
  empty.latest->minOs = QString();
  EXPECT_NE(absent, empty);
  EXPECT_NE(qHash(absent), qHash(empty));
}

}  // namespace
}  // namespace core
