// The bookkeeping after successful service calls: the client's country, the signed host
// list's refresh, the update check and the sending of queued connection reports.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "app/shared/signing.h"
#include "core/keys.h"
#include "model/app_model.h"
#include "shared/api_hosts.h"
#include "shared/report_queue.h"

namespace model {
namespace {

using namespace Qt::StringLiterals;
using api::fake::Call;
using testing::ModelBench;
using testing::someUser;
using testing::spinFor;
using testing::spinUntil;
namespace keys = core::keys;

const QString kHostsPath = u"/v1/api-hosts"_s;
const QString kReportsPath = u"/v1/me/connection-reports"_s;
// The id alone proves nothing: a list may name it and still be signed with another key.
const QString kKeyId = u"test-key"_s;

// `n` goes into the machine id, m-0, m-1 and so on, which keeps the reports of one queue distinct.
shared::ConnectionReport attempt(const QDateTime& at, int n) {
  shared::ConnectionReport r;
  r.machineId = u"m-%1"_s.arg(n);
  r.kind = u"normal"_s;
  r.protocol = u"wireguard"_s;
  r.outcome = u"success"_s;
  r.at = at;
  r.countryCode = u"DE"_s;
  return r;
}

// The model is made by each test, after SetUp, so that it starts with the keys and with whatever
// the test has already stored.
class BookkeepingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bench.instantService = true;
    bench.hostKeys = {{kKeyId, signer.publicKey()}};
  }

  // A host list of version `v`, signed with the test's key, expiring `days` from now.
  shared::ApiHostsEnvelope list(qint64 v, qint64 days) const {
    // Validity is counted from the bench's clock at the time of the call: from a day before it to
    // `days` after it. A list made after the clock moved runs from the new time.
    return shared::testing::envelope(
        shared::testing::payload(v, bench.now.addDays(-1), bench.now.addDays(days),
                                 {u"api.example.net"_s}),
        signer, kKeyId);
  }
  void keep(const shared::ApiHostsEnvelope& envelope) {
    // The list goes in through the same check that a fetched one passes, so it must verify under
    // the bench's keys at the present time.
    ASSERT_TRUE(shared::ApiHosts::offer(envelope, bench.now, bench.hostKeys,
                                        shared::vaultOf(bench.vault), *bench.defaults));
  }
  [[nodiscard]] std::optional<qint64> storedVersion() {
    // Reading verifies again, so a result means that the stored list holds under the keys, not
    // merely that something is stored.
    const auto stored = shared::ApiHosts::stored(shared::vaultOf(bench.vault), bench.hostKeys);
    return stored ? std::optional(stored->v) : std::nullopt;
  }
  // Lets the tasks started on the next turn run; the service answers at once.
  static void settle() { spinFor(std::chrono::milliseconds(10)); }

  int updateChecks() const {
    int n = 0;
    // The comparison adds 0 or 1.
    for (const Call& call : bench.service.calls) n += call.path.startsWith(u"/v1/app-update");
    return n;
  }

  shared::testing::SigningKey signer;
  ModelBench bench;
};

TEST_F(BookkeepingTest, AnAnnouncedVersionIsFetchedOnceADayUntilItReplacesTheList) {
  // Ninety days of validity are enough that the list is not refreshed for its age. What is fetched
  // below is due to the announced version alone.
  keep(list(6, 90));
  int fetches = 0;
  // While this is empty the service refuses with 503, so the first fetch fails.
  std::optional<shared::ApiHostsEnvelope> served;
  bench.service.answer = [&](const Call& call) {
    if (call.path != kHostsPath) return api::fake::noAnswer();
    ++fetches;
    return served ? testing::okAnswer(*served)
                  : api::fake::answer(503, api::fake::errorBody("UNAVAILABLE"));
  };
  const auto m = bench.make();
  const QDateTime start = bench.now;

  m->afterSuccess(7);
  // Both keys are written before the fetch starts.
  EXPECT_EQ(bench.defaults->get(keys::apiHostsTriedVersion), 7);
  EXPECT_EQ(bench.defaults->get(keys::apiHostsFetchedAt), start);
  // The fetch itself starts on a later turn of the event loop, so none has gone out here.
  EXPECT_EQ(fetches, 0);
  settle();
  EXPECT_EQ(fetches, 1);

  // One second short of a day. The first fetch failed, yet it uses up the day all the same,
  // because the time was written before it started.
  bench.now = start.addSecs(86'399);
  m->afterSuccess(7);
  settle();
  EXPECT_EQ(fetches, 1);

  // At exactly 86,400 seconds the next fetch is due, and this time version 7 is served.
  bench.now = start.addSecs(86'400);
  served = list(7, 90);
  m->afterSuccess(7);
  settle();
  EXPECT_EQ(fetches, 2);
  // The list verified under the keys and was newer: it is kept.
  EXPECT_EQ(storedVersion(), 7);

  // Now the list is the announced version: nothing more to fetch.
  bench.now = start.addDays(5);
  // The last fetch is four days old, so the daily limit would allow another. It is the stored
  // version, equal to the announced one, that stops it.
  m->afterSuccess(7);
  settle();
  EXPECT_EQ(fetches, 2);
}

TEST_F(BookkeepingTest, AListThatRunsOutIsRefreshedADayAfterTheLastFetch) {
  // With ten days left the list counts as running out, and it is refreshed even if no newer
  // version is announced.
  keep(list(6, 10));
  const auto m = bench.make();
  // An hour since the last fetch, so the day has not passed.
  bench.defaults->set(keys::apiHostsFetchedAt, bench.now.addSecs(-3600));
  bench.defaults->set(keys::apiHostsTriedVersion, qint64(6));

  // The same version, a lower one and none at all: none of them gets round the daily limit.
  for (const std::optional<qint64> announced :
       {std::optional<qint64>(6), std::optional<qint64>(5), std::optional<qint64>()}) {
    m->afterSuccess(announced);
  }
  settle();
  EXPECT_EQ(bench.service.count(kHostsPath), 0);

  // Exactly a day ago, which is enough.
  bench.defaults->set(keys::apiHostsFetchedAt, bench.now.addSecs(-86'400));
  m->afterSuccess(std::nullopt);
  // No version announced: the tried version goes.
  EXPECT_FALSE(bench.defaults->contains(keys::apiHostsTriedVersion));
  EXPECT_EQ(bench.defaults->get(keys::apiHostsFetchedAt), bench.now);
  settle();
  // At least one, since the answer is not scripted in this test and a request without an answer
  // may be repeated.
  EXPECT_GE(bench.service.count(kHostsPath), 1);
}

TEST_F(BookkeepingTest, WithoutAListOnlyAVersionOfOneOrMoreIsFetched) {
  const auto m = bench.make();
  // With no list stored, neither a missing version nor 0 is a reason to fetch. The keys stay
  // unwritten too, so no day is used up and the first real announcement is acted on at once.
  m->afterSuccess(std::nullopt);
  m->afterSuccess(0);
  settle();
  EXPECT_EQ(bench.service.count(kHostsPath), 0);
  EXPECT_FALSE(bench.defaults->contains(keys::apiHostsFetchedAt));
  EXPECT_FALSE(bench.defaults->contains(keys::apiHostsTriedVersion));

  // A list signed with a key the application does not hold is not kept.
  shared::testing::SigningKey stranger;
  bench.service.answer = [&](const Call& call) {
    if (call.path != kHostsPath) return api::fake::noAnswer();
    // The envelope names the known key id but carries the stranger's signature. The key is found
    // and the signature fails against it.
    return testing::okAnswer(shared::testing::envelope(
        shared::testing::payload(3, bench.now, bench.now.addDays(90), {u"api.example.net"_s}),
        stranger, kKeyId));
  };
  m->afterSuccess(3);
  settle();
  EXPECT_EQ(bench.service.count(kHostsPath), 1);
  // The list was fetched but not kept, so there is still none.
  EXPECT_EQ(storedVersion(), std::nullopt);
}

TEST_F(BookkeepingTest, TheCountryIsMirroredAndZZStandsForNone) {
  const auto m = bench.make();
  int changes = 0;
  // Counts changes, not calls: three calls follow, and the second finds the same country.
  QObject::connect(m.get(), &AppModel::clientCountryChanged, [&] { ++changes; });
  // The model does not get the country as an argument; afterSuccess takes it from the defaults.
  bench.defaults->set(keys::clientCountry, u"FR"_s);
  m->afterSuccess(std::nullopt);
  EXPECT_EQ(m->clientCountry(), u"FR"_s);
  m->afterSuccess(std::nullopt);
  bench.defaults->remove(keys::clientCountry);
  m->afterSuccess(std::nullopt);
  EXPECT_EQ(m->clientCountry(), u"ZZ"_s);
  // One change to FR and one to ZZ. The repeated FR in between is silent.
  EXPECT_EQ(changes, 2);
}

TEST_F(BookkeepingTest, TheUpdateCheckStartsOnlyForANewerAnnouncedUpdate) {
  // Refused, so that each check is one request.
  bench.service.answer = [](const Call&) {
    return api::fake::answer(503, api::fake::errorBody("UNAVAILABLE"));
  };
  const auto m = bench.make();
  m->setAcceptedPrivacy(kCurrentPrivacyVersion);
  settle();
  // Requests sent up to here are taken as the baseline, so that only those started by afterSuccess
  // are judged.
  const int before = updateChecks();

  m->afterSuccess(std::nullopt);  // nothing announced
  // 50 seen and 50 fetched: equal is not newer, so no check starts.
  bench.defaults->set(keys::appUpdateSeen, qint64(50));
  bench.defaults->set(keys::appUpdateFetchedV, qint64(50));
  m->afterSuccess(std::nullopt);  // announced and already fetched
  settle();
  EXPECT_EQ(updateChecks(), before);

  // 51 against 50 is newer, which makes a check due.
  bench.defaults->set(keys::appUpdateSeen, qint64(51));
  bench.now = bench.now.addSecs(120);  // clear of the check's own minute
  m->afterSuccess(std::nullopt);
  settle();
  EXPECT_EQ(updateChecks(), before + 1);
}

// Adds a queue of reports and a service that answers nothing but their sending. No user is set by
// make(), since afterSuccess needs one and sendReports called directly does not.
class ReportsTest : public BookkeepingTest {
 protected:
  // Reports go out identified: under the current terms, with a token.
  std::unique_ptr<AppModel> make() {
    bench.vault.values.insert(api::kAccessTokenKey, "token");
    auto m = bench.make();
    m->setAcceptedPrivacy(kCurrentPrivacyVersion);
    return m;
  }

  void queue(int count) {
    QList<shared::ConnectionReport> reports;
    // The times rise by a second from a minute ago, so the oldest comes first: queue(3) gives
    // reports 60, 59 and 58 seconds old.
    for (int i = 0; i < count; ++i) reports.push_back(attempt(bench.now.addSecs(-60 + i), i));
    shared::ReportQueue::append(reports, bench.now, *bench.defaults);
  }
  // The whole stored queue, beyond one batch.
  [[nodiscard]] qsizetype queued() {
    // A missing key counts as an empty queue.
    return bench.defaults->codable<QList<shared::ConnectionReport>>(keys::reportQueue)
        .value_or(QList<shared::ConnectionReport>())
        .size();
  }
  // Every report send the service answers with `reply`.
  void answerReports(std::function<shared::Result()> reply) {
    bench.service.answer = [reply = std::move(reply)](const Call& call) {
      return call.path == kReportsPath ? reply() : api::fake::noAnswer();
    };
  }
};

TEST_F(ReportsTest, SuccessfulCallsSendAtMostOnceAMinute) {
  answerReports([] { return api::fake::noAnswer(); });  // every batch stays
  queue(3);
  const auto m = make();
  m->setUser(someUser());
  const QDateTime start = bench.now;

  m->afterSuccess(std::nullopt);
  settle();
  // One request even without an answer: unlike the update check, this send is not repeated.
  ASSERT_EQ(bench.service.count(kReportsPath), 1);
  // Refers into the bench's record, so it is read before further calls add to it.
  const Call& sent = bench.service.calls.back();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.timeout, 10);
  const QJsonObject body = QJsonDocument::fromJson(sent.body.value_or("")).object();
  EXPECT_EQ(body.keys(), QStringList{u"reports"_s});
  EXPECT_EQ(body.value(u"reports"_s).toArray().size(), 3);
  EXPECT_EQ(queued(), 3);  // not reached: kept
  EXPECT_FALSE(::model::testing::ledger(*m).sendingReports);

  bench.now = start.addSecs(30);
  m->afterSuccess(std::nullopt);
  settle();
  EXPECT_EQ(bench.service.count(kReportsPath), 1);

  // A minute after the first send, counted inclusively. The reports are still queued, so there is
  // something to send.
  bench.now = start.addSecs(60);
  m->afterSuccess(std::nullopt);
  settle();
  EXPECT_EQ(bench.service.count(kReportsPath), 2);
}

TEST_F(ReportsTest, NothingIsSentWithoutAUserOrWithAnEmptyQueue) {
  queue(3);
  const auto m = make();
  // The successes lie two minutes apart, so the one-minute limit cannot be what holds the reports
  // back; the missing user is.
  for (int i = 0; i < 3; ++i) {
    bench.now = bench.now.addSecs(120);
    m->afterSuccess(std::nullopt);
  }
  settle();
  EXPECT_EQ(bench.service.count(kReportsPath), 0);

  // A user, but nothing queued: the minute is not used up either.
  bench.defaults->remove(keys::reportQueue);
  m->setUser(someUser());
  m->afterSuccess(std::nullopt);
  settle();
  EXPECT_EQ(bench.service.count(kReportsPath), 0);
  // The clock has not moved since the call with the empty queue. This send goes out only because
  // that call did not start the minute.
  queue(1);
  m->afterSuccess(std::nullopt);
  settle();
  EXPECT_EQ(bench.service.count(kReportsPath), 1);
}

TEST_F(ReportsTest, TheAnswerDecidesWhetherTheBatchLeavesTheQueue) {
  // A batch is 50 reports, so 60 queued leave 10 when it is removed and 60 when it is kept. A
  // batch refused as invalid is removed like one taken, so that it does not stand in the way of
  // later ones.
  const struct {
    const char* what;
    std::function<shared::Result()> reply;
    qsizetype left;
  } cases[] = {
      {"taken", [] { return api::fake::answer(202); }, 10},
      {"refused as invalid",
       [] { return api::fake::answer(422, api::fake::errorBody("VALIDATION_ERROR")); }, 10},
      {"not reached", [] { return api::fake::noAnswer(); }, 60},
      {"refused otherwise", [] { return api::fake::answer(500, api::fake::errorBody("INTERNAL")); },
       60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case left 10 or 60 reports behind; the counts below need a fresh 60.
    bench.defaults->remove(keys::reportQueue);
    queue(60);
    answerReports(c.reply);
    const auto m = make();
    // Called directly, the send needs no user and does not wait for the minute.
    QCoro::waitFor(m->sendReports());
    EXPECT_EQ(queued(), c.left);
    EXPECT_FALSE(::model::testing::ledger(*m).sendingReports);
    const Call& sent = bench.service.calls.back();
    EXPECT_EQ(QJsonDocument::fromJson(sent.body.value_or(""))
                  .object()
                  .value(u"reports"_s)
                  .toArray()
                  .size(),
              50);
  }
}

TEST_F(ReportsTest, OneSendAtATime) {
  // The first send must still be waiting when the second is called. With an instant answer it
  // could be done by then.
  bench.instantService = false;  // answers a turn later
  answerReports([] { return api::fake::answer(202); });
  queue(70);
  const auto m = make();
  auto first = m->sendReports();
  auto second = m->sendReports();
  EXPECT_TRUE(::model::testing::ledger(*m).sendingReports);
  QCoro::waitFor(std::move(first));
  QCoro::waitFor(std::move(second));
  EXPECT_EQ(bench.service.count(kReportsPath), 1);
  // Of 70 reports the one batch took 50. Had both calls sent, there would be a second request.
  EXPECT_EQ(queued(), 20);
  EXPECT_FALSE(::model::testing::ledger(*m).sendingReports);
  // With the flag down, the next send takes the remaining 20 at once, though the clock has not
  // moved.
  QCoro::waitFor(m->sendReports());
  EXPECT_EQ(bench.service.count(kReportsPath), 2);
  EXPECT_EQ(queued(), 0);
}

}  // namespace
}  // namespace model
