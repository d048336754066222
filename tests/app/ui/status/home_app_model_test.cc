// The home screen's decisions over the real application model: its reads reach the
// model's fields and its buttons reach the model's actions.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "core/l10n.h"
#include "ui/home/home_plan.h"
#include "ui/status/home_notices.h"
#include "ui/status/home_state.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using model::Conn;
using model::testing::drainEvents;
using model::testing::ModelBench;

class HomeOverAppModel : public ::testing::Test {
 protected:
  void SetUp() override { core::L10n::shared().setLang(u"en"_s); }
  ModelBench bench;
  std::unique_ptr<model::AppModel> m = bench.make();
};

TEST_F(HomeOverAppModel, TheStateReadsTheModelAndItsRetryConnects) {
  m->setConn(Conn::error(u"LOCATION_UNAVAILABLE"_s));
  const HomeState state(*m);
  EXPECT_EQ(state.sub, core::L(u"home.sub.retry"_s));
  ASSERT_TRUE(state.problem && state.problem->primary);
  EXPECT_EQ(state.problem->title, core::L(u"error.LOCATION_UNAVAILABLE.title"_s));
  bench.calls.clear();
  state.problem->primary->run();
  ASSERT_FALSE(bench.calls.empty());
  EXPECT_EQ(bench.calls[0].name, u"connectTo"_s);
  EXPECT_TRUE(bench.calls[0].args.isEmpty());  // the automatic choice: no row
  EXPECT_EQ(m->conn(), Conn::connecting());
}

TEST_F(HomeOverAppModel, NotNowPutsTheOfferAWeekAway) {
  m->setConn(Conn::connected());
  core::Location frankfurt;
  frankfurt.locationId = u"de-fra"_s;
  frankfurt.kind = u"normal"_s;
  m->setNormalTry(frankfurt);
  const auto card = HomeNotices::slot(HomeState(*m), *m);
  ASSERT_TRUE(card && card->secondary);
  card->secondary->run();
  EXPECT_FALSE(m->normalTry());
  EXPECT_EQ(m->tryNormalAfter(), bench.now.addSecs(604'800));
}

TEST_F(HomeOverAppModel, TheMigratedButtonTellsOfTheRequestOnce) {
  QSignalSpy requested(m.get(), &model::AppModel::openServerTypeChanged);
  for (int tap = 0; tap < 2; ++tap) {
    m->setServerNotice(model::ServerNotice::migrated());
    const auto notice = HomeNotices::serverNotice(*m);
    ASSERT_TRUE(notice && notice->primary);
    notice->primary->run();
    EXPECT_FALSE(m->serverNotice());
    EXPECT_EQ(m->path(), QList{model::Route::settings});
  }
  EXPECT_TRUE(m->openServerType());
  EXPECT_EQ(requested.count(), 1);
}

TEST_F(HomeOverAppModel, APlanTapWithoutAnEntitlementRefreshesOnTheNextTurn) {
  // Signed out, the fetch cannot succeed: its failure, flagged because no entitlement is
  // known, shows that the tap asked for one, and only on the next turn.
  HomePlan::tap(*m);
  EXPECT_FALSE(m->entitlementFailed());
  EXPECT_TRUE(model::testing::spinUntil([&] { return m->entitlementFailed(); }));
  EXPECT_FALSE(m->entitlement());
  EXPECT_TRUE(m->path().isEmpty());
}

}  // namespace
}  // namespace ui
