// The sidebar's list without a window: what it shows in each state, which row carries the
// keyboard highlight, how it follows changes entry by entry (never a reset), where it asks
// to scroll, and what its two buttons call.
#include "ui/sidebar/sidebar_list_model.h"

#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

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
using Entry = SidebarEntry::Kind;

const QString kPaused = u"note Response times are not measured while connected."_s;

class SidebarListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::L10n::shared().setLang(u"en"_s);
    fake.rowsValue = testing::fixtureRows();
    sidebar.setRegionNames(names);
    sidebar.setPort(&fake);
    list.setSidebar(&sidebar);
    shadow = ids();
    // The model's own rules for its signals, and a copy of its entries kept only by them.
    QObject::connect(&list, &QAbstractItemModel::rowsInserted, &list,
                     [this](const QModelIndex&, int first, int last) {
                       for (int i = first; i <= last; ++i) shadow.insert(i, id(i));
                     });
    QObject::connect(&list, &QAbstractItemModel::rowsRemoved, &list,
                     [this](const QModelIndex&, int first, int last) {
                       shadow.remove(first, last - first + 1);
                     });
    QObject::connect(&list, &QAbstractItemModel::rowsMoved, &list,
                     [this](const QModelIndex&, int first, int, const QModelIndex&, int to) {
                       shadow.move(first, to > first ? to - 1 : to);
                     });
  }
  void TearDown() override { core::L10n::shared().setLang(u"en"_s); }

  // After a change of the fake model.
  void changed() { sidebar.refresh(); }

  [[nodiscard]] QString id(int i) const { return list.entries().at(i).id; }
  [[nodiscard]] QStringList ids() const {
    QStringList out;
    for (const SidebarEntry& e : list.entries()) out.push_back(e.id);
    return out;
  }

  // The list as text, an entry a line: "skeleton", "placeholder", "header Recent clear",
  // "header Locations spinner", "fastest", "country NL 2 open", "location nl-ams nested",
  // "recent nl-ams", "note …", with "keyboard" where the highlight is and "hidden" for a
  // row that draws nothing.
  [[nodiscard]] QStringList shown() const { return shownBy(list); }
  static QStringList shownBy(const SidebarListModel& list) {
    QStringList out;
    for (int i = 0; i < list.rowCount(); ++i) {
      const QModelIndex at = list.index(i);
      const auto value = [&](SidebarListModel::Role role) { return list.data(at, role); };
      const auto kind = static_cast<Entry>(value(SidebarListModel::KindRole).toInt());
      QString line;
      switch (kind) {
        case Entry::skeleton:
          line = u"skeleton"_s;
          break;
        case Entry::placeholder:
          line = u"placeholder"_s;
          break;
        case Entry::header:
          line = u"header "_s + value(SidebarListModel::TextRole).toString();
          if (value(SidebarListModel::ClearsRole).toBool()) line += u" clear"_s;
          if (value(SidebarListModel::SpinnerRole).toBool()) line += u" spinner"_s;
          break;
        case Entry::searchNote:
        case Entry::latencyNote:
          line = u"note "_s + value(SidebarListModel::TextRole).toString();
          break;
        case Entry::cell: {
          const auto item = value(SidebarListModel::ItemRole).value<SidebarItem>();
          const QString id = value(SidebarListModel::LocationIdRole).toString();
          switch (item.kind) {
            case SidebarItem::Kind::fastest:
              line = u"fastest"_s;
              break;
            case SidebarItem::Kind::country:
              line = u"country %1 %2 %3"_s.arg(
                  value(SidebarListModel::CodeRole).toString(),
                  QString::number(value(SidebarListModel::CountRole).toInt()),
                  value(SidebarListModel::OpenRole).toBool() ? u"open"_s : u"folded"_s);
              break;
            case SidebarItem::Kind::recent:
              line = u"recent "_s + id;
              break;
            case SidebarItem::Kind::favorite:
              line = u"favorite "_s + id;
              break;
            case SidebarItem::Kind::location:
              line = u"location "_s + id;
              break;
          }
          if (value(SidebarListModel::NestedRole).toBool()) line += u" nested"_s;
          if (!value(SidebarListModel::DrawnRole).toBool()) line += u" hidden"_s;
          if (value(SidebarListModel::KeyboardRole).toBool()) line += u" keyboard"_s;
          break;
        }
      }
      out.push_back(line);
    }
    return out;
  }

  FakeRegionNames names;
  FakeSidebarModel fake;
  SidebarController sidebar;
  SidebarListModel list;
  QAbstractItemModelTester tester{&list, QAbstractItemModelTester::FailureReportingMode::Fatal};
  QStringList shadow;
};

TEST_F(SidebarListTest, WhatTheListShowsInEachState) {
  const QStringList all{u"header Locations"_s,       u"location de-fra"_s,
                        u"country NL 2 open"_s,      u"location nl-ams nested"_s,
                        u"location nl-rtm nested"_s, u"location us-nyc"_s};
  struct Case {
    const char* name;
    std::function<void(FakeSidebarModel&, SidebarController&)> set;
    QStringList shown;
  };
  const auto none = [](FakeSidebarModel&, SidebarController&) {};
  for (const Case& c : {
           Case{"before the first fetch has ended",
                [](FakeSidebarModel&f, SidebarController&) {
                  f.rowsValue.clear();
                  f.loadedValue = false;
                  f.loadingValue = true;
                },
                QStringList(6, u"skeleton"_s)},
           Case{"no locations after a fetch",
                [](FakeSidebarModel&f, SidebarController&) { f.rowsValue.clear(); },
                {u"placeholder"_s}},
           // A search over no rows at all: the placeholder and no note.
           Case{"no locations and a search",
                [](FakeSidebarModel&f, SidebarController&s) {
                  f.rowsValue.clear();
                  s.setQuery(u"x"_s);
                },
                {u"placeholder"_s}},
           Case{"no locations while connected",
                [](FakeSidebarModel&f, SidebarController&) {
                  f.rowsValue.clear();
                  f.connValue = Conn::connected();
                },
                {u"placeholder"_s}},
           Case{"sections with their headers",
                [](FakeSidebarModel&f, SidebarController&) {
                  f.recentsValue = {normal("us-nyc")};
                  f.favoritesValue = {normal("nl-ams")};
                  f.loadingValue = true;
                },
                QStringList{u"fastest"_s, u"header Recent clear"_s, u"recent us-nyc"_s,
                            u"header Favourites"_s, u"favorite nl-ams"_s,
                            u"header Locations spinner"_s} +
                    all.mid(1)},
           Case{"stealth locations",
                [](FakeSidebarModel&f, SidebarController&) { f.kindValue = u"stealth"_s; },
                QStringList{u"fastest"_s, u"header Stealth locations"_s} + all.mid(1)},
           Case{"a folded country",
                [](FakeSidebarModel&, SidebarController&s) { s.fold(u"NL"_s); },
                {u"fastest"_s, u"header Locations"_s, u"location de-fra"_s,
                 u"country NL 2 folded"_s, u"location us-nyc"_s}},
           // Matches have no header and are never nested, though their country lists two.
           Case{"matches",
                [](FakeSidebarModel&, SidebarController&s) {
                  s.setFocus(MacFocus::Value::search);
                  s.setQuery(u"am"_s);
                },
                {u"location nl-ams keyboard"_s, u"location de-fra"_s, u"location nl-rtm"_s}},
           Case{"matches while connected",
                [](FakeSidebarModel&f, SidebarController&s) {
                  f.connValue = Conn::reasserting();
                  s.setFocus(MacFocus::Value::search);
                  s.setQuery(u"york"_s);
                },
                {u"location us-nyc keyboard"_s, kPaused}},
           // The query as typed, trimmed, inside an isolate; markup stays text.
           Case{"no match",
                [](FakeSidebarModel&, SidebarController&s) { s.setQuery(u" \t<b>x \t"_s); },
                {u"note No locations match “\u2068<b>x\u2069”."_s}},
           Case{"no match while connected",
                [](FakeSidebarModel&f, SidebarController&s) {
                  f.connValue = Conn::connected();
                  s.setQuery(u"zz"_s);
                },
                {u"note No locations match “\u2068zz\u2069”."_s, kPaused}},
           Case{"connected",
                [](FakeSidebarModel&f, SidebarController&) { f.connValue = Conn::connected(); },
                QStringList{u"fastest"_s} + all + QStringList{kPaused}},
           // A location that vanished from the list of every location keeps its entry.
           Case{"a row of an unknown location",
                [](FakeSidebarModel&f, SidebarController&) {
                  f.locationsValue = f.rowsValue.mid(0, 3);
                },
                QStringList{u"fastest"_s, u"header Locations"_s, u"location de-fra"_s,
                            u"country NL 2 open"_s, u"location nl-ams nested"_s,
                            u"location nl-rtm hidden"_s, u"location us-nyc"_s}},
           Case{"disconnected", none, QStringList{u"fastest"_s} + all},
       }) {
    SCOPED_TRACE(c.name);
    FakeSidebarModel fresh;
    fresh.rowsValue = testing::fixtureRows();
    SidebarController s;
    s.setRegionNames(names);
    s.setPort(&fresh);
    SidebarListModel l;
    l.setSidebar(&s);
    c.set(fresh, s);
    s.refresh();
    EXPECT_EQ(shownBy(l), c.shown);
  }
}

TEST_F(SidebarListTest, TheLatencyNoteOnlyWhileTheTunnelIsUp) {
  for (const auto& [conn, note] :
       {std::pair{Conn::connected(), true}, std::pair{Conn::reasserting(), true},
        std::pair{Conn::connecting(), false}, std::pair{Conn::disconnecting(), false},
        std::pair{Conn::disconnected(), false}, std::pair{Conn::error(u"X"_s), false}}) {
    fake.connValue = conn;
    changed();
    EXPECT_EQ(shown().contains(kPaused), note) << static_cast<int>(conn.kind());
  }
}

TEST_F(SidebarListTest, OnlyTheCursorsExactItemIsHighlighted) {
  // nl-ams listed three times: recent, favourite, and among all.
  fake.recentsValue = {normal("nl-ams")};
  fake.favoritesValue = {normal("nl-ams")};
  changed();
  const auto highlighted = [&] { return shown().filter(u"keyboard"_s); };
  sidebar.setFocus(MacFocus::Value::list);
  // A click puts the cursor on the favourite, shown as no highlight.
  sidebar.click(SidebarItem::favorite(normal("nl-ams")));
  EXPECT_EQ(highlighted(), QStringList());
  // Back to it by keyboard.
  sidebar.move(+1);
  sidebar.move(-1);
  EXPECT_EQ(highlighted(), QStringList{u"favorite nl-ams keyboard"_s});
  sidebar.setFocus(MacFocus::Value::search);
  EXPECT_EQ(highlighted().size(), 1);
  // The cursor stays, unseen, while the focus is on the ring or nowhere.
  for (const MacFocus::Value focus : {MacFocus::Value::ring, MacFocus::Value::none}) {
    sidebar.setFocus(focus);
    EXPECT_EQ(highlighted(), QStringList());
  }
  sidebar.setFocus(MacFocus::Value::list);
  EXPECT_EQ(highlighted().size(), 1);
  // A click removes the highlight and keeps the cursor on what was clicked.
  sidebar.click(SidebarItem::location(normal("nl-ams")));
  EXPECT_EQ(highlighted(), QStringList());
  ASSERT_TRUE(sidebar.cursor());
  EXPECT_EQ(*sidebar.cursor(), SidebarItem::location(normal("nl-ams")));
}

TEST_F(SidebarListTest, ChangesArriveEntryByEntryAndNeverAsAReset) {
  QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
  QSignalSpy layouts(&list, &QAbstractItemModel::layoutChanged);
  QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
  QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
  QSignalSpy data(&list, &QAbstractItemModel::dataChanged);

  // New loads and latencies of the same locations: nothing the list shows changes.
  fake.rowsValue[1].load = 0.9;
  changed();
  EXPECT_EQ(removed.count() + inserted.count() + data.count(), 0);

  // Folding takes the two rows out and turns the country's chevron; nothing else moves.
  sidebar.fold(u"NL"_s);
  ASSERT_EQ(removed.count(), 1);
  EXPECT_EQ(removed[0][1].toInt(), 4);
  EXPECT_EQ(removed[0][2].toInt(), 5);
  ASSERT_EQ(data.count(), 1);
  EXPECT_EQ(data[0][0].toModelIndex().row(), 3);
  EXPECT_EQ(data[0][2].value<QList<int>>(), QList<int>{SidebarListModel::OpenRole});
  EXPECT_EQ(inserted.count(), 0);

  // Whatever the path from one state to the next, the signals alone rebuild the list.
  const auto step = [&](const char* name, const std::function<void()>& change) {
    SCOPED_TRACE(name);
    change();
    EXPECT_EQ(shadow, ids());
  };
  step("unfold", [&] { sidebar.fold(u"NL"_s); });
  step("recents", [&] {
    fake.recentsValue = {normal("de-fra"), normal("us-nyc")};
    changed();
  });
  step("search", [&] { sidebar.setQuery(u"r"_s); });
  step("no match", [&] { sidebar.setQuery(u"rx"_s); });
  step("connected", [&] {
    fake.connValue = Conn::connected();
    changed();
  });
  step("search ends", [&] { sidebar.setQuery({}); });
  // Persian orders the countries otherwise: rows move rather than leave and come back.
  step("language", [&] { core::L10n::shared().setLang(u"fa"_s); });
  step("no rows", [&] {
    fake.rowsValue.clear();
    changed();
  });
  step("loading", [&] {
    fake.loadedValue = false;
    changed();
  });
  step("rows again", [&] {
    fake.rowsValue = testing::fixtureRows();
    changed();
  });
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(layouts.count(), 0);
}

TEST_F(SidebarListTest, ACountryReorderMovesItsRows) {
  QSignalSpy moved(&list, &QAbstractItemModel::rowsMoved);
  QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
  const QStringList before = shown();
  core::L10n::shared().setLang(u"fa"_s);
  EXPECT_GT(moved.count(), 0);
  EXPECT_EQ(removed.count(), 0);
  EXPECT_NE(shown(), before);
  EXPECT_EQ(shadow, ids());
}

TEST_F(SidebarListTest, TheCursorsRowIsRevealedAndClearingItRevealsNothing) {
  fake.recentsValue = {normal("us-nyc")};
  changed();
  QSignalSpy reveal(&list, &SidebarListModel::revealRequested);
  const auto revealed = [&] {
    QList<int> out;
    for (const QList<QVariant>& args : reveal) out.push_back(args[0].toInt());
    reveal.clear();
    return out;
  };
  // fastest, header, recent us-nyc, header, de-fra, …
  sidebar.move(+1);
  sidebar.move(+1);
  sidebar.move(+1);
  EXPECT_EQ(revealed(), (QList<int>{0, 2, 4}));
  // The same cursor again, now as the pointer's: no scrolling.
  sidebar.click(SidebarItem::location(normal("de-fra")));
  EXPECT_EQ(revealed(), QList<int>());
  // A search moves the cursor to its first match, at the top of the results.
  sidebar.setQuery(u"rot"_s);
  EXPECT_EQ(revealed(), QList<int>{0});
  sidebar.setQuery({});
  EXPECT_EQ(sidebar.cursor(), std::nullopt);
  EXPECT_EQ(revealed(), QList<int>());
}

TEST_F(SidebarListTest, TheRecentsClearButtonEmptiesThem) {
  fake.recentsValue = {normal("us-nyc")};
  changed();
  ASSERT_TRUE(shown().contains(u"header Recent clear"_s));
  list.clearRecents();
  EXPECT_EQ(fake.calls, QStringList{u"recents none"_s});
  changed();
  EXPECT_FALSE(shown().contains(u"header Recent clear"_s));
  EXPECT_FALSE(shown().contains(u"recent us-nyc"_s));
}

TEST_F(SidebarListTest, TryAgainLoadsAfreshAndThenMeasures) {
  fake.rowsValue.clear();
  changed();
  ASSERT_EQ(shown(), QStringList{u"placeholder"_s});
  // The load ends on the next turn; the measuring waits for it.
  fake.loadGate.setSingleShot(true);
  fake.loadGate.start(0);
  list.tryAgain();
  EXPECT_EQ(fake.calls, QStringList{u"load force"_s});
  EXPECT_TRUE(QTest::qWaitFor([&] { return fake.calls.size() == 3; }));
  EXPECT_EQ(fake.calls, (QStringList{u"load force"_s, u"loaded"_s, u"probe"_s}));
}

}  // namespace
}  // namespace ui
