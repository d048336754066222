// Property lists for the tunnel extension's messages: a value tree of our own, written
// as a binary property list ("bplist00") and read from any property-list format.
//
// libplist does the byte work behind this one module; the records above it only see
// the tree. A record describes its dictionary once per direction:
//
//   void toPlist(plist::DictWriter& w, const Config& c) { w.put("kind", c.kind) ... }
//   void fromPlist(plist::DictReader& r, Config& c) { r.required("kind", c.kind) ... }
//
// Reading is strict about types: a boolean is never read as an integer or the other
// way round, a missing required key or a value of another type fails the whole read,
// and keys the record does not name are ignored.
#pragma once

#include <concepts>
#include <expected>
#include <map>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

namespace extension::plist {

class Value;
using Array = std::vector<Value>;
using Dict = std::map<QString, Value>;

// One property-list object. Integers are signed 64-bit; dates are instants with
// millisecond precision (the application's clock has no finer grain).
class Value {
 public:
  using Variant = std::variant<bool, qint64, double, QString, QDateTime, QByteArray, Array, Dict>;

  Value() : v_(Dict{}) {}
  Value(bool v) : v_(v) {}  // NOLINT(google-explicit-constructor)
  Value(qint64 v) : v_(v) {}
  Value(double v) : v_(v) {}
  Value(QString v) : v_(std::move(v)) {}
  Value(QDateTime v) : v_(std::move(v)) {}
  Value(QByteArray v) : v_(std::move(v)) {}
  Value(Array v) : v_(std::move(v)) {}
  Value(Dict v) : v_(std::move(v)) {}
  // Integers of other widths would otherwise pick the bool constructor.
  Value(int v) = delete;
  Value(const char*) = delete;

  template <typename T>
  [[nodiscard]] const T* get() const {
    return std::get_if<T>(&v_);
  }
  [[nodiscard]] const Variant& variant() const { return v_; }

  bool operator==(const Value& other) const { return v_ == other.v_; }

 private:
  Variant v_;
};

// The dictionary as one binary property list of format version 00. Fails for what
// the format or the library cannot carry exactly: a text or key holding U+0000, and a
// date more than about 68 years away from 2001-01-01.
std::expected<QByteArray, QString> toBinary(const Dict& top);

// Reads a property list in any format the library detects (binary, XML); the top
// level must be a dictionary.
std::expected<Dict, QString> fromData(QByteArrayView bytes);

class DictReader;
class DictWriter;

template <typename T>
concept List = requires {
  typename T::value_type;
}
&&std::is_same_v<T, QList<typename T::value_type>>;

// A record is written and read as a dictionary through these two functions, found by
// argument-dependent lookup.
template <typename T>
concept Record = requires(DictReader& r, DictWriter& w, T& v, const T& c) {
  fromPlist(r, v);
  toPlist(w, c);
};

// Field values: scalars, byte strings, maps of texts, lists and records.
template <typename T>
std::optional<Value> encode(const T& value);
template <typename T>
bool decode(const Value& value, T& out, QString& error);

class DictWriter {
 public:
  template <typename T>
  DictWriter& put(const char* key, const T& value) {
    if (auto v = encode(value)) {
      dict_.insert_or_assign(QString::fromLatin1(key), std::move(*v));
    } else if (!error_) {
      error_ = QString::fromLatin1(key);
    }
    return *this;
  }
  // Written only when present: property lists have no null.
  template <typename T>
  DictWriter& put(const char* key, const std::optional<T>& value) {
    if (value) put(key, *value);
    return *this;
  }

  // Records that the key's value could not be written.
  void fail(const char* key) {
    if (!error_) error_ = QString::fromLatin1(key);
  }
  // The key whose value could not be written; none when all were.
  [[nodiscard]] const std::optional<QString>& error() const { return error_; }
  [[nodiscard]] Dict take() { return std::move(dict_); }

 private:
  Dict dict_;
  std::optional<QString> error_;
};

class DictReader {
 public:
  explicit DictReader(const Dict& dict) : dict_(dict) {}

  template <typename T>
  DictReader& required(const char* key, T& out) {
    if (error_) return *this;
    const auto it = dict_.find(QString::fromLatin1(key));
    if (it == dict_.end()) {
      error_ = QStringLiteral("missing \"%1\"").arg(QLatin1StringView(key));
      return *this;
    }
    read(key, it->second, out);
    return *this;
  }
  // A missing key gives no value; a present one must have the field's type.
  template <typename T>
  DictReader& optional(const char* key, std::optional<T>& out) {
    if (error_) return *this;
    out.reset();
    const auto it = dict_.find(QString::fromLatin1(key));
    if (it == dict_.end()) return *this;
    T value{};
    if (read(key, it->second, value)) out = std::move(value);
    return *this;
  }

  [[nodiscard]] const Dict& dict() const { return dict_; }
  [[nodiscard]] const std::optional<QString>& error() const { return error_; }
  void fail(QString why) {
    if (!error_) error_ = std::move(why);
  }

 private:
  template <typename T>
  bool read(const char* key, const Value& value, T& out) {
    QString why;
    if (decode(value, out, why)) return true;
    error_ = QStringLiteral("\"%1\": %2").arg(QLatin1StringView(key), why);
    return false;
  }

  const Dict& dict_;
  std::optional<QString> error_;
};

template <typename T>
std::optional<Value> encode(const T& value) {
  if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, qint64> ||
                std::is_same_v<T, QString> || std::is_same_v<T, QDateTime> ||
                std::is_same_v<T, QByteArray> || std::is_same_v<T, Dict>) {
    if constexpr (std::is_same_v<T, QDateTime>) {
      if (!value.isValid()) return std::nullopt;
    }
    return Value(value);
  } else if constexpr (std::is_same_v<T, QMap<QString, QString>>) {
    Dict d;
    for (auto it = value.begin(); it != value.end(); ++it) d.emplace(it.key(), Value(it.value()));
    return Value(std::move(d));
  } else if constexpr (List<T>) {
    Array a;
    a.reserve(static_cast<std::size_t>(value.size()));
    for (const auto& element : value) {
      auto v = encode(element);
      if (!v) return std::nullopt;
      a.push_back(std::move(*v));
    }
    return Value(std::move(a));
  } else {
    static_assert(Record<T>, "no property-list form for this type");
    DictWriter w;
    toPlist(w, value);
    if (w.error()) return std::nullopt;
    return Value(w.take());
  }
}

template <typename T>
bool decode(const Value& value, T& out, QString& error) {
  if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, qint64> ||
                std::is_same_v<T, QString> || std::is_same_v<T, QDateTime> ||
                std::is_same_v<T, QByteArray> || std::is_same_v<T, Dict>) {
    const T* v = value.get<T>();
    if (!v) {
      error = QStringLiteral("wrong type");
      return false;
    }
    out = *v;
    return true;
  } else if constexpr (std::is_same_v<T, QMap<QString, QString>>) {
    const Dict* d = value.get<Dict>();
    if (!d) {
      error = QStringLiteral("not a dictionary");
      return false;
    }
    out.clear();
    for (const std::pair<const QString, Value>& entry : *d) {
      const QString* text = entry.second.get<QString>();
      if (!text) {
        error = QStringLiteral("\"%1\" is not a string").arg(entry.first);
        return false;
      }
      out.insert(entry.first, *text);
    }
    return true;
  } else if constexpr (List<T>) {
    const Array* a = value.get<Array>();
    if (!a) {
      error = QStringLiteral("not an array");
      return false;
    }
    out.clear();
    for (std::size_t i = 0; i < a->size(); ++i) {
      typename T::value_type element{};
      QString why;
      if (!decode((*a)[i], element, why)) {
        error = QStringLiteral("[%1]: %2").arg(i).arg(why);
        return false;
      }
      out.push_back(std::move(element));
    }
    return true;
  } else {
    static_assert(Record<T>, "no property-list form for this type");
    const Dict* d = value.get<Dict>();
    if (!d) {
      error = QStringLiteral("not a dictionary");
      return false;
    }
    DictReader r(*d);
    fromPlist(r, out);
    if (r.error()) {
      error = *r.error();
      return false;
    }
    return true;
  }
}

// A whole record as one binary property list, and back.
template <Record T>
std::expected<QByteArray, QString> write(const T& record) {
  DictWriter w;
  toPlist(w, record);
  if (w.error()) return std::unexpected(QStringLiteral("cannot write \"%1\"").arg(*w.error()));
  return toBinary(w.take());
}

template <Record T>
std::expected<T, QString> read(QByteArrayView bytes) {
  auto top = fromData(bytes);
  if (!top) return std::unexpected(std::move(top.error()));
  T out{};
  QString why;
  if (!decode(Value(std::move(*top)), out, why)) return std::unexpected(why);
  return out;
}

}  // namespace extension::plist
