// Connection reports and their queue: members, pruning by age and count, batches,
// drops that remove one stored report per posted one.
#include "shared/report_queue.h"

#include "app/core/record_checks.h"
#include "app/shared/stores.h"

namespace shared {
namespace {

using records::Json;
using testing::at;
using testing::TempDefaults;
using Reports = QList<ConnectionReport>;

const QString kKey = QStringLiteral("reportQueue");
const QDateTime kNow = at("2026-03-10T12:00:00Z");

// A report told apart by its machine id, ended `age` seconds before kNow.
ConnectionReport report(int id, qint64 age = 60) {
  ConnectionReport r;
  r.machineId = QStringLiteral("m-%1").arg(id);
  r.kind = QStringLiteral("normal");
  r.protocol = QStringLiteral("wireguard");
  r.outcome = QStringLiteral("success");
  r.at = kNow.addSecs(-age);
  r.countryCode = QStringLiteral("IR");
  return r;
}

Reports range(int from, int count, qint64 age = 60) {
  Reports out;
  for (int i = from; i < from + count; ++i) out.push_back(report(i, age));
  return out;
}

QStringList ids(const Reports& reports) {
  QStringList out;
  for (const auto& r : reports) out.push_back(r.machineId);
  return out;
}

Reports stored(const core::Defaults& defaults) {
  return defaults.codable<Reports>(kKey).value_or(Reports{});
}

TEST(ConnectionReport, Members) {
  const Json doc = records::fixture("app/shared/connection-report.json");
  records::checkMembers<ConnectionReport>(
      doc, {.required = {"/machineId", "/kind", "/protocol", "/outcome", "/at", "/countryCode"},
            .optional = {"/transport", "/network", "/auto"}});
  records::checkDates<ConnectionReport>(doc, {"/at"});
  const auto withTrue =
      records::decode<ConnectionReport>(records::with(doc, Json::json_pointer("/auto"), true));
  const auto withFalse = records::decode<ConnectionReport>(doc);
  ASSERT_TRUE(withTrue && withFalse);
  EXPECT_NE(*withTrue, *withFalse);
}

TEST(ReportQueue, PruningKeepsTheYoungestLastTwoHundred) {
  struct Case {
    const char* name;
    Reports in;
    QStringList kept;
  };
  QStringList last200;
  for (int i = 1; i <= 200; ++i) last200.push_back(QStringLiteral("m-%1").arg(i));
  const Case cases[] = {
      {"exactly 7 days goes, a second less stays",
       {report(1, 604'800), report(2, 604'799), report(3, 0)},
       {QStringLiteral("m-2"), QStringLiteral("m-3")}},
      {"a date in the future stays", {report(1, -86'400)}, {QStringLiteral("m-1")}},
      {"201 fresh keep the last 200", range(0, 201), last200},
      {"old ones go before the count is taken", Reports{report(0, 700'000)} + range(1, 200),
       last200},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ids(ReportQueue::pruned(c.in, kNow)), c.kept);
  }
}

TEST(ReportQueue, AppendAddsBehindAndPrunes) {
  TempDefaults defaults;
  defaults->setCodable(kKey, range(0, 195));
  ReportQueue::append(range(195, 10), kNow, *defaults);
  const Reports after = stored(*defaults);
  ASSERT_EQ(after.size(), 200);
  EXPECT_EQ(after.front().machineId, QStringLiteral("m-5")) << "the five oldest went";
  EXPECT_EQ(after.back().machineId, QStringLiteral("m-204"));
}

TEST(ReportQueue, AppendOfNothingLeavesTheStoreAlone) {
  TempDefaults defaults;
  const Reports old{report(1, 8 * 86'400)};
  defaults->setCodable(kKey, old);
  ReportQueue::append({}, kNow, *defaults);
  EXPECT_EQ(stored(*defaults), old) << "not even pruned";
}

TEST(ReportQueue, UnreadableStoreIsAnEmptyQueue) {
  for (const char* bad : {"not json", R"([{"machineId":"x"}])"}) {
    SCOPED_TRACE(bad);
    TempDefaults defaults;
    defaults->setData(kKey, QByteArray(bad));
    EXPECT_TRUE(ReportQueue::next(kNow, *defaults).isEmpty());
    ReportQueue::append({report(7)}, kNow, *defaults);
    EXPECT_EQ(stored(*defaults), Reports{report(7)});
  }
  TempDefaults wrongType;
  wrongType->setText(kKey, QStringLiteral("[]"));
  ReportQueue::append({report(7)}, kNow, *wrongType);
  EXPECT_EQ(stored(*wrongType), Reports{report(7)});
}

TEST(ReportQueue, BatchesOfFiftyOldestFirst) {
  TempDefaults defaults;
  ReportQueue::append(range(0, 120), kNow, *defaults);
  for (const int first : {0, 50, 100}) {
    SCOPED_TRACE(first);
    const Reports batch = ReportQueue::next(kNow, *defaults);
    EXPECT_EQ(batch, range(first, first == 100 ? 20 : 50));
    ReportQueue::drop(batch, kNow, *defaults);
  }
  EXPECT_TRUE(ReportQueue::next(kNow, *defaults).isEmpty());
  EXPECT_TRUE(stored(*defaults).isEmpty());
}

TEST(ReportQueue, NextLeavesOldReportsStoredUntilTheNextWrite) {
  TempDefaults defaults;
  const Reports queue{report(1, 8 * 86'400), report(2)};
  defaults->setCodable(kKey, queue);
  EXPECT_EQ(ReportQueue::next(kNow, *defaults), Reports{report(2)});
  EXPECT_EQ(stored(*defaults), queue);

  ReportQueue::drop({report(99)}, kNow, *defaults);
  EXPECT_EQ(stored(*defaults), Reports{report(2)}) << "a drop stores the pruned queue";
}

TEST(ReportQueue, DropRemovesOneStoredReportPerPostedOne) {
  ConnectionReport autoFalse = report(5);
  autoFalse.automatic = false;
  struct Case {
    const char* name;
    Reports queue;
    Reports batch;
    Reports left;
  };
  const Case cases[] = {
      {"two of three identical",
       {report(1), report(1), report(1)},
       {report(1), report(1)},
       {report(1)}},
      {"auto false is not auto absent", {report(5)}, {autoFalse}, {report(5)}},
      {"only equal ones, wherever they stand",
       {report(1), report(2), report(3)},
       {report(3), report(1), report(4)},
       {report(2)}},
      {"a report arrived while posting stays", {report(1), report(2)}, {report(1)}, {report(2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDefaults defaults;
    defaults->setCodable(kKey, c.queue);
    ReportQueue::drop(c.batch, kNow, *defaults);
    EXPECT_EQ(stored(*defaults), c.left);
  }
}

}  // namespace
}  // namespace shared
