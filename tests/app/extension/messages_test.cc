// Request, reply and batch records through real binary property lists: keys written
// always or when present, strict decoding, and exact round trips.
#include "extension/messages.h"

#include <functional>
#include <limits>

#include "app/extension/plist_support.h"
#include "app/harness/qt_printers.h"
#include "app/shared/stores.h"
#include "extension/hand_over.h"

namespace extension {
namespace {

using shared::testing::at;
using testing::binary;
using testing::num;
using testing::str;

// Writes the record and reads the bytes back as a plain tree, so that a test sees the keys that
// were really stored and can change them. A failure is recorded without stopping, because gtest's
// ASSERT macros cannot be used in a function that returns a value; the caller then goes on with an
// empty dictionary.
template <typename T>
plist::Dict dictOf(const T& record) {
  const auto bytes = plist::write(record);
  EXPECT_TRUE(bytes);
  const auto top = plist::fromData(bytes.value_or(QByteArray()));
  EXPECT_TRUE(top);
  return top.value_or(plist::Dict{});
}

// The id goes into the JSON without escaping, so it must be plain text with no quotes or
// backslashes. The same id is used for the field and for locationId, which keeps the two in step.
TunnelBatch::Config config(const char* id, const char* when) {
  return {QString::fromLatin1(id), QStringLiteral("normal"),
          QByteArray(R"({"locationId":")") + id + "\"}", at(when)};
}

// Builds the reply that the tests below take as their good case, then damage or extend. Only
// tryTaken is left to the caller, since absent, false and true must stay three different answers.
TunnelReply fullReply(std::optional<bool> tryTaken) {
  TunnelReply r;
  // The largest 64-bit value is odd, so a detour through a double would round it and the round
  // trip would show it.
  r.up = std::numeric_limits<qint64>::max();
  r.down = 17;
  r.proto = QStringLiteral("wireguard");
  r.memory = QByteArray("[]");
  r.lastGoodHost = QStringLiteral("api.tolvo.org");
  r.lastGoodHostAt = at("2026-03-01T10:00:00Z");
  // The half second checks that the fraction of a date survives as well.
  r.lastSyncAt = at("2026-03-01T10:00:01Z").addMSecs(500);
  r.tryTaken = tryTaken;
  r.stableSince = at("2026-03-01T09:00:00Z");
  r.trying = false;
  r.row = QStringLiteral("de-fra|normal");
  r.startVoid = true;
  TunnelBatch b;
  b.id = QStringLiteral("b-1");
  b.reports = QByteArray("[]");
  b.configs = {config("de-fra", "2026-03-01T08:00:00Z"), config("nl-ams", "2026-03-01T08:01:00Z")};
  b.notice = QStringLiteral("STEALTH_SWITCH");
  b.tryOutcome = shared::NormalTry::Outcome{QStringLiteral("worked"), QStringLiteral("nl-ams"),
                                            QStringLiteral("de-fra")};
  b.autoNotice = shared::AutoNotice{QStringLiteral("toNormal"), QStringLiteral("de-fra"),
                                    QStringLiteral("wifi|AS3320")};
  b.networks = QByteArray("[]");
  r.batch = b;
  return r;
}

// A field that is always written appears even when false, and an optional that is not set leaves
// no key at all. Setting tryNormal must therefore add exactly one entry to the plain dictionary.
TEST(TunnelRequest, ANewRequestWritesOnlyItsAlwaysFields) {
  const plist::Dict plain = dictOf(TunnelRequest{});
  EXPECT_EQ(plain, (plist::Dict{{QStringLiteral("v"), num(1)},
                                {QStringLiteral("reapply"), plist::Value(false)},
                                {QStringLiteral("wipe"), plist::Value(false)}}));
  TunnelRequest tryNormal;
  tryNormal.tryNormal = QStringLiteral("de-fra");
  plist::Dict expected = plain;
  expected.emplace(QStringLiteral("tryNormal"), str("de-fra"));
  EXPECT_EQ(dictOf(tryNormal), expected);
}

TEST(TunnelRequest, RoundTripsAndNeedsEveryAlwaysField) {
  TunnelRequest r;
  r.ack = QStringLiteral("b-9");
  // Not a readable property list on purpose: the snapshot travels as opaque bytes, and nothing
  // here parses it.
  r.snapshot = QByteArray("bplist00...");
  r.reapply = true;
  r.tryNormal = QStringLiteral("de-fra");
  const auto back = plist::read<TunnelRequest>(*plist::write(r));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, r);

  // A missing wipe is an error and is not read as false. Integer 0 is refused too, since the type
  // must be boolean.
  plist::Dict noWipe = dictOf(TunnelRequest{});
  noWipe.erase(QStringLiteral("wipe"));
  EXPECT_FALSE(plist::read<TunnelRequest>(binary(noWipe)));
  plist::Dict intWipe = dictOf(TunnelRequest{});
  intWipe.insert_or_assign(QStringLiteral("wipe"), num(0));
  EXPECT_FALSE(plist::read<TunnelRequest>(binary(intWipe)));
}

// Comparing with a new TunnelReply checks the optionals and the defaults at once. The default of 0
// does not make a counter optional: without down the reply is refused.
TEST(TunnelReply, TheSmallestReplyHasEveryOptionalAbsent) {
  const plist::Dict minimal{{QStringLiteral("v"), num(1)},
                            {QStringLiteral("up"), num(0)},
                            {QStringLiteral("down"), num(0)}};
  const auto reply = plist::read<TunnelReply>(binary(minimal));
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, TunnelReply{});

  plist::Dict noDown = minimal;
  noDown.erase(QStringLiteral("down"));
  EXPECT_FALSE(plist::read<TunnelReply>(binary(noDown)));
}

TEST(TunnelReply, RoundTripsWholeAndFalseStaysFalse) {
  for (std::optional<bool> tryTaken :
       {std::optional<bool>(false), std::optional<bool>(true), std::optional<bool>()}) {
    const TunnelReply r = fullReply(tryTaken);
    const auto back = plist::read<TunnelReply>(*plist::write(r));
    ASSERT_TRUE(back) << back.error().toStdString();
    EXPECT_EQ(*back, r);
    EXPECT_EQ(back->tryTaken, tryTaken);
    EXPECT_EQ(back->up, std::numeric_limits<qint64>::max());
  }
  // Guards the loop above: if equality took false and absent for the same, the comparison of whole
  // replies could not notice a lost false.
  EXPECT_NE(fullReply(false), fullReply(std::nullopt));
}

TEST(TunnelReply, OneBadPartFailsTheWholeReply) {
  const plist::Dict full = dictOf(fullReply(true));
  // Dictionaries are values, so the batch is copied out, changed, put back and encoded again. The
  // shared good reply stays untouched, and each case starts with one fault only.
  const auto withBatch = [&](const std::function<void(plist::Dict&)>& change) {
    plist::Dict top = full;
    plist::Dict batch = *top.at(QStringLiteral("batch")).get<plist::Dict>();
    change(batch);
    top.insert_or_assign(QStringLiteral("batch"), plist::Value(batch));
    return plist::read<TunnelReply>(binary(top));
  };

  // Only the second config loses its date. The first is still good, yet the list is not taken in
  // part and the reply fails with it.
  EXPECT_FALSE(withBatch([](plist::Dict& b) {
    plist::Array configs = *b.at(QStringLiteral("configs")).get<plist::Array>();
    plist::Dict second = *configs[1].get<plist::Dict>();
    second.erase(QStringLiteral("at"));
    configs[1] = plist::Value(second);
    b.insert_or_assign(QStringLiteral("configs"), plist::Value(configs));
  }));
  EXPECT_FALSE(withBatch([](plist::Dict& b) { b.erase(QStringLiteral("configs")); }));
  EXPECT_FALSE(withBatch([](plist::Dict& b) { b.erase(QStringLiteral("id")); }));
  // An optional record may be absent, but once present it must be complete. Here the outcome comes
  // without its locations, and in the next case the notice lacks its network.
  EXPECT_FALSE(withBatch([](plist::Dict& b) {
    b.insert_or_assign(QStringLiteral("tryOutcome"),
                       plist::Value(plist::Dict{{QStringLiteral("outcome"), str("worked")}}));
  }));
  EXPECT_FALSE(withBatch([](plist::Dict& b) {
    b.insert_or_assign(QStringLiteral("autoNotice"),
                       plist::Value(plist::Dict{{QStringLiteral("move"), str("toNormal")},
                                                {QStringLiteral("locationId"), str("x")}}));
  }));

  // An empty list is a valid answer, unlike the missing configs key refused above.
  const auto emptyConfigs = withBatch([](plist::Dict& b) {
    b.insert_or_assign(QStringLiteral("configs"), plist::Value(plist::Array{}));
  });
  ASSERT_TRUE(emptyConfigs);
  EXPECT_TRUE(emptyConfigs->batch->configs.isEmpty());
}

// Adds a key to a config, to the batch and to the top, and puts the changed copies back from the
// inside out. The result must equal the reply without them: what is unknown is dropped and does
// not fail the read.
TEST(TunnelReply, UnknownKeysAreIgnoredAtEveryLevel) {
  plist::Dict top = dictOf(fullReply(true));
  plist::Dict batch = *top.at(QStringLiteral("batch")).get<plist::Dict>();
  plist::Array configs = *batch.at(QStringLiteral("configs")).get<plist::Array>();
  plist::Dict first = *configs[0].get<plist::Dict>();
  first.emplace(QStringLiteral("region"), str("eu"));
  configs[0] = plist::Value(first);
  batch.insert_or_assign(QStringLiteral("configs"), plist::Value(configs));
  batch.emplace(QStringLiteral("future"), num(3));
  top.insert_or_assign(QStringLiteral("batch"), plist::Value(batch));
  top.emplace(QStringLiteral("extra"), plist::Value(true));
  const auto back = plist::read<TunnelReply>(binary(top));
  ASSERT_TRUE(back) << back.error().toStdString();
  EXPECT_EQ(*back, fullReply(true));
}

TEST(TunnelReplyDecode, ChecksSizeAndVersionBeforeTheRest) {
  const QByteArray good = *plist::write(fullReply(true));
  EXPECT_EQ(TunnelState::decode<TunnelReply>(good, 1), fullReply(true));
  // The version must match exactly, so a version-1 reply is refused where 2 is expected, just as
  // version 2 is refused where 1 is expected.
  EXPECT_FALSE(TunnelState::decode<TunnelReply>(good, 2));

  TunnelReply v2 = fullReply(true);
  v2.v = 2;
  EXPECT_FALSE(TunnelState::decode<TunnelReply>(*plist::write(v2), 1));
  // A version-2 reply is refused even when the rest would not decode as version 1.
  EXPECT_FALSE(TunnelState::decode<TunnelReply>(binary({{QStringLiteral("v"), num(2)}}), 1));
  EXPECT_FALSE(TunnelState::decode<TunnelReply>(binary({{QStringLiteral("v"), str("1")}}), 1));

  // Over 1 MiB is refused unread; at 1 MiB it is read.
  TunnelReply big;
  // The 200 bytes held back are room for the keys and the list's own structure. The size check
  // below confirms that they suffice; otherwise the accepted case would be over the limit.
  big.memory = QByteArray(1'048'576 - 200, 'm');
  QByteArray bytes = *plist::write(big);
  ASSERT_LE(bytes.size(), 1'048'576);
  EXPECT_TRUE(TunnelState::decode<TunnelReply>(bytes, 1));
  // The memory alone is now one byte over the limit, so the encoded reply is too large whatever
  // its structure adds.
  big.memory = QByteArray(1'048'577, 'm');
  EXPECT_FALSE(TunnelState::decode<TunnelReply>(*plist::write(big), 1));
}

}  // namespace
}  // namespace extension
