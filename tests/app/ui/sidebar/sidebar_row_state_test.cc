// A location row and the fastest entry over the application model: the chosen mark, the
// favourite and its toggle, the latency and its pause while the tunnel is up, the spoken
// texts of a busy file-sharing location, a key no longer listed, and the fastest entry's
// selection, line and latency.
#include "ui/sidebar/sidebar_row_state.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "app/ui/sidebar/sidebar_fake.h"
#include "core/l10n.h"
#include "ui/sidebar/sidebar_sections.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using model::Conn;
using model::testing::ModelBench;
using testing::normal;

// Both states watch one application model, so a change made through m is read back from row and
// fastest with no refresh call in between. The row starts on the key nl-ams of kind normal, and
// tests move it by setting either half of that key.
class SidebarRowState : public ::testing::Test {
 protected:
  void SetUp() override {
    core::L10n::shared().setLang(u"en"_s);
    m->setLocations(testing::fixtureRows());
    row.setRegionNames(names);
    row.setModel(m.get());
    row.setLocationId(u"nl-ams"_s);
    row.setLocationKind(u"normal"_s);
    fastest.setRegionNames(names);
    fastest.setModel(m.get());
  }
  // The localisation object is shared by the whole program, and one test here ends in Persian;
  // without this the tests that run later would read Persian texts.
  void TearDown() override { core::L10n::shared().setLang(u"en"_s); }

  // Members are destroyed in reverse order, so row and fastest go before the model and the region
  // names they were given. Keep these two declared last.
  testing::FakeRegionNames names;
  ModelBench bench;
  std::unique_ptr<model::AppModel> m = bench.make();
  SidebarLocationState row;
  SidebarFastestState fastest;
};

TEST_F(SidebarRowState, ReadsTheLocationItNames) {
  EXPECT_TRUE(row.found());
  EXPECT_EQ(row.city(), u"Amsterdam"_s);
  EXPECT_EQ(row.country(), u"Netherlands"_s);
  EXPECT_EQ(row.countryCode(), u"NL"_s);
  EXPECT_FALSE(row.chosen());
  EXPECT_FALSE(row.favorite());
  // An invalid QVariant means not measured, which keeps it apart from a measured number; the label
  // then ends in the noLatency text.
  EXPECT_FALSE(row.latency().isValid());
  EXPECT_EQ(row.favoriteText(), u"Add to favourites"_s);
  EXPECT_EQ(row.label(), u"Amsterdam, Netherlands, load 0 percent, "_s +
                             core::L(u"picker.row.a11y.noLatency"_s));

  // The row gets no new key or locations here: its names are looked up for the current language
  // when read.
  core::L10n::shared().setLang(u"fa"_s);
  EXPECT_EQ(row.city(), u"آمستردام"_s);
  EXPECT_EQ(row.country(), u"هلند"_s);
}

TEST_F(SidebarRowState, AKeyNoLongerListedDrawsNothingAndTogglesNothing) {
  row.setLocationId(u"gone"_s);
  EXPECT_FALSE(row.found());
  // Texts turn empty once the key finds nothing, rather than keeping those of Amsterdam, the row
  // shown before.
  EXPECT_EQ(row.city(), QString());
  EXPECT_EQ(row.label(), QString());
  EXPECT_EQ(row.tooltip(), QString());
  // A stealth row of the same id is another location.
  row.setLocationId(u"nl-ams"_s);
  row.setLocationKind(u"stealth"_s);
  EXPECT_FALSE(row.found());
}

TEST_F(SidebarRowState, TheChosenMarkFollowsTheSelectionOfTheKindInForce) {
  QSignalSpy changed(&row, &SidebarRowWatch::changed);
  m->setSelections({{u"normal"_s, normal("nl-ams")}});
  // At least one signal is required, not exactly one, so a single model change may notify more
  // than once.
  EXPECT_GE(changed.count(), 1);
  EXPECT_TRUE(row.chosen());
  EXPECT_FALSE(fastest.selected());

  // The same id chosen among stealth locations is not this row.
  m->setSelections({{u"stealth"_s, {u"nl-ams"_s, u"stealth"_s}}});
  EXPECT_FALSE(row.chosen());
  // The new selections hold no entry for normal, the kind in force, so the choice falls back to
  // the fastest entry.
  EXPECT_TRUE(fastest.selected());
}

TEST_F(SidebarRowState, TheFavouriteTogglesAndRenamesItsAction) {
  QSignalSpy changed(&row, &SidebarRowWatch::changed);
  row.toggleFavorite();
  // The toggle writes to the model's favourites under the full key, id and kind, and the row's own
  // flag and action text follow from there.
  EXPECT_EQ(m->favorites(), QList<core::RowKey>{normal("nl-ams")});
  EXPECT_TRUE(row.favorite());
  EXPECT_EQ(row.favoriteText(), u"Remove from favourites"_s);
  EXPECT_GE(changed.count(), 1);
  row.toggleFavorite();
  EXPECT_TRUE(m->favorites().isEmpty());
  EXPECT_FALSE(row.favorite());
}

TEST_F(SidebarRowState, TheLatencyIsPausedOnlyWhileTheTunnelIsUp) {
  m->setLatency({{normal("nl-ams"), 42}});
  EXPECT_EQ(row.latency(), QVariant(42));
  EXPECT_EQ(row.label(), u"Amsterdam, Netherlands, load 0 percent, "_s +
                             core::L(u"unit.ms"_s, {{u"value"_s, u"42"_s}}));
  const struct {
    Conn conn;
    bool paused;
  } cases[] = {{Conn::disconnected(), false},  {Conn::connecting(), false},
               {Conn::connected(), true},      {Conn::reasserting(), true},
               {Conn::disconnecting(), false}, {Conn::error(u"x"_s), false}};
  for (const auto& c : cases) {
    m->setConn(c.conn);
    // The loop has no trace, so the printed kind tells which case failed.
    EXPECT_EQ(row.paused(), c.paused) << static_cast<int>(c.conn.kind());
  }
}

TEST_F(SidebarRowState, BusyAndFileSharingAreSaidAndShown) {
  auto rows = testing::fixtureRows();
  rows[1].available = false;
  rows[1].p2p = true;
  // 0.876 is spoken as 87 percent: the fraction is cut off, where rounding would give 88.
  rows[1].load = 0.876;
  m->setLocations(rows);
  EXPECT_FALSE(row.available());
  EXPECT_TRUE(row.p2p());
  EXPECT_EQ(row.level(), 3);
  // The spoken value joins its parts with a comma, the tooltip with a middle dot.
  EXPECT_EQ(row.value(), u"Busy, File sharing allowed"_s);
  EXPECT_EQ(row.tooltip(), u"Busy · File sharing allowed"_s);
  EXPECT_TRUE(row.label().contains(u"load 87 percent"_s)) << row.label().toStdString();
}

TEST_F(SidebarRowState, TheFastestEntryNamesItsPickAndShowsItsLatencyOnceMeasured) {
  EXPECT_TRUE(fastest.selected());
  const std::optional<core::Location> pick = fastest.pick();
  ASSERT_TRUE(pick.has_value());
  // The expected line is built from the pick itself, so the test does not depend on which fixture
  // location is picked.
  EXPECT_EQ(fastest.line(),
            core::L(u"picker.fastest.now"_s,
                    {{u"city"_s, pick->city.resolved(u"en"_s)},
                     {u"country"_s, ui::countryName(names, pick->countryCode, u"en_GB"_s)}}));
  EXPECT_FALSE(fastest.latency().isValid());

  const core::RowKey key{pick->locationId, pick->kind};
  // nl-rtm gets the lower figure, 3 against 17, to show that the entry reports its own pick's
  // latency and not the smallest one measured.
  m->setLatency({{key, 17}, {normal("nl-rtm"), 3}});
  // Checked first because 17 belongs to this key only; had the measurement moved the pick, the
  // next comparison would mean nothing.
  ASSERT_EQ(fastest.pick()->locationId, key.id);
  EXPECT_EQ(fastest.latency(), QVariant(17));
  // Never dimmed, and still shown while the tunnel is up.
  m->setConn(Conn::connected());
  EXPECT_EQ(fastest.latency(), QVariant(17));

  m->setLocations({});
  EXPECT_FALSE(fastest.pick().has_value());
  // With no location to name, the line falls back to the general text, and the latency goes with
  // the pick.
  EXPECT_EQ(fastest.line(), core::L(u"picker.fastest.body"_s));
  EXPECT_FALSE(fastest.latency().isValid());
}

}  // namespace
}  // namespace ui
