/*
 * Turns text keys into finished texts in the user's language. A lookup runs from operator() or
 * plural() through raw(), which picks the fallback, to L10n::entry(), which reads a language's
 * JSON table into tables_ on first need and keeps it. Placeholders are filled next and the
 * direction mark goes on last. The constructor also registers fonts, so the GUI application object
 * has to exist before the L10n is made, or hasVazirmatn_ stays false.
 */
#include "core/l10n.h"

#include <array>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QResource>

#include "core/isolate.h"
#include "core/keys.h"
#include "core/shared.h"

namespace core {
namespace {

using namespace Qt::StringLiterals;

const QString kEnglish = u"en"_s;
const QString kMac = u".mac"_s;
constexpr QChar kRightToLeftMark(0x200F);

// Built on first use and never changed, so the span and pointers handed out into it stay valid. A
// new code may also need its own rule in pluralCategory(), pluralCategories() and rightToLeft(),
// which compare codes as text.
const std::array<Language, 8>& languageTable() {
  static const std::array<Language, 8> table{{
      {u"en"_s, u"English"_s, u"en_GB"_s},
      {u"fa"_s, u"فارسی"_s, u"fa_IR"_s},
      {u"ar"_s, u"العربية"_s, u"ar@numbers=latn;calendar=gregorian"_s},
      {u"tr"_s, u"Türkçe"_s, u"tr_TR"_s},
      {u"ru"_s, u"Русский"_s, u"ru_RU"_s},
      {u"zh-Hans"_s, u"简体中文"_s, u"zh_Hans_CN"_s},
      {u"es"_s, u"Español"_s, u"es_419"_s},
      {u"pt-BR"_s, u"Português (Brasil)"_s, u"pt_BR"_s},
  }};
  return table;
}

// The match is exact: "pt" does not find "pt-BR".
const Language* findLanguage(const QString& code) {
  for (const Language& language : languageTable())
    if (language.code == code) return &language;
  return nullptr;
}

// Fills "{name}" placeholders in one pass from left to right.
QString fill(const QString& text, const L10nArgs& args) {
  if (args.isEmpty()) return text;
  QString out;
  out.reserve(text.size());
  qsizetype i = 0;
  while (i < text.size()) {
    const qsizetype open = text.indexOf(u'{', i);
    if (open < 0) break;
    out += QStringView(text).mid(i, open - i);
    const qsizetype close = text.indexOf(u'}', open + 1);
    // An open brace without a partner: go back to it, so that the final append copies it and all
    // that follows unchanged.
    if (close < 0) {
      i = open;
      break;
    }
    const auto value = args.constFind(text.mid(open + 1, close - open - 1));
    if (value == args.cend()) {
      // Not a known placeholder: keep the brace and look again from the next character,
      // so "{{city}" still fills the inner one.
      out += u'{';
      i = open + 1;
      continue;
    }
    out += *value;
    i = close + 1;
  }
  out += QStringView(text).mid(i);
  return out;
}

// A number becomes plain ASCII digits here, so a view that wants the language's digits passes text
// it has already formatted. A value with no string form becomes empty and still replaces its
// placeholder.
L10nArgs fromVariantMap(const QVariantMap& map) {
  L10nArgs args;
  for (auto it = map.cbegin(); it != map.cend(); ++it) args.insert(it.key(), it.value().toString());
  return args;
}

}  // namespace

std::span<const Language> Localizing::languages() { return languageTable(); }

// An English key.mac text hides a translated plain key, so a new ".mac" text needs its
// translations too.
QString Localizing::raw(const QString& key) const {
  const QString language = lang();
  const QString mac = key + kMac;
  if (auto text = entry(mac, language)) return *text;
  if (auto text = entry(mac, kEnglish)) return *text;
  if (auto text = entry(key, language)) return *text;
  if (auto text = entry(key, kEnglish)) return *text;
  return key;
}

QString Localizing::operator()(const QString& key, const L10nArgs& args) const {
  QString text = fill(raw(key), args);
  // Added after filling, so the mark leads the whole text and sets its direction even when it
  // begins with a Latin name.
  if (rightToLeft()) text.prepend(kRightToLeftMark);
  return text;
}

// A "count" passed in by the caller is overwritten. The category is tested on the plain key, so a
// "key.few.mac" text takes effect just where the current table also holds "key.few". When
// key.other is missing too, raw() goes on to English.
QString Localizing::plural(const QString& key, qint64 n, L10nArgs args) const {
  args.insert(u"count"_s, num(static_cast<double>(n), 0, false));
  const QString language = lang();
  const QString candidate = key + u'.' + pluralCategory(n, language);
  // Only the current table decides the category; English may know categories the
  // language's rule never gives.
  const QString chosen = entry(candidate, language) ? candidate : key + u".other"_s;
  return (*this)(chosen, args);
}

QString Localizing::pluralCategory(qint64 n, const QString& language) {
  // The magnitude as unsigned, so that the smallest 64-bit value has one too.
  const quint64 m = n < 0 ? 0 - static_cast<quint64>(n) : static_cast<quint64>(n);
  // The rules for Arabic and Russian look at the last one or two digits: 112 gives m10 = 2 and
  // m100 = 12.
  const quint64 m10 = m % 10;
  const quint64 m100 = m % 100;
  if (language == u"ar") {
    if (m == 0) return u"zero"_s;
    if (m == 1) return u"one"_s;
    if (m == 2) return u"two"_s;
    // So 103 is "few" and 111 is "many", while 100, 101 and 102 fall through to "other".
    if (m100 >= 3 && m100 <= 10) return u"few"_s;
    if (m100 >= 11) return u"many"_s;
    return u"other"_s;
  }
  if (language == u"ru") {
    // 21 is "one" but 11 is "many"; 22 is "few" but 12 to 14, and 112 likewise, are "many".
    if (m10 == 1 && m100 != 11) return u"one"_s;
    if (m10 >= 2 && m10 <= 4 && (m100 < 12 || m100 > 14)) return u"few"_s;
    return u"many"_s;
  }
  if (language == u"zh-Hans") return u"other"_s;
  // Zero counts as "one" here, unlike in the default rule below.
  if (language == u"fa" || language == u"pt-BR") return m < 2 ? u"one"_s : u"other"_s;
  return m == 1 ? u"one"_s : u"other"_s;
}

// Has to change together with pluralCategory(), whose possible results it repeats by hand.
QStringList Localizing::pluralCategories(const QString& language) {
  if (language == u"ar") return {u"zero"_s, u"one"_s, u"two"_s, u"few"_s, u"many"_s, u"other"_s};
  if (language == u"ru") return {u"one"_s, u"few"_s, u"many"_s};
  if (language == u"zh-Hans") return {u"other"_s};
  return {u"one"_s, u"other"_s};
}

bool Localizing::rightToLeft() const {
  const QString language = lang();
  return language == u"fa" || language == u"ar";
}

Qt::LayoutDirection Localizing::direction() const {
  return rightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

QString Localizing::locale() const {
  const Language* language = findLanguage(lang());
  return language != nullptr ? language->locale : u"en_GB"_s;
}

QString Localizing::languageName() const {
  const QString code = lang();
  const Language* language = findLanguage(code);
  return language != nullptr ? language->name : code;
}

QString Localizing::latinDigits(const QString& text) {
  QString out = text;
  // Replaces in place, one character for one, so the length and positions stay the same: U+06F5 is
  // 5 past U+06F0 and becomes "5".
  for (QChar& c : out) {
    const char16_t u = c.unicode();
    if (u >= 0x06F0 && u <= 0x06F9)
      c = QChar(u'0' + (u - 0x06F0));
    else if (u >= 0x0660 && u <= 0x0669)
      c = QChar(u'0' + (u - 0x0660));
  }
  return out;
}

// The pieces come from raw(), so no direction mark lands in the middle of the list, and the result
// carries none in front. The separator texts must bring their own spaces, as none are added here.
QString Localizing::joinedTitles(const QStringList& titles) const {
  QStringList items;
  items.reserve(titles.size());
  const QString item = raw(u"shield.card.item"_s);
  for (const QString& title : titles) items.append(fill(item, {{u"title"_s, title}}));
  // No titles give an empty string and one title stands alone. With a, b and c, the last is taken
  // off, a and b are joined by the comma text, and c follows the "and" text.
  if (items.size() < 2) return items.value(0);
  const QString last = items.takeLast();
  return items.join(raw(u"shield.card.comma"_s)) + raw(u"shield.card.and"_s) + last;
}

QString bundleResources() { return u":/bundle"_s; }

std::optional<QHash<QString, QString>> decodeStringTable(const QByteArray& json) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonObject object = document.object();
  QHash<QString, QString> table;
  table.reserve(object.size());
  for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
    if (!it.value().isString()) return std::nullopt;
    table.insert(it.key(), it.value().toString());
  }
  return table;
}

QStringList registerFonts(const QString& folder) {
  QStringList registered;
  // Fonts need the GUI side of Qt; a process without it has nothing to draw them with.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return registered;
  const QFileInfoList files =
      QDir(folder).entryInfoList({u"*.ttf"_s}, QDir::Files | QDir::Readable, QDir::Name);
  for (const QFileInfo& file : files) {
    // A path on disk is not a valid resource, and a compressed resource's data() is not the font's
    // own bytes; both are loaded by file name instead.
    const QResource resource(file.filePath());
    // The font database reads the bytes it is given for as long as the process runs;
    // compiled-in bytes last as long, so they need no copy.
    const int id = resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression
                       ? QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
                             reinterpret_cast<const char*>(resource.data()), resource.size()))
                       : QFontDatabase::addApplicationFont(file.filePath());
    if (id >= 0) registered.append(file.fileName());
  }
  return registered;
}

L10n::L10n(Defaults& defaults, const QString& resources, QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      resources_(resources),
      lang_(defaults.value(keys::lang)) {
  // Must come before the families are listed, or a bundled font would not be among them.
  registerFonts(resources);
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    hasVazirmatn_ = QFontDatabase::families().contains(u"Vazirmatn"_s);
}

// The first call fixes the thread the object belongs to, so it should come from the UI thread,
// once the GUI application object exists.
L10n& L10n::shared() {
  // Lives as long as the process.
  static L10n* const instance = new L10n(Shared::defaults(), bundleResources());
  return *instance;
}

// The reference points into tables_, and a later insert may move what it refers to; use it under
// the same lock and do not keep it.
const L10n::Table& L10n::table(const QString& language) const {
  if (const auto found = tables_.constFind(language); found != tables_.cend()) return *found;
  QFile file(QDir(resources_).filePath(language + u".json"_s));
  // A missing or unreadable file reads as a table without texts, and is not read again.
  Table read;
  if (file.open(QIODevice::ReadOnly)) read = decodeStringTable(file.readAll()).value_or(Table{});
  return *tables_.insert(language, std::move(read));
}

// An unsupported current language finds nothing here, which is how raw() comes to show English for
// it.
std::optional<QString> L10n::entry(const QString& key, const QString& language) const {
  // Only a supported code names a file: the stored code is taken unchecked.
  if (findLanguage(language) == nullptr) return std::nullopt;
  // Held until the text has been copied into the result, since another thread's first lookup in a
  // new language inserts into tables_.
  std::lock_guard lock(tablesMu_);
  const Table& texts = table(language);
  const auto text = texts.constFind(key);
  if (text == texts.cend()) return std::nullopt;
  return *text;
}

// The member and the store are both updated before the signal, so a slot that reads lang() or any
// text already gets the new language. The code is not checked against the language table.
void L10n::setLang(const QString& code) {
  const bool changed = code != lang_;
  lang_ = code;
  defaults_.set(keys::lang, code);
  if (changed) Q_EMIT langChanged();
}

QString L10n::ltrText(const QString& text) const { return ltr(text); }

QString L10n::firstStrongText(const QString& text) const { return firstStrong(text); }

QString L10n::text(const QString& key, const QVariantMap& args) const {
  return (*this)(key, fromVariantMap(args));
}

QString L10n::pluralText(const QString& key, qint64 n, const QVariantMap& args) const {
  return plural(key, n, fromVariantMap(args));
}

}  // namespace core
