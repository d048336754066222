// The string tables' checker: every key the code uses is in every complete table, and
// the tables agree with English in form, placeholders and plural categories.
#pragma once

#include <expected>

#include <QSet>
#include <QString>
#include <QStringList>

namespace l10ncheck {

struct Config {
  QStringList sources;   // folders whose C++ and QML files are scanned for keys
  QString resources;     // the folder holding "<code>.json"
  QStringList complete;  // languages whose tables must hold every key
  QStringList plurals;   // plural keys that no scanned call names (yet)
  QStringList families;  // keys the code builds at run time, spelled out
};

// Reads the checker's settings: a JSON object with "sources" and "resources" (relative to
// `root`), "complete", "plurals", and "families", an object from a pattern with one "*" to
// the words that take its place.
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

// Every problem found, one line each; empty when the tables pass.
QStringList check(const Config& config);

}  // namespace l10ncheck
