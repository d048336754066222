/*
 * Compares the string tables with the keys that source text names, with the English table and with
 * fixed line widths, and gathers each finding as one line of text. Settings come first: loadConfig
 * turns JSON into a Config or stops at the first faulty entry. Then check loads one table per
 * language, scans the sources by regular expression, tests keys, scripts and placeholders table by
 * table, and ends with the glossary and the slots. A finding does not end the run, so one pass can
 * report many. Slot widths are measured with real fonts, so a QGuiApplication must exist before
 * check is called with slots to measure.
 */
#include "l10ncheck/check.h"

#include <algorithm>
#include <cmath>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "core/l10n.h"
#include "design/theme.h"
#include "design/typography.h"

namespace l10ncheck {
namespace {

using namespace Qt::StringLiterals;
using Table = QHash<QString, QString>;

// Nothing means the file could not be opened; an empty file gives an empty array, so callers can
// tell the two apart.
std::optional<QByteArray> readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

// Lenient by design of the JSON calls: a value that is absent or no array gives an empty list, and
// an element that is no string becomes an empty string and keeps its place.
QStringList texts(const QJsonValue& value) {
  QStringList out;
  for (const QJsonValue& item : value.toArray()) out.append(item.toString());
  return out;
}

// `pattern` must have the named groups "key" and "form". The form reads "->plural" in C++ and
// "plural" in QML, hence the test for a part of it; a plain L("k") leaves the group empty and
// counts as plain.
UsedKeys scan(const QString& text, const QRegularExpression& pattern) {
  UsedKeys keys;
  for (auto it = pattern.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    const QString key = match.captured(u"key"_s);
    if (match.captured(u"form"_s).contains(u"plural"_s))
      keys.plural.insert(key);
    else
      keys.plain.insert(key);
  }
  return keys;
}

// A key is present in a table as itself or as its ".mac" variant, as lookup takes either.
bool holds(const Table& table, const QString& key) {
  return table.contains(key) || table.contains(key + u".mac"_s);
}

// The category names a single number in the language: its form may say the number in words.
bool singleNumber(const QString& code, const QString& category) {
  // Two hits settle the answer, so the loop stops there: a category that takes 1 and 21 is refused
  // at 21, one that takes only 2 runs to the end with a count of 1. A category no number falls
  // into also gives false.
  int numbers = 0;
  // Every rule here repeats within the first hundreds.
  for (qint64 n = 0; n < 1000 && numbers < 2; ++n)
    if (core::Localizing::pluralCategory(n, code) == category) ++numbers;
  return numbers == 1;
}

// Where `word` stands as a whole word in `text`, in any case.
bool saysWord(const QString& text, const QString& word) {
  // The lookarounds refuse a letter or digit on either side, so "car" is not found in "cars" or
  // "car2" but is in "Car, bus". The word is escaped because a term may hold characters with a
  // meaning in a pattern.
  const QRegularExpression pattern(
      uR"((?<![\p{L}\p{N}]))"_s + QRegularExpression::escape(word) + uR"((?![\p{L}\p{N}]))"_s,
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  return pattern.match(text).hasMatch();
}

// The text a table gives for a key, as lookup reads it: its ".mac" variant first.
std::optional<QString> lookup(const Table& table, const QString& key) {
  if (const auto mac = table.constFind(key + u".mac"_s); mac != table.cend()) return *mac;
  if (const auto plain = table.constFind(key); plain != table.cend()) return *plain;
  return std::nullopt;
}

// Each line is taken at its worst: the widest text of every part plus the gaps. Parts at most 40
// and 60 points wide with a gap of 8 need 108, which is reported for a slot of 100.
QStringList checkSlots(const Config& config, const QHash<QString, Table>& tables) {
  QStringList problems;
  for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
    for (const bool signalLook : {false, true}) {
      for (const Slot& slot : config.lineSlots) {
        // Three parts with a gap of 6 start at 12. The lower bound of 0 keeps an empty part list
        // from giving a negative gap.
        double total = slot.gap * double(std::max<qsizetype>(0, slot.parts.size() - 1));
        QStringList widest;
        for (const SlotPart& part : slot.parts) {
          double most = 0;
          QString which;
          for (const QString& key : part.keys) {
            const auto text = lookup(it.value(), key);
            if (!text) continue;  // a missing key is told elsewhere
            const auto width =
                textWidth(config.resources, it.key(), signalLook, part.style, part.weight, *text);
            // The lack of an application would fail every measurement alike, so one line replaces
            // whatever was gathered here.
            if (!width) return {u"slots: no GUI application to measure texts with"_s};
            // On a tie the earlier key stays named. A part whose texts are all missing or have no
            // width adds nothing and is not named in the message.
            if (*width > most) {
              most = *width;
              which = key;
            }
          }
          total += most;
          if (!which.isEmpty()) widest.append(u'"' + which + u'"');
        }
        // The exact sum is compared and only the message rounds up, so 100.2 in a slot of 100
        // reads as 101 and not as an equal number.
        if (total > slot.width)
          problems.append(u"%1: %2 take %3 points in the %4 look, more than the %5 of \"%6\""_s
                              .arg(it.key(), widest.join(u" + "_s))
                              .arg(std::ceil(total))
                              .arg(signalLook ? u"signal"_s : u"pulse"_s)
                              .arg(slot.width)
                              .arg(slot.name));
      }
    }
  }
  // Slots with the same name, width and widest texts can give the same line; one is enough.
  problems.removeDuplicates();
  return problems;
}

}  // namespace

std::optional<double> textWidth(const QString& resources, const QString& lang, bool signalLook,
                                const QString& style, int weight, const QString& text) {
  // Font metrics need the GUI application; a plain QCoreApplication, or none, ends here.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return std::nullopt;
  // Kept for the life of the process, so that a folder's fonts are registered once and not for
  // every text measured. The set has no lock: calls from several threads must not overlap.
  static QSet<QString> registered;
  if (!registered.contains(resources)) {
    registered.insert(resources);
    core::registerFonts(resources);
  }
  design::FontContext context;
  context.lang = lang;
  context.look = signalLook ? design::AppStyle::signal : design::AppStyle::pulse;
  // Asked after the registration above, since the family may come from the fonts just registered.
  context.hasVazirmatn = QFontDatabase::families().contains(u"Vazirmatn"_s);
  const std::optional<QFont::Weight> w =
      weight < 0 ? std::nullopt : std::optional(static_cast<QFont::Weight>(weight));
  const QFont font =
      design::vxFont(design::TypographyObject::typeStyleFrom(style), w, false, false, context)
          .font();
  // The fractional advance is kept, so that adding up several parts does not add up rounding
  // errors.
  return QFontMetricsF(font).horizontalAdvance(text);
}

// Absent lists simply come out empty; the errors are kept for entries whose meaning would be lost.
// The first error returns and no partial Config leaves the function.
std::expected<Config, QString> loadConfig(const QString& path, const QString& root) {
  const auto bytes = readFile(path);
  if (!bytes) return std::unexpected(path + u": cannot be read"_s);
  const QJsonDocument document = QJsonDocument::fromJson(*bytes);
  if (!document.isObject()) return std::unexpected(path + u": not a JSON object"_s);
  const QJsonObject object = document.object();
  const QDir base(root);
  Config config;
  for (const QString& folder : texts(object.value(u"sources"_s)))
    config.sources.append(base.filePath(folder));
  config.resources = base.filePath(object.value(u"resources"_s).toString());
  config.complete = texts(object.value(u"complete"_s));
  config.plurals = texts(object.value(u"plurals"_s));
  const QJsonObject families = object.value(u"families"_s).toObject();
  for (auto it = families.constBegin(); it != families.constEnd(); ++it) {
    // With no star every word would give the same key, and with two the replacement below would
    // fill both.
    if (it.key().count(u'*') != 1)
      return std::unexpected(path + u": family \""_s + it.key() + u"\" needs one \"*\""_s);
    // "day.*" with the words "mon" and "tue" adds "day.mon" and "day.tue". The replacement works
    // in place, hence on a copy of the key.
    for (const QString& word : texts(it.value()))
      config.families.append(QString(it.key()).replace(u'*', word));
  }
  const QJsonObject allowed = object.value(u"allowed"_s).toObject();
  for (auto it = allowed.constBegin(); it != allowed.constEnd(); ++it) {
    // Needed because texts() would read a bare string as an empty list and the exemption would
    // vanish without a word.
    if (!it.value().isArray())
      return std::unexpected(path + u": allowed \""_s + it.key() + u"\" needs a list of keys"_s);
    for (const QString& key : texts(it.value())) config.allowed[it.key()].insert(key);
  }
  for (const QJsonValue& value : object.value(u"glossary"_s).toArray()) {
    const QJsonObject entry = value.toObject();
    GlossaryTerm term{.language = entry.value(u"language"_s).toString(),
                      .term = entry.value(u"term"_s).toString(),
                      .use = entry.value(u"use"_s).toString(),
                      .avoid = texts(entry.value(u"avoid"_s)),
                      .why = entry.value(u"why"_s).toString()};
    // "avoid" may be empty: such an entry records a choice and finds nothing in check.
    if (term.language.isEmpty() || term.term.isEmpty() || term.use.isEmpty() || term.why.isEmpty())
      return std::unexpected(
          path + u": a glossary entry needs \"language\", \"term\", \"use\" and \"why\""_s);
    config.glossary.append(std::move(term));
  }
  for (const QJsonValue& value : object.value(u"slots"_s).toArray()) {
    const QJsonObject entry = value.toObject();
    Slot slot{.name = entry.value(u"name"_s).toString(),
              .parts = {},
              .gap = entry.value(u"gap"_s).toDouble(),
              .width = entry.value(u"width"_s).toDouble(),
              .why = entry.value(u"why"_s).toString()};
    for (const QJsonValue& part : entry.value(u"parts"_s).toArray()) {
      const QJsonObject p = part.toObject();
      // A part without a style is measured as "body"; one without a weight gets -1, which
      // textWidth reads as the style's own.
      slot.parts.append(SlotPart{.keys = texts(p.value(u"keys"_s)),
                                 .style = p.value(u"style"_s).toString(u"body"_s),
                                 .weight = p.value(u"weight"_s).toInt(-1)});
    }
    // An absent width, or one that is no number, reads as 0 and is caught by the same test as a
    // negative one.
    if (slot.name.isEmpty() || slot.why.isEmpty() || slot.width <= 0 || slot.parts.isEmpty())
      return std::unexpected(path + u": a slot needs \"name\", \"width\", \"parts\" and \"why\""_s);
    config.lineSlots.append(std::move(slot));
  }
  return config;
}

UsedKeys scanCpp(const QString& text) {
  // L->plural(u"days"_s) gives the key "days" with the form "->plural". The word boundary keeps
  // names that merely end in L, such as URL("x"), out, and the optional spaces let a call wrap
  // after its bracket. Text is matched, not parsed, so a call inside a comment counts too.
  static const QRegularExpression pattern(
      uR"re(\bL(?<form>->raw|->plural)?\(\s*(?:u8?|QStringLiteral\(\s*)?"(?<key>[^"\\]+)")re"_s);
  return scan(text, pattern);
}

UsedKeys scanQml(const QString& text) {
  // Either kind of quote is taken, as QML allows both, and the form is always present here.
  static const QRegularExpression pattern(
      uR"re(\bL\.(?<form>t|raw|plural)\(\s*["'](?<key>[^"'\\]+)["'])re"_s);
  return scan(text, pattern);
}

UsedKeys scanFolders(const QStringList& folders) {
  UsedKeys all;
  for (const QString& folder : folders) {
    QDirIterator it(folder, {u"*.cc"_s, u"*.h"_s, u"*.qml"_s}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      // A file that cannot be read counts as empty text and adds no keys.
      const QString text = QString::fromUtf8(readFile(path).value_or(QByteArray()));
      const UsedKeys keys = path.endsWith(u".qml"_s) ? scanQml(text) : scanCpp(text);
      all.plain.unite(keys.plain);
      all.plural.unite(keys.plural);
    }
  }
  return all;
}

QSet<QString> placeholders(const QString& text) {
  // Names start with an ASCII letter, so "{0}" is no placeholder. The result is a set: order and
  // repetition do not matter when two texts are compared.
  static const QRegularExpression pattern(uR"re(\{([A-Za-z][A-Za-z0-9_]*)\})re"_s);
  QSet<QString> names;
  for (auto it = pattern.globalMatch(text); it.hasNext();) names.insert(it.next().captured(1));
  return names;
}

std::optional<QString> scriptProblem(const QString& code, const QString& text) {
  static const QRegularExpression placeholder(uR"re(\{[A-Za-z][A-Za-z0-9_]*\})re"_s);
  const QString words = QString(text).remove(placeholder);
  // One letter of the script is enough, so a Russian text may hold Latin names beside its Cyrillic
  // words.
  const auto has = [&words](QChar::Script script) {
    return std::ranges::any_of(words, [script](QChar c) { return c.script() == script; });
  };
  if (code == u"fa" || code == u"ar") {
    if (!has(QChar::Script_Arabic)) return u"has no Arabic-script letters"_s;
    if (code == u"fa" && (words.contains(u'\u064A') || words.contains(u'\u0643')))
      return u"writes the Arabic \u064A or \u0643 where Persian has \u06CC and \u06A9"_s;
  } else if (code == u"ru") {
    if (!has(QChar::Script_Cyrillic)) return u"has no Cyrillic letters"_s;
  } else if (code == u"zh-Hans") {
    if (!has(QChar::Script_Han)) return u"has no Han characters"_s;
  }
  // Languages without a rule above, such as "de", have no script check.
  return std::nullopt;
}

QStringList check(const Config& config) {
  QStringList problems;
  QHash<QString, Table> tables;
  for (const core::Language& language : core::Localizing::languages()) {
    const QString name = language.code + u".json"_s;
    const auto bytes = readFile(QDir(config.resources).filePath(name));
    if (!bytes) {
      // A missing table matters only for a language listed as complete, whereas one that does not
      // decode is reported for any language. Neither enters `tables`, so the later steps pass over
      // it.
      if (config.complete.contains(language.code)) problems.append(name + u": missing"_s);
      continue;
    }
    auto table = core::decodeStringTable(*bytes);
    if (!table) {
      problems.append(name + u": not one flat JSON object of texts"_s);
      continue;
    }
    tables.insert(language.code, std::move(*table));
  }

  const UsedKeys used = scanFolders(config.sources);
  QSet<QString> plain = used.plain;
  for (const QString& key : config.families) plain.insert(key);
  QSet<QString> plurals = used.plural;
  for (const QString& key : config.plurals) plurals.insert(key);

  // Gathered over all tables because holds() is content with the plain key: a complete table that
  // lacks a ".mac" variant would show its plain text where another language has a special one.
  // That is why the test below asks for the exact key.
  QSet<QString> macKeys;
  for (const Table& table : std::as_const(tables))
    for (auto it = table.cbegin(); it != table.cend(); ++it)
      if (it.key().endsWith(u".mac"_s)) macKeys.insert(it.key());

  // Without an English table this is empty, and the placeholder comparison below then skips every
  // entry.
  const Table english = tables.value(u"en"_s);
  for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
    const QString& code = it.key();
    const Table& table = it.value();
    if (config.complete.contains(code)) {
      for (const QString& key : plain)
        if (!holds(table, key)) problems.append(code + u": missing \""_s + key + u'"');
      // Each plural key is multiplied by the language's own categories: with "one" and "few",
      // "days" must be there as "days.one" and "days.few".
      for (const QString& key : plurals)
        for (const QString& category : core::Localizing::pluralCategories(code))
          if (!holds(table, key + u'.' + category))
            problems.append(code + u": missing \""_s + key + u'.' + category + u'"');
      for (const QString& key : macKeys)
        if (!table.contains(key))
          problems.append(code + u": missing \""_s + key + u"\", which another table has"_s);
    }
    if (code == u"en") continue;
    const QSet<QString> allowed = config.allowed.value(code) + config.allowed.value(u"*"_s);
    for (auto entry = table.cbegin(); entry != table.cend(); ++entry) {
      // The exemption covers only these two checks; an allowed key still has its placeholders
      // compared. A text equal to English gets that line alone, not a script problem as well.
      if (!allowed.contains(entry.key())) {
        if (english.value(entry.key()) == entry.value())
          problems.append(code + u": \""_s + entry.key() + u"\" is the English text"_s);
        else if (const auto problem = scriptProblem(code, entry.value()))
          problems.append(code + u": \""_s + entry.key() + u"\" "_s + *problem);
      }
      // The last dot parts base and category: "trip.days.few" gives "trip.days" and "few". A key
      // without a dot has an empty base.
      const qsizetype dot = entry.key().lastIndexOf(u'.');
      const QString base = dot < 0 ? QString() : entry.key().left(dot);
      const bool plural = plurals.contains(base);
      QString reference = entry.key();
      if (!english.contains(reference)) {
        // A category English lacks ("few") is measured against English's ".other".
        if (!plural) continue;
        reference = base + u".other"_s;
        if (!english.contains(reference)) continue;
      }
      QSet<QString> wanted = placeholders(english.value(reference));
      QSet<QString> found = placeholders(entry.value());
      bool countKept = true;
      // "{count}" is judged apart from the other names. A "two" form that serves only the number 2
      // may leave it out; a "one" form that serves both 1 and 21 must keep it.
      if (plural && placeholders(english.value(base + u".other"_s)).contains(u"count"_s)) {
        // English's own form for one may say the number in words ("every day").
        countKept = found.contains(u"count"_s) || singleNumber(code, entry.key().mid(dot + 1));
        // Taken from both sides, or a form that has "{count}" would differ from an English form
        // that rightly leaves it out.
        wanted.remove(u"count"_s);
        found.remove(u"count"_s);
      }
      if (found != wanted || !countKept)
        problems.append(code + u": \""_s + entry.key() + u"\" has other placeholders than \""_s +
                        reference + u"\" in English"_s);
    }
  }
  for (const GlossaryTerm& term : config.glossary) {
    // A language without a loaded table gives an empty one here, so its terms report nothing.
    const Table table = tables.value(term.language);
    for (auto entry = table.cbegin(); entry != table.cend(); ++entry)
      for (const QString& word : term.avoid)
        if (saysWord(entry.value(), word))
          problems.append(term.language + u": \""_s + entry.key() + u"\" says \""_s + word +
                          u"\" for "_s + term.term + u"; the glossary has \""_s + term.use +
                          u"\""_s);
  }
  problems.append(checkSlots(config, tables));
  // The hashes and sets above have no fixed order; sorting keeps the report the same from run to
  // run.
  problems.sort();
  return problems;
}

}  // namespace l10ncheck
