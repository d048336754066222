// The shared defaults: a typed key-value store for non-secret state, kept in one JSON file.
#pragma once

#include <map>
#include <optional>
#include <variant>

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/json.h"

namespace core {

// Every value keeps its type: reading a key with a getter of another type gives
// nothing, as if the key were absent (a text stored where a Boolean is read is no
// Boolean). Dates keep their milliseconds. Each change is written through at once
// to "defaults.json" in the folder (mode 0600, written beside it as ".new" and
// renamed over it) and announced with changed(); storing the value a key already
// holds changes nothing. Any thread may read and write; changed() is emitted on the
// writing thread after the store's lock is released.
class Defaults : public QObject {
  Q_OBJECT

 public:
  // Opens the store kept in `folder`, reading what an earlier run left there. An
  // unreadable file, or an entry of it that is not understood, reads as absent.
  explicit Defaults(QString folder, QObject* parent = nullptr);
  ~Defaults() override;

  [[nodiscard]] QString folder() const { return folder_; }
  [[nodiscard]] QString filePath() const;

  [[nodiscard]] std::optional<bool> boolean(const QString& key) const;
  [[nodiscard]] std::optional<qint64> integer(const QString& key) const;
  [[nodiscard]] std::optional<double> number(const QString& key) const;
  [[nodiscard]] std::optional<QString> text(const QString& key) const;
  [[nodiscard]] std::optional<QDateTime> date(const QString& key) const;
  [[nodiscard]] std::optional<QByteArray> data(const QString& key) const;
  // A dictionary of texts, stored as such (not as JSON).
  [[nodiscard]] std::optional<QMap<QString, QString>> textMap(const QString& key) const;
  // A list of texts, stored as such, in the order written.
  [[nodiscard]] std::optional<QStringList> textList(const QString& key) const;
  // The value under the key whatever its type, as the platform's defaults hand out
  // an untyped object: a bool, qint64, double, QString, QDateTime, QByteArray or a
  // QVariantMap of texts or a QStringList; nothing when absent.
  [[nodiscard]] std::optional<QVariant> object(const QString& key) const;
  [[nodiscard]] bool contains(const QString& key) const;
  [[nodiscard]] QStringList keys() const;

  void setBoolean(const QString& key, bool value);
  void setInteger(const QString& key, qint64 value);
  // NaN and the infinities have no JSON form: storing one removes the key.
  void setNumber(const QString& key, double value);
  void setText(const QString& key, const QString& value);
  // An invalid date removes the key.
  void setDate(const QString& key, const QDateTime& value);
  void setData(const QString& key, const QByteArray& value);
  void setTextMap(const QString& key, const QMap<QString, QString>& value);
  void setTextList(const QString& key, const QStringList& value);
  void remove(const QString& key);

  // A record kept as its JSON text (the shared encoder) in a data value; nothing,
  // or a value that fails to encode, removes the key.
  template <typename T>
  void setCodable(const QString& key, const T& value) {
    const Encoded text = JSONEncoder::api().encode(value);
    if (!text) return remove(key);
    setData(key, *text);
  }
  template <typename T>
  void setCodable(const QString& key, const std::optional<T>& value) {
    if (!value) return remove(key);
    setCodable(key, *value);
  }

  // The record under the key, decoded with the shared decoder; nothing when the key
  // is absent, holds another type or does not decode.
  template <typename T>
  [[nodiscard]] std::optional<T> codable(const QString& key) const {
    const auto bytes = data(key);
    if (!bytes) return std::nullopt;
    auto value = JSONDecoder::api().template decode<T>(*bytes);
    if (!value) return std::nullopt;
    return std::move(*value);
  }

  // False while the file lags behind memory because the last write failed; the
  // next change writes the whole store again.
  [[nodiscard]] bool persisted() const;

 Q_SIGNALS:
  // A key was set to a different value or removed.
  void changed(const QString& key);

 private:
  // Milliseconds since 1970 UTC hold a date exactly.
  struct Date {
    qint64 msecs;
    bool operator==(const Date&) const = default;
  };
  using TextMap = QMap<QString, QString>;
  using Value = std::variant<bool, qint64, double, QString, Date, QByteArray, TextMap, QStringList>;

  template <typename T>
  std::optional<T> get(const QString& key) const;
  void put(const QString& key, std::optional<Value> value);
  // Writes every entry; called with mutex_ held.
  bool save() const;
  void load();

  const QString folder_;
  mutable QMutex mutex_;  // guards values_ and persisted_, and serialises file writes
  std::map<QString, Value> values_;
  bool persisted_ = true;
};

}  // namespace core
