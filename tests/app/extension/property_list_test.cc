// The property-list layer: what libplist writes for our values, and how strictly the
// records read it back.
#include "extension/property_list.h"

#include <initializer_list>
#include <limits>
#include <vector>

#include "app/extension/plist_support.h"
#include "app/harness/qt_printers.h"
#include "app/shared/stores.h"

namespace extension::plist {
namespace {

using shared::testing::at;
using testing::bin;
using testing::binary;
using testing::num;
using testing::parse;
using testing::Plist;
using testing::str;

// A record with one field of each kind, written always or when present.
struct Sample {
  bool flag = false;
  qint64 count = 0;
  QString name;
  QDateTime when;
  QByteArray bytes;
  std::optional<bool> maybe;
  std::optional<QString> note;

  bool operator==(const Sample&) const = default;
};

void toPlist(DictWriter& w, const Sample& s) {
  w.put("flag", s.flag)
      .put("count", s.count)
      .put("name", s.name)
      .put("when", s.when)
      .put("bytes", s.bytes)
      .put("maybe", s.maybe)
      .put("note", s.note);
}

void fromPlist(DictReader& r, Sample& s) {
  r.required("flag", s.flag)
      .required("count", s.count)
      .required("name", s.name)
      .required("when", s.when)
      .required("bytes", s.bytes)
      .optional("maybe", s.maybe)
      .optional("note", s.note);
}

Sample sample() {
  return Sample{true,
                -42,
                QStringLiteral("Zürich ✓"),
                at("2026-03-01T10:00:00Z").addMSecs(125),
                QByteArray("\x00\x01\xff", 3),
                false,
                std::nullopt};
}

TEST(PropertyList, WritesVersion00BinaryWithTheFormatsOwnTypes) {
  const auto bytes = write(sample());
  ASSERT_TRUE(bytes) << bytes.error().toStdString();
  EXPECT_TRUE(bytes->startsWith("bplist00"));

  // What libplist itself reads from our bytes: a boolean stays a boolean, an integer
  // an integer, and the absent optional is not there at all.
  const Plist top = parse(*bytes);
  ASSERT_TRUE(top);
  EXPECT_EQ(plist_get_node_type(plist_dict_get_item(top.get(), "flag")), PLIST_BOOLEAN);
  EXPECT_EQ(plist_get_node_type(plist_dict_get_item(top.get(), "maybe")), PLIST_BOOLEAN);
  EXPECT_EQ(plist_get_node_type(plist_dict_get_item(top.get(), "count")), PLIST_UINT);
  EXPECT_EQ(plist_get_node_type(plist_dict_get_item(top.get(), "name")), PLIST_STRING);
  EXPECT_EQ(plist_get_node_type(plist_dict_get_item(top.get(), "when")), PLIST_DATE);
  EXPECT_EQ(plist_get_node_type(plist_dict_get_item(top.get(), "bytes")), PLIST_DATA);
  EXPECT_EQ(plist_dict_get_item(top.get(), "note"), nullptr);
  EXPECT_EQ(plist_dict_get_size(top.get()), 6u);
  // Property-list dates count from 2001-01-01 00:00:00 UTC.
  int32_t sec = 0;
  int32_t usec = 0;
  plist_get_date_val(plist_dict_get_item(top.get(), "when"), &sec, &usec);
  EXPECT_EQ(sec, 794'052'000);
  EXPECT_EQ(usec, 125'000);
}

TEST(PropertyList, RecordsRoundTripExactly) {
  for (Sample s : {sample(),
                   Sample{false, std::numeric_limits<qint64>::max(), QString(),
                          at("2001-01-01T00:00:00Z"), QByteArray(), true, QString()},
                   Sample{false, std::numeric_limits<qint64>::min(), QStringLiteral("x"),
                          at("1990-06-01T00:00:00Z").addMSecs(-750), QByteArray(70'000, 'z'),
                          std::nullopt, QStringLiteral("n")}}) {
    const auto bytes = write(s);
    ASSERT_TRUE(bytes) << bytes.error().toStdString();
    const auto back = read<Sample>(*bytes);
    ASSERT_TRUE(back) << back.error().toStdString();
    EXPECT_EQ(*back, s);
  }
}

TEST(PropertyList, ABooleanIsNeverReadAsAnIntegerNorTheOtherWayRound) {
  Dict good{{QStringLiteral("flag"), Value(true)},
            {QStringLiteral("count"), num(1)},
            {QStringLiteral("name"), str("n")},
            {QStringLiteral("when"), Value(at("2026-01-01T00:00:00Z"))},
            {QStringLiteral("bytes"), Value(QByteArray("b"))}};
  ASSERT_TRUE(read<Sample>(binary(good)));

  Dict intFlag = good;
  intFlag.insert_or_assign(QStringLiteral("flag"), num(1));
  EXPECT_FALSE(read<Sample>(binary(intFlag)));

  Dict boolCount = good;
  boolCount.insert_or_assign(QStringLiteral("count"), Value(true));
  EXPECT_FALSE(read<Sample>(binary(boolCount)));

  Dict intMaybe = good;
  intMaybe.insert_or_assign(QStringLiteral("maybe"), num(0));
  EXPECT_FALSE(read<Sample>(binary(intMaybe)));  // a present optional keeps its type

  Dict textBytes = good;
  textBytes.insert_or_assign(QStringLiteral("bytes"), str("b"));
  EXPECT_FALSE(read<Sample>(binary(textBytes)));

  Dict missing = good;
  missing.erase(QStringLiteral("when"));
  EXPECT_FALSE(read<Sample>(binary(missing)));

  Dict extra = good;
  extra.insert_or_assign(QStringLiteral("other"), num(7));
  EXPECT_TRUE(read<Sample>(binary(extra)));
}

TEST(PropertyList, ReadsOtherFormatsButOnlyDictionariesAtTheTop) {
  const Plist top(plist_new_dict());
  plist_dict_set_item(top.get(), "flag", plist_new_bool(1));
  plist_dict_set_item(top.get(), "count", plist_new_uint(5));
  plist_dict_set_item(top.get(), "name", plist_new_string("n"));
  plist_dict_set_item(top.get(), "when", plist_new_date(0, 0));
  plist_dict_set_item(top.get(), "bytes", plist_new_data("ab", 2));
  const auto fromXml = read<Sample>(testing::xml(top.get()));
  ASSERT_TRUE(fromXml) << fromXml.error().toStdString();
  EXPECT_EQ(fromXml->count, 5);
  EXPECT_EQ(fromXml->when, at("2001-01-01T00:00:00Z"));

  const Plist array(plist_new_array());
  plist_array_append_item(array.get(), plist_new_bool(1));
  EXPECT_FALSE(fromData(bin(array.get())));
  EXPECT_FALSE(fromData(QByteArray("bplist00 not really")));
  EXPECT_FALSE(fromData(QByteArray()));
}

TEST(PropertyList, RefusesToWriteWhatTheFormatWouldNotCarryExactly) {
  EXPECT_FALSE(toBinary({{QStringLiteral("t"), Value(QString::fromUtf8("a\0b", 3))}}));
  EXPECT_FALSE(toBinary({{QString::fromUtf8("a\0b", 3), num(1)}}));
  // libplist keeps 32-bit seconds: about 68 years either side of 2001.
  EXPECT_FALSE(toBinary({{QStringLiteral("d"), Value(at("2100-01-01T00:00:00Z"))}}));
  EXPECT_FALSE(toBinary({{QStringLiteral("d"), Value(QDateTime())}}));
  EXPECT_TRUE(toBinary({{QStringLiteral("d"), Value(at("2060-01-01T00:00:00Z"))}}));
}

TEST(PropertyList, RefusesNestingDeeperThanAnyMessage) {
  Value deep{Dict{}};
  for (int i = 0; i < 100; ++i) deep = Value(Dict{{QStringLiteral("x"), deep}});
  EXPECT_FALSE(toBinary(*deep.get<Dict>()));

  Plist node(plist_new_dict());
  for (int i = 0; i < 100; ++i) {
    plist_t outer = plist_new_dict();
    plist_dict_set_item(outer, "x", node.release());
    node.reset(outer);
  }
  EXPECT_FALSE(fromData(bin(node.get())));
}

// A binary list put together byte by byte: the objects in order (object 0 at the top),
// with references and offsets three bytes wide.
QByteArray handMade(const std::vector<QByteArray>& objects) {
  const auto be = [](quint64 v, int width) {
    QByteArray out;
    for (int i = width - 1; i >= 0; --i) out.append(static_cast<char>((v >> (8 * i)) & 0xff));
    return out;
  };
  QByteArray out("bplist00");
  QByteArray table;
  for (const QByteArray& object : objects) {
    table += be(static_cast<quint64>(out.size()), 3);
    out += object;
  }
  const auto tableAt = static_cast<quint64>(out.size());
  out += table;
  out +=
      QByteArray(6, '\0') + be(3, 1) + be(3, 1) + be(objects.size(), 8) + be(0, 8) + be(tableAt, 8);
  return out;
}

// References three bytes wide.
QByteArray refs(std::initializer_list<quint64> list) {
  QByteArray out;
  for (quint64 ref : list) {
    for (int i = 2; i >= 0; --i) out.append(static_cast<char>((ref >> (8 * i)) & 0xff));
  }
  return out;
}
QByteArray arrayOf(std::initializer_list<quint64> elements) {
  return QByteArray(1, static_cast<char>(0xA0 | elements.size())) + refs(elements);
}
QByteArray oneEntryDict(quint64 key, quint64 value) {
  return QByteArray(1, '\xD1') + refs({key, value});
}

TEST(PropertyList, RefusesBinaryListsThatWouldOverwhelmTheLibraryBeforeItReadsThem) {
  const QByteArray keyK("\x51k", 2);
  const QByteArray seven("\x10\x07", 2);

  // Under 1 MiB, {"k": [[[...]]]} with 140,000 arrays each holding the next: the
  // library's recursive reader runs out of stack on it.
  constexpr quint64 kArrays = 140'000;
  std::vector<QByteArray> chain{oneEntryDict(kArrays + 2, 1)};
  for (quint64 i = 1; i <= kArrays; ++i) chain.push_back(arrayOf({i + 1}));
  chain.push_back(seven);
  chain.push_back(keyK);
  const QByteArray deep = handMade(chain);
  ASSERT_LE(deep.size(), 1'048'576);
  EXPECT_FALSE(fromData(deep));

  // Forty arrays, each holding the next one twice: the library copies a shared object
  // for every reference, 2^40 of them.
  std::vector<QByteArray> doubling{oneEntryDict(42, 1)};
  for (quint64 i = 1; i <= 40; ++i) doubling.push_back(arrayOf({i + 1, i + 1}));
  doubling.push_back(seven);
  doubling.push_back(keyK);
  EXPECT_FALSE(fromData(handMade(doubling)));

  // The same builder makes lists the reader takes: a shared leaf is fine.
  const auto fine = fromData(handMade({oneEntryDict(2, 1), arrayOf({3, 3, 3}), keyK, seven}));
  ASSERT_TRUE(fine) << fine.error().toStdString();
  EXPECT_EQ(fine->at(QStringLiteral("k")), Value(Array{num(7), num(7), num(7)}));

  // A reference outside the list, or an offset table that does not fit, is refused.
  EXPECT_FALSE(fromData(handMade({oneEntryDict(9, 1), seven})));
  QByteArray cut = handMade({oneEntryDict(2, 1), seven, keyK});
  cut[cut.size() - 8] = 0x7f;  // the offset table far beyond the end
  EXPECT_FALSE(fromData(cut));
}

}  // namespace
}  // namespace extension::plist
