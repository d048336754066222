// The string tables' checker: every key the code uses is in every complete table, the
// tables agree with English in form, placeholders and plural categories, keep to the
// glossary's chosen terms, and fit the one-line slots whose width the layout fixes.
#pragma once

#include <expected>
#include <optional>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace l10ncheck {

// A term decided for one language: the words chosen for it, the words that must not stand
// for it (matched as whole words, in any case), and why.
struct GlossaryTerm {
  QString language;
  QString term;
  QString use;
  QStringList avoid;
  QString why;
};

// One text of a slot: the keys that take its place in turn (the widest counts), set in a
// type style by name ("footnote") at a QFont weight (below 0 the style's own).
struct SlotPart {
  QStringList keys;
  QString style;
  int weight = -1;
};

// A line whose width the layout fixes and whose texts are cut, not wrapped, when they do
// not fit: its parts side by side with `gap` points between them must fit `width` points at
// the default text size, in every language and both looks. Only the slots named here are
// known: most lines take the width their window gives them, which no table can tell.
struct Slot {
  QString name;
  QList<SlotPart> parts;
  double gap = 0;
  double width = 0;
  QString why;
};

struct Config {
  QStringList sources;   // folders whose C++ and QML files are scanned for keys
  QString resources;     // the folder holding "<code>.json"
  QStringList complete;  // languages whose tables must hold every key
  QStringList plurals;   // plural keys that no scanned call names (yet)
  QStringList families;  // keys the code builds at run time, spelled out
  // Per language, keys whose text rightly equals English (names, codes, units written
  // the English way); they are spared the equality and script checks. The list under "*"
  // holds for every language.
  QHash<QString, QSet<QString>> allowed;
  QList<GlossaryTerm> glossary;
  QList<Slot> lineSlots;
};

// Reads the checker's settings: a JSON object with "sources" and "resources" (relative to
// `root`), "complete", "plurals", "families", an object from a pattern with one "*" to
// the words that take its place, "allowed", an object from a language code to keys, and
// "glossary", a list of objects with "language", "term", "use", "avoid" and "why" (an
// entry without its reason is refused), and "slots", a list of objects with "name",
// "width", "gap", "why" and "parts", each part with "keys", "style" and "weight" (a slot
// without its reason or a width is refused).
std::expected<Config, QString> loadConfig(const QString& path, const QString& root);

// Keys named in the documented call forms: in C++ L("k"), L(u"k"_s), L(QStringLiteral("k")),
// L->raw(...), L->plural(...); in QML L.t("k"), L.raw("k"), L.plural("k").
struct UsedKeys {
  QSet<QString> plain;
  QSet<QString> plural;
};
UsedKeys scanCpp(const QString& text);
UsedKeys scanQml(const QString& text);
UsedKeys scanFolders(const QStringList& folders);

// The placeholder names of a text ("{city}" gives "city").
QSet<QString> placeholders(const QString& text);

// What is wrong with a text's letters for its language, or nothing: "fa" and "ar" need
// Arabic-script letters, "ru" Cyrillic, "zh-Hans" Han; "fa" writes its own ی and ک, never
// the Arabic ي and ك. Placeholders are not part of the text here.
std::optional<QString> scriptProblem(const QString& code, const QString& text);

// How wide `text` is set in a type style by name at a weight (below 0 the style's own), in
// the language's font rule for the look, at the default text size; nothing without a GUI
// application to measure with. The fonts of `resources` are registered at the first call.
std::optional<double> textWidth(const QString& resources, const QString& lang, bool signalLook,
                                const QString& style, int weight, const QString& text);

// Every problem found, one line each; empty when the tables pass. A plural form may leave
// out "{count}" where its category stands for one number only in that language (Arabic
// "two" says the number in the noun); every other placeholder matches English.
QStringList check(const Config& config);

}  // namespace l10ncheck
