// The update check, the update state as the model shows it, and the update and what's-new
// sheets, against a scripted service and clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "model/app_model.h"

namespace model {
namespace {

using api::fake::Call;
using testing::ModelBench;
using testing::okAnswer;
using testing::someUser;

// The request a check makes when no newer version was announced. An announced version is appended
// as &v=12, so the tests compare with this path alone or with that suffix.
const QString kCheck = QStringLiteral("/v1/app-update?channel=macos-unsigned&build=42");
// These spans are in seconds, to go straight into addSecs: 21,600 is 6 × 3,600 and 259,200 is 3 ×
// 86,400.
constexpr qint64 kMinute = 60;
constexpr qint64 kSixHours = 21'600;
constexpr qint64 kThreeDays = 259'200;

// Matches by prefix, so that a check counts with or without the &v= suffix.
bool isCheck(const Call& call) { return call.path.startsWith(u"/v1/app-update"); }

// Whether a release is newer depends on its build alone here, since the version text is the same
// for all. Tests pass 43 for a release above the running build 42. The file entry is complete, so
// an answer built from it survives being encoded and decoded.
core::AppRelease release(qint64 build, core::LocalizedText notes = {{u"en"_qs, u"- Faster"_qs}}) {
  core::AppRelease r;
  r.version = QStringLiteral("2.0");
  r.build = build;
  r.notes = std::move(notes);
  core::AppUpdateFile file;
  file.arch = QStringLiteral("universal");
  file.path = QStringLiteral("/dl/TolvoVPN-2.0.dmg");
  file.sha256 = QString(64, u'a');
  file.size = 1000;
  r.files = {file};
  return r;
}

// An answer computed for the running build.
core::AppUpdate answer(const char* status, std::optional<core::AppRelease> latest,
                       bool critical = false) {
  core::AppUpdate u;
  u.channel = QStringLiteral("macos-unsigned");
  u.build = ModelBench::kBuild;
  u.status = QString::fromUtf8(status);
  u.latest = std::move(latest);
  u.critical = critical;
  return u;
}

// One bench per test holds the clock, the stored defaults, the vault and the recorded requests.
// Several models made in one test therefore share them, which is how a restart is played: destroy
// one model, make another.
class AppUpdateTest : public ::testing::Test {
 protected:
  // A model whose user accepted the current terms; the service answers update checks
  // with `reply` and nothing else.
  std::unique_ptr<AppModel> model() {
    // The handler looks up `reply` at the time of each request, so a test may replace it after the
    // model was made and the next check gets the new answer.
    bench.service.answer = [this](const Call& call) {
      return isCheck(call) ? reply(call) : api::fake::noAnswer();
    };
    auto m = bench.make();
    // Without this a check sends nothing, and tests that count requests would see zero.
    m->setAcceptedPrivacy(kCurrentPrivacyVersion);
    return m;
  }

  // Requests for updates; an unanswered one is sent a second time.
  [[nodiscard]] int checks() const {
    // Counts over the whole record of the bench, including requests from models already destroyed.
    // Tests that reuse the bench compare with an earlier count.
    return static_cast<int>(std::ranges::count_if(bench.service.calls, isCheck));
  }

  // Runs the event loop until the check has finished, so the expectations after it see its final
  // state.
  void check(AppModel& m) { QCoro::waitFor(m.loadAppUpdate()); }

  core::Defaults& d() { return *bench.defaults; }

  ModelBench bench;
  std::function<shared::Result(const Call&)> reply = [](const Call&) {
    return okAnswer(answer("none", std::nullopt));
  };
};

// ---- the check ----

TEST_F(AppUpdateTest, AFirstCheckAsksAtOnceWithoutAnnouncementOrAccount) {
  // A token is there to be sent, so the missing Authorization header below shows that the check
  // leaves it out, not that there was none.
  bench.vault.values.insert(api::kAccessTokenKey, "token");
  const core::AppUpdate offered = answer("available", release(43));
  reply = [&](const Call&) { return okAnswer(offered); };
  const auto m = model();
  // Taken before the check, because the time stored must be that of the check's start.
  const QDateTime start = bench.now;
  check(*m);
  ASSERT_EQ(bench.service.calls.size(), 1);
  EXPECT_EQ(bench.service.calls[0].path, kCheck);
  EXPECT_EQ(bench.service.calls[0].method, "GET");
  EXPECT_EQ(bench.service.calls[0].header("Authorization"), std::nullopt);
  EXPECT_EQ(m->appUpdate(), offered);
  EXPECT_EQ(d().codable<core::AppUpdate>(u"appUpdate"_qs), offered);
  EXPECT_EQ(d().date(u"appUpdateAt"_qs), start);
  // Nothing was announced, so the version recorded as fetched reads 0. A later announcement of 1
  // or more is then newer.
  EXPECT_EQ(d().integer(u"appUpdateFetchedV"_qs), 0);
  // The flag that bars a second check must be down again, or no further check could start.
  EXPECT_FALSE(::model::testing::ledger(*m).updateFetching);
}

TEST_F(AppUpdateTest, NothingIsAskedWithoutTheCurrentTerms) {
  // No terms accepted, and terms other than the current ones: both must hold the check back.
  for (const std::optional<QString>& terms :
       {std::optional<QString>(), std::optional(u"2025-01-01"_qs)}) {
    const auto m = model();
    // Overrides the acceptance that model() has just set.
    m->setAcceptedPrivacy(terms);
    check(*m);
    EXPECT_EQ(checks(), 0) << terms.value_or(u"none"_qs).toStdString();
  }
}

TEST_F(AppUpdateTest, AnAnnouncedUpdateIsAskedForAMinuteAfterTheLastAttempt) {
  // 12 seen against 10 fetched means an announced update is still owed, which puts the one-minute
  // rule in place of the six-hour one.
  d().setInteger(u"appUpdateSeen"_qs, 12);
  d().setInteger(u"appUpdateFetchedV"_qs, 10);
  // Checked an hour ago: by the six-hour rule alone nothing would be due.
  d().setDate(u"appUpdateAt"_qs, bench.now.addSecs(-3600));
  reply = [](const Call&) { return api::fake::noAnswer(); };
  const auto m = model();
  const QDateTime first = bench.now;
  check(*m);
  // An unanswered request is repeated, so the failed check may leave more than one. The later
  // expectations add to this number instead of assuming it.
  const int failed = checks();
  ASSERT_GE(failed, 1);
  EXPECT_EQ(bench.service.calls.last().path, kCheck + u"&v=12"_qs);
  // The attempt is noted even though it failed; the minute is measured from it.
  EXPECT_EQ(::model::testing::ledger(*m).updateTriedAt, first);

  // Half the minute has passed: not yet due.
  bench.now = first.addSecs(30);
  check(*m);
  EXPECT_EQ(checks(), failed);
  bench.now = first.addSecs(kMinute);
  const QDateTime second = bench.now;
  // This time it answers, and meanwhile an even newer version is announced and the
  // answer takes a while.
  reply = [&](const Call&) {
    // This runs while the check is under way, after its request went out with v=12. It separates
    // what was true at the start from what is true at the end.
    d().setInteger(u"appUpdateSeen"_qs, 13);
    bench.now = bench.now.addSecs(5);
    return okAnswer(answer("none", std::nullopt));
  };
  check(*m);
  ASSERT_EQ(checks(), failed + 1);
  EXPECT_EQ(bench.service.calls.last().path, kCheck + u"&v=12"_qs);
  // The version recorded is the one asked for, 12, not the 13 seen by the time of the answer.
  // Recording 13 would lose the newer announcement.
  EXPECT_EQ(d().integer(u"appUpdateFetchedV"_qs), 12);
  // The start is stored, not the moment five seconds later when the answer came.
  EXPECT_EQ(d().date(u"appUpdateAt"_qs), second);

  // 13 was announced after the start: asked for a minute after that start.
  bench.now = second.addSecs(kMinute - 1);
  check(*m);
  EXPECT_EQ(checks(), failed + 1);
  // 60 seconds after the start, but only 55 after the answer arrived: the minute counts from the
  // start, and its end is included.
  bench.now = second.addSecs(kMinute);
  check(*m);
  ASSERT_EQ(checks(), failed + 2);
  EXPECT_EQ(bench.service.calls.last().path, kCheck + u"&v=13"_qs);
}

TEST_F(AppUpdateTest, OrdinaryChecksComeSixHoursApart) {
  const auto m = model();
  const QDateTime start = bench.now;
  check(*m);
  ASSERT_EQ(checks(), 1);
  bench.now = start.addSecs(kSixHours - kMinute);  // 5 h 59 min
  check(*m);
  EXPECT_EQ(checks(), 1);
  // The limit itself is due: at 21,600 seconds the check goes out, where at 21,540 it did not.
  bench.now = start.addSecs(kSixHours);
  check(*m);
  ASSERT_EQ(checks(), 2);
  EXPECT_EQ(bench.service.calls.last().path, kCheck);
  EXPECT_EQ(d().date(u"appUpdateAt"_qs), bench.now);
}

TEST_F(AppUpdateTest, OneCheckAtATime) {
  const auto m = model();
  // A QCoro task starts running when called, so this one has already raised the flag and is
  // waiting when the next line runs.
  auto first = m->loadAppUpdate();
  auto second = m->loadAppUpdate();  // the first is still waiting for the service
  EXPECT_TRUE(::model::testing::ledger(*m).updateFetching);
  QCoro::waitFor(std::move(first));
  // The second call finds the flag up and ends without a request of its own, so the count stays at
  // one.
  QCoro::waitFor(std::move(second));
  EXPECT_EQ(checks(), 1);
  EXPECT_FALSE(::model::testing::ledger(*m).updateFetching);
}

TEST_F(AppUpdateTest, AFailedCheckKeepsTheAnswerAndTriesAgainAtTheNextCycle) {
  // This answer is in place before the failures, so that each of them has something to overwrite
  // if it were wrongly adopted.
  const core::AppUpdate kept = answer("available", release(43));
  reply = [&](const Call&) { return okAnswer(kept); };
  const auto m = model();
  const QDateTime start = bench.now;
  check(*m);
  ASSERT_EQ(m->appUpdate(), kept);

  struct Case {
    const char* name;
    shared::Result result;
  };
  // Three kinds of failure: no answer, an error status, and a 200 whose body does not decode. The
  // last kind covers a required field missing, a field of the wrong type and a file entry with
  // only its arch. All must leave the same state behind.
  const Case cases[] = {
      {"no network", api::fake::noAnswer()},
      {"service error", api::fake::answer(500, R"({"error":{"code":"INTERNAL"}})")},
      {"no \"critical\"",
       api::fake::answer(200, R"({"channel":"c","build":42,"status":"available"})")},
      {"\"forceAt\" as a number",
       api::fake::answer(
           200, R"({"channel":"c","build":42,"status":"available","critical":false,"forceAt":5})")},
      {"a bad file", api::fake::answer(200, R"({"channel":"c","build":42,"status":"required",
        "critical":true,"latest":{"version":"2","build":43,"files":[{"arch":"universal"}],
        "notes":{}}})")},
  };
  // Set once for all five rounds. A failure leaves the stored time at the start, so the check
  // stays due without the clock moving.
  bench.now = start.addSecs(kSixHours);
  for (const Case& c : cases) {
    const int before = checks();
    reply = [&](const Call&) { return c.result; };
    check(*m);
    // Greater, not exactly one more, because the round without an answer sends its request twice.
    EXPECT_GT(checks(), before) << c.name;  // no back-off
    EXPECT_EQ(m->appUpdate(), kept) << c.name;
    EXPECT_EQ(d().codable<core::AppUpdate>(u"appUpdate"_qs), kept) << c.name;
    // Had a failure moved this time, the next try would wait another six hours.
    EXPECT_EQ(d().date(u"appUpdateAt"_qs), start) << c.name;
    EXPECT_FALSE(::model::testing::ledger(*m).updateFetching) << c.name;
  }
}

TEST_F(AppUpdateTest, AnAnswerWithoutReleaseIsAdoptedAndOffersNothing) {
  for (const char* latest : {R"("latest":null,)", ""}) {
    SCOPED_TRACE(latest);
    reply = [&](const Call&) {
      // The body is put together around `latest`, so that the rounds differ in nothing but that
      // field.
      return api::fake::answer(200, QByteArray(R"({"channel":"macos-unsigned","build":42,)") +
                                        latest + R"("status":"available","critical":false})");
    };
    const auto m = model();
    // The defaults outlive the first round's model and hold its check time. Without removing it
    // the second round would not be due, as the clock stands still.
    d().remove(u"appUpdateAt"_qs);
    check(*m);
    ASSERT_TRUE(m->appUpdate());
    EXPECT_FALSE(m->appUpdate()->latest);
    // The state follows the status even without a release, while the sheet needs a release to
    // show. The offer of this run is not used up either.
    EXPECT_EQ(m->updateState(), UpdateState::available);
    EXPECT_EQ(m->sheet(), std::nullopt);
    EXPECT_FALSE(::model::testing::ledger(*m).updateSheetShown);
  }
}

TEST_F(AppUpdateTest, AStoredAnswerComesBackWhole) {
  // The answer carries a fraction of a second, an unknown field and a null note, to show what
  // becomes of each on the way through storage.
  reply = [](const Call&) {
    return api::fake::answer(200, R"({"channel":"macos-unsigned","build":42,"status":"available",
      "critical":false,"forceAt":"2030-01-01T00:00:00.5Z","extra":1,
      "latest":{"version":"2.0","build":43,"files":[],"notes":{"en":"Faster","fa":null}}})");
  };
  {
    const auto m = model();
    check(*m);
    ASSERT_TRUE(m->appUpdate());
  }
  // The first model is gone and no check is made here, so what this one shows can come only from
  // the defaults.
  const auto m = bench.make();
  ASSERT_TRUE(m->appUpdate());
  const core::AppUpdate& u = *m->appUpdate();
  // The half second is dropped: 00:00:00.5 comes back as 00:00:00.
  EXPECT_EQ(u.forceAt, QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC));
  ASSERT_TRUE(u.latest);
  EXPECT_EQ(u.latest->minOs, std::nullopt);
  EXPECT_EQ(u.latest->storeUrl, std::nullopt);
  // The note that was null is left out, not kept as an empty text.
  EXPECT_EQ(u.latest->notes, (core::LocalizedText{{u"en"_qs, u"Faster"_qs}}));
  const QByteArray stored = *d().data(u"appUpdate"_qs);
  // Optional values that are absent are omitted from the stored JSON, so the word null must not
  // occur in it anywhere.
  EXPECT_FALSE(stored.contains("null")) << stored.toStdString();
}

// ---- the state ----

TEST_F(AppUpdateTest, TheStateIsJudgedAtThePresentationsClock) {
  bench.osVersion = u"14.5.0"_qs;
  const auto m = model();
  QSignalSpy changed(m.get(), &AppModel::updateStateChanged);
  core::AppUpdate u = answer("available", release(43));
  // The deadline lies 60 seconds ahead, so the same answer is first merely available and later
  // required.
  u.forceAt = bench.now.addSecs(kMinute);
  m->setAppUpdate(u);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(m->property("updateState").value<UpdateState>(), UpdateState::available);
  // The deadline passes while the application stays in front: nothing until presented.
  bench.now = bench.now.addSecs(kMinute);
  // Reading the state does not consult the clock. It stays as judged before, until a presentation
  // passes in a new time.
  EXPECT_EQ(m->updateState(), UpdateState::available);
  // The time passed equals the deadline, which already counts as reached.
  m->presentUpdate(bench.now);
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(m->property("updateState").value<UpdateState>(), UpdateState::required);

  // 99.0 is above the bench's 14.5.0. A system too old for the release takes precedence over
  // required, since the update could not be installed.
  u.latest->minOs = u"99.0"_qs;
  m->setAppUpdate(u);
  EXPECT_EQ(m->updateState(), UpdateState::osTooOld);
  // An equal answer tells nobody.
  const auto before = changed.count();
  // Only a change is signalled, so storing the same answer again must not add to the count.
  m->setAppUpdate(u);
  EXPECT_EQ(changed.count(), before);
}

// ---- the sheets ----

TEST_F(AppUpdateTest, ABlockingStateClosesWhateverSheetIsUp) {
  // Lies between the two minimums below: 14.0 is met and gives required, 99.0 is not and gives
  // osTooOld. Both states block.
  bench.osVersion = u"14.5.0"_qs;
  for (const char* minOs : {"14.0", "99.0"}) {
    for (const SheetKind sheet :
         {SheetKind::details, SheetKind::deviceLimit, SheetKind::update, SheetKind::whatsNew}) {
      const auto m = model();
      core::AppRelease r = release(43);
      r.minOs = QString::fromUtf8(minOs);
      // setAppUpdate only stores the answer. The sheet is decided by presentUpdate, which lets a
      // test put another sheet up in between.
      m->setAppUpdate(answer("required", r));
      m->setSheet(sheet);
      m->presentUpdate(bench.now);
      EXPECT_EQ(m->sheet(), std::nullopt) << minOs << " " << rawValue(sheet).toStdString();
      // Closing a sheet for a blocking state does not count as having made the offer.
      EXPECT_FALSE(::model::testing::ledger(*m).updateSheetShown);
    }
  }
}

TEST_F(AppUpdateTest, TheOfferComesOncePerRunAndNeverOverAnotherSheet) {
  const auto m = model();
  m->setUser(someUser());
  m->setAppUpdate(answer("available", release(43)));
  // The sheet already up wins, and the offer is not marked as made, so it can still come once the
  // sheet is gone.
  m->setSheet(SheetKind::details);
  m->presentUpdate(bench.now);
  EXPECT_EQ(m->sheet(), SheetKind::details);
  EXPECT_FALSE(::model::testing::ledger(*m).updateSheetShown);

  m->setSheet(std::nullopt);
  m->presentUpdate(bench.now);
  EXPECT_EQ(m->sheet(), SheetKind::update);
  m->setSheet(std::nullopt);  // closed without putting it off
  // Even six hours on the offer does not return: the limit is the run, not a span of time.
  m->presentUpdate(bench.now.addSecs(kSixHours));
  EXPECT_EQ(m->sheet(), std::nullopt);
}

TEST_F(AppUpdateTest, APutOffBuildWaitsThreeDaysAcrossRunsAndANewerOneDoesNot) {
  const QDateTime start = bench.now;
  {
    const auto m = model();
    // Unlike setAppUpdate, this also presents the update, so the sheet is up right after it.
    m->applyUpdate(answer("available", release(120)));
    ASSERT_EQ(m->sheet(), SheetKind::update);
    // Putting off closes the sheet and stores two values: the build, 120, and the end of the wait,
    // 259,200 seconds from now.
    m->snoozeUpdate();
    EXPECT_EQ(m->sheet(), std::nullopt);
    EXPECT_EQ(d().integer(u"updateSnoozedBuild"_qs), 120);
    EXPECT_EQ(d().date(u"updateSnoozedUntil"_qs), start.addSecs(kThreeDays));
  }
  struct Case {
    const char* name;
    qint64 build;
    qint64 after;
    bool offered;
  };
  // The wait ends at its last second: 259,199 seconds after the start the build is still held
  // back, at 259,200 it is offered. Build 121 is above the stored 120, so the wait does not apply
  // to it.
  const Case cases[] = {
      {"same build, a second before the end", 120, kThreeDays - 1, false},
      {"same build, at the end", 120, kThreeDays, true},
      {"newer build at once", 121, 0, true},
  };
  for (const Case& c : cases) {
    // A new model has not made its offer yet, so only the stored wait can hold the sheet back.
    const auto m = bench.make();  // a later run over the same defaults
    m->setAppUpdate(answer("available", release(c.build)));
    m->presentUpdate(start.addSecs(c.after));
    EXPECT_EQ(m->sheet() == SheetKind::update, c.offered) << c.name;
  }
}

TEST_F(AppUpdateTest, ACriticalUpdateCannotBePutOff) {
  const auto m = model();
  m->applyUpdate(answer("available", release(43), true));
  ASSERT_EQ(m->sheet(), SheetKind::update);
  // The sheet closes as usual, but a critical release leaves no build and no end of a wait in the
  // defaults.
  m->snoozeUpdate();
  EXPECT_EQ(m->sheet(), std::nullopt);
  EXPECT_FALSE(d().contains(u"updateSnoozedBuild"_qs));
  EXPECT_FALSE(d().contains(u"updateSnoozedUntil"_qs));
  // With no wait stored, it is the offer already made in this run that keeps the sheet away.
  m->presentUpdate(bench.now.addSecs(1));
  EXPECT_EQ(m->sheet(), std::nullopt);  // still once per run
}

TEST_F(AppUpdateTest, WhatIsNewWaitsForASignedInUserThenComesOnce) {
  // Set before the model is made, because the model takes the flag from the defaults when it
  // starts.
  d().setBoolean(u"whatsNewPending"_qs, true);
  const auto m = model();
  ASSERT_TRUE(m->whatsNewPending());
  // The release is the running build itself, so its notes are the ones to show, and there is no
  // update to offer in their place.
  m->setAppUpdate(answer("none", release(ModelBench::kBuild)));
  m->presentUpdate(bench.now);
  EXPECT_EQ(m->sheet(), std::nullopt);
  // Without a user the presentation must leave the flag alone, in the model and in the defaults,
  // or the notes would be lost.
  EXPECT_TRUE(m->whatsNewPending());
  EXPECT_EQ(d().boolean(u"whatsNewPending"_qs), true);

  m->setUser(someUser());
  // Attached after the user is set, so that it counts only what the presentation changes.
  QSignalSpy pending(m.get(), &AppModel::whatsNewPendingChanged);
  m->presentUpdate(bench.now);
  EXPECT_EQ(m->sheet(), SheetKind::whatsNew);
  EXPECT_FALSE(m->whatsNewPending());
  // The flag is cleared when the sheet opens, not when it closes, so quitting with the sheet up
  // does not bring it back.
  EXPECT_EQ(d().boolean(u"whatsNewPending"_qs), false);
  EXPECT_EQ(pending.count(), 1);

  m->setSheet(std::nullopt);
  m->presentUpdate(bench.now);
  EXPECT_EQ(m->sheet(), std::nullopt);
}

TEST_F(AppUpdateTest, WhatIsNewFollowsTheReleaseAgainstThisBuild) {
  // The flag and the sheet are each given for after the presentation, since a case can clear the
  // flag without showing anything.
  struct Case {
    const char* name;
    qint64 build;
    core::LocalizedText notes;
    QString lang = u"en"_qs;
    std::optional<SheetKind> sheet;  // up before the presentation
    bool pendingAfter;
    std::optional<SheetKind> sheetAfter;
  };
  // The release is compared with the running build first: older keeps the flag, newer clears it,
  // equal goes on to the notes. Those are sought in the user's language, then in English. With
  // Turkish set and no Turkish notes, English is shown; when that has no text either, the flag is
  // cleared without a sheet.
  const Case cases[] = {
      {"older release keeps it owed",
       ModelBench::kBuild - 1,
       {{u"en"_qs, u"x"_qs}},
       u"en"_qs,
       std::nullopt,
       true,
       std::nullopt},
      // A newer release is offered in its place.
      {"newer release clears it",
       ModelBench::kBuild + 1,
       {{u"en"_qs, u"x"_qs}},
       u"en"_qs,
       std::nullopt,
       false,
       SheetKind::update},
      {"notes of the language",
       ModelBench::kBuild,
       {{u"fa"_qs, u"تازه"_qs}},
       u"fa"_qs,
       std::nullopt,
       false,
       SheetKind::whatsNew},
      {"English in place of a missing language",
       ModelBench::kBuild,
       {{u"en"_qs, u"x"_qs}},
       u"tr"_qs,
       std::nullopt,
       false,
       SheetKind::whatsNew},
      {"no notes to show clears it",
       ModelBench::kBuild,
       {{u"fa"_qs, u"x"_qs}, {u"en"_qs, u""_qs}},
       u"tr"_qs,
       std::nullopt,
       false,
       std::nullopt},
      {"another sheet up keeps it owed",
       ModelBench::kBuild,
       {{u"en"_qs, u"x"_qs}},
       u"en"_qs,
       SheetKind::details,
       true,
       SheetKind::details},
  };
  for (const Case& c : cases) {
    // The cases share the defaults, and an earlier one may have cleared the flag. It is raised
    // again before the model that reads it is made.
    d().setBoolean(u"whatsNewPending"_qs, true);
    bench.lang = c.lang;
    const auto m = model();
    m->setUser(someUser());
    // Only a newer release is on offer.
    m->setAppUpdate(
        answer(c.build > ModelBench::kBuild ? "available" : "none", release(c.build, c.notes)));
    m->setSheet(c.sheet);
    m->presentUpdate(bench.now);
    EXPECT_EQ(m->whatsNewPending(), c.pendingAfter) << c.name;
    // The model and the defaults must agree, or the next start would decide differently from this
    // run.
    EXPECT_EQ(d().boolean(u"whatsNewPending"_qs), c.pendingAfter) << c.name;
    EXPECT_EQ(m->sheet(), c.sheetAfter) << c.name;
  }
}

}  // namespace
}  // namespace model
