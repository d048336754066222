// The shared defaults: a typed key-value store for non-secret state, kept in one JSON file.
#pragma once

#include <map>
#include <optional>
#include <type_traits>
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

// The type of a key that holds a record as its JSON text (a data value); the record's
// own type is named where it is read or written.
struct Json {};

// A shared-defaults key and the type of value it holds. Keys are declared once, in
// the registry (core/keys.h), and read and written through the typed accessors below.
template <typename T>
struct Key {
  QString name;
};

// A key whose absence (or a value of another type) reads as a fixed value.
template <typename T>
struct KeyOr : Key<T> {
  T fallback;
};

// What a key of type T stores: the type itself, or the JSON text of a record.
template <typename T>
using Stored = std::conditional_t<std::is_same_v<T, Json>, QByteArray, T>;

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
  // The value under the key whatever its type, as the platform's defaults hand out
  // an untyped object: a bool, qint64, double, QString, QDateTime, QByteArray or a
  // QVariantMap of texts; nothing when absent.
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
  void remove(const QString& key);

  // Typed access through a registry key: a value of another type reads as absent.
  template <typename T>
  [[nodiscard]] std::optional<Stored<T>> get(const Key<T>& key) const {
    if constexpr (std::is_same_v<T, bool>) {
      return boolean(key.name);
    } else if constexpr (std::is_same_v<T, qint64>) {
      return integer(key.name);
    } else if constexpr (std::is_same_v<T, double>) {
      return number(key.name);
    } else if constexpr (std::is_same_v<T, QString>) {
      return text(key.name);
    } else if constexpr (std::is_same_v<T, QDateTime>) {
      return date(key.name);
    } else if constexpr (std::is_same_v<T, QMap<QString, QString>>) {
      return textMap(key.name);
    } else {
      static_assert(std::is_same_v<Stored<T>, QByteArray>, "no such type in the shared defaults");
      return data(key.name);
    }
  }
  // The stored value, or the key's fallback when there is none of its type.
  template <typename T>
  [[nodiscard]] T value(const KeyOr<T>& key) const {
    return get(static_cast<const Key<T>&>(key)).value_or(key.fallback);
  }
  template <typename T>
  void set(const Key<T>& key, const std::type_identity_t<Stored<T>>& value) {
    if constexpr (std::is_same_v<T, bool>) {
      setBoolean(key.name, value);
    } else if constexpr (std::is_same_v<T, qint64>) {
      setInteger(key.name, value);
    } else if constexpr (std::is_same_v<T, double>) {
      setNumber(key.name, value);
    } else if constexpr (std::is_same_v<T, QString>) {
      setText(key.name, value);
    } else if constexpr (std::is_same_v<T, QDateTime>) {
      setDate(key.name, value);
    } else if constexpr (std::is_same_v<T, QMap<QString, QString>>) {
      setTextMap(key.name, value);
    } else {
      static_assert(std::is_same_v<Stored<T>, QByteArray>, "no such type in the shared defaults");
      setData(key.name, value);
    }
  }
  template <typename T>
  void remove(const Key<T>& key) {
    remove(key.name);
  }
  template <typename T>
  [[nodiscard]] bool contains(const Key<T>& key) const {
    return contains(key.name);
  }
  // The record under a JSON key, and its storing; as codable() and setCodable().
  template <typename R>
  [[nodiscard]] std::optional<R> codable(const Key<Json>& key) const {
    return codable<R>(key.name);
  }
  template <typename R>
  void setCodable(const Key<Json>& key, const R& value) {
    setCodable(key.name, value);
  }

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
  using Value = std::variant<bool, qint64, double, QString, Date, QByteArray, TextMap>;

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
