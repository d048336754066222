// The sidebar's sections: grouping by country in the language's order, folding, recents and
// favourites of listed rows only, the search over every name of a row, and whole-character
// containment.
#include "ui/sidebar/sidebar_sections.h"

#include <gtest/gtest.h>

#include "core/plain_text.h"

#include "app/harness/qt_printers.h"
#include "app/ui/sidebar/sidebar_fake.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using testing::FakeRegionNames;
using testing::fixtureRows;
using testing::normal;
using testing::place;

// Checks which items the sidebar lists, and in what order, as plain data. The two describe()
// overloads turn items and sections into short strings, so an expected sidebar reads as one line
// per section. The fixture's list() and sections() pass its rows and a fake set of country names
// to SidebarSection, while the collation test uses the platform's own names. The fixture's rows
// stand in the order us-nyc, nl-ams, de-fra, nl-rtm, which differs from the order of the
// countries, so a result shows which of the two it follows.
QString describe(const SidebarItem& item) {
  switch (item.kind) {
    case SidebarItem::Kind::fastest:
      return u"fastest"_s;
    case SidebarItem::Kind::recent:
      return u"recent "_s + item.key.id;
    case SidebarItem::Kind::favorite:
      return u"favorite "_s + item.key.id;
    case SidebarItem::Kind::location:
      return item.key.id;
    case SidebarItem::Kind::country:
      return u"country "_s + item.code;
  }
  // Reached only by a value outside the listed kinds; the switch has no default, so a compiler can
  // warn when a new kind is not handled.
  return {};
}

// One line per section: "all: de-fra, country NL, nl-ams".
QStringList describe(const QList<SidebarSection>& sections) {
  // Indexed by the numeric value of the section's kind, so the names must stay in the order in
  // which the enum declares its kinds.
  static const char* const kinds[] = {"fastest", "recents", "favorites", "all", "matches"};
  QStringList out;
  for (const SidebarSection& section : sections) {
    QStringList items;
    for (const SidebarItem& item : section.items) items.push_back(describe(item));
    out.push_back(QString::fromUtf8(kinds[static_cast<int>(section.kind)]) + u": "_s +
                  items.join(u", "_s));
  }
  return out;
}

class SidebarSections : public ::testing::Test {
 protected:
  // Each argument defaults to empty, so a test names only what it changes, and a bare list()
  // serves as the plain sidebar to compare with.
  QStringList list(const QList<core::RowKey>& recents = {},
                   const QList<core::RowKey>& favorites = {}, const QSet<QString>& folded = {},
                   const QString& locale = u"en_GB"_s) const {
    return describe(SidebarSection::list(rows, recents, favorites, folded, names, locale));
  }
  QStringList sections(const QString& query) const {
    // Recents, favourites and folded countries are empty and the locale is British English, so
    // only the query and the rows decide the result.
    return describe(SidebarSection::sections(query, rows, {}, {}, {}, names, u"en_GB"_s));
  }

  FakeRegionNames names;
  // Not constant, because some tests empty or replace the rows before they ask for sections.
  QList<core::Location> rows = fixtureRows();
};

TEST_F(SidebarSections, CountriesInNameOrderWithACountryRowOnlyForTwoOrMoreRows) {
  // Germany, the Netherlands, the United States: only the Netherlands has two rows and so gets a
  // country row, with its cities below it.
  EXPECT_EQ(list(), (QStringList{u"fastest: fastest"_s,
                                 u"all: de-fra, country NL, nl-ams, nl-rtm, us-nyc"_s}));
}

TEST_F(SidebarSections, FoldingHidesTheRowsOfACountryOfTwoAndChangesNothingForOne) {
  // The country row itself stays, since it is what opens the country again.
  EXPECT_EQ(list({}, {}, {u"NL"_s}),
            (QStringList{u"fastest: fastest"_s, u"all: de-fra, country NL, us-nyc"_s}));
  // Countries with one row have no country row to unfold them, so folding them must not hide their
  // location.
  EXPECT_EQ(list({}, {}, {u"DE"_s, u"US"_s}), list());
}

TEST_F(SidebarSections, RecentsAndFavouritesKeepOnlyListedRowsOfTheKindInTheirOwnOrder) {
  // The id is in the list but the kind is not, so the key as a whole matches no row.
  const core::RowKey stealth{u"nl-ams"_s, u"stealth"_s};
  const core::RowKey gone = normal("se-sto");
  // nl-rtm is a recent favourite: listed three times.
  EXPECT_EQ(list({normal("nl-rtm"), stealth, normal("us-nyc")},
                 {gone, normal("nl-rtm"), normal("de-fra")}),
            (QStringList{u"fastest: fastest"_s, u"recents: recent nl-rtm, recent us-nyc"_s,
                         u"favorites: favorite nl-rtm, favorite de-fra"_s,
                         u"all: de-fra, country NL, nl-ams, nl-rtm, us-nyc"_s}));
  // Nothing left of them: no section.
  EXPECT_EQ(list({stealth}, {gone}), list());
}

// A query that is blank after trimming shows the ordinary lists. Any other query gives exactly one
// matches section, even an empty one. The newline in one case is not trimmed, so it becomes part
// of the text searched for and nothing matches.
TEST_F(SidebarSections, TheQueryDecidesBetweenTheListsAndOneMatchesSection) {
  struct Case {
    QString query;
    QStringList shown;
  };
  const QStringList lists = list();
  for (const Case& c : {
           Case{u""_s, lists},
           Case{u" \t \t"_s, lists},
           // Trimmed of spaces and tabs only.
           Case{u"\t ams  "_s, {u"matches: nl-ams"_s}},
           Case{u"ams\n"_s, {u"matches: "_s}},
           Case{u"zzz"_s, {u"matches: "_s}},
       }) {
    EXPECT_EQ(sections(c.query), c.shown) << c.query.toStdString();
  }
  rows.clear();
  // Without rows even the fastest entry goes, while a real query still gives its empty matches
  // section.
  EXPECT_EQ(sections(u""_s), QStringList());
  EXPECT_EQ(sections(u"  "_s), QStringList());
  EXPECT_EQ(sections(u"a"_s), QStringList{u"matches: "_s});
}

TEST_F(SidebarSections, TheSearchFindsEveryNameOfARowInRowOrder) {
  struct Case {
    QString query;
    QString locale;
    QStringList found;
  };
  const QString en = u"en_GB"_s;
  const QString fa = u"fa_IR"_s;
  for (const Case& c : {
           // The code in either case.
           Case{u"nl"_s, en, {u"nl-ams"_s, u"nl-rtm"_s}},
           Case{u"US"_s, en, {u"us-nyc"_s}},
           // Cities in every language the service sent.
           Case{u"AMSTER"_s, en, {u"nl-ams"_s}},
           Case{u"روتردام"_s, en, {u"nl-rtm"_s}},
           Case{u"am main"_s, en, {u"de-fra"_s}},
           // The country in the app's language, and in English and Persian whatever it is.
           Case{u"germ"_s, en, {u"de-fra"_s}},
           Case{u"آلمان"_s, fa, {u"de-fra"_s}},
           Case{u"netherlands"_s, fa, {u"nl-ams"_s, u"nl-rtm"_s}},
           Case{u"هلند"_s, en, {u"nl-ams"_s, u"nl-rtm"_s}},
           // Results keep the rows' order, not the countries'.
           Case{u"e"_s, en, {u"us-nyc"_s, u"nl-ams"_s, u"de-fra"_s, u"nl-rtm"_s}},
       }) {
    QStringList found;
    // Calls matches() directly because the fixture's sections() always searches in English.
    for (const SidebarItem& item : SidebarSection::matches(c.query, rows, names, c.locale))
      found.push_back(describe(item));
    EXPECT_EQ(found, c.found) << c.query.toStdString() << " in " << c.locale.toStdString();
  }
}

TEST_F(SidebarSections, TheSearchMatchesWholeCharactersOnly) {
  // The same visible name in two encodings: one code point for the accented letter, or a plain
  // letter followed by a combining tilde.
  const QString composed = u"S\u00E3o Paulo"_s;
  const QString decomposed = u"Sa\u0303o Paulo"_s;
  rows = {place(u"br-sao"_s, u"BR"_s, composed), place(u"br-sa2"_s, u"BR"_s, decomposed)};
  const auto found = [&](const QString& query) {
    QStringList out;
    for (const SidebarItem& item : SidebarSection::matches(query, rows, names, u"en_GB"_s))
      out.push_back(item.key.id);
    return out;
  };
  // The plain letter is not found in either spelling, although the second one contains it as a
  // separate code point.
  EXPECT_EQ(found(u"sao"_s), QStringList());
  // Either spelling of the query finds both rows, so the two forms are treated as equal.
  EXPECT_EQ(found(u"s\u00E3o"_s), (QStringList{u"br-sao"_s, u"br-sa2"_s}));
  EXPECT_EQ(found(u"sa\u0303o"_s), (QStringList{u"br-sao"_s, u"br-sa2"_s}));

  struct Case {
    QString text;
    QString part;
    bool found;
  };
  // A match must begin and end at the borders of visible characters. In the last q case the second
  // q stands alone and is found, though the first carries a mark. The flags are N L and D E, so L
  // D would take half of each. An empty part is contained in the text.
  for (const Case& c : {
           Case{u"\u00E3"_s, u"a"_s, false},
           Case{u"a\u0303"_s, u"a"_s, false},
           Case{u"a\u0303"_s, u"\u00E3"_s, true},
           Case{u"e\u0301x"_s, u"\u00E9x"_s, true},
           // A mark with no composed form still belongs to its letter.
           Case{u"q\u0323"_s, u"q"_s, false},
           Case{u"q\u0323q"_s, u"q"_s, true},
           // Two flags: the run between them is no character of the text.
           Case{u"\U0001F1F3\U0001F1F1\U0001F1E9\U0001F1EA"_s, u"\U0001F1F1\U0001F1E9"_s, false},
           Case{u"\U0001F1F3\U0001F1F1\U0001F1E9\U0001F1EA"_s, u"\U0001F1E9\U0001F1EA"_s, true},
           Case{u"abc"_s, u""_s, true},
       }) {
    EXPECT_EQ(containsCharacters(c.text, c.part), c.found)
        << c.text.toStdString() << " / " << c.part.toStdString();
  }
}

TEST(SidebarTrim, OnlySpacesAndTabsGo) {
  EXPECT_EQ(core::trimSpacesAndTabs(u" \t a b \t "_s), u"a b"_s);
  EXPECT_EQ(core::trimSpacesAndTabs(u"\na\r"_s), u"\na\r"_s);
  // A no-break space is not an ordinary space and stays.
  EXPECT_EQ(core::trimSpacesAndTabs(u"\u00A0a"_s), u"\u00A0a"_s);
  EXPECT_EQ(core::trimSpacesAndTabs(u" \t"_s), QString());
}

TEST(SidebarOrder, CountriesFollowTheCollationOfTheLanguage) {
  // ICU's own names: the Netherlands before the United States in English, but
  // ایالات متحده before هلند in Persian.
  const QList<core::Location> rows = {place(u"us-nyc"_s, u"US"_s, u"New York"_s),
                                      place(u"nl-ams"_s, u"NL"_s, u"Amsterdam"_s),
                                      place(u"xq-one"_s, u"XQ"_s, u"Nowhere"_s)};
  // Uses the platform's region names instead of the fake, so both the names and their collation
  // are real.
  const auto order = [&](const QString& locale) {
    return describe(SidebarSection::list(rows, {}, {}, {}, core::RegionNames::platform(), locale));
  };
  // XQ has no name and sorts as its code: after the names in English, and after the names
  // in its own script in Persian.
  EXPECT_EQ(order(u"en_GB"_s),
            (QStringList{u"fastest: fastest"_s, u"all: nl-ams, us-nyc, xq-one"_s}));
  EXPECT_EQ(order(u"fa_IR"_s),
            (QStringList{u"fastest: fastest"_s, u"all: us-nyc, nl-ams, xq-one"_s}));
}

TEST(SidebarOrder, NamesThatCompareEqualFallBackToTheCode) {
  FakeRegionNames names;
  // The fake looks names up by code and locale, joined with a space.
  names.names.insert(u"AA en_GB"_s, u"Same"_s);
  names.names.insert(u"AB en_GB"_s, u"Same"_s);
  // AB comes first in the input, so keeping the input order would give ab-1 first; only the
  // comparison of codes gives AA before AB.
  const QList<core::Location> rows = {place(u"ab-1"_s, u"AB"_s, u"One"_s),
                                      place(u"aa-1"_s, u"AA"_s, u"Two"_s)};
  EXPECT_EQ(describe(SidebarSection::list(rows, {}, {}, {}, names, u"en_GB"_s)),
            (QStringList{u"fastest: fastest"_s, u"all: aa-1, ab-1"_s}));
}

TEST(SidebarItems, EqualByKindAndPayload) {
  const core::RowKey key = normal("nl-ams");
  EXPECT_EQ(SidebarItem::recent(key), SidebarItem::recent(key));
  EXPECT_NE(SidebarItem::recent(key), SidebarItem::favorite(key));
  // The same id with another kind is another item.
  EXPECT_NE(SidebarItem::location(key), SidebarItem::location({key.id, u"stealth"_s}));
  EXPECT_NE(SidebarItem::country(u"NL"_s), SidebarItem::country(u"DE"_s));
  // Equal items must have equal hashes, or hashed containers could not find them.
  EXPECT_EQ(qHash(SidebarItem::location(key)), qHash(SidebarItem::location(key)));
  // The fastest entry stands for no particular location, so it has no row key.
  EXPECT_EQ(SidebarItem::fastest().row(), std::nullopt);
  EXPECT_EQ(SidebarItem::favorite(key).row(), key);
}

}  // namespace
}  // namespace ui
