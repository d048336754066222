// Per-network kind records: the stored entries become the daemon's list and its batch
// lists become entries again, pins without end included; try notices become outcomes.
#include "daemonclient/netkind.h"

#include <functional>

#include <gtest/gtest.h>

#include "app/daemonclient/fixtures.h"
#include "app/harness/qt_printers.h"
#include "daemonclient/records.h"

namespace shared {
// Failure messages show the entry rather than its bytes.
inline void PrintTo(const AutoEntry& e, std::ostream* os) {
  *os << e.network.toStdString() << '/' << e.kind.toStdString() << " since "
      << e.since.toString(Qt::ISODateWithMs).toStdString() << " backoff " << e.backoff
      << " pinned until "
      << (e.pinnedUntil ? e.pinnedUntil->toString(Qt::ISODate).toStdString() : "-");
}
}  // namespace shared

namespace daemonclient {
namespace {

using shared::AutoEntry;
using testing::at;
using testing::encoded;
using testing::ipcFixture;

// The two dates are repeated as text in the JSON literals of the tests below, so changing them
// here breaks those comparisons. Fields not set here keep AutoEntry's defaults, and a test changes
// just the ones it is about.
AutoEntry entry(QString network, QString kind = QStringLiteral("normal")) {
  AutoEntry e;
  e.network = std::move(network);
  e.kind = std::move(kind);
  e.since = at("2026-12-01T00:00:00Z");
  e.usedAt = at("2026-12-15T00:00:00Z");
  return e;
}

TEST(NetKind, EntryToWireRecord) {
  // The start shared by all cases. Each tail begins with a comma or the closing brace, so the
  // comparison also fixes the order of the keys and that a whole second is written without a
  // fraction.
  const QByteArray head = R"({"network":"wifi|AS1","kind":"normal","since":"2026-12-01T00:00:00Z",)"
                          R"("used":"2026-12-15T00:00:00Z")";
  struct Case {
    const char* what;
    std::function<void(AutoEntry&)> change;
    QByteArray tail;
  } cases[] = {
      {"plain", [](AutoEntry&) {}, "}"},
      {"backoff 0 is left out", [](AutoEntry& e) { e.backoff = 0; }, "}"},
      {"backoff 3", [](AutoEntry& e) { e.backoff = 3; }, R"(,"backoff":3})"},
      // Out of the daemon's range, which would make it refuse the whole start.
      {"backoff 100", [](AutoEntry& e) { e.backoff = 100; }, R"(,"backoff":100})"},
      {"backoff 150 goes as 100", [](AutoEntry& e) { e.backoff = 150; }, R"(,"backoff":100})"},
      {"a negative backoff goes as 0", [](AutoEntry& e) { e.backoff = -4; }, "}"},
      {"pinned without end", [](AutoEntry& e) { e.pinnedUntil = shared::distantFuture(); },
       R"(,"pinned":true})"},
      {"pinned until a date", [](AutoEntry& e) { e.pinnedUntil = at("2026-12-20T00:00:00Z"); },
       R"(,"pinnedUntil":"2026-12-20T00:00:00Z"})"},
      {"pinned a second short of never",
       [](AutoEntry& e) { e.pinnedUntil = shared::distantFuture().addSecs(-1); },
       R"(,"pinnedUntil":"4000-12-31T23:59:59Z"})"},
      {"next try and move",
       [](AutoEntry& e) {
         // The stored movedToNormalAt goes out under the shorter key "movedAt", after
         // "nextNormalTry".
         e.nextNormalTry = at("2026-12-18T00:00:00Z");
         e.movedToNormalAt = at("2026-12-02T00:00:00Z");
       },
       R"(,"nextNormalTry":"2026-12-18T00:00:00Z","movedAt":"2026-12-02T00:00:00Z"})"},
  };
  for (const auto& c : cases) {
    // A fresh entry for each case, so that one change does not leak into the next.
    AutoEntry e = entry(QStringLiteral("wifi|AS1"));
    c.change(e);
    EXPECT_EQ(encoded(NetKind(e)), head + c.tail) << c.what;
  }
}

// Sixty good entries, n0 to n59, and four bad ones are stored, 64 in all. The bad ones must be
// dropped before the list is cut to fifty: cutting first would keep positions 14 to 63, lose n10
// to n13 and send just 46.
TEST(NetKind, TableSendsTheLastFiftyThatTheDaemonAccepts) {
  QList<AutoEntry> stored;
  QList<QString> want;
  for (int i = 0; i < 60; ++i) {
    const QString network = QStringLiteral("n%1").arg(i);
    stored.push_back(entry(network, i % 2 ? QStringLiteral("stealth") : QStringLiteral("normal")));
    // 60 - 50 = 10, so n10 is the oldest entry that still fits.
    if (i >= 10) want.push_back(network);
    if (i == 55) {
      // Among the last fifty, yet neither is sent nor counts.
      stored.push_back(entry(QStringLiteral("auto kind"), QStringLiteral("auto")));
      // Kinds are matched with their case, so "Normal" is not "normal".
      stored.push_back(entry(QStringLiteral("capital kind"), QStringLiteral("Normal")));
      // One byte over the limit of 64. The next name has just 33 characters but is too long as
      // well, since the limit counts UTF-8 bytes.
      stored.push_back(entry(QString(65, u'x')));
      stored.push_back(entry(QString(33, QChar(0xe9))));  // 66 bytes in UTF-8
    }
  }
  QList<QString> sent;
  for (const NetKind& k : NetKind::table(stored)) sent.push_back(k.network);
  EXPECT_EQ(sent, want);

  // Both names are exactly 64 bytes long, 64 times one byte and 32 times two, and both still pass.
  const QList<AutoEntry> limits = {entry(QString(64, u'x')), entry(QString(32, QChar(0xe9)))};
  EXPECT_EQ(NetKind::table(limits).size(), 2);
  EXPECT_TRUE(NetKind::table({}).isEmpty());
}

// No value means that the text is not a list at all; a list without usable elements comes back
// empty instead. The tests rely on telling the two apart.
std::optional<QList<AutoEntry>> rowsOf(const char* raw) {
  return NetKind::rows(RawJSON{QByteArray(raw)});
}

TEST(NetKind, RowsFromBatchKinds) {
  // Absent kinds, broken text and JSON of another type all give no value, the literal null
  // included.
  EXPECT_FALSE(NetKind::rows(std::nullopt));
  for (const char* raw : {R"({"network":"n"})", "not json", "null", "7", "[1,"}) {
    EXPECT_FALSE(rowsOf(raw)) << raw;
  }
  ASSERT_TRUE(rowsOf("[]"));
  EXPECT_TRUE(rowsOf("[]")->isEmpty());

  const char* good = R"({"network":"wifi|AS1","kind":"normal","since":"2026-12-01T00:00:00Z",)"
                     R"("used":"2026-12-15T00:00:00Z"})";
  // In order, the broken elements lack "since", have a kind that is not accepted, are not objects,
  // or hold the back-off as text. A good record stands at each end, so reading has to go on past
  // all of them.
  const QByteArray list = QByteArray("[") + good +
                          R"(,{"network":"x","kind":"normal","used":"2026-12-15T00:00:00Z"})"
                          R"(,{"network":"y","kind":"auto","since":"2026-12-01T00:00:00Z",)"
                          R"("used":"2026-12-15T00:00:00Z"})"
                          R"(,null,7,"text",[])" +
                          R"(,{"network":"z","kind":"stealth","since":"2026-12-01T00:00:00Z",)"
                          R"("used":"2026-12-15T00:00:00Z","backoff":"2"})" +
                          "," + good + "]";
  const auto rows = NetKind::rows(RawJSON{list});
  ASSERT_TRUE(rows);
  // Every broken element is skipped; the order of the good ones is kept.
  const AutoEntry want = entry(QStringLiteral("wifi|AS1"));
  // The same network twice gives two rows: reading does not merge duplicates.
  EXPECT_EQ(*rows, (QList<AutoEntry>{want, want}));
}

TEST(NetKind, RowsReadPinsBackOffsAndTheDaemonsTimes) {
  // Row a carries both forms of a pin, row b a pin flag that is false beside a date, and row c
  // nulls where values may stand.
  const auto rows = rowsOf(
      R"([{"network":"a","kind":"stealth","since":"2026-12-01T02:00:00.5+02:00",)"
      R"("used":"2026-12-15T00:00:00.123456789Z","pinnedUntil":"2026-12-16T00:00:00Z",)"
      R"("pinned":true,"backoff":4,"nextNormalTry":"2026-12-18T00:00:00Z",)"
      R"("movedAt":"2026-12-02T00:00:00Z"},)"
      R"({"network":"b","kind":"normal","since":"2026-12-01T00:00:00Z",)"
      R"("used":"2026-12-15T00:00:00Z","pinned":false,"pinnedUntil":"2026-12-16T00:00:00Z"},)"
      R"({"network":"c","kind":"normal","since":"2026-12-01T00:00:00Z",)"
      R"("used":"2026-12-15T00:00:00Z","backoff":null,"pinned":null}])");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 3);
  const AutoEntry& a = rows->at(0);
  // 02:00:00.5 at offset +02:00 is 00:00:00.500 in UTC.
  EXPECT_EQ(a.since, at("2026-12-01T00:00:00.500Z"));
  // Nine digits of a second come down to milliseconds: .123456789 is read as .123.
  EXPECT_EQ(a.usedAt, at("2026-12-15T00:00:00.123Z"));
  // "pinned":true wins over the date beside it. In row b the flag is false, so there the date
  // counts.
  EXPECT_EQ(a.pinnedUntil, shared::distantFuture());
  EXPECT_EQ(a.backoff, 4);
  EXPECT_EQ(a.nextNormalTry, at("2026-12-18T00:00:00Z"));
  EXPECT_EQ(a.movedToNormalAt, at("2026-12-02T00:00:00Z"));
  EXPECT_EQ(rows->at(1).pinnedUntil, at("2026-12-16T00:00:00Z"));
  // A null back-off or pin reads like a missing one and does not cost the row.
  EXPECT_EQ(rows->at(2).backoff, 0);
  EXPECT_FALSE(rows->at(2).pinnedUntil);
  EXPECT_FALSE(rows->at(2).movedToNormalAt);
}

TEST(NetKind, BackOffsAreReadWithinTheDaemonsRange) {
  const auto backoffOf = [](const char* level, auto decode) {
    // The use time stands under two names because the same text goes through two readers; a
    // batch's rows take it from "used".
    const QByteArray record =
        QByteArray(R"({"network":"a","kind":"stealth","since":"2026-12-01T00:00:00Z",)") +
        R"("used":"2026-12-15T00:00:00Z","usedAt":"2026-12-15T00:00:00Z","backoff":)" + level + "}";
    return decode(record);
  };
  // A batch's rows, and an entry stored in the shared defaults.
  const auto fromBatch = [](const QByteArray& record) -> qint64 {
    const auto rows = NetKind::rows(RawJSON{"[" + record + "]"});
    // The fallback lies outside 0 to 100, so a record that failed to read cannot pass for a
    // clamped value.
    return rows && rows->size() == 1 ? rows->front().backoff : -1000;
  };
  const auto fromDefaults = [](const QByteArray& record) -> qint64 {
    const auto e = core::JSONDecoder::api().decode<AutoEntry>(record);
    return e ? e->backoff : -1000;
  };
  // The last level is the largest qint64. It has to be clamped at full width: cut to 32 bits first
  // it would be -1 and come out as 0 instead of 100.
  const std::pair<const char*, qint64> cases[] = {{"0", 0},
                                                  {"7", 7},
                                                  {"100", 100},
                                                  {"101", 100},
                                                  {"150", 100},
                                                  {"-1", 0},
                                                  {"9223372036854775807", 100}};
  for (const auto& [level, want] : cases) {
    EXPECT_EQ(backoffOf(level, fromBatch), want) << level;
    EXPECT_EQ(backoffOf(level, fromDefaults), want) << level;
  }
}

struct StartKinds {
  std::optional<RawJSON> kinds;
};

// The decoder finds this overload through the namespace of its argument, so it has to stay beside
// StartKinds. The value is kept raw and NetKind::rows does the reading, as for a batch.
void readJSON(core::json::Object& o, StartKinds& k) { o.field("kinds", k.kinds); }

// The daemon's example start carries a pin without end beside a pin date.
TEST(NetKind, RowsOfTheDaemonsExampleStart) {
  const auto start = core::JSONDecoder::api().decode<StartKinds>(ipcFixture("start-full.json"));
  ASSERT_TRUE(start) << start.error().text().toStdString();
  const auto rows = NetKind::rows(start->kinds);
  ASSERT_TRUE(rows);
  AutoEntry want = entry(QStringLiteral("wifi:AS12880"), QStringLiteral("stealth"));
  want.backoff = 2;
  want.nextNormalTry = at("2026-12-18T00:00:00Z");
  // The pin without end is stored as this far date, not as a flag.
  want.pinnedUntil = shared::distantFuture();
  want.movedToNormalAt = at("2026-12-02T00:00:00Z");
  EXPECT_EQ(*rows, QList<AutoEntry>{want});
}

// The way there and back loses nothing here because the entries are already within the limits:
// accepted kinds, short names, a back-off in range and times in whole seconds.
TEST(NetKind, SentListComesBackAsTheStoredEntries) {
  AutoEntry pinned = entry(QStringLiteral("wifi|AS1"), QStringLiteral("stealth"));
  pinned.pinnedUntil = shared::distantFuture();
  pinned.backoff = 3;
  pinned.nextNormalTry = at("2026-12-18T00:00:00Z");
  AutoEntry dated = entry(QStringLiteral("other|none"));
  dated.pinnedUntil = at("2026-12-20T00:00:00Z");
  dated.movedToNormalAt = at("2026-12-02T00:00:00Z");
  const QList<AutoEntry> stored = {pinned, dated, entry(QStringLiteral("cellular|AS9"))};

  const QList<NetKind> sent = NetKind::table(stored);
  EXPECT_EQ(NetKind::rows(RawJSON{encoded(sent)}), stored);

  // The controller resends when the list changed; a new use time is a change.
  QList<AutoEntry> used = stored;
  used[2].usedAt = used[2].usedAt.addSecs(1);
  EXPECT_NE(NetKind::table(used), sent);
  // Converting the same entries again must give an equal list, or an unchanged table would look
  // changed.
  EXPECT_EQ(NetKind::table(stored), sent);
}

TEST(NetKind, TryOutcomes) {
  const QString a = QStringLiteral("nl-ams-s");
  const QString b = QStringLiteral("nl-ams");
  struct Case {
    const char* notice;
    const char* outcome;  // nullptr: no outcome
  } cases[] = {
      {"TRY_WORKED", "worked"}, {"TRY_NOT_FETCHED", "notFetched"}, {"TRY_FAILED", "failed"},
      {"TRY_VOID", "void"},     {"STEALTH_SWITCH", nullptr},       {"", nullptr},
      {"try_worked", nullptr},  {"TRY_WORKED ", nullptr},
  };
  // The notice has to match exactly: another case or a trailing space gives no outcome.
  for (const auto& c : cases) {
    const auto got = tryOutcome(QString::fromUtf8(c.notice), a, b);
    if (c.outcome == nullptr) {
      EXPECT_FALSE(got) << c.notice;
    } else {
      // Both locations are handed on in the order given; they differ, so a swap would show.
      EXPECT_EQ(got, (shared::NormalTry::Outcome{QString::fromUtf8(c.outcome), a, b})) << c.notice;
    }
  }
}

}  // namespace
}  // namespace daemonclient
