// The tagged value of a snapshot: what a stored object becomes, and its dictionary form.
#include "extension/state_value.h"

#include <cmath>

#include <QVariantList>
#include <QVariantMap>

#include "app/extension/plist_support.h"
#include "app/harness/qt_printers.h"
#include "app/shared/stores.h"

namespace extension {
namespace {

using shared::testing::at;
using testing::binary;
using testing::num;
using testing::str;

// Lets the tests pass plain literals, which convert to QVariant. The absent value needs the
// optional itself and is therefore tested directly.
std::optional<StateValue> from(const QVariant& v) { return StateValue::from(v); }

TEST(StateValue, StoredObjectsBecomeTheFirstFittingCase) {
  const QDateTime when = at("2026-02-01T12:00:00Z");
  EXPECT_EQ(StateValue::from(std::nullopt), std::nullopt);
  EXPECT_EQ(from(QVariant()), std::nullopt);
  EXPECT_EQ(from(QStringLiteral("auto")), StateValue::string(QStringLiteral("auto")));
  EXPECT_EQ(from(when), StateValue::date(when));
  EXPECT_EQ(from(QByteArray("ab")), StateValue::data(QByteArray("ab")));
  // A real boolean is a bool, never the integer 1.
  EXPECT_EQ(from(true), StateValue::boolean(true));
  EXPECT_EQ(from(false), StateValue::boolean(false));
  EXPECT_EQ(from(qint64(1)), StateValue::integer(1));
  EXPECT_EQ(from(3), StateValue::integer(3));
  // Fractions are cut towards zero: 2.7 gives 2, and -2.7 gives -2, not -3. NaN has no integer
  // form and gives nothing.
  EXPECT_EQ(from(2.7), StateValue::integer(2));
  EXPECT_EQ(from(-2.7), StateValue::integer(-2));
  EXPECT_EQ(from(std::nan("")), std::nullopt);
  EXPECT_EQ(from(QVariantMap{{QStringLiteral("normal"), QStringLiteral("de-fra")}}),
            StateValue::map({{QStringLiteral("normal"), QStringLiteral("de-fra")}}));
  EXPECT_EQ(from(QVariantMap{}), StateValue::map({}));
  // One member that is not a string refuses the whole map, while an empty map is still a valid
  // map.
  EXPECT_EQ(from(QVariantMap{{QStringLiteral("n"), 1}}), std::nullopt);
  EXPECT_EQ(from(QVariantList{QStringLiteral("a")}), std::nullopt);
}

TEST(StateValue, EveryCaseRoundTripsThroughABinaryPropertyList) {
  // Includes the values most easily lost on the way: an empty string, an empty map, false, and a
  // date with 7 milliseconds. The bytes are given with their length because they start with a
  // zero, at which a plain C string would end.
  const StateValue values[] = {
      StateValue::string(QStringLiteral("auto")),
      StateValue::string(QString()),
      StateValue::date(at("2026-02-01T12:00:00Z").addMSecs(7)),
      StateValue::boolean(true),
      StateValue::boolean(false),
      StateValue::data(QByteArray("\x00\x01", 2)),
      StateValue::integer(-9),
      StateValue::map({{QStringLiteral("normal"), QStringLiteral("a")},
                       {QStringLiteral("stealth"), QStringLiteral("b")}}),
      StateValue::map({}),
  };
  for (const StateValue& v : values) {
    // A new writer for each value, since take hands over the finished dictionary. The error is
    // checked before that.
    plist::DictWriter w;
    toPlist(w, v);
    ASSERT_FALSE(w.error());
    const auto back = plist::read<StateValue>(binary(w.take()));
    ASSERT_TRUE(back) << back.error().toStdString();
    EXPECT_EQ(*back, v);
  }
}

// The form is two levels deep: string("auto") becomes {"string": {"_0": "auto"}}. For a boolean
// the outer key is "bool".
TEST(StateValue, WritesTheCaseNameHoldingUnderscoreZero) {
  plist::DictWriter w;
  toPlist(w, StateValue::string(QStringLiteral("auto")));
  EXPECT_EQ(w.take(),
            (plist::Dict{{QStringLiteral("string"),
                          plist::Value(plist::Dict{{QStringLiteral("_0"), str("auto")}})}}));
  plist::DictWriter b;
  toPlist(b, StateValue::boolean(true));
  EXPECT_EQ(b.take(),
            (plist::Dict{{QStringLiteral("bool"),
                          plist::Value(plist::Dict{{QStringLiteral("_0"), plist::Value(true)}})}}));
}

TEST(StateValue, DecodingNeedsExactlyOneCaseWithItsPayloadType) {
  const auto inner = [](plist::Value v) {
    return plist::Value(plist::Dict{{QStringLiteral("_0"), std::move(v)}});
  };
  // Goes through real binary bytes, so the payload types are those a reader would meet.
  const auto decode = [](const plist::Dict& d) { return plist::read<StateValue>(binary(d)); };

  // Two known cases and no case at all fail with the same error text, kStateValueKeys.
  const auto both =
      decode({{QStringLiteral("string"), inner(str("a"))}, {QStringLiteral("int"), inner(num(1))}});
  ASSERT_FALSE(both);
  EXPECT_EQ(both.error(), QString::fromLatin1(kStateValueKeys));
  const auto none = decode({});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), QString::fromLatin1(kStateValueKeys));

  // Only the known case names are counted, so an unknown key beside a single case does no harm.
  const auto withOther =
      decode({{QStringLiteral("string"), inner(str("a"))}, {QStringLiteral("other"), num(1)}});
  ASSERT_TRUE(withOther);
  EXPECT_EQ(*withOther, StateValue::string(QStringLiteral("a")));

  // Payload types are strict, unlike in StateValue::from, where 2.7 becomes an integer. The text
  // "3" is no int, 1 is no bool and true is no int. A case without "_0" fails, and so does a map
  // with a member that is not a string.
  EXPECT_FALSE(decode({{QStringLiteral("int"), inner(str("3"))}}));
  EXPECT_FALSE(decode({{QStringLiteral("bool"), inner(num(1))}}));
  EXPECT_FALSE(decode({{QStringLiteral("int"), inner(plist::Value(true))}}));
  EXPECT_FALSE(decode({{QStringLiteral("int"), plist::Value(plist::Dict{})}}));
  EXPECT_FALSE(decode(
      {{QStringLiteral("map"), inner(plist::Value(plist::Dict{{QStringLiteral("k"), num(1)}}))}}));
}

}  // namespace
}  // namespace extension
