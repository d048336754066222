// The shared JSON coders: strict decoding of required and optional members, exact
// numbers, the two date forms, and whole-second UTC output.
#include "core/json.h"

#include <cmath>
#include <limits>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/harness/qt_printers.h"

namespace sample {

// Drives the shared JSON decoder and encoder with small sample types whose readJSON and writeJSON
// functions list their members. Most decoder tests copy one constant valid document, change a
// single member, and compare either the decoded value or the exact error with its path, so a
// failure points to that one change. The encoder tests start from a filled record, compare its
// text byte for byte, and decode it again to see what survives. The constant document is never
// changed, so the tests do not depend on their order.
struct Child {
  qint64 id = 0;
  std::optional<QString> label;
  bool operator==(const Child&) const = default;
};

// The functions live in the namespace of their types, where argument-dependent lookup finds them.
// Nothing here marks label as optional: its std::optional type alone lets it be missing, while id
// must be present.
void readJSON(core::json::Object& o, Child& c) { o.field("id", c.id).field("label", c.label); }
void writeJSON(core::json::ObjectWriter& o, const Child& c) {
  o.field("id", c.id).field("label", c.label);
}

// Holds one member for each kind of value under test. It has no operator==, so the tests compare
// it member by member, which lets them treat the dates apart, as these lose their milliseconds
// when written.
struct Record {
  QString name;
  qint64 count = 0;
  int small = 0;
  quint64 big = 0;
  bool on = false;
  double ratio = 0;
  QDateTime at;
  QByteArray blob;
  QList<Child> children;
  std::optional<QString> note;
  std::optional<QDateTime> until;
};

// Keys are asked for by name, so their order in the document does not matter, and a key that is
// not asked for, such as "extra" in the valid document, is passed over.
void readJSON(core::json::Object& o, Record& r) {
  o.field("name", r.name)
      .field("count", r.count)
      .field("small", r.small)
      .field("big", r.big)
      .field("on", r.on)
      .field("ratio", r.ratio)
      .field("at", r.at)
      .field("blob", r.blob)
      .field("children", r.children)
      .field("note", r.note)
      .field("until", r.until);
}

// The order of these calls is the order of the keys in the encoded text. Moving a line leaves
// decoding as it is but breaks the comparison of the compact text.
void writeJSON(core::json::ObjectWriter& o, const Record& r) {
  o.field("name", r.name)
      .field("count", r.count)
      .field("small", r.small)
      .field("big", r.big)
      .field("on", r.on)
      .field("ratio", r.ratio)
      .field("at", r.at)
      .field("blob", r.blob)
      .field("children", r.children)
      .field("note", r.note)
      .field("until", r.until);
}

// A value that travels as one text, with its own check.
enum class Kind { Normal, Stealth };

// Takes a Reader and not an Object, since the value is a single text without members of its own.
void readJSON(core::json::Reader& r, Kind& k) {
  QString text;
  r.read(text);
  // Stops at the first error. Without this, a value that is no text would go on with an empty
  // string and end in the unknown kind branch.
  if (!r.ok()) return;
  if (text == u"normal") {
    k = Kind::Normal;
  } else if (text == u"stealth") {
    k = Kind::Stealth;
  } else {
    // Gives just the description. The place is put in front by the decoder, as in "a[1]: unknown
    // kind fast".
    r.fail(QStringLiteral("unknown kind ") + text);
  }
}

}  // namespace sample

namespace core {
namespace {

using sample::Child;
using sample::Record;
using Json = nlohmann::json;

// The base that the decoder tests copy. Its count is 2^53 + 1 and its big is 2^64 - 1, values that
// a double or a signed 64-bit integer cannot hold. The optional note and until are left out, so a
// test that does not add them covers the missing case.
const Json kValid = Json::parse(R"({
  "name": "Frankfurt",
  "count": 9007199254740993,
  "small": -7,
  "big": 18446744073709551615,
  "on": true,
  "ratio": 0.25,
  "at": "2026-03-01T10:20:30Z",
  "blob": "AAEC/w==",
  "children": [{"id": 1, "label": "one"}, {"id": 2}],
  "extra": {"ignored": [1, 2, 3]}
})");

// Turns the document back into text so that the whole path from bytes to record is tested. Numbers
// are written anew by dump, which is why the number tests do not use this helper.
Decoded<Record> decode(const Json& doc) {
  return JSONDecoder::api().decode<Record>(QByteArray::fromStdString(doc.dump()));
}

QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

TEST(JSONDecoder, ReadsEveryMemberExactly) {
  const auto r = decode(kValid);
  ASSERT_TRUE(r) << r.error().text().toStdString();
  EXPECT_EQ(r->name, u"Frankfurt");
  // 2^53 + 1: a double would give ...992.
  EXPECT_EQ(r->count, 9007199254740993);
  EXPECT_EQ(r->small, -7);
  // This is 2^64 - 1, which would come out as -1 if it passed through a signed 64-bit integer.
  EXPECT_EQ(r->big, std::numeric_limits<quint64>::max());
  EXPECT_TRUE(r->on);
  EXPECT_EQ(r->ratio, 0.25);
  EXPECT_EQ(r->at, utc(2026, 3, 1, 10, 20, 30));
  // The last group "/w==" stands for the single byte ff. The slash belongs to the standard
  // alphabet and not to the base64url one.
  EXPECT_EQ(r->blob, QByteArray::fromHex("000102ff"));
  EXPECT_EQ(r->children, (QList<Child>{{1, QStringLiteral("one")}, {2, std::nullopt}}));
  EXPECT_EQ(r->note, std::nullopt);
  EXPECT_EQ(r->until, std::nullopt);
}

// Values are never converted between types: 1 is no Boolean and "5" is no integer. The path leads
// to the innermost fault, with list indexes counted from 0, so a second child without an id is
// reported at children[1].id.
TEST(JSONDecoder, RequiredMembersMustBePresentNotNullAndOfTheirType) {
  struct Case {
    const char* key;
    const char* value;  // JSON text; nullptr removes the key
    const char* path;
    const char* description;
  } cases[] = {
      {"name", nullptr, "name", "missing"},
      {"name", "null", "name", "null"},
      {"name", "5", "name", "want a text, found a number"},
      {"on", "1", "on", "want a Boolean, found a number"},
      {"on", "\"true\"", "on", "want a Boolean, found a text"},
      {"count", "\"5\"", "count", "want an integer, found a text"},
      {"ratio", "\"0.5\"", "ratio", "want a number, found a text"},
      {"ratio", "true", "ratio", "want a number, found a Boolean"},
      {"at", "1772360430", "at", "want a date text, found a number"},
      {"blob", "[0, 1]", "blob", "want base64 text, found a list"},
      {"children", "{}", "children", "want a list, found an object"},
      {"children", "[{\"id\": 1}, {\"label\": \"x\"}]", "children[1].id", "missing"},
      {"children", "[{\"id\": 1}, null]", "children[1]", "want an object, found null"},
      {"children", "[{\"id\": 1, \"label\": 7}]", "children[0].label",
       "want a text, found a number"},
      // An optional member may be missing or null, but not of another type.
      {"note", "false", "note", "want a text, found a Boolean"},
  };
  for (const auto& c : cases) {
    Json doc = kValid;
    // A removed key and a null are different faults with different descriptions, "missing" and
    // "null", so the table needs nullptr as well as the text "null".
    if (c.value == nullptr) {
      doc.erase(c.key);
    } else {
      doc[c.key] = Json::parse(c.value);
    }
    const auto r = decode(doc);
    ASSERT_FALSE(r) << c.key << " = " << (c.value ? c.value : "(missing)");
    EXPECT_EQ(r.error().path, QString::fromUtf8(c.path)) << c.key;
    EXPECT_EQ(r.error().description, QString::fromUtf8(c.description)) << c.key;
  }
}

TEST(JSONDecoder, KeysAreExact) {
  Json doc = kValid;
  doc.erase("name");
  // The other spelling counts as an unknown key and is ignored, so the error is about the missing
  // "name".
  doc["Name"] = "Frankfurt";
  const auto r = decode(doc);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), u"name: missing");
}

// An empty text is a value and not an absence: "" gives an optional that holds an empty string,
// while a missing key and null both give nullopt.
TEST(JSONDecoder, OptionalMembersMayBeMissingOrNull) {
  struct Case {
    const char* note;  // JSON text; nullptr leaves the key out
    std::optional<QString> expected;
  } cases[] = {
      {nullptr, std::nullopt},
      {"null", std::nullopt},
      {"\"\"", QString()},
      {"\"hello\"", QStringLiteral("hello")},
  };
  for (const auto& c : cases) {
    Json doc = kValid;
    if (c.note != nullptr) doc["note"] = Json::parse(c.note);
    const auto r = decode(doc);
    ASSERT_TRUE(r) << r.error().text().toStdString();
    EXPECT_EQ(r->note, c.expected) << (c.note ? c.note : "(missing)");
  }
}

// Two faults are kept apart. An integer outside the range of its target "does not fit", such as
// 2147483648 for a 32-bit int. A number written with a fraction or an exponent is no integer at
// all, even when its value is whole, as with 2.0 and 1e3. A double, by contrast, accepts 3.
TEST(JSONDecoder, NumbersMustFitTheirTypeExactly) {
  struct Case {
    const char* key;
    const char* value;
    const char* error;  // nullptr: decodes
  } cases[] = {
      {"small", "2147483647", nullptr},
      {"small", "-2147483648", nullptr},
      {"small", "2147483648", "small: number 2147483648 does not fit"},
      {"small", "-2147483649", "small: number -2147483649 does not fit"},
      {"count", "-9223372036854775808", nullptr},
      {"count", "9223372036854775807", nullptr},
      {"count", "9223372036854775808", "count: number 9223372036854775808 does not fit"},
      {"big", "-1", "big: number -1 does not fit"},
      {"big", "0", nullptr},
      // Past 64 bits the text is no integer at all.
      {"big", "18446744073709551616", "big: want an integer, found 1.8446744073709552e+19"},
      {"count", "1.5", "count: want an integer, found 1.5"},
      {"count", "2.0", "count: want an integer, found 2.0"},
      {"count", "1e3", "count: want an integer, found 1000.0"},
      {"count", "-0", nullptr},
      {"ratio", "3", nullptr},
      {"ratio", "-1.5e-3", nullptr},
      // Beyond a double's range the text is refused as a whole.
      {"ratio", "1e999", "not valid JSON"},
  };
  for (const auto& c : cases) {
    // Spliced as text so that the decoder sees the number exactly as written.
    Json doc = kValid;
    // The 0 marks the place for the splice. As dump writes no spaces, the text holds "small":0 and
    // becomes, for example, "small":2147483648.
    doc[c.key] = 0;
    std::string text = doc.dump();
    const std::string from = "\"" + std::string(c.key) + "\":0";
    // The search must find its text, as replace throws std::out_of_range when given npos. The key
    // is matched with its quotes and colon, so it cannot match a part of a longer key.
    text.replace(text.find(from), from.size(), "\"" + std::string(c.key) + "\":" + c.value);
    const auto r = JSONDecoder::api().decode<Record>(QByteArray::fromStdString(text));
    if (c.error == nullptr) {
      // The message is evaluated only when the expectation fails, so error() is not called on a
      // result that holds a value.
      EXPECT_TRUE(r) << c.key << " = " << c.value << ": " << r.error().text().toStdString();
    } else {
      ASSERT_FALSE(r) << c.key << " = " << c.value;
      EXPECT_EQ(r.error().text(), QString::fromUtf8(c.error)) << c.value;
    }
  }
}

// Offsets are taken off to reach UTC: 10:20:30+03:30 is 06:50:30Z, and 10:20:30-00:45 is
// 11:05:30Z. The digits after the point are a decimal fraction and not a count of milliseconds, so
// .5 is 500 ms and .25 is 250 ms.
TEST(JSONDecoder, DatesWithAndWithoutFractionalSeconds) {
  struct Case {
    const char* text;
    QDateTime expected;
  } cases[] = {
      {"2026-03-01T10:20:30Z", utc(2026, 3, 1, 10, 20, 30)},
      {"2026-03-01T10:20:30+03:30", utc(2026, 3, 1, 6, 50, 30)},
      {"2026-03-01T10:20:30-00:45", utc(2026, 3, 1, 11, 5, 30)},
      {"2026-03-01T10:20:30.5Z", utc(2026, 3, 1, 10, 20, 30, 500)},
      // The daemon writes nanoseconds; the part past the millisecond is dropped.
      {"2026-03-01T10:20:30.123456789Z", utc(2026, 3, 1, 10, 20, 30, 123)},
      {"2026-03-01T10:20:30.25+01:00", utc(2026, 3, 1, 9, 20, 30, 250)},
      {"2024-02-29T23:59:59Z", utc(2024, 2, 29, 23, 59, 59)},
      // Pinned without end.
      {"4001-01-01T00:00:00Z", utc(4001, 1, 1, 0, 0, 0)},
  };
  for (const auto& c : cases) {
    Json doc = kValid;
    doc["at"] = c.text;
    const auto r = decode(doc);
    ASSERT_TRUE(r) << c.text << ": " << r.error().text().toStdString();
    EXPECT_EQ(r->at, c.expected) << c.text;
  }
}

TEST(JSONDecoder, ABadDateNamesItsText) {
  // Some of these look right at first sight. 30 February fits the pattern but is no day, 24:00 is
  // not taken as the next midnight, and the full-width digits of the last text are not accepted as
  // ASCII ones.
  for (const char* bad :
       {"2026-03-01", "", "2026-03-01T10:20:30", "2026-03-01 10:20:30Z", "2026-03-01T10:20Z",
        "2026-03-01T10:20:30.Z", "2026-03-01T10:20:30,5Z", "2026-02-30T00:00:00Z",
        "2026-03-01T24:00:00Z", "2026-03-01T10:60:00Z", "2026-03-01T10:20:30+0330",
        "2026-03-01T10:20:30+03", "26-03-01T10:20:30Z", "2026-03-01T10:20:30Zjunk",
        " 2026-03-01T10:20:30Z", "2026-03-01t10:20:30z", "２０２６-03-01T10:20:30Z"}) {
    Json doc = kValid;
    doc["at"] = bad;
    const auto r = decode(doc);
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error().path, u"at");
    // The text is repeated unchanged, spaces included. The empty one therefore gives "bad date "
    // with nothing after the space.
    EXPECT_EQ(r.error().description, QStringLiteral("bad date ") + QString::fromUtf8(bad));
  }
  // An optional date that is present must be good too.
  Json doc = kValid;
  doc["until"] = "2026-03-01";
  EXPECT_EQ(decode(doc).error().text(), u"until: bad date 2026-03-01");
}

// Decoding is strict and never skips a character it does not know. "AAEC /w=" has a length that is
// a multiple of four but contains a space, and "AA==AA==" has padding in the middle; both are
// refused. An empty text is valid and gives no bytes.
TEST(JSONDecoder, BytesArePaddedStandardBase64) {
  struct Case {
    const char* text;
    std::optional<QByteArray> expected;
  } cases[] = {
      {"", QByteArray()},
      {"AA==", QByteArray(1, '\0')},
      {"AAEC/w==", QByteArray::fromHex("000102ff")},
      {"AAEC/w", std::nullopt},    // padding required
      {"AAEC_w==", std::nullopt},  // base64url alphabet
      {"AAEC /w=", std::nullopt},
      {"AA==AA==", std::nullopt},
  };
  for (const auto& c : cases) {
    Json doc = kValid;
    doc["blob"] = c.text;
    const auto r = decode(doc);
    if (c.expected) {
      ASSERT_TRUE(r) << c.text << ": " << r.error().text().toStdString();
      EXPECT_EQ(r->blob, *c.expected) << c.text;
    } else {
      ASSERT_FALSE(r) << c.text;
      EXPECT_EQ(r.error().text(), u"blob: bad base64");
    }
  }
}

// Faults of the document as a whole come without a path, so the text starts with the description.
// The byte ff can never occur in UTF-8, so a text containing it is refused even though its JSON
// structure is complete.
TEST(JSONDecoder, DocumentFaults) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "not valid JSON"},
      {"{", "not valid JSON"},
      {"{\"name\": \"x\"} trailing", "not valid JSON"},
      {"{\"name\": \"\xff\"}", "not valid JSON"},
      {"[]", "want an object, found a list"},
      {"null", "want an object, found null"},
  };
  for (const auto& c : cases) {
    const auto r = JSONDecoder::api().decode<Record>(QByteArray(c.text));
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().text(), QString::fromUtf8(c.error)) << c.text;
  }

  // Nesting far past any record of ours is refused before it is parsed.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // The target is a list so that the outermost bracket is of the wanted type and cannot be the
  // cause of the failure.
  const auto r = JSONDecoder::api().decode<QList<int>>(QByteArray::fromStdString(deep));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), u"not valid JSON: nested too deeply");
}

TEST(JSONDecoder, ListsMapsAndValuesWithTheirOwnRules) {
  const auto kinds = JSONDecoder::api().decode<QMap<QString, QList<sample::Kind>>>(
      R"({"a": ["normal", "stealth"], "b": []})");
  ASSERT_TRUE(kinds) << kinds.error().text().toStdString();
  EXPECT_EQ(kinds->value(QStringLiteral("a")),
            (QList<sample::Kind>{sample::Kind::Normal, sample::Kind::Stealth}));
  EXPECT_TRUE(kinds->value(QStringLiteral("b")).isEmpty());

  const auto bad =
      JSONDecoder::api().decode<QMap<QString, QList<sample::Kind>>>(R"({"a": ["normal", "fast"]})");
  ASSERT_FALSE(bad);
  // A map key stands in the path like a member name, followed by the index in the list. The first
  // element was good, so the error is at index 1.
  EXPECT_EQ(bad.error().text(), u"a[1]: unknown kind fast");

  // A null inside a list keeps its place as an empty element, so the list still has three entries
  // and the 3 stays at index 2.
  const auto holes = JSONDecoder::api().decode<QList<std::optional<qint64>>>("[1, null, 3]");
  ASSERT_TRUE(holes);
  EXPECT_EQ(*holes, (QList<std::optional<qint64>>{1, std::nullopt, 3}));
}

// The values are picked to show what encoding does to them: a quote to escape, a letter outside
// ASCII, integers past 2^53, and a time with 999 ms at an offset of 3 * 3600 + 1800 = 12600
// seconds, or +03:30. The optional note and until stay empty.
Record sampleRecord() {
  Record r;
  r.name = QStringLiteral("Zürich \"1\"");
  r.count = 9007199254740993;
  r.small = -7;
  r.big = std::numeric_limits<quint64>::max();
  r.on = true;
  r.ratio = 0.1;
  r.at = QDateTime(QDate(2026, 3, 1), QTime(10, 20, 30, 999), Qt::OffsetFromUTC, 3 * 3600 + 1800);
  r.blob = QByteArray::fromHex("000102ff");
  r.children = {{1, QStringLiteral("one")}, {2, std::nullopt}};
  return r;
}

TEST(JSONEncoder, CompactTextWholeSecondsInUTCAndNoAbsentMembers) {
  const auto text = JSONEncoder::api().encode(sampleRecord());
  ASSERT_TRUE(text) << text.error().text().toStdString();
  // The time 10:20:30.999 at +03:30 is written as 06:50:30Z. Empty optionals leave no key behind,
  // not even a null, which goes for the second child's label as well. The letter outside ASCII
  // stays as UTF-8 and is not turned into an escape.
  EXPECT_EQ(text->toStdString(),
            R"({"name":"Zürich \"1\"","count":9007199254740993,"small":-7,)"
            R"("big":18446744073709551615,"on":true,"ratio":0.1,"at":"2026-03-01T06:50:30Z",)"
            R"("blob":"AAEC/w==","children":[{"id":1,"label":"one"},{"id":2}]})");
}

TEST(JSONEncoder, WhatItWritesDecodesToTheSameWholeSecond) {
  Record r = sampleRecord();
  // An optional that holds an empty string must be written as "" and come back as held. Treating
  // it as absent would give nullopt after decoding.
  r.note = QString();
  // This is 500 ms before the start of 1970, or -500 in milliseconds since then. Dividing by 1000
  // towards zero would give second 0 and move the time forward to 1970-01-01T00:00:00Z; rounding
  // down gives second -1, which is 23:59:59.
  r.until = QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 500), Qt::UTC);
  const auto text = JSONEncoder::api().encode(r);
  ASSERT_TRUE(text);
  const auto back = JSONDecoder::api().decode<Record>(*text);
  ASSERT_TRUE(back) << back.error().text().toStdString();
  EXPECT_EQ(back->name, r.name);
  EXPECT_EQ(back->count, r.count);
  EXPECT_EQ(back->big, r.big);
  // Exact equality is meant here: the encoder must write enough digits for 0.1 to decode to the
  // same double.
  EXPECT_EQ(back->ratio, r.ratio);
  EXPECT_EQ(back->blob, r.blob);
  EXPECT_EQ(back->children, r.children);
  EXPECT_EQ(back->note, QString());
  // The part below a second is dropped, never rounded up, before 1970 too.
  EXPECT_EQ(back->at, utc(2026, 3, 1, 6, 50, 30));
  EXPECT_EQ(back->until, utc(1969, 12, 31, 23, 59, 59));
}

// A value that JSON cannot express makes the whole encoding fail, with the member's path in the
// error, instead of being written as null or left out.
TEST(JSONEncoder, ValuesWithoutAJSONFormFail) {
  struct Case {
    Record record;
    const char* error;
  } cases[] = {
      {[] {
         Record r = sampleRecord();
         r.ratio = std::nan("");
         return r;
       }(),
       "ratio: not a finite number"},
      {[] {
         Record r = sampleRecord();
         r.ratio = std::numeric_limits<double>::infinity();
         return r;
       }(),
       "ratio: not a finite number"},
      {[] {
         Record r = sampleRecord();
         // A default-constructed QDateTime is invalid and has no instant to write. It is reported
         // with the same text as a date outside the range.
         r.at = QDateTime();
         return r;
       }(),
       "at: date out of range"},
      {[] {
         Record r = sampleRecord();
         // The empty label is a valid value. Children are written before until, so if it were
         // refused, the error would name the child and not until.
         r.children[1].label = QString();
         // The year 10000 needs five digits, while the date form has room for four.
         r.until = QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC);
         return r;
       }(),
       "until: date out of range"},
  };
  for (const auto& c : cases) {
    const auto text = JSONEncoder::api().encode(c.record);
    ASSERT_FALSE(text) << c.error;
    EXPECT_EQ(text.error().text(), QString::fromUtf8(c.error));
  }
}

}  // namespace
}  // namespace core
