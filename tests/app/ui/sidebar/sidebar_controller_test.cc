// The sidebar's state and decisions without a window: where the keyboard cursor lands and
// stops, what a pick and a connect do in each connection state, and which keys are handled.
#include "ui/sidebar/sidebar_controller.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

#include "app/harness/qt_printers.h"
#include "app/ui/sidebar/sidebar_fake.h"
#include "core/l10n.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using model::Conn;
using testing::FakeRegionNames;
using testing::FakeSidebarModel;
using testing::normal;

// Drives a SidebarController through moves, queries, clicks and keys over a fake model, then
// compares its cursor, folds, focus and signals with the expected ones. A test writes the fake's
// fields, acts on the controller, and reads the result back either from the controller or from
// fake.calls, the ordered log of what reached the model. That log grows through a test, so steps
// that expect an exact list clear it first or count on nothing having been written. The language
// is shared by the whole process and is put back after each fixture test.
constexpr int kNone = Qt::NoModifier;

class SidebarTest : public ::testing::Test {
 protected:
  // The rows and names are in place before the port is set, so whatever the controller reads on
  // being given its port already finds the fixture.
  void SetUp() override {
    fake.rowsValue = testing::fixtureRows();
    sidebar.setRegionNames(names);
    sidebar.setPort(&fake);
  }
  // The language outlives the fixture. Left at "fa", it would reorder the countries for the next
  // test, since SetUp sets no language of its own.
  void TearDown() override { core::L10n::shared().setLang(u"en"_s); }

  // The cursor as text: "fastest", "recent nl-ams", "nl-ams", "country NL", "none".
  [[nodiscard]] QString cursor() const {
    // Recents, favourites and location rows can carry the same key, so the text names the kind for
    // the first two. Without it, us-nyc as a recent and us-nyc in the country list would look
    // alike.
    const std::optional<SidebarItem>& c = sidebar.cursor();
    if (!c) return u"none"_s;
    switch (c->kind) {
      case SidebarItem::Kind::fastest:
        return u"fastest"_s;
      case SidebarItem::Kind::recent:
        return u"recent "_s + c->key.id;
      case SidebarItem::Kind::favorite:
        return u"favorite "_s + c->key.id;
      case SidebarItem::Kind::location:
        return c->key.id;
      case SidebarItem::Kind::country:
        return u"country "_s + c->code;
    }
    // Reached only by a kind the switch does not list; the empty text then equals no cursor a test
    // expects.
    return {};
  }

  // The cursor after each of `steps` moves.
  QStringList walk(const QList<int>& steps) {
    QStringList out;
    for (const int step : steps) {
      // The cursor is recorded even when the move changed nothing, so a stop at either end shows
      // as a repeated entry.
      sidebar.move(step);
      out.push_back(cursor());
    }
    return out;
  }

  // The names and the fake are declared before the controller, so the controller is destroyed
  // first, while the fake it was pointed at still exists.
  FakeRegionNames names;
  FakeSidebarModel fake;
  SidebarController sidebar;
};

// The first press shows the anchor whatever its direction: with nl-rtm selected, both Down and Up
// land on nl-rtm, and the Down after that reaches us-nyc. Without a selection that has a visible
// row, the anchor is the fastest entry, and the next Down reaches de-fra, because Germany sorts
// first and its single city has no country row above it.
TEST_F(SidebarTest, TheFirstPressLandsOnTheAnchorWithoutStepping) {
  struct Case {
    const char* name;
    std::optional<core::RowKey> selection;
    QSet<QString> folded;
    int step;
    QStringList cursors;  // after the first press, then after a second Down
  };
  for (const Case& c : {
           Case{"selected row", normal("nl-rtm"), {}, +1, {u"nl-rtm"_s, u"us-nyc"_s}},
           Case{"selected row, Up first", normal("nl-rtm"), {}, -1, {u"nl-rtm"_s, u"us-nyc"_s}},
           Case{"no selection", std::nullopt, {}, +1, {u"fastest"_s, u"de-fra"_s}},
           // Its country folded away, the selection has no row: the first item.
           Case{"folded selection", normal("nl-rtm"), {u"NL"_s}, +1, {u"fastest"_s, u"de-fra"_s}},
           Case{"unlisted selection", normal("se-sto"), {}, +1, {u"fastest"_s, u"de-fra"_s}},
       }) {
    // Cursor and folds live in the controller, so each case needs a new one; a reused one would
    // already have a cursor and its next move would be a step.
    SidebarController fresh;
    fresh.setRegionNames(names);
    fresh.setPort(&fake);
    // Set after the port and with no refresh(), so the expected anchor relies on move() seeing the
    // selection as it is at that moment.
    fake.selectionValue = c.selection;
    for (const QString& code : c.folded) fresh.fold(code);
    fresh.move(c.step);
    QStringList seen;
    // Recents and favourites are empty in this test and no case ends on a country, so the key's id
    // alone identifies the items that are not the fastest entry.
    const auto show = [&] {
      const auto& item = fresh.cursor();
      if (!item) return u"none"_s;
      if (item->kind == SidebarItem::Kind::fastest) return u"fastest"_s;
      return item->key.id;
    };
    seen.push_back(show());
    EXPECT_TRUE(fresh.byKeyboard()) << c.name;
    fresh.move(+1);
    seen.push_back(show());
    EXPECT_EQ(seen, c.cursors) << c.name;
  }
}

// The list holds eight items: fastest, one recent, one favourite, de-fra, the NL country row, its
// two cities and us-nyc. Ten Downs therefore reach us-nyc on the eighth and repeat it twice. Going
// back, the seventh Up reaches the fastest entry and the eighth and ninth stay there, which is
// what mid(6) picks out.
TEST_F(SidebarTest, TheCursorRunsThroughEverySectionAndStopsAtBothEnds) {
  fake.recentsValue = {normal("us-nyc")};
  fake.favoritesValue = {normal("nl-ams")};
  const QStringList down = walk({+1, +1, +1, +1, +1, +1, +1, +1, +1, +1});
  EXPECT_EQ(down, (QStringList{u"fastest"_s, u"recent us-nyc"_s, u"favorite nl-ams"_s, u"de-fra"_s,
                               u"country NL"_s, u"nl-ams"_s, u"nl-rtm"_s, u"us-nyc"_s, u"us-nyc"_s,
                               u"us-nyc"_s}));
  const QStringList up = walk({-1, -1, -1, -1, -1, -1, -1, -1, -1});
  EXPECT_EQ(up.mid(6), (QStringList{u"fastest"_s, u"fastest"_s, u"fastest"_s}));
}

// With no rows even the fastest entry is not offered, so a move finds no item to land on. The
// cursor stays unset and the press does not count as keyboard use.
TEST_F(SidebarTest, NothingListedMovesNothing) {
  fake.rowsValue.clear();
  sidebar.move(+1);
  EXPECT_EQ(cursor(), u"none"_s);
  EXPECT_FALSE(sidebar.byKeyboard());
}

TEST_F(SidebarTest, AQueryPutsTheCursorOnTheFirstMatchAndABlankOneClearsIt) {
  QSignalSpy sections(&sidebar, &SidebarController::sectionsChanged);
  // Leading blanks do not take part in the match: "  rot" still finds Rotterdam.
  sidebar.setQuery(u"  rot"_s);
  EXPECT_EQ(cursor(), u"nl-rtm"_s);
  EXPECT_TRUE(sidebar.byKeyboard());
  // A lower bound, since the test fixes that the sections are announced as changed but not how
  // often.
  EXPECT_GE(sections.count(), 1);
  // A search without a match leaves no cursor rather than the previous one, so Return cannot act
  // on a row that is no longer listed.
  sidebar.setQuery(u"rotx"_s);
  EXPECT_EQ(cursor(), u"none"_s);
  // Rotterdam contains an "e" too, and the country order would put it ahead of New York. The
  // expected us-nyc comes first in fixtureRows(), so the first match here follows the model's row
  // order.
  sidebar.setQuery(u"e"_s);
  EXPECT_EQ(cursor(), u"us-nyc"_s);
  // A click shows the cursor as the pointer's; the next query change as the keyboard's.
  sidebar.click(SidebarItem::location(normal("de-fra")));
  EXPECT_FALSE(sidebar.byKeyboard());
  // Blanks alone count as no search, and the cursor is cleared instead of moving to the first item
  // of the full list.
  sidebar.setQuery(u" \t"_s);
  EXPECT_EQ(cursor(), u"none"_s);
  EXPECT_TRUE(sidebar.byKeyboard());
}

TEST_F(SidebarTest, AChangeOfTheKindInForceClearsTheCursorAndNothingElseDoes) {
  // Two moves, because the first one lands on the fastest entry and the second steps to de-fra.
  sidebar.move(+1);
  sidebar.move(+1);
  ASSERT_EQ(cursor(), u"de-fra"_s);
  // Reloads, recents and favourites leave it where it is.
  fake.favoritesValue = {normal("nl-ams")};
  // Writing a field of the fake tells the controller nothing; refresh() stands in for the model's
  // notice of a change.
  sidebar.refresh();
  EXPECT_EQ(cursor(), u"de-fra"_s);
  // The rows stay the same, so the cursor is lost to the change of kind alone and not to its row
  // disappearing.
  fake.kindValue = u"stealth"_s;
  sidebar.refresh();
  EXPECT_EQ(cursor(), u"none"_s);
  EXPECT_TRUE(sidebar.byKeyboard());
}

TEST_F(SidebarTest, AVanishedCursorIsStillActedOnAndTheNextArrowStartsFromTheAnchor) {
  fake.selectionValue = normal("us-nyc");
  sidebar.click(SidebarItem::location(normal("nl-rtm")));
  // The click has already written "select nl-rtm/normal"; clearing it leaves what Return causes.
  fake.calls.clear();
  sidebar.fold(u"NL"_s);
  // The cursor keeps its item although folding NL hid the row, so Return picks nl-rtm and taps the
  // ring as it would on a visible row.
  EXPECT_TRUE(sidebar.listKey(Qt::Key_Return, kNone, u"\r"_s));
  EXPECT_EQ(fake.calls, (QStringList{u"select nl-rtm/normal"_s, u"tapRing"_s}));
  // nl-rtm is selected now, but folded away: the anchor is the first item.
  sidebar.move(+1);
  EXPECT_EQ(cursor(), u"de-fra"_s);
}

// Each case runs one item through choose() and connect(). Picking what is already in use or being
// connected to does nothing on either path. Otherwise both select the item, and connect() also
// taps the ring in the disconnected, failed and disconnecting states. In the connected cases the
// select stands alone, as a tap there would ask for a disconnect.
TEST_F(SidebarTest, PickingAndConnectingFollowTheConnection) {
  const core::RowKey ams = normal("nl-ams");
  const core::RowKey rtm = normal("nl-rtm");
  // Only the location id and kind are filled in; they are what ties a result to a row.
  const auto result = [](const core::RowKey& row) {
    core::ConnectResult r;
    r.locationId = row.id;
    r.kind = row.kind;
    return r;
  };
  struct Case {
    const char* name;
    Conn conn;
    std::optional<core::RowKey> selection;
    std::optional<core::ConnectResult> result;
    // The row being connected to, which may differ from the result: in "connecting, target" there
    // is no result yet and the target alone makes the pick do nothing.
    std::optional<core::RowKey> target;
    // Separates two cases with no selection, result rtm and target rtm: when true, picking the
    // fastest entry does nothing; when false, it writes "select none".
    bool targetIsFastest;
    SidebarItem item;
    QStringList chose;      // choose() of the item's key
    QStringList connected;  // connect() of the item
  };
  const QStringList pickAms{u"select nl-ams/normal"_s};
  // The order counts: the selection must be in place before the ring is tapped.
  const QStringList pickAmsAndTap{u"select nl-ams/normal"_s, u"tapRing"_s};
  for (const Case& c : {
           Case{"disconnected",
                Conn::disconnected(),
                std::nullopt,
                {},
                {},
                false,
                SidebarItem::location(ams),
                pickAms,
                pickAmsAndTap},
           Case{"failed",
                Conn::error(u"MACHINE_FULL"_s),
                ams,
                {},
                {},
                false,
                SidebarItem::recent(ams),
                pickAms,
                pickAmsAndTap},
           // The ring's tap does nothing then; the pick still counts.
           Case{"disconnecting",
                Conn::disconnecting(),
                ams,
                result(ams),
                {},
                false,
                SidebarItem::favorite(ams),
                pickAms,
                pickAmsAndTap},
           // The location in use, picked again: nothing, and no disconnect.
           Case{"connected, in use",
                Conn::connected(),
                ams,
                result(ams),
                rtm,
                false,
                SidebarItem::location(ams),
                {},
                {}},
           Case{"connecting, target",
                Conn::connecting(),
                ams,
                {},
                ams,
                false,
                SidebarItem::location(ams),
                {},
                {}},
           Case{"reasserting, in use",
                Conn::reasserting(),
                ams,
                result(ams),
                {},
                false,
                SidebarItem::favorite(ams),
                {},
                {}},
           // Another location, or the selection not yet in use: the pick moves it.
           Case{"connected, other", Conn::connected(), rtm, result(rtm), rtm, false,
                SidebarItem::location(ams), pickAms, pickAms},
           Case{"connected, not in use", Conn::connected(), ams, result(rtm), ams, false,
                SidebarItem::location(ams), pickAms, pickAms},
           // The fastest entry while the fastest pick runs: nothing.
           Case{"connected, fastest",
                Conn::connected(),
                std::nullopt,
                result(rtm),
                rtm,
                true,
                SidebarItem::fastest(),
                {},
                {}},
           Case{"connected, fastest from a row",
                Conn::connected(),
                rtm,
                result(rtm),
                rtm,
                false,
                SidebarItem::fastest(),
                {u"select none"_s},
                {u"select none"_s}},
           Case{"connected, selection not fastest",
                Conn::connected(),
                std::nullopt,
                result(rtm),
                rtm,
                false,
                SidebarItem::fastest(),
                {u"select none"_s},
                {u"select none"_s}},
           Case{"disconnected, fastest",
                Conn::disconnected(),
                rtm,
                {},
                {},
                false,
                SidebarItem::fastest(),
                {u"select none"_s},
                {u"select none"_s, u"tapRing"_s}},
       }) {
    for (const bool viaConnect : {false, true}) {
      // All inputs are set again for each path because the fake's select() overwrites
      // selectionValue. In the "disconnected" case choose() leaves nl-ams selected, and connect()
      // would otherwise start from that instead of from no selection.
      fake.connValue = c.conn;
      fake.selectionValue = c.selection;
      fake.resultValue = c.result;
      fake.targetValue = c.target;
      fake.targetIsFastestValue = c.targetIsFastest;
      fake.calls.clear();
      if (viaConnect) {
        // The controller's own one-argument connect(), not the signal connection of QObject.
        sidebar.connect(c.item);
      } else {
        sidebar.choose(c.item.row());
      }
      // The whole log is compared, so an extra tapRing fails a case just as a missing select does.
      EXPECT_EQ(fake.calls, viaConnect ? c.connected : c.chose)
          << c.name << (viaConnect ? " (connect)" : " (choose)");
    }
  }
}

TEST_F(SidebarTest, ACountryFoldsOnConnectAndOnEachClick) {
  const SidebarItem nl = SidebarItem::country(u"NL"_s);
  // Connecting to a country folds it and sends nothing to the model; the empty call log further
  // down covers this step as well as the clicks.
  sidebar.connect(nl);
  EXPECT_EQ(sidebar.foldedCodes(), QStringList{u"NL"_s});
  // A double click: two clicks, the country's connect doing nothing more.
  sidebar.click(nl);
  EXPECT_EQ(sidebar.foldedCodes(), QStringList());
  sidebar.click(nl);
  EXPECT_EQ(sidebar.foldedCodes(), QStringList{u"NL"_s});
  EXPECT_EQ(fake.calls, QStringList());
  EXPECT_EQ(cursor(), u"country NL"_s);
  EXPECT_FALSE(sidebar.byKeyboard());
  EXPECT_EQ(sidebar.focus(), MacFocus::Value::list);
}

// The fake is disconnected by default, where connect() would add a tapRing. The click writes the
// select alone, so a single click picks without connecting.
TEST_F(SidebarTest, AClickPicksTheRowAndGivesTheListTheFocus) {
  sidebar.setFocus(MacFocus::Value::search);
  sidebar.click(SidebarItem::favorite(normal("de-fra")));
  EXPECT_EQ(cursor(), u"favorite de-fra"_s);
  EXPECT_EQ(sidebar.focus(), MacFocus::Value::list);
  EXPECT_EQ(fake.calls, QStringList{u"select de-fra/normal"_s});
  sidebar.click(SidebarItem::fastest());
  EXPECT_EQ(fake.calls.last(), u"select none"_s);
}

TEST_F(SidebarTest, SearchFieldKeys) {
  // Arrows belong to an input method while it composes.
  EXPECT_FALSE(sidebar.searchKey(Qt::Key_Down, true));
  EXPECT_EQ(cursor(), u"none"_s);
  EXPECT_TRUE(sidebar.searchKey(Qt::Key_Down, false));
  EXPECT_EQ(cursor(), u"fastest"_s);
  // This Down steps to de-fra, so the Up that follows has a row to come back from and ends on the
  // fastest entry.
  EXPECT_TRUE(sidebar.searchKey(Qt::Key_Down, false));
  EXPECT_TRUE(sidebar.searchKey(Qt::Key_Up, false));
  EXPECT_EQ(cursor(), u"fastest"_s);
  EXPECT_FALSE(sidebar.searchKey(Qt::Key_A, false));

  // Return without a search does nothing, even on a cursor.
  EXPECT_TRUE(sidebar.searchKey(Qt::Key_Return, false));
  EXPECT_EQ(fake.calls, QStringList());
  // A search without a match leaves no cursor, so Enter is again consumed with nothing to act on.
  sidebar.setQuery(u"nothing here"_s);
  EXPECT_TRUE(sidebar.searchKey(Qt::Key_Enter, false));
  EXPECT_EQ(fake.calls, QStringList());
  // With a search, on the cursor: the first match.
  sidebar.setQuery(u"am"_s);
  ASSERT_EQ(cursor(), u"nl-ams"_s);
  EXPECT_TRUE(sidebar.searchKey(Qt::Key_Return, false));
  EXPECT_EQ(fake.calls, (QStringList{u"select nl-ams/normal"_s, u"tapRing"_s}));

  // Escape clears the search, which clears the cursor, and hands the focus to the list.
  sidebar.setFocus(MacFocus::Value::search);
  EXPECT_TRUE(sidebar.searchKey(Qt::Key_Escape, false));
  EXPECT_EQ(sidebar.query(), QString());
  EXPECT_EQ(cursor(), u"none"_s);
  EXPECT_EQ(sidebar.focus(), MacFocus::Value::list);
}

TEST_F(SidebarTest, ListKeys) {
  // Return and the side arrows without a cursor are not the list's.
  EXPECT_FALSE(sidebar.listKey(Qt::Key_Return, kNone, u"\r"_s));
  EXPECT_FALSE(sidebar.listKey(Qt::Key_Left, kNone, {}));
  EXPECT_TRUE(sidebar.listKey(Qt::Key_Down, kNone, {}));
  EXPECT_TRUE(sidebar.listKey(Qt::Key_Down, kNone, {}));
  ASSERT_EQ(cursor(), u"de-fra"_s);
  // On a location row the side arrows have nothing to fold, so the key is passed on.
  EXPECT_FALSE(sidebar.listKey(Qt::Key_Right, kNone, {}));
  EXPECT_TRUE(sidebar.listKey(Qt::Key_Down, kNone, {}));
  ASSERT_EQ(cursor(), u"country NL"_s);
  // Both directions toggle; Return on the country folds it once.
  EXPECT_TRUE(sidebar.listKey(Qt::Key_Left, kNone, {}));
  EXPECT_EQ(sidebar.foldedCodes(), QStringList{u"NL"_s});
  EXPECT_TRUE(sidebar.listKey(Qt::Key_Left, kNone, {}));
  EXPECT_EQ(sidebar.foldedCodes(), QStringList());
  // NL is open at this point. If Return reached the toggle twice, the country would end open and
  // the list of folded codes would be empty.
  EXPECT_TRUE(sidebar.listKey(Qt::Key_Return, kNone, u"\r"_s));
  EXPECT_EQ(sidebar.foldedCodes(), QStringList{u"NL"_s});
  EXPECT_EQ(fake.calls, QStringList());
}

// The typed text decides, not the key code: the two cases with key 0 are accepted for their text.
// Shift and the keypad modifier do not stop a character, while Control, Alt and Meta do. A refused
// key returns false and leaves the query as it was.
TEST_F(SidebarTest, LettersMarksAndDigitsTypedInTheListGoToTheSearch) {
  QSignalSpy focus(&sidebar, &SidebarController::searchFocusRequested);
  QSignalSpy caret(&sidebar, &SidebarController::caretToEndRequested);
  struct Case {
    int key;
    int modifiers;
    QString text;
    bool handled;
  };
  for (const Case& c : {
           Case{Qt::Key_R, kNone, u"r"_s, true},
           Case{Qt::Key_O, Qt::ShiftModifier, u"O"_s, true},
           Case{Qt::Key_7, Qt::KeypadModifier, u"7"_s, true},
           Case{0, kNone, u"\u0301"_s, true},
           Case{0, kNone, u"\u0631"_s, true},
           // Menu shortcuts keep their keys.
           Case{Qt::Key_F, Qt::ControlModifier, u"f"_s, false},
           Case{Qt::Key_F, Qt::AltModifier, u"f"_s, false},
           Case{Qt::Key_F, Qt::MetaModifier, u"f"_s, false},
           // Neither letters, marks nor digits.
           Case{Qt::Key_Space, kNone, u" "_s, false},
           Case{Qt::Key_Period, kNone, u"."_s, false},
           Case{Qt::Key_Tab, kNone, u"\t"_s, false},
           Case{Qt::Key_Shift, Qt::ShiftModifier, {}, false},
       }) {
    EXPECT_EQ(sidebar.listKey(c.key, c.modifiers, c.text), c.handled) << c.text.toStdString();
  }
  // The five accepted cases are appended in table order, and each asks once for the focus and once
  // for the caret to go to the end.
  EXPECT_EQ(sidebar.query(), u"rO7\u0301\u0631"_s);
  EXPECT_EQ(focus.count(), 5);
  EXPECT_EQ(caret.count(), 5);
  EXPECT_TRUE(sidebar.byKeyboard());
}

TEST_F(SidebarTest, ReducedMotionTurnsTheAnimationsOff) {
  EXPECT_TRUE(sidebar.animated());
  QSignalSpy changed(&sidebar, &SidebarController::reduceMotionChanged);
  // Turning the setting on flips animated() from its default and is announced exactly once.
  sidebar.setReduceMotion(true);
  EXPECT_FALSE(sidebar.animated());
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(SidebarTest, TheLanguageReordersTheCountries) {
  // The platform's own names replace the fake ones, so the expected order rests on real English
  // and Persian country names.
  sidebar.setRegionNames(core::RegionNames::platform());
  // The position of each country's first item in the all section.
  const auto at = [&](const QString& code) {
    for (const SidebarSection& s : sidebar.sections()) {
      if (s.kind != SidebarSection::Kind::all) continue;
      for (qsizetype i = 0; i < s.items.size(); ++i) {
        const SidebarItem& item = s.items[i];
        // NL has two cities and so a country row that carries its code. US has one city and no
        // such row, so it is found by its id: "us-nyc" starts with "us".
        if (item.code == code || item.key.id.startsWith(code.toLower())) return i;
      }
    }
    // Converted to the type of i, because a lambda with no declared return type needs its returns
    // to agree.
    return qsizetype(-1);
  };
  core::L10n::shared().setLang(u"en"_s);
  EXPECT_LT(at(u"NL"_s), at(u"US"_s));
  // Created after the switch to English, so the spy counts the change to Persian alone.
  QSignalSpy changed(&sidebar, &SidebarController::sectionsChanged);
  core::L10n::shared().setLang(u"fa"_s);
  EXPECT_EQ(changed.count(), 1);
  // ایالات متحده before هلند.
  EXPECT_LT(at(u"US"_s), at(u"NL"_s));
  EXPECT_GE(at(u"NL"_s), 0);
}

// In these four cases focus alone decides the accent border and its width, 1.5 instead of 1, under
// either look and with or without text. The function takes its inputs as arguments, so no
// controller or model is needed.
TEST(SearchFieldFaces, FollowFocusTextAndLook) {
  using design::AppStyle;
  struct Case {
    bool focused;
    bool hasText;
    AppStyle look;
    SearchFieldFace face;
  };
  for (const Case& c : {
           Case{false, false, AppStyle::signal, {6, u"bg"_s, u"borderStrong"_s, 1, 8}},
           Case{false, true, AppStyle::pulse, {10, u"surface"_s, u"border"_s, 1, 5}},
           Case{true, false, AppStyle::signal, {6, u"bg"_s, u"accent"_s, 1.5, 8}},
           Case{true, true, AppStyle::pulse, {10, u"surface"_s, u"accent"_s, 1.5, 5}},
       }) {
    const SearchFieldFace face = searchFieldFace(c.focused, c.hasText, c.look);
    EXPECT_EQ(face, c.face) << c.focused << c.hasText << static_cast<int>(c.look) << " gave "
                            << face.border.toStdString() << ' ' << face.borderWidth;
  }
}

}  // namespace
}  // namespace ui
