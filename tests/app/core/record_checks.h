// Checks every service record shares, driven by a small JSON fixture: each member is
// required, optional, ignored or checked by the record's own tests; dates read with
// and without fractions; encoding gives back the fixture.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/harness/qt_printers.h"
#include "core/json.h"

namespace core {

// A record in a failure message, as the JSON it encodes to.
template <json::ObjectEncodable T>
void PrintTo(const T& record, std::ostream* os) {
  const Encoded text = JSONEncoder::api().encode(record);
  *os << (text ? text->toStdString() : "(" + text.error().text().toStdString() + ")");
}

}  // namespace core

namespace records {

using Json = nlohmann::ordered_json;
using Pointer = Json::json_pointer;

// A fixture under tests/fixtures, by its path there ("app/records/devices.json").
Json fixture(std::string_view path);
// Compact text of a fixture or of a changed copy.
QByteArray text(const Json& doc);
// The decoder's path of a member: "/countries/0/city" is "countries[0].city".
QString codingPath(const Json& doc, const Pointer& at);
// A value of another JSON type than `value`.
Json mistyped(const Json& value);
// `doc` without the member.
Json without(Json doc, const Pointer& at);
// `doc` with the member set to `value`.
Json with(Json doc, const Pointer& at, Json value);
// Every object member of `doc` (inside lists too) whose pattern, with list indices
// made "*", matches none of `listed` and lies under none of `under`.
std::vector<std::string> unlisted(const Json& doc, const std::vector<std::string>& listed,
                                  const std::vector<std::string>& under);

template <typename T>
core::Decoded<T> decode(const Json& doc) {
  return core::JSONDecoder::api().decode<T>(text(doc));
}

template <typename T>
Json encode(const T& record) {
  const auto out = core::JSONEncoder::api().encode(record);
  EXPECT_TRUE(out) << out.error().text().toStdString();
  return out ? Json::parse(out->toStdString()) : Json();
}

struct Members {
  // Missing, null or of another type, each fails the whole answer at its place.
  std::vector<std::string> required;
  // Missing or null reads as nothing, which encoding leaves out; another type fails.
  std::vector<std::string> optional;
  // Unknown to the record: whatever it holds, the answer decodes the same.
  std::vector<std::string> ignored;
  // Listed for completeness; the record's own tests check them.
  std::vector<std::string> custom;
};

// Every member of `doc` must be listed in `members` (a list element stands for all
// its siblings through the "*" pattern). `doc` without its ignored members must be
// exactly what encoding the decoded record writes, key order included, so fixtures
// list members in field order with whole-second UTC dates.
template <typename T>
void checkMembers(const Json& doc, const Members& members) {
  const auto original = decode<T>(doc);
  ASSERT_TRUE(original) << original.error().text().toStdString();

  std::vector<std::string> listed = members.required;
  for (const auto* group : {&members.optional, &members.ignored, &members.custom}) {
    listed.insert(listed.end(), group->begin(), group->end());
  }
  for (const std::string& member : unlisted(doc, listed, members.ignored)) {
    ADD_FAILURE() << "fixture member " << member << " is not classified";
  }

  for (const std::string& member : members.required) {
    SCOPED_TRACE("required " + member);
    const Pointer at(member);
    ASSERT_TRUE(doc.contains(at));
    const QString path = codingPath(doc, at);
    const auto missing = decode<T>(without(doc, at));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().text(), path + QStringLiteral(": missing"));
    const auto null = decode<T>(with(doc, at, nullptr));
    ASSERT_FALSE(null);
    EXPECT_EQ(null.error().text(), path + QStringLiteral(": null"));
    const auto wrong = decode<T>(with(doc, at, mistyped(doc[at])));
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().path, path);
    EXPECT_TRUE(wrong.error().description.startsWith(u"want "))
        << wrong.error().text().toStdString();
  }

  const Json encoded = encode(*original);
  for (const std::string& member : members.optional) {
    SCOPED_TRACE("optional " + member);
    const Pointer at(member);
    ASSERT_TRUE(doc.contains(at));
    EXPECT_TRUE(encoded.contains(at)) << "a present member is written back";
    const auto missing = decode<T>(without(doc, at));
    ASSERT_TRUE(missing) << missing.error().text().toStdString();
    EXPECT_NE(*missing, *original);
    EXPECT_FALSE(encode(*missing).contains(at))
        << "an empty member is left out, not written as null";
    const auto null = decode<T>(with(doc, at, nullptr));
    ASSERT_TRUE(null) << null.error().text().toStdString();
    EXPECT_EQ(*null, *missing);
    const auto wrong = decode<T>(with(doc, at, mistyped(doc[at])));
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().path, codingPath(doc, at));
  }

  Json canonical = doc;
  for (const std::string& member : members.ignored) {
    SCOPED_TRACE("ignored " + member);
    const Pointer at(member);
    ASSERT_TRUE(doc.contains(at));
    for (const Json& changed :
         {without(doc, at), with(doc, at, nullptr), with(doc, at, mistyped(doc[at]))}) {
      const auto r = decode<T>(changed);
      ASSERT_TRUE(r) << r.error().text().toStdString();
      EXPECT_EQ(*r, *original);
    }
    canonical = without(canonical, at);
  }

  EXPECT_EQ(encoded.dump(), canonical.dump());
  const auto back = decode<T>(encoded);
  ASSERT_TRUE(back) << back.error().text().toStdString();
  EXPECT_EQ(*back, *original);
}

// Each listed date reads with and without fractions and with an offset, is kept to
// the millisecond in memory, is written in whole UTC seconds, and fails the whole
// answer when it is no date.
template <typename T>
void checkDates(const Json& doc, const std::vector<std::string>& dates) {
  for (const std::string& member : dates) {
    SCOPED_TRACE("date " + member);
    const Pointer at(member);
    ASSERT_TRUE(doc.contains(at));
    const auto whole = decode<T>(with(doc, at, std::string("2026-01-31T23:59:59Z")));
    const auto fraction = decode<T>(with(doc, at, "2026-02-01T00:59:59.750+01:00"));
    ASSERT_TRUE(whole) << whole.error().text().toStdString();
    ASSERT_TRUE(fraction) << fraction.error().text().toStdString();
    EXPECT_NE(*fraction, *whole) << "the fraction is kept in memory";
    EXPECT_EQ(encode(*fraction)[at], std::string("2026-01-31T23:59:59Z"));
    const auto back = decode<T>(encode(*fraction));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, *whole) << "and comes back without it";

    const auto bad = decode<T>(with(doc, at, "2026-01-31"));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().text(), codingPath(doc, at) + QStringLiteral(": bad date 2026-01-31"));
  }
}

// Each listed member is a signed 64-bit integer, read and written exactly: 2^63 - 1
// and its negative pass; 2^63, a fraction or a whole number written with a point fail
// the whole answer.
template <typename T>
void checkIntegers(const Json& doc, const std::vector<std::string>& integers) {
  for (const std::string& member : integers) {
    SCOPED_TRACE("integer " + member);
    const Pointer at(member);
    ASSERT_TRUE(doc.contains(at));
    const QString path = codingPath(doc, at);
    for (const Json& good : {Json(9223372036854775807), Json(-9223372036854775807 - 1)}) {
      const auto r = decode<T>(with(doc, at, good));
      ASSERT_TRUE(r) << good.dump() << ": " << r.error().text().toStdString();
      EXPECT_EQ(encode(*r)[at], good);
    }
    struct Bad {
      Json value;
      const char* error;
    } bad[] = {
        {Json(9223372036854775808U), "number 9223372036854775808 does not fit"},
        {Json(1.5), "want an integer, found 1.5"},
        {Json(2.0), "want an integer, found 2.0"},
    };
    for (const Bad& b : bad) {
      const auto r = decode<T>(with(doc, at, b.value));
      ASSERT_FALSE(r) << b.value.dump();
      EXPECT_EQ(r.error().text(), path + QStringLiteral(": ") + QString::fromUtf8(b.error));
    }
  }
}

}  // namespace records
