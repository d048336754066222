// The application's texts: the string tables, their lookup with fallbacks and plurals, and
// the localised formatting of numbers, sizes, rates, times and dates.
#pragma once

#include <mutex>
#include <optional>
#include <span>

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "core/defaults.h"

namespace core {

// Placeholder values by name: "{city}" in a text takes the value of "city".
using L10nArgs = QHash<QString, QString>;

// One supported language: its code (the string table's name), its own name for itself,
// and the ICU locale id that formatting uses.
struct Language {
  QString code;
  QString name;
  QString locale;
};

// Every operation below is written once over two: the current language and the plain
// table lookup. L10n is the one implementation; tests need no other.
class Localizing {
 public:
  virtual ~Localizing() = default;

  [[nodiscard]] virtual QString lang() const = 0;
  // The text of `key` in the table of `language`; nothing when that language has no
  // table or the table lacks the key. No fallback of any kind.
  [[nodiscard]] virtual std::optional<QString> entry(const QString& key,
                                                     const QString& language) const = 0;

  // The supported languages, in the order their tables load.
  static std::span<const Language> languages();

  // The first of: key.mac in the current language, key.mac in "en", key in the current
  // language, key in "en", the key itself. Placeholders stay; no direction mark.
  [[nodiscard]] QString raw(const QString& key) const;
  // raw(key) with the placeholders of `args` filled, behind a right-to-left mark in a
  // right-to-left language. The text is read once from left to right: a value put in is
  // never searched for placeholders again, and a placeholder without a value stays.
  [[nodiscard]] QString operator()(const QString& key, const L10nArgs& args = {}) const;
  // The text for a count: key.<category> when the current table holds that exact key,
  // else key.other; "count" is set to n in the language's digits.
  [[nodiscard]] QString plural(const QString& key, qint64 n, L10nArgs args = {}) const;
  // The plural category of a count: "zero", "one", "two", "few", "many" or "other".
  static QString pluralCategory(qint64 n, const QString& language);
  // Every category pluralCategory() can give for the language.
  static QStringList pluralCategories(const QString& language);

  [[nodiscard]] bool rightToLeft() const;
  [[nodiscard]] Qt::LayoutDirection direction() const;
  // The ICU locale id of the current language; "en_GB" for a language not supported.
  [[nodiscard]] QString locale() const;
  // The current language's own name; the code for a language not supported.
  [[nodiscard]] QString languageName() const;
  // Arabic-Indic and Extended Arabic-Indic digits as ASCII digits; all else unchanged.
  static QString latinDigits(const QString& text);

  // Formatting in the current locale (ICU, no grouping, half-even rounding, the locale's
  // digits). A fresh formatter per call: callers format a few values a second.
  // `decimals` fraction digits, or at most that many with `trim`.
  [[nodiscard]] QString num(double value, int decimals, bool trim) const;
  // A fraction (0.5) as a whole percentage in the locale's form ("50%"); the number and
  // "%" when no formatter can.
  [[nodiscard]] QString percent(double fraction) const;
  // A decimal data amount with its unit ("unit.kb" ... "unit.tb"), one decimal.
  [[nodiscard]] QString bytes(qint64 count, bool trim) const;
  // A rate given in bytes per second, shown in bits per second ("unit.kbps", "unit.mbps").
  [[nodiscard]] QString speed(double bytesPerSecond) const;
  // Hours:minutes:seconds in a left-to-right isolate, every part at least two digits.
  [[nodiscard]] QString duration(qint64 seconds) const;
  // The clock time, 24-hour.
  [[nodiscard]] QString time(const QDateTime& at) const;
  // Day and month, with the year when asked; the Persian calendar in "fa"; "common.none"
  // when there is no date.
  [[nodiscard]] QString date(const std::optional<QDateTime>& at, bool year) const;
  // The titles as one list: "a", "a and b", "a, b and c" in the language's words.
  [[nodiscard]] QString joinedTitles(const QStringList& titles) const;

 protected:
  Localizing() = default;
  Localizing(const Localizing&) = default;
  Localizing& operator=(const Localizing&) = default;
};

// The one localisation object: the string tables, each read at the first lookup in its
// language, and the current language, kept in the shared defaults under keys::lang. Lives
// on the UI thread.
class L10n final : public QObject, public Localizing {
  Q_OBJECT
  Q_PROPERTY(QString lang READ lang WRITE setLang NOTIFY langChanged)
  Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY langChanged)
  Q_PROPERTY(Qt::LayoutDirection direction READ direction NOTIFY langChanged)
  Q_PROPERTY(QString locale READ locale NOTIFY langChanged)
  Q_PROPERTY(QString languageName READ languageName NOTIFY langChanged)
  Q_PROPERTY(bool hasVazirmatn READ hasVazirmatn CONSTANT)

 public:
  // Takes the table of a supported language from "<code>.json" in `resources` when first
  // asked for it (a missing or unreadable file gives that language no table, one that is
  // not a flat object of texts an empty one), registers the fonts found there now, and
  // starts with the code stored under keys::lang, unchecked, or "en"; the start writes
  // nothing back.
  L10n(Defaults& defaults, const QString& resources, QObject* parent = nullptr);

  // The one instance, over the shared defaults and the bundle's resources; created on
  // first use.
  static L10n& shared();

  [[nodiscard]] QString lang() const override { return lang_; }
  [[nodiscard]] std::optional<QString> entry(const QString& key,
                                             const QString& language) const override;
  // Stores the code under keys::lang on every call, the same code too; observers hear
  // only of a change.
  void setLang(const QString& code);

  // A font named "Vazirmatn" was available once the bundle's fonts were registered.
  [[nodiscard]] bool hasVazirmatn() const { return hasVazirmatn_; }

  // For views, which hand over placeholder values as a JavaScript object.
  Q_INVOKABLE QString text(const QString& key, const QVariantMap& args = {}) const;
  Q_INVOKABLE QString rawText(const QString& key) const { return raw(key); }
  Q_INVOKABLE QString pluralText(const QString& key, qint64 n, const QVariantMap& args = {}) const;
  Q_INVOKABLE QString numText(double value, int decimals, bool trim) const {
    return num(value, decimals, trim);
  }
  Q_INVOKABLE QString bytesText(qint64 count, bool trim) const { return bytes(count, trim); }
  Q_INVOKABLE QString percentText(double fraction) const { return percent(fraction); }
  Q_INVOKABLE QString speedText(double bytesPerSecond) const { return speed(bytesPerSecond); }
  Q_INVOKABLE QString durationText(qint64 seconds) const { return duration(seconds); }
  Q_INVOKABLE QString timeText(const QDateTime& at) const { return time(at); }
  // An invalid date stands for none.
  Q_INVOKABLE QString dateText(const QDateTime& at, bool year) const { return date(at, year); }
  // The direction isolates of core/isolate.h.
  Q_INVOKABLE QString ltrText(const QString& text) const;
  Q_INVOKABLE QString firstStrongText(const QString& text) const;

 Q_SIGNALS:
  void langChanged();

 private:
  using Table = QHash<QString, QString>;
  // The table of `language`, read on the first call; with tablesMu_ held.
  const Table& table(const QString& language) const;

  Defaults& defaults_;
  const QString resources_;
  mutable std::mutex tablesMu_;  // guards tables_
  // A table once read is never changed; a language not yet asked for has no entry.
  mutable QHash<QString, Table> tables_;
  QString lang_;
  bool hasVazirmatn_ = false;
};

// The folder of the resources compiled into the application (string tables, fonts,
// tokens, artwork).
QString bundleResources();

// A string table's text: the flat JSON object of texts it holds, nothing when it is
// anything else (a nested object or a number rejects the whole table).
std::optional<QHash<QString, QString>> decodeStringTable(const QByteArray& json);

// Registers each ".ttf" file at the top of `folder` (not in subfolders) for this process;
// a file that fails is skipped. Gives the files registered. A font compiled in uncompressed
// is registered where it lies, not copied.
QStringList registerFonts(const QString& folder);

// `L`, as views and the model call it: L(key), L(key, args), L->plural(...), L->raw(...),
// L->bytes(...) on the shared instance.
struct SharedL10n {
  QString operator()(const QString& key, const L10nArgs& args = {}) const {
    return L10n::shared()(key, args);
  }
  L10n* operator->() const { return &L10n::shared(); }
};
inline constexpr SharedL10n L;

}  // namespace core
