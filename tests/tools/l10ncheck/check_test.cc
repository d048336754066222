// The string tables' checker: it finds keys in the documented call forms, passes sound
// tables, and names each kind of fault.
#include "l10ncheck/check.h"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "app/harness/qt_printers.h"

namespace l10ncheck {
namespace {

using namespace Qt::StringLiterals;

// Exercises the key scanners, the table checks, the script rules, the slot widths and the
// configuration reader. The table checks go through CheckTree, a small repository in a temporary
// directory: a case edits tables or settings in memory, run() writes them to disk and hands
// check() a Config, and the returned problems are compared whole and in order. A case therefore
// proves both that its fault is named and that nothing else is. Configuration tests write JSON to
// a file and read it back with loadConfig, where a refused configuration is an empty result.
TEST(L10nCheck, FindsKeysInTheDocumentedCallForms) {
  // Five calls hold keys and the last line holds decoys. HTML( ends in L and l( differs only in
  // case, so the name must match as a whole word and in upper case. A qualifier (core::L), a bare
  // literal and a space after the bracket must not hide a key.
  const UsedKeys cpp = scanCpp(
      uR"cc(
    toast = L(u"home.offline"_s);
    title = L(QStringLiteral("error.generic"), {{u"a"_s, b}});
    body = L->raw( u"support.mail.body"_s);
    days = L->plural(u"unit.days"_s, n);
    label = core::L("plain.literal");
    other = HTML(u"not.a.key"_s); l(u"not.either"_s);
  )cc"_s);
  EXPECT_EQ(cpp.plain, (QSet<QString>{u"home.offline"_s, u"error.generic"_s, u"support.mail.body"_s,
                                      u"plain.literal"_s}));
  // Plural calls yield the base key only. The tables store it with a category, such as
  // "unit.days.one", so these keys have to be kept apart from the plain ones, which must match a
  // table entry as they stand.
  EXPECT_EQ(cpp.plural, QSet<QString>{u"unit.days"_s});

  // Both quote styles count, arguments may follow the key, and one line may hold two calls. XL.t
  // shows that L must not be the tail of a longer name.
  const UsedKeys qml = scanQml(
      uR"qml(
    Text { text: L.t("home.status.connected") }
    Text { text: L.t('home.sub.location', { city: c }) + L.raw("shield.card.and") }
    Text { text: L.plural("picker.row.cities", n) }
    Text { text: XL.t("nope") }
  )qml"_s);
  EXPECT_EQ(qml.plain, (QSet<QString>{u"home.status.connected"_s, u"home.sub.location"_s,
                                      u"shield.card.and"_s}));
  EXPECT_EQ(qml.plural, QSet<QString>{u"picker.row.cities"_s});

  // The repeated {city} counts once because the result is a set. Braces around words with spaces,
  // or around nothing, are ordinary text.
  EXPECT_EQ(placeholders(u"{city} ({protocol}) {city} {not a name} {}"_s),
            (QSet<QString>{u"city"_s, u"protocol"_s}));
}

// A small repository: a view and a model that use keys, tables for English and
// Russian, and a config that marks both complete.
class CheckTree {
 public:
  // Builds a sound tree, so that each case departs from it by its own change alone. The two
  // sources use "home.title", "home.sub" and the plural "unit.days".
  CheckTree() {
    write(u"app/ui/Home.qml"_s, R"(Text { text: L.t("home.title", { city: c }) })");
    write(u"app/model/model.cc"_s,
          R"(auto a = L(u"home.sub"_s); auto b = L->plural(u"unit.days"_s, n);)");
    tables[u"en"_s] = {{u"home.title"_s, u"Hello {city}"_s},
                       {u"home.sub"_s, u"Sub"_s},
                       {u"error.X.title"_s, u"X failed"_s},
                       {u"unit.days.one"_s, u"{count} day"_s},
                       {u"unit.days.other"_s, u"{count} days"_s}};
    // Russian has no "unit.days.other", and the sound case still passes: its required categories
    // here are one, few and many, against one and other in English.
    tables[u"ru"_s] = {
        {u"home.title"_s, u"Привет {city}"_s},   {u"home.sub"_s, u"Под"_s},
        {u"error.X.title"_s, u"X не удалось"_s}, {u"unit.days.one"_s, u"{count} день"_s},
        {u"unit.days.few"_s, u"{count} дня"_s},  {u"unit.days.many"_s, u"{count} дней"_s}};
  }

  // May be called again after further edits, since each call rewrites the files. A table removed
  // after an earlier run would keep its old file on disk, so removals belong before the first run.
  QStringList run() {
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
      QJsonObject object;
      for (auto entry = it->cbegin(); entry != it->cend(); ++entry)
        object.insert(entry.key(), entry.value());
      write(u"app/resources/"_s + it.key() + u".json"_s, QJsonDocument(object).toJson());
    }
    // Written after `tables`, so a raw entry replaces the file of the same language.
    for (auto it = raw.cbegin(); it != raw.cend(); ++it)
      write(u"app/resources/"_s + it.key() + u".json"_s, it.value());
    Config config;
    config.sources = {dir_.filePath(u"app"_s)};
    config.resources = dir_.filePath(u"app/resources"_s);
    // Only these two tables must hold every used key. A table for another language may have a
    // single entry and is still checked for what it does contain.
    config.complete = {u"en"_s, u"ru"_s};
    // No source in the tree mentions this key, so this entry alone makes it required.
    config.families = {u"error.X.title"_s};
    config.allowed = allowed;
    config.glossary = glossary;
    config.lineSlots = lineSlots;
    return check(config);
  }

  // Returns nothing because ASSERT_TRUE needs a void function. A failed open leaves only this
  // function, and the calling test carries on. The file is closed when `file` goes out of scope,
  // so the bytes are on disk before check() reads them.
  void write(const QString& relative, const QByteArray& bytes) {
    const QString path = dir_.filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }

  // Language code to key to text; the code also becomes the name of the JSON file.
  QHash<QString, QHash<QString, QString>> tables;
  QHash<QString, QByteArray> raw;  // tables written as given, in place of `tables`
  // Keys, by language, whose text may stay in English or in another script. The entry "*" applies
  // to all languages.
  QHash<QString, QSet<QString>> allowed;
  QList<GlossaryTerm> glossary;
  QList<Slot> lineSlots;
  [[nodiscard]] QString resources() const { return dir_.filePath(u"app/resources"_s); }

 private:
  // Deletes the directory along with the tree, so no file passes from one case to the next.
  QTemporaryDir dir_;
};

TEST(L10nCheck, PassesSoundTablesAndNamesEachFault) {
  // `change` edits a fresh tree before its run, and `problems` is the complete expected list; an
  // empty one means the tables must pass.
  struct Case {
    const char* what;
    std::function<void(CheckTree&)> change;
    QStringList problems;
  };
  // Problems are compared as ordered lists. Where a case expects several, they follow the language
  // code, such as ar, fa, zh-Hans, and then the key within a language.
  const Case cases[] = {
      {"sound tables", [](CheckTree&) {}, {}},
      {"a QML key missing",
       [](CheckTree& t) { t.write(u"app/ui/More.qml"_s, R"(Text { text: L.raw("home.more") })"); },
       {u"en: missing \"home.more\""_s, u"ru: missing \"home.more\""_s}},
      {"a family key missing",
       [](CheckTree& t) { t.tables[u"ru"_s].remove(u"error.X.title"_s); },
       {u"ru: missing \"error.X.title\""_s}},
      {"a changed placeholder",
       [](CheckTree& t) { t.tables[u"ru"_s][u"home.title"_s] = u"Привет {town}"_s; },
       {u"ru: \"home.title\" has other placeholders than \"home.title\" in English"_s}},
      {"a category English lacks, measured against .other",
       [](CheckTree& t) { t.tables[u"ru"_s][u"unit.days.few"_s] = u"{n} дня"_s; },
       {u"ru: \"unit.days.few\" has other placeholders than \"unit.days.other\" in English"_s}},
      {"a missing ru .few",
       [](CheckTree& t) { t.tables[u"ru"_s].remove(u"unit.days.few"_s); },
       {u"ru: missing \"unit.days.few\""_s}},
      {"a missing en .one",
       [](CheckTree& t) { t.tables[u"en"_s].remove(u"unit.days.one"_s); },
       {u"en: missing \"unit.days.one\""_s}},
      {"a nested member",
       [](CheckTree& t) {
         // The sound table is taken out and malformed JSON put in its place. The nested object
         // refuses the file as a whole, so one problem is expected and not a further one for each
         // key it lacks.
         t.tables.remove(u"ru"_s);
         t.raw[u"ru"_s] = R"({"home.title": "x", "home": {"sub": "y"}})";
       },
       {u"ru.json: not one flat JSON object of texts"_s}},
      {"a .mac key in one table only",
       [](CheckTree& t) { t.tables[u"en"_s][u"home.sub.mac"_s] = u"Sub on the Mac"_s; },
       {u"ru: missing \"home.sub.mac\", which another table has"_s}},
      {"a .mac variant stands for its key",
       [](CheckTree& t) {
         // Russian drops the plain key and keeps only the variant, which is enough. English needs
         // the variant too, or the rule of the previous case would report it as present in one
         // table only.
         t.tables[u"ru"_s].remove(u"home.sub"_s);
         t.tables[u"ru"_s][u"home.sub.mac"_s] = u"Под"_s;
         t.tables[u"en"_s][u"home.sub.mac"_s] = u"Sub"_s;
       },
       {}},
      {"a text left in English",
       [](CheckTree& t) { t.tables[u"ru"_s][u"home.sub"_s] = u"Sub"_s; },
       {u"ru: \"home.sub\" is the English text"_s}},
      {"an English text the language allows",
       [](CheckTree& t) {
         // "Sub" is both the English text and without Cyrillic letters; the allowed entry has to
         // silence both checks.
         t.tables[u"ru"_s][u"home.sub"_s] = u"Sub"_s;
         t.allowed[u"ru"_s] = {u"home.sub"_s};
       },
       {}},
      {"a Russian text in Latin letters",
       [](CheckTree& t) { t.tables[u"ru"_s][u"home.title"_s] = u"Privet {city}"_s; },
       {u"ru: \"home.title\" has no Cyrillic letters"_s}},
      {"a Russian text of only a placeholder",
       [](CheckTree& t) { t.tables[u"ru"_s][u"unit.days.many"_s] = u"{count}"_s; },
       {u"ru: \"unit.days.many\" has no Cyrillic letters"_s}},
      {"script checks in tables not yet complete",
       [](CheckTree& t) {
         // None of these languages is listed as complete, so their absent keys go unreported. The
         // Latin name inside {city} does not spoil the Persian and Chinese titles, while Cyrillic
         // in the Arabic table and Hiragana in the Chinese one are the wrong script.
         t.tables[u"fa"_s] = {{u"home.sub"_s, u"Zir"_s}, {u"home.title"_s, u"سلام {city}"_s}};
         t.tables[u"ar"_s] = {{u"home.sub"_s, u"фрагмент"_s}};
         t.tables[u"zh-Hans"_s] = {{u"home.sub"_s, u"ひらがな"_s},
                                   {u"home.title"_s, u"你好{city}"_s}};
       },
       {u"ar: \"home.sub\" has no Arabic-script letters"_s,
        u"fa: \"home.sub\" has no Arabic-script letters"_s,
        u"zh-Hans: \"home.sub\" has no Han characters"_s}},
      {"script checks skip the allowed names and codes",
       [](CheckTree& t) {
         t.tables[u"fa"_s] = {{u"home.sub"_s, u"WireGuard"_s}};
         t.tables[u"zh-Hans"_s] = {{u"home.sub"_s, u"VLESS"_s}};
         t.tables[u"ru"_s][u"home.sub"_s] = u"REALITY"_s;
         t.allowed = {{u"fa"_s, {u"home.sub"_s}},
                      {u"zh-Hans"_s, {u"home.sub"_s}},
                      {u"ru"_s, {u"home.sub"_s}}};
       },
       {}},
      {"the list under * holds for every language",
       [](CheckTree& t) {
         // "home.sub" is excused in Arabic, where it is a Latin name, and in Russian, where it
         // equals the English. "home.title" is not on the list, so its Latin text is still
         // reported.
         t.tables[u"ar"_s] = {{u"home.sub"_s, u"WireGuard"_s},
                              {u"home.title"_s, u"VLESS {city}"_s}};
         t.tables[u"ru"_s][u"home.sub"_s] = u"Sub"_s;
         t.allowed[u"*"_s] = {u"home.sub"_s};
       },
       {u"ar: \"home.title\" has no Arabic-script letters"_s}},
      {"an allowed list belongs to its own language",
       [](CheckTree& t) {
         // The exemption is given to Persian only, so the same key in Arabic stays a problem.
         t.tables[u"ar"_s] = {{u"home.sub"_s, u"WireGuard"_s}};
         t.allowed[u"fa"_s] = {u"home.sub"_s};
       },
       {u"ar: \"home.sub\" has no Arabic-script letters"_s}},
      {"a form for one number only may say it in words, no other may",
       [](CheckTree& t) {
         // Arabic zero, one and two each stand for a single number, so their words may replace
         // {count}. The few form covers several numbers and must keep it, hence the one problem.
         // Russian "{count} день" still passes although English now says "a day".
         t.tables[u"en"_s][u"unit.days.one"_s] = u"a day"_s;
         t.tables[u"ar"_s] = {{u"unit.days.zero"_s, u"لا أيام"_s},
                              {u"unit.days.one"_s, u"يوم واحد"_s},
                              {u"unit.days.two"_s, u"يومان"_s},
                              {u"unit.days.few"_s, u"أيام"_s},
                              {u"unit.days.many"_s, u"{count} يومًا"_s}};
       },
       {u"ar: \"unit.days.few\" has other placeholders than \"unit.days.other\" in English"_s}},
      {"Russian \"one\" holds 21 too: it keeps the number",
       [](CheckTree& t) { t.tables[u"ru"_s][u"unit.days.one"_s] = u"день"_s; },
       {u"ru: \"unit.days.one\" has other placeholders than \"unit.days.one\" in English"_s}},
      {"the number in words is no licence for other placeholders",
       [](CheckTree& t) {
         // Dropping {count} is fine for the two form, but {city} occurs nowhere in the English
         // plural, so the text is refused for what it adds.
         t.tables[u"ar"_s] = {{u"unit.days.two"_s, u"يومان {city}"_s}};
       },
       {u"ar: \"unit.days.two\" has other placeholders than \"unit.days.other\" in English"_s}},
      {"a word the glossary avoids, as a whole word in any case",
       [](CheckTree& t) {
         // "Gizli" matches the avoided "gizli" despite its capital, and so does the word at the
         // end of the third text. "Gizlilik" merely begins with it and passes. The message quotes
         // the glossary's spelling, not the table's.
         t.tables[u"tr"_s] = {{u"home.title"_s, u"Gizli modda {city}"_s},
                              {u"home.sub"_s, u"Gizlilik"_s},
                              {u"unit.days.one"_s, u"{count} gün gizli"_s}};
         t.glossary = {{.language = u"tr"_s,
                        .term = u"stealth"_s,
                        .use = u"Kamuflaj"_s,
                        .avoid = {u"gizli"_s},
                        .why = u"reasons"_s}};
       },
       {u"tr: \"home.title\" says \"gizli\" for stealth; the glossary has \"Kamuflaj\""_s,
        u"tr: \"unit.days.one\" says \"gizli\" for stealth; the glossary has \"Kamuflaj\""_s}},
      {"a complete table missing",
       [](CheckTree& t) { t.tables.remove(u"ru"_s); },
       {u"ru.json: missing"_s}},
  };
  for (const Case& c : cases) {
    // A new tree for each case keeps one case's edits out of the next.
    CheckTree tree;
    c.change(tree);
    EXPECT_EQ(tree.run(), c.problems) << c.what;
  }
}

// A text longer than its known slot is named with its language and look; the widest of a
// part's keys counts, and the parts of one line add up with the gaps between them.
TEST(L10nCheck, TextsLongerThanTheirSlot) {
  CheckTree tree;
  tree.tables[u"en"_s][u"serverType.auto"_s] = u"Automatic"_s;
  tree.tables[u"ru"_s][u"serverType.auto"_s] = u"Автоматически выбранный"_s;
  tree.tables[u"en"_s][u"serverType.normal"_s] = u"Normal"_s;
  tree.tables[u"ru"_s][u"serverType.normal"_s] = u"Обычный"_s;
  // Measures with the checker's own textWidth instead of quoting points, so the expectations
  // follow whatever fonts are in use. A failed measurement is recorded and counts as 0.
  const auto width = [&](const char* lang, bool signalLook, const QString& text, int weight) {
    const auto w = textWidth(tree.resources(), QString::fromLatin1(lang), signalLook, u"footnote"_s,
                             weight, text);
    EXPECT_TRUE(w.has_value());
    return w.value_or(0);
  };
  const SlotPart title{.keys = {u"home.sub"_s}, .style = u"footnote"_s, .weight = 500};
  // Two keys that can appear in the same place. Only the wider one should count, which is why the
  // messages below name "serverType.auto" and not "serverType.normal".
  const SlotPart value{
      .keys = {u"serverType.normal"_s, u"serverType.auto"_s}, .style = u"footnote"_s, .weight = -1};
  // Wide enough for English in either look, by a point.
  double english = 0;
  // Takes the larger of the two looks, adding the same gap of 8 that the slot gets below and one
  // spare point. English then fits in both, and only Russian can be reported.
  for (const bool signalLook : {false, true})
    english = std::max(english, width("en", signalLook, u"Sub"_s, 500) + 8 +
                                    width("en", signalLook, u"Automatic"_s, -1) + 1);
  // Rounded up because the message gives the needed width in whole points.
  const auto russian = [&](bool signalLook) {
    return std::ceil(width("ru", signalLook, u"Под"_s, 500) + 8 +
                     width("ru", signalLook, u"Автоматически выбранный"_s, -1));
  };
  // The messages below make sense only if Russian really overflows in each look, so the test stops
  // here if the fonts make it fit.
  ASSERT_GT(russian(false), english);
  ASSERT_GT(russian(true), english);
  const QString why = u"a footer line"_s;
  tree.lineSlots = {
      Slot{.name = u"footer"_s, .parts = {title, value}, .gap = 8, .width = english, .why = why}};
  // The pulse look (signalLook false) is reported before the signal look.
  EXPECT_EQ(tree.run(),
            (QStringList{u"ru: \"home.sub\" + \"serverType.auto\" take %1 points in the pulse "
                         u"look, more than the %2 of \"footer\""_s.arg(russian(false))
                             .arg(english),
                         u"ru: \"home.sub\" + \"serverType.auto\" take %1 points in the signal "
                         u"look, more than the %2 of \"footer\""_s.arg(russian(true))
                             .arg(english)}));

  // Shorter, it fits; without the gap's points counted it would have fitted before too.
  tree.tables[u"ru"_s][u"serverType.auto"_s] = u"Авто"_s;
  EXPECT_EQ(tree.run(), QStringList());
  // The gap alone now takes up the whole width, so any text overflows: two languages in two looks
  // give 4 problems.
  tree.lineSlots.front().gap = english;
  EXPECT_EQ(tree.run().size(), 4) << "both languages in both looks";
}

TEST(L10nCheck, ScriptProblems) {
  struct Case {
    const char* code;
    QString text;
    bool sound;
  };
  // Placeholder names are not letters of the text: "{count}" alone fails in Arabic, and "{city}
  // (WireGuard)" fails in Persian. Persian is held to more than the script, since a word with the
  // Arabic forms of kaf or yeh is refused. Hangul does not count as Han.
  const Case cases[] = {
      {"fa", u"اتصال به {city}"_s, true},
      {"fa", u"{city} (WireGuard)"_s, false},
      {"fa", u"کلید قطع‌کن"_s, true},
      {"fa", u"كليد"_s, false},       // Arabic kaf
      {"fa", u"سرويس"_s, false},      // Arabic yeh
      {"ar", u"كليد سرويس"_s, true},  // the same letters are right in Arabic
      {"ar", u"{count}"_s, false},
      {"ru", u"Подключено"_s, true},
      {"ru", u"Connected"_s, false},
      {"zh-Hans", u"已连接"_s, true},
      {"zh-Hans", u"연결됨"_s, false},
      {"tr", u"Bağlandı"_s, true},  // Latin-script languages have no script check
      {"es", u"{count}"_s, true},
  };
  // scriptProblem returns a problem or nothing, so a sound text is one without a value.
  for (const Case& c : cases)
    EXPECT_EQ(!scriptProblem(QString::fromLatin1(c.code), c.text).has_value(), c.sound)
        << c.code << " " << qPrintable(c.text);
}

TEST(L10nCheck, ConfigSpellsOutFamilies) {
  QTemporaryDir dir;
  QFile file(dir.filePath(u"config.json"_s));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"sources": ["app"], "resources": "app/resources", "complete": ["en"],
    "plurals": ["unit.days"], "families": {"error.*.title": ["A", "local.B"]},
    "allowed": {"fa": ["app.name", "protocol.wireguard"], "ru": ["app.name"]}})");
  // Closing flushes the bytes, which loadConfig needs because it opens the file by name.
  file.close();
  const auto config = loadConfig(file.fileName(), u"/repo"_s);
  ASSERT_TRUE(config.has_value());
  EXPECT_EQ(config->sources, QStringList{u"/repo/app"_s});
  EXPECT_EQ(config->resources, u"/repo/app/resources"_s);
  // Each name replaces the asterisk, even one with a dot: "error.*.title" with "local.B" gives
  // "error.local.B.title".
  EXPECT_EQ(config->families, (QStringList{u"error.A.title"_s, u"error.local.B.title"_s}));
  EXPECT_EQ(config->plurals, QStringList{u"unit.days"_s});
  EXPECT_EQ(config->allowed.value(u"fa"_s),
            (QSet<QString>{u"app.name"_s, u"protocol.wireguard"_s}));
  EXPECT_EQ(config->allowed.value(u"ru"_s), QSet<QString>{u"app.name"_s});
  // A language without a list reads as an empty set, not as an error.
  EXPECT_TRUE(config->allowed.value(u"ar"_s).isEmpty());

  // A family pattern without an asterisk has no place for its names and is refused. The absent
  // sources are not the cause, as the glossary test loads a file without them.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(R"({"families": {"error.title": ["A"]}})");
  file.close();
  EXPECT_FALSE(loadConfig(file.fileName(), u"/repo"_s).has_value());

  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // A single text where a list of keys belongs refuses the whole configuration.
  file.write(R"({"allowed": {"fa": "app.name"}})");
  file.close();
  EXPECT_FALSE(loadConfig(file.fileName(), u"/repo"_s).has_value());
}

// The configuration read from `json`, written as a file in `dir`.
auto loadConfigText(const QTemporaryDir& dir, const QByteArray& json) {
  QFile file(dir.filePath(QStringLiteral("config.json")));
  // EXPECT and not ASSERT, because this function returns a value. Truncating matters when a
  // shorter JSON follows a longer one in the same directory.
  EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(json);
  file.close();
  return loadConfig(file.fileName(), QStringLiteral("/repo"));
}

TEST(L10nCheck, ConfigGlossaryEntriesGiveTheirReason) {
  QTemporaryDir dir;
  const auto load = [&](const QByteArray& json) { return loadConfigText(dir, json); };
  const auto config = load(R"({"glossary": [{"language": "tr", "term": "stealth",
    "use": "Kamuflaj", "avoid": ["Gizli mod", "Gizli"], "why": "private browsing"}]})");
  ASSERT_TRUE(config.has_value());
  ASSERT_EQ(config->glossary.size(), 1);
  const GlossaryTerm& term = config->glossary.front();
  EXPECT_EQ(term.language, u"tr"_s);
  EXPECT_EQ(term.term, u"stealth"_s);
  EXPECT_EQ(term.use, u"Kamuflaj"_s);
  EXPECT_EQ(term.avoid, (QStringList{u"Gizli mod"_s, u"Gizli"_s}));
  EXPECT_EQ(term.why, u"private browsing"_s);

  // The same entry without its "why" is refused.
  EXPECT_FALSE(load(R"({"glossary": [{"language": "tr", "term": "stealth", "use": "Kamuflaj",
    "avoid": ["Gizli"]}]})")
                   .has_value());
}

TEST(L10nCheck, ConfigSlotsGiveTheirWidthAndReason) {
  QTemporaryDir dir;
  const auto load = [&](const QByteArray& json) { return loadConfigText(dir, json); };
  // The second part gives only its keys, to show the defaults: style "body" and weight -1.
  const auto config = load(R"({"slots": [{"name": "footer", "width": 180, "gap": 8,
    "why": "fixed by the sidebar", "parts": [{"keys": ["a", "b"], "style": "footnote",
    "weight": 500}, {"keys": ["c"]}]}]})");
  ASSERT_TRUE(config.has_value());
  ASSERT_EQ(config->lineSlots.size(), 1);
  const Slot& slot = config->lineSlots.front();
  EXPECT_EQ(slot.name, u"footer"_s);
  EXPECT_EQ(slot.width, 180);
  EXPECT_EQ(slot.gap, 8);
  ASSERT_EQ(slot.parts.size(), 2);
  EXPECT_EQ(slot.parts[0].keys, (QStringList{u"a"_s, u"b"_s}));
  EXPECT_EQ(slot.parts[0].style, u"footnote"_s);
  EXPECT_EQ(slot.parts[0].weight, 500);
  EXPECT_EQ(slot.parts[1].style, u"body"_s);
  EXPECT_EQ(slot.parts[1].weight, -1);

  // Each line leaves out one required member: the reason, the width, then the parts.
  for (const QByteArray& refused :
       {QByteArray(R"({"slots": [{"name": "x", "width": 10, "parts": [{"keys": ["a"]}]}]})"),
        QByteArray(R"({"slots": [{"name": "x", "why": "y", "parts": [{"keys": ["a"]}]}]})"),
        QByteArray(R"({"slots": [{"name": "x", "width": 10, "why": "y"}]})")})
    EXPECT_FALSE(load(refused).has_value()) << refused.toStdString();
}

}  // namespace
}  // namespace l10ncheck
