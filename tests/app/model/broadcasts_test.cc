// The service's notices in the model: the hourly fetch, the notice shown for this
// computer's country, closing one for good, and the banner following the clock.
#include <gtest/gtest.h>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "core/keys.h"
#include "model/app_model.h"

namespace model {
namespace {

using namespace Qt::StringLiterals;
using api::fake::Call;
using testing::ModelBench;
using testing::okAnswer;

const QString kPath = u"/v1/broadcasts"_s;

// An empty list of countries means that the notice is for every country.
core::Broadcast notice(const char* id, const QDateTime& startsAt, const QDateTime& endsAt,
                       QStringList countries = {}) {
  core::Broadcast b;
  b.id = QString::fromUtf8(id);
  b.startsAt = startsAt;
  b.endsAt = endsAt;
  b.countryCodes = std::move(countries);
  return b;
}

// The id is enough to tell which notice is up, and an empty result stands for no banner, so one
// comparison covers both.
std::optional<QString> bannerId(const AppModel& m) {
  const auto b = m.banner();
  return b ? std::optional(b->id) : std::nullopt;
}

class BroadcastsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bench.instantService = true;
    // `served` is read at each request, so a test switches from refusal to success by setting it.
    bench.service.answer = [this](const Call& call) {
      if (call.path != kPath) return api::fake::noAnswer();
      // A refusal rather than silence, which the client would ask twice.
      return served ? okAnswer(core::BroadcastList{*served}) : testing::refused(500, "INTERNAL");
    };
  }

  // A fixed moment to place the notices around. The bench's clock is put there only by the tests
  // that set it.
  const QDateTime t0 = QDateTime(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);
  ModelBench bench;
  std::optional<QList<core::Broadcast>> served;
};

TEST_F(BroadcastsTest, AFetchWaitsAnHourAfterASuccessButNotAfterAFailure) {
  const auto m = bench.make();
  const QList<core::Broadcast> list{notice("b-1", t0, t0.addDays(1))};
  int changes = 0;
  QObject::connect(m.get(), &AppModel::broadcastsChanged, [&] { ++changes; });

  QCoro::waitFor(m->loadBroadcasts());  // refused: nothing kept, nothing shown
  EXPECT_EQ(bench.service.count(kPath), 1);
  EXPECT_TRUE(m->broadcasts().isEmpty());
  // The clock has not moved, so this request shows that a failure starts no waiting time.
  QCoro::waitFor(m->loadBroadcasts());  // asks again at once
  EXPECT_EQ(bench.service.count(kPath), 2);

  served = list;
  QCoro::waitFor(m->loadBroadcasts());
  EXPECT_EQ(bench.service.count(kPath), 3);
  EXPECT_EQ(m->broadcasts(), list);
  EXPECT_EQ(bench.defaults->codable<QList<core::Broadcast>>(core::keys::broadcasts), list);

  // 3,599 seconds after the success: still within the hour.
  bench.now = bench.now.addSecs(3599);
  QCoro::waitFor(m->loadBroadcasts());
  EXPECT_EQ(bench.service.count(kPath), 3);
  // The 3,600th second completes the hour, and the fetch is due.
  bench.now = bench.now.addSecs(1);
  QCoro::waitFor(m->loadBroadcasts());  // the same list again: no news for the watchers
  EXPECT_EQ(bench.service.count(kPath), 4);
  // The one change is the first arrival of the list; an equal list raises no signal.
  EXPECT_EQ(changes, 1);
}

TEST_F(BroadcastsTest, TheBannerIsTheLatestCurrentNoticeForThisComputersCountry) {
  bench.now = t0;
  const auto m = bench.make();
  // Among the notices that are current and fit the country, the one with the latest start wins. An
  // end equal to the present is already over, and a start one second ahead has not come, so the
  // last two never show.
  m->setBroadcasts({
      notice("everywhere", t0.addDays(-2), t0.addDays(1)),
      notice("de-only", t0.addDays(-1), t0.addDays(1), {u"DE"_s}),
      notice("ended-now", t0.addDays(-1), t0),
      notice("starts-later", t0.addSecs(1), t0.addDays(1)),
  });
  // No country known yet: only the notice for every country.
  EXPECT_EQ(bannerId(*m), u"everywhere"_s);

  int changes = 0;
  QObject::connect(m.get(), &AppModel::bannerChanged, [&] { ++changes; });
  bench.defaults->set(core::keys::clientCountry, u"DE"_s);
  // DE lets in the notice that started a day ago, which beats the one from two days ago.
  m->setClientCountry(u"DE"_s);
  EXPECT_EQ(bannerId(*m), u"de-only"_s);
  EXPECT_EQ(changes, 1);

  // Closing the front notice brings back the next one that fits, and its id goes to the defaults.
  m->dismissBroadcast(u"de-only"_s);
  EXPECT_EQ(bannerId(*m), u"everywhere"_s);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(bench.defaults->get(core::keys::broadcastsDismissed), QStringList{u"de-only"_s});
}

TEST_F(BroadcastsTest, AClosedNoticeStaysClosedAfterARestartAndARefetch) {
  // The clock stays where the bench puts it. That must be within a day of t0, or b-1 would not be
  // current.
  served = QList<core::Broadcast>{notice("b-1", t0.addDays(-1), t0.addDays(1)),
                                  notice("b-2", t0.addDays(-2), t0.addDays(1))};
  {
    const auto m = bench.make();
    QCoro::waitFor(m->loadBroadcasts());
    EXPECT_EQ(bannerId(*m), u"b-1"_s);
    m->dismissBroadcast(u"b-1"_s);
  }
  // The new model reads the closed ids and the notices from the defaults, so the banner is right
  // before any fetch.
  const auto m = bench.make();
  EXPECT_EQ(m->dismissedBroadcasts(), QSet<QString>{u"b-1"_s});
  EXPECT_EQ(bannerId(*m), u"b-2"_s);
  QCoro::waitFor(m->loadBroadcasts());
  // The second fetch went out with the clock unmoved: the hour is not carried over to another run.
  EXPECT_EQ(bench.service.count(kPath), 2);
  EXPECT_EQ(bannerId(*m), u"b-2"_s);
}

TEST_F(BroadcastsTest, TheBannerTellsItsWatchersWhenTheClockOpensOrClosesANotice) {
  bench.now = t0;
  const auto m = bench.make();
  int changes = 0;
  QObject::connect(m.get(), &AppModel::bannerChanged, [&] { ++changes; });
  // Nothing is current yet, but the new list still raises the signal once.
  m->setBroadcasts({notice("soon", t0.addMSecs(40), t0.addMSecs(80))});
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(m->banner());

  // The model waits in real time but judges by the bench's clock. The clock is therefore moved
  // first, so that the notice is found open when the wait ends.
  bench.now = t0.addMSecs(40);
  ASSERT_TRUE(testing::spinUntil([&] { return changes == 2; }));
  EXPECT_EQ(bannerId(*m), u"soon"_s);

  // The end is exclusive: at 80 ms the notice is already closed.
  bench.now = t0.addMSecs(80);
  ASSERT_TRUE(testing::spinUntil([&] { return changes == 3; }));
  EXPECT_FALSE(m->banner());
  // Longer than both waits, so a wait wrongly started again would show as a fourth change.
  testing::spinFor(std::chrono::milliseconds(100));  // nothing further to wait for
  EXPECT_EQ(changes, 3);
}

}  // namespace
}  // namespace model
