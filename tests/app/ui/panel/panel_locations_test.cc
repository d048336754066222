// The menu-bar panel's location list: which locations it lists and in what order, what each
// row shows and picks, the list's height, its rows kept in step with the model, and the
// refresh it runs on screen, dropped when it leaves.
#include "ui/panel/panel_locations.h"

#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QCoroTimer>
#include <QSignalSpy>
#include <QTimer>

#include "app/model/fakes.h"
#include "core/l10n.h"
#include "model/app_model.h"
#include "ui/panel/panel_controller.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using model::testing::ModelBench;
using model::testing::spinUntil;

// A key joins the id with the kind, so the same id under the other kind is a different key.
// Favourites, recents, latency and selection are all matched by this pair.
core::RowKey normal(const QString& id) { return {id, u"normal"_s}; }
core::RowKey stealth(const QString& id) { return {id, u"stealth"_s}; }

// Derives everything from the id: "cc-c" gives the English city "CC-C" and the country code "CC".
// The location is available, so its row is not shown as busy unless a test changes that.
core::Location place(const QString& id, const QString& kind = u"normal"_s) {
  core::Location l;
  l.locationId = id;
  l.kind = kind;
  l.city = core::LocalizedText{{u"en"_s, id.toUpper()}};
  l.countryCode = id.left(2).toUpper();
  l.available = true;
  l.load = 0.5;
  return l;
}

// Reads are plain fields the test sets; the refresh's calls are written down.
class FakePanelLocationsModel final : public model::PanelLocationsModel {
 public:
  QList<core::Location> locationsValue;
  // A key missing from this map is how an unmeasured location is expressed; there is no special
  // number for it.
  QMap<core::RowKey, int> latencyValue;
  QList<core::RowKey> favoritesValue;
  QList<core::RowKey> recentsValue;
  bool showRecentsValue = true;
  QString kindValue = u"normal"_s;
  // Empty means no location is chosen by hand, which is when the fastest row counts as selected.
  std::optional<core::RowKey> selectionValue;
  // "load", "loaded", "probe", in order.
  QStringList calls;
  // While running, a load waits for its timeout before it ends.
  QTimer loadGate;

  [[nodiscard]] const QList<core::Location>& locations() const override { return locationsValue; }
  // Filters by kind and keeps the order of the stored list. The cases about ties and unmeasured
  // locations rely on that order being carried through.
  [[nodiscard]] QList<core::Location> rows() const override {
    QList<core::Location> rows;
    for (const core::Location& l : locationsValue)
      if (l.kind == kindValue) rows.push_back(l);
    return rows;
  }
  [[nodiscard]] const QMap<core::RowKey, int>& latency() const override { return latencyValue; }
  [[nodiscard]] const QList<core::RowKey>& favorites() const override { return favoritesValue; }
  [[nodiscard]] const QList<core::RowKey>& recents() const override { return recentsValue; }
  [[nodiscard]] bool showRecents() const override { return showRecentsValue; }
  [[nodiscard]] QString effectiveKind() const override { return kindValue; }
  [[nodiscard]] std::optional<core::RowKey> selection() const override { return selectionValue; }
  // The first entry is written before any wait and the second after it, so a test can tell a load
  // that began from one that ended. A forced load is logged under another word, so a test
  // expecting "load" also checks that the refresh does not force.
  QCoro::Task<> loadLocations(bool force) override {
    calls.push_back(force ? u"load force"_s : u"load"_s);
    // With the gate stopped the load ends without suspending. Loads begun while it runs all wait
    // for the same timeout, which lets two runs overlap.
    if (loadGate.isActive()) co_await qCoro(loadGate).waitForTimeout();
    calls.push_back(u"loaded"_s);
  }
  QCoro::Task<> probeLatency() override {
    calls.push_back(u"probe"_s);
    co_return;
  }
};

// Country names in English, and none for "XX".
class FakeRegionNames final : public core::RegionNames {
 public:
  // The locale is ignored here, so these names stay English in every language; the test of
  // localized country names uses the platform's names instead. The empty answer for "XX" drives
  // the fallback to the bare code.
  [[nodiscard]] std::optional<QString> name(const QString& code,
                                            const QString& /*locale*/) const override {
    if (code == u"XX") return std::nullopt;
    return u"country "_s + code;
  }
};

// Puts the kind beside the id, as in "aa-a/normal", so a row of the wrong kind fails the
// comparison even when its id is right.
QStringList ids(const QList<core::Location>& locations) {
  QStringList out;
  for (const core::Location& l : locations) out << l.locationId + u'/' + l.kind;
  return out;
}

class PanelLocationsTest : public ::testing::Test {
 protected:
  // The language is shared by the whole process and several tests switch it. Setting it both
  // before and after keeps one test's choice from reaching the next, also when a failed assertion
  // ends the test early.
  void SetUp() override { core::L10n::shared().setLang(u"en"_s); }
  void TearDown() override { core::L10n::shared().setLang(u"en"_s); }

  FakePanelLocationsModel model;
  FakeRegionNames names;
};

// Order is built in three groups, each location landing in the first that claims it. With
// favourites cc, aa and recents aa, ee, the repeat of aa is dropped, giving cc, aa, ee; the rest
// follow by latency, dd at 10 before bb at 30.
TEST_F(PanelLocationsTest, RowsListFavouritesThenRecentsThenTheRestByLatency) {
  // In the service's order: a b c d e of the normal kind, s of the stealth kind.
  const QList<core::Location> all{place(u"aa-a"_s), place(u"bb-b"_s),
                                  place(u"cc-c"_s), place(u"dd-d"_s),
                                  place(u"ee-e"_s), place(u"ss-s"_s, u"stealth"_s)};
  struct Case {
    const char* name;
    QList<core::RowKey> favorites;
    QList<core::RowKey> recents;
    bool showRecents;
    QMap<core::RowKey, int> latency;
    QString kind;
    QStringList expected;
  };
  // By latency this reads dd, ee, bb, cc, aa, which differs from the service's order, so a list
  // left unsorted cannot pass by accident.
  const QMap<core::RowKey, int> measured{{normal(u"aa-a"_s), 90},
                                         {normal(u"bb-b"_s), 30},
                                         {normal(u"cc-c"_s), 60},
                                         {normal(u"dd-d"_s), 10},
                                         {normal(u"ee-e"_s), 20}};
  const Case cases[] = {
      {"all by latency",
       {},
       {},
       true,
       measured,
       u"normal"_s,
       {u"dd-d/normal"_s, u"ee-e/normal"_s, u"bb-b/normal"_s, u"cc-c/normal"_s, u"aa-a/normal"_s}},
      {"a favourite above a faster location, recents in their order",
       {normal(u"aa-a"_s)},
       {normal(u"cc-c"_s), normal(u"bb-b"_s)},
       true,
       measured,
       u"normal"_s,
       {u"aa-a/normal"_s, u"cc-c/normal"_s, u"bb-b/normal"_s, u"dd-d/normal"_s, u"ee-e/normal"_s}},
      {"a favourite also recent is listed once, among favourites",
       {normal(u"cc-c"_s), normal(u"aa-a"_s)},
       {normal(u"aa-a"_s), normal(u"ee-e"_s)},
       true,
       measured,
       u"normal"_s,
       {u"cc-c/normal"_s, u"aa-a/normal"_s, u"ee-e/normal"_s, u"dd-d/normal"_s, u"bb-b/normal"_s}},
      {"recents off take their latency place",
       {},
       {normal(u"aa-a"_s), normal(u"cc-c"_s)},
       false,
       measured,
       u"normal"_s,
       {u"dd-d/normal"_s, u"ee-e/normal"_s, u"bb-b/normal"_s, u"cc-c/normal"_s, u"aa-a/normal"_s}},
      {"other-kind and unknown favourites and recents are absent",
       {stealth(u"ss-s"_s), normal(u"gone"_s), normal(u"bb-b"_s)},
       {stealth(u"ss-s"_s), normal(u"old"_s)},
       true,
       measured,
       u"normal"_s,
       {u"bb-b/normal"_s, u"dd-d/normal"_s, u"ee-e/normal"_s, u"cc-c/normal"_s, u"aa-a/normal"_s}},
      {"unmeasured after measured, in list order",
       {},
       {},
       true,
       {{normal(u"dd-d"_s), 50}, {normal(u"bb-b"_s), 70}},
       u"normal"_s,
       {u"dd-d/normal"_s, u"bb-b/normal"_s, u"aa-a/normal"_s, u"cc-c/normal"_s, u"ee-e/normal"_s}},
      {"ties keep list order",
       {},
       {},
       true,
       {{normal(u"ee-e"_s), 40},
        {normal(u"bb-b"_s), 40},
        {normal(u"dd-d"_s), 40},
        {normal(u"aa-a"_s), 5}},
       u"normal"_s,
       {u"aa-a/normal"_s, u"bb-b/normal"_s, u"dd-d/normal"_s, u"ee-e/normal"_s, u"cc-c/normal"_s}},
      {"the other kind replaces the whole list",
       {normal(u"aa-a"_s)},
       {normal(u"bb-b"_s)},
       true,
       measured,
       u"stealth"_s,
       {u"ss-s/stealth"_s}},
  };
  // The locations stay the same for all cases; only the settings around them vary.
  model.locationsValue = all;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites all five inputs, so nothing is carried over from the case before.
    model.favoritesValue = c.favorites;
    model.recentsValue = c.recents;
    model.showRecentsValue = c.showRecents;
    model.latencyValue = c.latency;
    model.kindValue = c.kind;
    EXPECT_EQ(ids(PanelLocations::rows(model)), c.expected);
  }
}

// Both entries share id and kind and differ only in city. The favourite resolves to the first, and
// the second must not come back among the remaining rows, hence exactly one row.
TEST_F(PanelLocationsTest, AKeyTakesTheFirstLocationTheServiceListsUnderIt) {
  core::Location first = place(u"aa-a"_s);
  core::Location twin = first;
  twin.city = core::LocalizedText{{u"en"_s, u"Twin"_s}};
  model.locationsValue = {first, twin};
  model.favoritesValue = {normal(u"aa-a"_s)};
  const QList<core::Location> rows = PanelLocations::rows(model);
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.front(), first);
}

// The count leaves out the fastest row, which is there even at zero: 46, plus 36 for each
// location, so four give 46 + 144 = 190. From five on the height stays at 208, half a row more
// than four. The largest count shows that the limit must apply before multiplying, or the product
// would overflow.
TEST(PanelLocationsHeight, EveryRowUpToFourLocationsThenAFixedHeight) {
  const std::pair<qsizetype, int> cases[] = {
      {0, 46},  {1, 82},        {2, 118},
      {3, 154}, {4, 190},       {5, 208},
      {9, 208}, {1000000, 208}, {std::numeric_limits<qsizetype>::max(), 208}};
  for (const auto& [count, height] : cases) {
    SCOPED_TRACE(count);
    EXPECT_EQ(PanelLocations::height(count), height);
  }
}

TEST_F(PanelLocationsTest, TheFastestRowNamesTheAutomaticChoiceAndIsSelectedWithoutOne) {
  // No locations yet: no detail; selected while nothing is.
  PanelLocationRow row = PanelLocations::fastestRow(model);
  // With no location to name, the optional parts stay empty, and the label is the title alone with
  // no trailing comma.
  EXPECT_EQ(row.title, u"Fastest location"_s);
  EXPECT_EQ(row.detail, std::nullopt);
  EXPECT_EQ(row.code, std::nullopt);
  EXPECT_EQ(row.trailing, std::nullopt);
  EXPECT_FALSE(row.measured);
  EXPECT_FALSE(row.favorite);
  EXPECT_TRUE(row.selected);
  // The empty key is what a tap on this row hands to the pick, meaning the automatic choice.
  EXPECT_EQ(row.key, std::nullopt);
  EXPECT_EQ(row.label(), u"Fastest location"_s);

  // The recommended location with the lowest latency, by its city.
  core::Location slow = place(u"aa-a"_s);
  slow.recommended = true;
  core::Location quick = place(u"bb-b"_s);
  quick.recommended = true;
  quick.city = core::LocalizedText{{u"en"_s, u"Quick"_s}, {u"fa"_s, u"سریع"_s}};
  model.locationsValue = {slow, quick, place(u"cc-c"_s)};
  // Both measured locations are recommended, so latency decides: bb at 20 beats aa at 80.
  model.latencyValue = {{normal(u"aa-a"_s), 80}, {normal(u"bb-b"_s), 20}};
  // Choosing any location by hand takes the selection off the fastest row, while its detail still
  // names the automatic choice.
  model.selectionValue = normal(u"cc-c"_s);
  row = PanelLocations::fastestRow(model);
  EXPECT_EQ(row.detail, u"Quick"_s);
  EXPECT_FALSE(row.selected);
  EXPECT_EQ(row.label(), u"Fastest location, Quick"_s);
  core::L10n::shared().setLang(u"fa"_s);
  // The row is a value built for the language of the moment, so it has to be built again after the
  // switch; the earlier one keeps its English text.
  EXPECT_EQ(PanelLocations::fastestRow(model).detail, u"سریع"_s);
}

TEST_F(PanelLocationsTest, TrailingTextByMeasurementAndAvailability) {
  // Availability is looked at before latency: a busy location shows the word even when a number is
  // known. An available one without a number shows nothing, yet still has its measured flag set,
  // since that flag follows availability alone.
  struct Case {
    const char* name;
    bool available;
    std::optional<int> ms;
    std::optional<QString> trailing;
  };
  // The escapes are the Unicode left-to-right isolate and its end mark. They keep the number
  // before its unit when the surrounding text runs right to left.
  const Case cases[] = {
      {"measured and available", true, 24, u"\u206624 ms\u2069"_s},
      {"unmeasured", true, std::nullopt, std::nullopt},
      {"unavailable though measured", false, 24, u"Busy"_s},
      {"unavailable and unmeasured", false, std::nullopt, u"Busy"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core::Location l = place(u"nl-ams"_s);
    l.available = c.available;
    // Cleared first, since the same id is used in every case and an earlier 24 would make the
    // unmeasured ones look measured.
    model.latencyValue.clear();
    if (c.ms) model.latencyValue.insert(l.id(), *c.ms);
    const PanelLocationRow row = PanelLocations::locationRow(l, model, names);
    EXPECT_EQ(row.trailing, c.trailing);
    // Fixed-width digits go with the latency, never with the busy word.
    EXPECT_EQ(row.measured, c.available);
  }
  // Persian digits, still isolated left to right.
  core::L10n::shared().setLang(u"fa"_s);
  model.latencyValue = {{normal(u"nl-ams"_s), 24}};
  const QString persian =
      PanelLocations::locationRow(place(u"nl-ams"_s), model, names).trailing.value_or(QString());
  // A missing trailing text was turned into an empty string, so it fails these checks instead of
  // being read from an empty optional.
  EXPECT_TRUE(persian.startsWith(u'\u2066')) << persian.toStdString();
  EXPECT_TRUE(persian.endsWith(u"۲۴ میلی‌ثانیه\u2069"_s)) << persian.toStdString();
}

TEST_F(PanelLocationsTest, ALocationRowShowsItsCityCountryStarAndSelection) {
  core::Location l = place(u"nl-ams"_s);
  // Markup in the city checks that the row neither strips nor escapes it.
  l.city = core::LocalizedText{{u"en"_s, u"<b>x</b>"_s}};
  model.latencyValue = {{l.id(), 31}};
  model.favoritesValue = {l.id()};
  model.selectionValue = l.id();
  PanelLocationRow row = PanelLocations::locationRow(l, model, names);
  EXPECT_EQ(row.code, u"NL"_s);
  // Text from the service as it came.
  EXPECT_EQ(row.title, u"<b>x</b>"_s);
  EXPECT_EQ(row.detail, u"country NL"_s);
  EXPECT_TRUE(row.favorite);
  EXPECT_TRUE(row.selected);
  EXPECT_EQ(row.key, l.id());
  // The label joins title, detail and trailing text with commas and leaves out the code, the star
  // and the selection.
  EXPECT_EQ(row.label(), u"<b>x</b>, country NL, \u206631 ms\u2069"_s);

  // Selected only when the kind matches too; the code when there is no country name.
  model.selectionValue = stealth(u"nl-ams"_s);
  model.favoritesValue = {stealth(u"nl-ams"_s)};
  l.countryCode = u"XX"_s;
  row = PanelLocations::locationRow(l, model, names);
  EXPECT_FALSE(row.selected);
  EXPECT_FALSE(row.favorite);
  EXPECT_EQ(row.detail, u"XX"_s);

  // The city in the interface language, else English, else empty.
  l.city = core::LocalizedText{{u"en"_s, u"Amsterdam"_s}, {u"fa"_s, u"آمستردام"_s}};
  core::L10n::shared().setLang(u"fa"_s);
  EXPECT_EQ(PanelLocations::locationRow(l, model, names).title, u"آمستردام"_s);
  // The city has no Russian text, so the English one is used.
  core::L10n::shared().setLang(u"ru"_s);
  EXPECT_EQ(PanelLocations::locationRow(l, model, names).title, u"Amsterdam"_s);
  // Neither the current Russian nor English is present now. The title is empty rather than
  // borrowed from whichever language happens to be there.
  l.city = core::LocalizedText{{u"de"_s, u"Amsterdam"_s}};
  EXPECT_EQ(PanelLocations::locationRow(l, model, names).title, QString());
}

TEST_F(PanelLocationsTest, CountryNamesComeFromTheInterfaceLocale) {
  const core::Location de = place(u"de-fra"_s);
  // Real platform names are used here, because the fake ignores the locale and could not show that
  // the interface language is passed on.
  const core::RegionNames& icu = core::RegionNames::platform();
  EXPECT_EQ(PanelLocations::locationRow(de, model, icu).detail, u"Germany"_s);
  core::L10n::shared().setLang(u"fa"_s);
  EXPECT_EQ(PanelLocations::locationRow(de, model, icu).detail, u"آلمان"_s);
}

TEST_F(PanelLocationsTest, TheListKeepsItsRowsInStepAndHandsTapsToThePick) {
  PanelLocationList list;
  // Checks the item model's rules on every change the list makes, such as signals matching the
  // rows, and aborts the test at the first breach.
  QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // The element is optional because an empty key is a pick in its own right; a plain key could not
  // record a tap on the fastest row.
  std::vector<std::optional<core::RowKey>> picks;
  list.setPick([&picks](std::optional<core::RowKey> key) { picks.push_back(std::move(key)); });
  list.setRegionNames(names);

  // Without a model nothing is listed.
  EXPECT_EQ(list.rowCount(), 0);
  list.setPort(&model);
  // The single row is the fastest one, present even before any location is known.
  ASSERT_EQ(list.rowCount(), 1);
  EXPECT_EQ(list.viewHeight(), 46);

  model.locationsValue = {place(u"aa-a"_s), place(u"bb-b"_s), place(u"cc-c"_s)};
  // Created after the first fill, so it counts only the changes from here on.
  QSignalSpy height(&list, &PanelLocationList::viewHeightChanged);
  // The fake has no way to announce changes, so each change to its fields needs a refresh by hand
  // before the list shows it.
  list.refresh();
  EXPECT_EQ(list.rowCount(), 4);
  EXPECT_EQ(list.viewHeight(), 154);
  EXPECT_EQ(height.count(), 1);

  // A latency result reorders by moves; no row is removed and inserted again.
  QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
  QSignalSpy moved(&list, &QAbstractItemModel::rowsMoved);
  QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
  // Nothing was measured before, so the order was aa, bb, cc. This one number lifts cc from row 3
  // to row 1, just below the fastest row.
  model.latencyValue = {{normal(u"cc-c"_s), 12}};
  list.refresh();
  EXPECT_GE(moved.count(), 1);
  EXPECT_EQ(removed.count(), 0);
  EXPECT_EQ(reset.count(), 0);
  const QModelIndex first = list.index(1);
  EXPECT_EQ(list.data(first, PanelLocationList::TitleRole), u"CC-C"_s);
  EXPECT_EQ(list.data(first, PanelLocationList::TrailingRole), u"\u206612 ms\u2069"_s);
  EXPECT_EQ(list.data(first, PanelLocationList::FastestRole), false);
  EXPECT_EQ(list.data(list.index(0), PanelLocationList::FastestRole), true);
  // Still one: reordering leaves the number of rows and so the height unchanged, and no second
  // signal is sent.
  EXPECT_EQ(height.count(), 1);

  list.tap(0);
  list.tap(1);
  list.tap(7);  // past the end: nothing
  // Two picks from three taps, as the one past the end must not reach the callback.
  ASSERT_EQ(picks.size(), 2u);
  EXPECT_EQ(picks[0], std::nullopt);
  EXPECT_EQ(picks[1], normal(u"cc-c"_s));

  // The other kind replaces the list.
  model.kindValue = u"stealth"_s;
  list.refresh();
  // None of the three places is of the stealth kind, so only the fastest row remains.
  EXPECT_EQ(list.rowCount(), 1);
  EXPECT_EQ(list.viewHeight(), 46);
}

TEST_F(PanelLocationsTest, AListGivenNoModelAfterAFixtureListsNothing) {
  PanelLocationList list;
  list.setRegionNames(names);
  model.locationsValue = {place(u"aa-a"_s), place(u"bb-b"_s)};
  list.setPort(&model);
  ASSERT_EQ(list.rowCount(), 3);

  QSignalSpy height(&list, &PanelLocationList::viewHeightChanged);
  // Giving no application model also lets go of the port set earlier, and even the fastest row
  // disappears.
  list.setModel(nullptr);
  EXPECT_EQ(list.rowCount(), 0);
  EXPECT_EQ(height.count(), 1);
  // The fixture is no longer read.
  model.locationsValue.push_back(place(u"cc-c"_s));
  // A refresh with nothing to read must leave the list empty rather than bring back the fixture's
  // rows.
  list.refresh();
  EXPECT_EQ(list.rowCount(), 0);
}

TEST_F(PanelLocationsTest, TheRefreshLoadsThenProbesAndIsDroppedOnLeave) {
  PanelLocationList list;
  list.setPort(&model);
  list.appear();
  // The steps may need the event loop, so the test turns it until all three are written down.
  ASSERT_TRUE(spinUntil([&] { return model.calls.size() == 3; }));
  EXPECT_EQ(model.calls, (QStringList{u"load"_s, u"loaded"_s, u"probe"_s}));

  // Left while the load is still under way: no probe after it.
  model.calls.clear();
  model.loadGate.setSingleShot(true);
  // The gate must be running before the list appears, because the load looks at it only once, on
  // its way in.
  model.loadGate.start(20);
  list.appear();
  list.leave();
  // Leaving does not stop the load itself, which still logs its end; what is dropped is the step
  // after it.
  ASSERT_TRUE(spinUntil([&] { return model.calls.size() == 2; }));
  // A probe that wrongly followed would come after the load ended, so the loop gets extra time for
  // it to show up.
  model::testing::spinFor(std::chrono::milliseconds(30));
  EXPECT_EQ(model.calls, (QStringList{u"load"_s, u"loaded"_s}));

  // Shown again before the first run ended: only the newest run probes.
  model.calls.clear();
  // The gate is still single-shot from before. Both loads wait on this one timeout and end close
  // together, leaving the list to tell the newest run from the older one.
  model.loadGate.start(20);
  list.appear();
  list.appear();
  ASSERT_TRUE(spinUntil([&] { return model.calls.count(u"probe"_s) == 1; }));
  model::testing::spinFor(std::chrono::milliseconds(30));
  EXPECT_EQ(model.calls.count(u"loaded"_s), 2);
  EXPECT_EQ(model.calls.count(u"probe"_s), 1);
  // With both loads ended and the probe last, no load finishes after it.
  EXPECT_EQ(model.calls.back(), u"probe"_s);
}

// The fake outlives the list, so the load still resumes and logs its end. The run must then notice
// that its list is gone and neither touch it nor probe.
TEST_F(PanelLocationsTest, AListGoneDuringTheLoadTakesNoFurtherStep) {
  auto list = std::make_unique<PanelLocationList>();
  list->setPort(&model);
  model.loadGate.setSingleShot(true);
  model.loadGate.start(20);
  list->appear();
  list.reset();
  ASSERT_TRUE(spinUntil([&] { return model.calls.size() == 2; }));
  model::testing::spinFor(std::chrono::milliseconds(30));
  EXPECT_EQ(model.calls, (QStringList{u"load"_s, u"loaded"_s}));
}

// The list over the application model: it follows the model's changes by itself, and a tap
// goes through the panel's pick into the model's selection.
class PanelLocationsAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::L10n::shared().setLang(u"en"_s);
    // The answer is set before the model is made, so requests sent during its creation get it too.
    // Status 304 means not modified and brings no new data to disturb what the test sets.
    bench.service.answer = [](const api::fake::Call&) { return api::fake::answer(304); };
    bench.instantService = true;
    app = bench.make();
    panel.setModel(app.get());
  }

  // Members are destroyed in reverse order: the panel goes before the model it was given, and the
  // model before the bench that made it.
  ModelBench bench;
  std::unique_ptr<model::AppModel> app;
  PanelController panel;
};

TEST_F(PanelLocationsAppTest, FollowsTheModelAndPicksThroughThePanel) {
  PanelLocationList list;
  // Unlike a bare port, the application model is followed by the list itself, so no refresh is
  // called anywhere in this test.
  list.setModel(app.get());
  list.setPanel(&panel);
  EXPECT_EQ(list.rowCount(), 1);

  app->setLocations({place(u"aa-a"_s), place(u"bb-b"_s), place(u"ss-s"_s, u"stealth"_s)});
  // The fastest row and the two normal places; the stealth one is filtered out.
  ASSERT_EQ(list.rowCount(), 3);
  app->setLatency({{normal(u"bb-b"_s), 15}});
  EXPECT_EQ(list.rows().at(1).key, normal(u"bb-b"_s));
  app->setFavorites({normal(u"aa-a"_s)});
  // aa has no latency but moves above bb, measured at 15, because favourites come first. That puts
  // bb at row 2 for the tap below.
  EXPECT_EQ(list.rows().at(1).key, normal(u"aa-a"_s));
  EXPECT_TRUE(list.rows().at(1).favorite);
  EXPECT_TRUE(list.rows().at(0).selected);

  list.tap(2);
  // The tap is passed to the panel, which writes the model's selection; the list then marks its
  // rows from the model's change.
  EXPECT_EQ(app->selection(), normal(u"bb-b"_s));
  EXPECT_TRUE(list.rows().at(2).selected);
  EXPECT_FALSE(list.rows().at(0).selected);
  list.tap(0);
  // The fastest row's empty key clears the selection, returning to the automatic choice.
  EXPECT_EQ(app->selection(), std::nullopt);
  EXPECT_TRUE(list.rows().at(0).selected);

  // The interface language rewrites the rows.
  core::L10n::shared().setLang(u"fa"_s);
  EXPECT_EQ(list.rows().at(0).title, core::L(u"picker.fastest.title"_s));
  // Comparing with the English text as well proves that the language really changed; the check
  // above would also hold if both sides had stayed English.
  EXPECT_NE(list.rows().at(0).title, u"Fastest location"_s);
  // This fixture only sets the language at the start, so the test puts the shared value back
  // itself.
  core::L10n::shared().setLang(u"en"_s);
}

}  // namespace
}  // namespace ui
