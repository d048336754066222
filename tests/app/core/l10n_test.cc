// The interface language and its texts: where the language starts and how it is kept,
// the lookup order, placeholders, plural categories, the tables' loading, and the
// localised formatting of numbers, amounts, rates, times and dates.
#include "core/l10n.h"

#include <memory>

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/harness/qt_printers.h"

namespace core {
namespace {

using namespace Qt::StringLiterals;

const QString kRLM = u"\u200F"_s;
const QString kLRI = u"\u2066"_s;
const QString kPDI = u"\u2069"_s;

void write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// A resources folder with the given tables, a defaults store, and an L10n over both.
class L10nTest : public ::testing::Test {
 protected:
  void table(const QString& code, const QByteArray& json) {
    write(QDir(resources_.path()).filePath(code + u".json"_s), json);
  }
  L10n& make(const QString& lang = u"en"_s) {
    defaults_.setText(u"lang"_s, lang);
    l10n_ = std::make_unique<L10n>(defaults_, resources_.path());
    return *l10n_;
  }

  QTemporaryDir resources_;
  QTemporaryDir store_;
  Defaults defaults_{store_.path()};
  std::unique_ptr<L10n> l10n_;
};

TEST_F(L10nTest, StartsFromTheStoredCodeOrEnglish) {
  EXPECT_EQ(L10n(defaults_, resources_.path()).lang(), u"en"_s);
  EXPECT_FALSE(defaults_.contains(u"lang"_s)) << "the start writes nothing back";

  // Any stored code is taken as it is; a value of another type is no code.
  defaults_.setText(u"lang"_s, u"xx-Old"_s);
  EXPECT_EQ(L10n(defaults_, resources_.path()).lang(), u"xx-Old"_s);
  defaults_.setInteger(u"lang"_s, 7);
  EXPECT_EQ(L10n(defaults_, resources_.path()).lang(), u"en"_s);
}

TEST_F(L10nTest, KeepsEveryAssignmentAndAnnouncesChanges) {
  L10n l10n(defaults_, resources_.path());
  QSignalSpy changed(&l10n, &L10n::langChanged);

  l10n.setLang(u"fa"_s);
  EXPECT_EQ(l10n.lang(), u"fa"_s);
  EXPECT_EQ(defaults_.text(u"lang"_s), u"fa"_s);
  EXPECT_EQ(changed.count(), 1);

  // The same code again is stored again (here: put back after another writer) but
  // not announced.
  defaults_.remove(u"lang"_s);
  l10n.setLang(u"fa"_s);
  EXPECT_EQ(defaults_.text(u"lang"_s), u"fa"_s);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(L10n(defaults_, resources_.path()).lang(), u"fa"_s) << "the next start begins there";
}

TEST_F(L10nTest, LooksUpMacThenPlainThenEnglishThenTheKey) {
  table(u"en"_s, R"js({"only.en": "English only", "both": "en both", "both.mac": "en mac",
                     "plain.mac": "en plain mac", "plain": "en plain"})js");
  table(u"fa"_s, R"js({"both": "fa both", "plain": "fa plain", "own": "fa own",
                     "own.mac": "fa own mac"})js");
  L10n& l = make(u"fa"_s);

  EXPECT_EQ(l.raw(u"own"_s), u"fa own mac"_s);
  // A ".mac" variant only in English beats the language's plain key.
  EXPECT_EQ(l.raw(u"both"_s), u"en mac"_s);
  EXPECT_EQ(l.raw(u"plain"_s), u"en plain mac"_s);
  EXPECT_EQ(l.raw(u"only.en"_s), u"English only"_s);
  EXPECT_EQ(l.raw(u"nowhere"_s), u"nowhere"_s);
  // The right-to-left mark comes with the call, not with raw.
  EXPECT_EQ(l(u"nowhere"_s), kRLM + u"nowhere"_s);
  EXPECT_EQ(l(u"only.en"_s), kRLM + u"English only"_s);

  EXPECT_EQ(l.entry(u"only.en"_s, u"fa"_s), std::nullopt) << "entry has no fallback";
  EXPECT_EQ(l.entry(u"own"_s, u"tr"_s), std::nullopt) << "a language without a table";

  l.setLang(u"ar"_s);
  EXPECT_EQ(l(u"nowhere"_s), kRLM + u"nowhere"_s);
  l.setLang(u"en"_s);
  EXPECT_EQ(l(u"both"_s), u"en mac"_s);
  EXPECT_EQ(l(u"nowhere"_s), u"nowhere"_s);
}

TEST_F(L10nTest, FillsPlaceholdersInOnePass) {
  table(u"en"_s, R"js({"home.sub.location": "{city} ({protocol})", "twice": "{a}{a} {b} {{a}",
                     "open": "{a} and {unclosed"})js");
  L10n& l = make();

  EXPECT_EQ(l(u"home.sub.location"_s, {{u"city"_s, u"Paris"_s}, {u"protocol"_s, u"WG"_s}}),
            u"Paris (WG)"_s);
  EXPECT_EQ(l(u"home.sub.location"_s, {{u"city"_s, u"Paris"_s}}), u"Paris ({protocol})"_s)
      << "a placeholder without a value stays with its braces";
  // A value that looks like a placeholder is never filled in turn, whatever the order in
  // which the values are visited.
  for (int round = 0; round < 8; ++round) {
    L10nArgs args;
    args.insert(u"city"_s, u"{protocol}"_s);
    args.insert(u"protocol"_s, u"WG"_s);
    args.insert(u"x"_s + QString::number(round), u"unused"_s);
    EXPECT_EQ(l(u"home.sub.location"_s, args), u"{protocol} (WG)"_s);
  }
  EXPECT_EQ(l(u"twice"_s, {{u"a"_s, u"1"_s}}), u"11 {b} {1"_s);
  EXPECT_EQ(l(u"open"_s, {{u"a"_s, u"1"_s}, {u"unclosed"_s, u"2"_s}}), u"1 and {unclosed"_s);
}

TEST(L10nPlural, CategoriesFollowEachLanguagesRule) {
  struct Case {
    const char16_t* lang;
    std::vector<qint64> counts;
    const char16_t* category;
  };
  const Case cases[] = {
      {u"ar", {0}, u"zero"},
      {u"ar", {1}, u"one"},
      {u"ar", {2}, u"two"},
      {u"ar", {3, 10, 103}, u"few"},
      {u"ar", {11, 99, 111}, u"many"},
      {u"ar", {100, 101, 102}, u"other"},
      {u"ru", {1, 21, 101}, u"one"},
      {u"ru", {2, 3, 4, 22}, u"few"},
      {u"ru", {0, 5, 11, 12, 13, 14, 25}, u"many"},
      {u"fa", {0, 1, -1}, u"one"},
      {u"pt-BR", {0, 1}, u"one"},
      {u"pt-BR", {2, 100}, u"other"},
      {u"zh-Hans", {0, 1, 2}, u"other"},
      {u"en", {1, -1}, u"one"},
      {u"en", {0, 2}, u"other"},
      {u"tr", {0}, u"other"},
      {u"es", {1}, u"one"},
      {u"xx", {1}, u"one"},
      {u"xx", {5}, u"other"},
  };
  for (const Case& c : cases) {
    const QString lang = QString::fromUtf16(c.lang);
    for (qint64 n : c.counts) {
      const QString category = L10n::pluralCategory(n, lang);
      EXPECT_EQ(category, QString::fromUtf16(c.category)) << lang.toStdString() << " " << n;
      EXPECT_TRUE(L10n::pluralCategories(lang).contains(category))
          << lang.toStdString() << " " << n;
    }
  }
  EXPECT_EQ(L10n::pluralCategory(std::numeric_limits<qint64>::min(), u"ru"_s), u"many"_s);
}

// The rules written out here are CLDR's, as ICU carries them, for the whole numbers a
// count can be (the Spanish and Portuguese "many" of exact millions lies beyond them).
TEST(L10nPlural, CategoriesAgreeWithIcusRules) {
  for (const Language& language : L10n::languages()) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::PluralRules> rules(
        icu::PluralRules::forLocale(icu::Locale(language.locale.toUtf8().constData()), status));
    ASSERT_TRUE(U_SUCCESS(status)) << qPrintable(language.code);
    for (qint64 n = 0; n <= 1000; ++n) {
      const icu::UnicodeString category = rules->select(static_cast<int32_t>(n));
      const QString icu(reinterpret_cast<const QChar*>(category.getBuffer()), category.length());
      ASSERT_EQ(L10n::pluralCategory(n, language.code), icu)
          << qPrintable(language.code) << " " << n;
    }
  }
}

TEST_F(L10nTest, PluralTakesTheCategoryOfTheCurrentTableElseOther) {
  table(u"en"_s, R"js({"devices.count.one": "{count} device", "devices.count.few": "en few",
                     "devices.count.other": "{count} devices", "only.en.one": "one {count}",
                     "only.en.other": "other {count}"})js");
  table(u"ru"_s, R"js({"devices.count.one": "{count} устройство",
                     "devices.count.other": "{count} устройств"})js");
  L10n& l = make(u"ru"_s);

  EXPECT_EQ(l.plural(u"devices.count"_s, 21), u"21 устройство"_s);
  // "few" is missing in Russian: ".other" of Russian, although English has ".few".
  EXPECT_EQ(l.plural(u"devices.count"_s, 3), u"3 устройств"_s);
  // The count given by the caller is replaced by the number itself, never grouped.
  EXPECT_EQ(l.plural(u"devices.count"_s, 12345, {{u"count"_s, u"x"_s}}), u"12345 устройств"_s);
  // The chosen key still falls back to English.
  EXPECT_EQ(l.plural(u"only.en"_s, 1), u"other 1"_s) << "no ru table entry: .other";

  l.setLang(u"en"_s);
  EXPECT_EQ(l.plural(u"only.en"_s, 1), u"one 1"_s);
  EXPECT_EQ(l.plural(u"devices.count"_s, 0), u"0 devices"_s);

  l.setLang(u"fa"_s);
  EXPECT_EQ(l.plural(u"devices.count"_s, 2), kRLM + u"۲ devices"_s) << "Persian digits";
}

TEST_F(L10nTest, ReadsEachTableAtItsFirstLookupAndOnlyOnce) {
  table(u"en"_s, R"js({"a": "English a"})js");
  L10n& l = make(u"fa"_s);
  // Written after the start: read when first asked for, not at the start.
  table(u"fa"_s, R"js({"a": "fa a"})js");
  EXPECT_EQ(l.raw(u"a"_s), u"fa a"_s);
  // Once read, a table stays as it was read; a missing one stays missing.
  EXPECT_EQ(l.entry(u"a"_s, u"tr"_s), std::nullopt);
  table(u"fa"_s, R"js({"a": "changed"})js");
  table(u"tr"_s, R"js({"a": "tr a"})js");
  EXPECT_EQ(l.raw(u"a"_s), u"fa a"_s);
  EXPECT_EQ(l.entry(u"a"_s, u"tr"_s), std::nullopt);

  // Only a supported language names a file: a stored code is taken as it is, and must
  // not lead anywhere else.
  ASSERT_TRUE(QDir(resources_.path()).mkdir(u"sub"_s));
  table(u"sub/x"_s, R"js({"a": "elsewhere"})js");
  table(u"xx"_s, R"js({"a": "unsupported"})js");
  for (const QString& code : {u"sub/x"_s, u"xx"_s}) {
    l.setLang(code);
    EXPECT_EQ(l.entry(u"a"_s, code), std::nullopt) << code.toStdString();
    EXPECT_EQ(l.raw(u"a"_s), u"English a"_s) << code.toStdString();
  }
}

TEST_F(L10nTest, RejectsATableThatIsNotFlatText) {
  table(u"en"_s, R"js({"a": "English a", "b": "English b"})js");
  table(u"fa"_s, R"js({"a": "fa a", "nested": {"b": "x"}})js");
  table(u"tr"_s, R"js({"a": "tr a", "n": 3})js");
  table(u"ru"_s, R"js(["a"])js");
  table(u"es"_s, "{not json");
  table(u"pt-BR"_s, R"js({"a": "pt a"})js");
  L10n& l = make();

  for (const QString& code : {u"fa"_s, u"tr"_s, u"ru"_s, u"es"_s}) {
    EXPECT_EQ(l.entry(u"a"_s, code), std::nullopt)
        << code.toStdString() << ": the whole table goes";
    l.setLang(code);
    EXPECT_EQ(l.raw(u"a"_s), u"English a"_s) << code.toStdString();
  }
  EXPECT_EQ(l.entry(u"a"_s, u"pt-BR"_s), u"pt a"_s);
  EXPECT_EQ(l.entry(u"a"_s, u"zh-Hans"_s), std::nullopt) << "no file";
}

TEST_F(L10nTest, LanguageFacts) {
  L10n& l = make();
  struct Case {
    const char16_t* code;
    const char16_t* name;
    const char16_t* locale;
    bool rightToLeft;
  };
  const Case cases[] = {
      {u"en", u"English", u"en_GB", false},
      {u"fa", u"فارسی", u"fa_IR", true},
      {u"ar", u"العربية", u"ar@numbers=latn;calendar=gregorian", true},
      {u"tr", u"Türkçe", u"tr_TR", false},
      {u"ru", u"Русский", u"ru_RU", false},
      {u"zh-Hans", u"简体中文", u"zh_Hans_CN", false},
      {u"es", u"Español", u"es_419", false},
      {u"pt-BR", u"Português (Brasil)", u"pt_BR", false},
      {u"xx-Old", u"xx-Old", u"en_GB", false},
  };
  for (const Case& c : cases) {
    l.setLang(QString::fromUtf16(c.code));
    EXPECT_EQ(l.languageName(), QString::fromUtf16(c.name));
    EXPECT_EQ(l.locale(), QString::fromUtf16(c.locale));
    EXPECT_EQ(l.rightToLeft(), c.rightToLeft) << l.lang().toStdString();
    EXPECT_EQ(l.direction(), c.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  }
  ASSERT_EQ(L10n::languages().size(), 8u);
  EXPECT_EQ(L10n::languages()[5].code, u"zh-Hans"_s);
}

TEST(L10nDigits, LatinDigits) {
  EXPECT_EQ(L10n::latinDigits(u"\u06F1\u06F2\u06F3\u0664\u0665\u0666"_s), u"123456"_s);
  EXPECT_EQ(L10n::latinDigits(u"a\u06F0-\u0669 42 \u0966"_s), u"a0-9 42 \u0966"_s)
      << "other digits and letters are unchanged";
}

TEST(L10nFonts, RegistersOnlyTopLevelTtfFiles) {
  QTemporaryDir dir;
  const QString font = u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"_s;
  if (!QFile::exists(font)) GTEST_SKIP() << "no DejaVu font on this machine";
  ASSERT_TRUE(QDir(dir.path()).mkdir(u"sub"_s));
  ASSERT_TRUE(QFile::copy(font, dir.filePath(u"Top.ttf"_s)));
  ASSERT_TRUE(QFile::copy(font, dir.filePath(u"sub/Nested.ttf"_s)));
  ASSERT_TRUE(QFile::copy(font, dir.filePath(u"Other.otf"_s)));
  write(dir.filePath(u"Broken.ttf"_s), "not a font");
  EXPECT_EQ(registerFonts(dir.path()), QStringList{u"Top.ttf"_s});
}

TEST(L10nFonts, RegistersTheCompiledInFonts) {
  const QStringList registered = registerFonts(bundleResources());
  EXPECT_TRUE(registered.contains(u"Vazirmatn-Regular.ttf"_s))
      << registered.join(u' ').toStdString();
  EXPECT_TRUE(registered.contains(u"IBMPlexSans-Regular.ttf"_s));
  EXPECT_TRUE(QFontDatabase::hasFamily(u"Vazirmatn"_s));
  // Registered where they lie, the fonts draw: a Persian text has its glyphs.
  QFont font(u"Vazirmatn"_s);
  font.setPixelSize(20);
  EXPECT_TRUE(QFontMetrics(font).inFont(u'\u06F1'));
  EXPECT_GT(QFontMetrics(font).horizontalAdvance(u"فارسی"_s), 0);
}

// Formatting: a table with unit texts that show the value's place.
class L10nFormatTest : public L10nTest {
 protected:
  void SetUp() override {
    table(u"en"_s, R"js({"unit.kb": "{value} KB", "unit.mb": "{value} MB", "unit.gb": "{value} GB",
      "unit.tb": "{value} TB", "unit.kbps": "{value} kbps", "unit.mbps": "{value} Mbps",
      "common.none": "None", "shield.card.item": "“{title}”", "shield.card.comma": ", ",
      "shield.card.and": " and "})js");
  }
};

TEST_F(L10nFormatTest, Numbers) {
  L10n& l = make();
  struct Case {
    double value;
    int decimals;
    bool trim;
    const char16_t* en;
  };
  const Case cases[] = {
      {2.5, 0, false, u"2"},  {3.5, 0, false, u"4"},     {3, 2, true, u"3"},
      {3, 2, false, u"3.00"}, {1.25, 1, false, u"1.2"},  {12345.6, 1, false, u"12345.6"},
      {0.999, 1, true, u"1"}, {0.999, 1, false, u"1.0"}, {-1.5, 0, false, u"-2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(l.num(c.value, c.decimals, c.trim), QString::fromUtf16(c.en))
        << c.value << " " << c.decimals << " " << c.trim;

  l.setLang(u"fa"_s);
  EXPECT_EQ(l.num(12345.5, 1, false), u"۱۲۳۴۵٫۵"_s) << "Persian digits, no grouping";
  l.setLang(u"ar"_s);
  EXPECT_EQ(l.num(12345, 0, false), u"12345"_s) << "Latin digits as the locale id asks";
  l.setLang(u"ru"_s);
  EXPECT_EQ(l.num(1.5, 1, false), u"1,5"_s);
  l.setLang(u"en"_s);
  EXPECT_EQ(l.num(1.5, 1, false), u"1.5"_s) << "each language formats with its own formatter";
}

TEST_F(L10nFormatTest, BytesAndSpeeds) {
  L10n& l = make();
  struct Case {
    qint64 bytes;
    bool trim;
    const char16_t* text;
  };
  const Case cases[] = {
      {999, true, u"1 KB"},
      {999, false, u"1.0 KB"},
      {0, true, u"0 KB"},
      {-2000, false, u"-2.0 KB"},
      {1000, false, u"1.0 KB"},
      {1'500'000, false, u"1.5 MB"},
      {2'250'000'000, true, u"2.2 GB"},
      {1'000'000'000'000, false, u"1.0 TB"},
      {5'000'000'000'000'000, false, u"5000.0 TB"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(l.bytes(c.bytes, c.trim), QString::fromUtf16(c.text)) << c.bytes;

  EXPECT_EQ(l.speed(125'000), u"1.0 Mbps"_s);
  EXPECT_EQ(l.speed(124'999), u"1000 kbps"_s);
  EXPECT_EQ(l.speed(0), u"0 kbps"_s);
  EXPECT_EQ(l.speed(1'000'000), u"8.0 Mbps"_s);

  l.setLang(u"fa"_s);
  EXPECT_EQ(l.bytes(1'500'000, false), kRLM + u"۱٫۵ MB"_s);
}

TEST_F(L10nFormatTest, DurationsAreIsolatedAndPadded) {
  L10n& l = make();
  EXPECT_EQ(l.duration(59), kLRI + u"00:00:59"_s + kPDI);
  EXPECT_EQ(l.duration(3661), kLRI + u"01:01:01"_s + kPDI);
  EXPECT_EQ(l.duration(360'000), kLRI + u"100:00:00"_s + kPDI);
  l.setLang(u"fa"_s);
  EXPECT_EQ(l.duration(360'000), kLRI + u"۱۰۰:۰۰:۰۰"_s + kPDI);
  EXPECT_EQ(l.duration(59), kLRI + u"۰۰:۰۰:۵۹"_s + kPDI);
}

TEST_F(L10nFormatTest, TimesAndDates) {
  L10n& l = make();
  // 2024-03-05 14:07 UTC; the tests run with TZ=UTC.
  const QDateTime at = QDateTime::fromString(u"2024-03-05T14:07:00Z"_s, Qt::ISODate);
  EXPECT_EQ(l.time(at), u"14:07"_s);
  EXPECT_EQ(l.date(std::nullopt, true), u"None"_s);
  EXPECT_EQ(l.date(at, false), u"5 Mar"_s);
  EXPECT_EQ(l.date(at, true), u"5 Mar 2024"_s);

  l.setLang(u"fa"_s);
  EXPECT_EQ(l.time(at), u"۱۴:۰۷"_s);
  // 5 March 2024 is 15 Esfand 1402 in the Persian calendar.
  EXPECT_EQ(l.date(at, false), u"۱۵ اسفند"_s);
  EXPECT_EQ(l.date(at, true), u"۱۵ اسفند ۱۴۰۲"_s);
  EXPECT_EQ(l.date(std::nullopt, false), kRLM + u"None"_s);

  l.setLang(u"ar"_s);
  EXPECT_TRUE(l.date(at, true).contains(u"2024"_s)) << "Gregorian, Latin digits";
  l.setLang(u"ru"_s);
  EXPECT_TRUE(l.date(at, true).startsWith(u"5 мар"_s)) << l.date(at, true).toStdString();
}

TEST_F(L10nFormatTest, JoinedTitles) {
  L10n& l = make(u"fa"_s);
  EXPECT_EQ(l.joinedTitles({}), QString());
  EXPECT_EQ(l.joinedTitles({u"Ads"_s}), u"“Ads”"_s) << "no direction mark";
  EXPECT_EQ(l.joinedTitles({u"Ads"_s, u"Malware"_s}), u"“Ads” and “Malware”"_s);
  EXPECT_EQ(l.joinedTitles({u"A"_s, u"B"_s, u"{title}"_s}), u"“A”, “B” and “{title}”"_s);
}

}  // namespace
}  // namespace core

namespace core {
namespace {

TEST(L10nBundle, TheEnglishTableIsCompiledIn) {
  QTemporaryDir store;
  Defaults defaults(store.path());
  L10n l10n(defaults, bundleResources());
  EXPECT_EQ(l10n.entry(u"app.name"_s, u"en"_s), u"TolvoVPN"_s);
  EXPECT_EQ(l10n.plural(u"unit.days"_s, 1), u"1 day"_s);
  // A language without a table of its own reads English, and its plural falls to
  // ".other", as only the current table decides the category.
  l10n.setLang(u"xx"_s);
  EXPECT_EQ(l10n.plural(u"unit.days"_s, 1), u"1 days"_s);
}

// The translated tables give each count the form its language's grammar asks for.
TEST(L10nBundle, TranslatedPluralsTakeEachLanguagesForms) {
  QTemporaryDir store;
  Defaults defaults(store.path());
  L10n l10n(defaults, bundleResources());
  const auto days = [&l10n](const char* lang, qint64 n) {
    l10n.setLang(QString::fromLatin1(lang));
    return l10n.plural(u"unit.days"_s, n);
  };
  const struct {
    const char* lang;
    qint64 n;
    QString text;
  } cases[] = {
      // Persian and Turkish counts take the singular noun; Persian's "one" covers zero.
      {"fa", 0, u"\u200F۰ روز"_s},
      {"fa", 1, u"\u200F۱ روز"_s},
      {"fa", 5, u"\u200F۵ روز"_s},
      {"tr", 5, u"5 gün"_s},
      // Brazilian Portuguese also counts zero as one; Spanish does not.
      {"pt-BR", 0, u"0 dia"_s},
      {"pt-BR", 1, u"1 dia"_s},
      {"pt-BR", 2, u"2 dias"_s},
      {"es", 0, u"0 días"_s},
      {"es", 1, u"1 día"_s},
      // Chinese has one form for every count.
      {"zh-Hans", 1, u"1 天"_s},
      {"zh-Hans", 5, u"5 天"_s},
      // Russian: one for 1 and 21, few for 3, many for 5 and the teens.
      {"ru", 1, u"1 день"_s},
      {"ru", 3, u"3 дня"_s},
      {"ru", 5, u"5 дней"_s},
      {"ru", 11, u"11 дней"_s},
      {"ru", 21, u"21 день"_s},
      // Arabic: zero and one, the dual, 3–10, 11–99 and the hundreds.
      {"ar", 0, u"\u200F0 يوم"_s},
      {"ar", 1, u"\u200F1 يوم"_s},
      {"ar", 2, u"\u200F2 يومان"_s},
      {"ar", 3, u"\u200F3 أيام"_s},
      {"ar", 11, u"\u200F11 يومًا"_s},
      {"ar", 100, u"\u200F100 يوم"_s},
  };
  for (const auto& c : cases) EXPECT_EQ(days(c.lang, c.n), c.text) << c.lang << " " << c.n;
}

// Texts that carry a count agree with it: the device limit, the replacement period and the
// device chip, in English, Russian (one, few, many) and Arabic (the number said in words
// for none, one and two, then 3–10, 11–99 and the hundreds).
TEST(L10nBundle, CountedTextsAgreeWithTheirNumber) {
  QTemporaryDir store;
  Defaults defaults(store.path());
  L10n l10n(defaults, bundleResources());
  const struct {
    const char* lang;
    const char* key;
    qint64 n;
    QString text;
  } cases[] = {
      {"en", "error.DEVICE_LIMIT.title", 1, u"Your plan allows 1 device"_s},
      {"en", "error.DEVICE_LIMIT.title", 5, u"Your plan allows 5 devices"_s},
      {"en", "devices.changeLimit.every", 1, u"every day"_s},
      {"en", "devices.changeLimit.every", 30, u"every 30 days"_s},
      {"en", "home.chip.devices", 1, u"1/1 device"_s},
      {"en", "home.chip.devices", 3, u"1/3 devices"_s},
      {"ru", "error.DEVICE_LIMIT.title", 1, u"Тариф позволяет подключить 1 устройство"_s},
      {"ru", "error.DEVICE_LIMIT.title", 3, u"Тариф позволяет подключить 3 устройства"_s},
      {"ru", "error.DEVICE_LIMIT.title", 5, u"Тариф позволяет подключить 5 устройств"_s},
      {"ru", "error.DEVICE_LIMIT.title", 21, u"Тариф позволяет подключить 21 устройство"_s},
      {"ru", "devices.changeLimit.every", 1, u"раз в 1 день"_s},
      {"ru", "devices.changeLimit.every", 2, u"раз в 2 дня"_s},
      {"ru", "devices.changeLimit.every", 30, u"раз в 30 дней"_s},
      // "1/3" reads "1 из 3", which asks the genitive: singular after one, plural after others.
      {"ru", "home.chip.devices", 1, u"1/1 устройства"_s},
      {"ru", "home.chip.devices", 3, u"1/3 устройств"_s},
      {"ru", "home.chip.devices", 11, u"1/11 устройств"_s},
      {"ar", "error.DEVICE_LIMIT.title", 0, kRLM + u"لا تسمح باقتك بأي جهاز"_s},
      {"ar", "error.DEVICE_LIMIT.title", 1, kRLM + u"تسمح باقتك بجهاز واحد"_s},
      {"ar", "error.DEVICE_LIMIT.title", 2, kRLM + u"تسمح باقتك بجهازين"_s},
      {"ar", "error.DEVICE_LIMIT.title", 3, kRLM + u"تسمح باقتك بـ3 أجهزة"_s},
      {"ar", "error.DEVICE_LIMIT.title", 11, kRLM + u"تسمح باقتك بـ11 جهازًا"_s},
      {"ar", "error.DEVICE_LIMIT.title", 100, kRLM + u"تسمح باقتك بـ100 جهاز"_s},
      {"ar", "devices.changeLimit.every", 1, kRLM + u"كل يوم"_s},
      {"ar", "devices.changeLimit.every", 2, kRLM + u"كل يومين"_s},
      {"ar", "devices.changeLimit.every", 7, kRLM + u"كل 7 أيام"_s},
      {"ar", "devices.changeLimit.every", 30, kRLM + u"كل 30 يومًا"_s},
      {"ar", "home.chip.devices", 5, kRLM + u"1/5 أجهزة"_s},
      {"ar", "home.chip.devices", 12, kRLM + u"1/12 جهازًا"_s},
  };
  for (const auto& c : cases) {
    l10n.setLang(QString::fromLatin1(c.lang));
    EXPECT_EQ(l10n.plural(QString::fromLatin1(c.key), c.n, {{u"used"_s, u"1"_s}}), c.text)
        << c.lang << " " << c.key << " " << c.n;
  }
}

}  // namespace
}  // namespace core
