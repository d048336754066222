// The application's shared JSON coders: strict record decoding and compact encoding.
// nlohmann-json parses underneath because it keeps integers exact; QJsonDocument
// turns every number into a double and would lose 64-bit counters.
//
// A record describes its members once, by name, with the Qt types it holds:
//
//   void readJSON(json::Object& o, Device& d) { o.field("id", d.id).field("name", d.name); }
//   void writeJSON(json::ObjectWriter& o, const Device& d) { o.field("id", d.id) ... }
//
// Both functions sit in the record's own namespace (found by argument-dependent
// lookup). A std::optional member may be missing or null; any other member that is
// missing, null or of another type fails the whole decode. Unknown keys are ignored.
// Numbers must fit the member's type exactly: no fraction where an integer is wanted.
#pragma once

#include <concepts>
#include <cstdint>
#include <expected>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace core {

// Why coding failed: the coding path ("locations[2].city"; empty for the whole
// document) and what was wrong there ("bad date 2026-03-01").
struct CodingError {
  QString path;
  QString description;

  // "path: description", or the description alone at the top.
  [[nodiscard]] QString text() const;
  bool operator==(const CodingError&) const = default;
};

template <typename T>
using Decoded = std::expected<T, CodingError>;

// Standard base64 with padding and nothing else; none for any other text.
std::optional<QByteArray> fromBase64(QByteArrayView text);
using Encoded = std::expected<QByteArray, CodingError>;

namespace json {

class Reader;
class Object;
class Writer;
class ObjectWriter;

template <typename T>
concept Integer = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                  !std::same_as<T, char8_t> && !std::same_as<T, char16_t> &&
                  !std::same_as<T, char32_t> && !std::same_as<T, wchar_t>;

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

// A type decodes from any JSON value with readJSON(json::Reader&, T&), or as a JSON
// object with readJSON(json::Object&, T&); writeJSON likewise for encoding.
template <typename T>
concept ValueDecodable = requires(Reader& r, T& v) {
  readJSON(r, v);
};
template <typename T>
concept ObjectDecodable = !ValueDecodable<T> && requires(Object & o, T& v) {
  readJSON(o, v);
};
template <typename T>
concept ValueEncodable = requires(Writer& w, const T& v) {
  writeJSON(w, v);
};
template <typename T>
concept ObjectEncodable = !ValueEncodable<T> && requires(ObjectWriter & o, const T& v) {
  writeJSON(o, v);
};

namespace detail {
// The first fault of one decode or encode; later faults are not recorded.
struct State {
  std::optional<CodingError> error;
};
}  // namespace detail

// One JSON value being decoded, with its place in the document.
class Reader {
 public:
  // Each read stores into `out` or records the first fault; after a fault every
  // later read does nothing.
  void read(bool& out);
  void read(QString& out);
  // Standard base64 with padding.
  void read(QByteArray& out);
  // ISO 8601 with whole seconds, or else with fractional seconds; any other text
  // fails with "bad date " and the text.
  void read(QDateTime& out);
  void read(double& out);
  // Any JSON value at all, as compact JSON text (see "Raw JSON values" below).
  void readRaw(QByteArray& out);

  template <Integer I>
  void read(I& out) {
    if constexpr (std::is_signed_v<I>) {
      if (auto v = readSigned(std::numeric_limits<I>::min(), std::numeric_limits<I>::max())) {
        out = static_cast<I>(*v);
      }
    } else {
      if (auto v = readUnsigned(std::numeric_limits<I>::max())) out = static_cast<I>(*v);
    }
  }

  template <typename T>
  void read(std::optional<T>& out) {
    if (!ok()) return;
    if (isNull()) {
      out.reset();
      return;
    }
    T value{};
    read(value);
    if (ok()) out = std::move(value);
  }

  template <typename T>
  void read(QList<T>& out) {
    const qsizetype count = beginList();
    if (count < 0) return;
    QList<T> items;
    items.reserve(count);
    for (qsizetype i = 0; i < count && ok(); ++i) {
      Reader item = element(i);
      T value{};
      item.read(value);
      items.push_back(std::move(value));
    }
    if (ok()) out = std::move(items);
  }

  template <typename T>
  void read(QMap<QString, T>& out) {
    const auto keys = beginMap();
    if (!keys) return;
    QMap<QString, T> items;
    for (const std::string& key : *keys) {
      if (!ok()) break;
      Reader item = member(key);
      T value{};
      item.read(value);
      items.insert(QString::fromStdString(key), std::move(value));
    }
    if (ok()) out = std::move(items);
  }

  template <ObjectDecodable T>
  void read(T& out);

  template <ValueDecodable T>
  void read(T& out) {
    if (ok()) readJSON(*this, out);
  }

  [[nodiscard]] bool ok() const { return !state_->error; }
  // Null, or a member that is not there.
  [[nodiscard]] bool isNull() const;
  [[nodiscard]] bool exists() const { return node_ != nullptr; }
  // Records a fault at this value's place, unless one was recorded before.
  void fail(const QString& description);

 private:
  friend class Object;
  friend class Document;

  Reader(const nlohmann::json* node, detail::State* state, const Reader* parent, std::string key,
         qsizetype index)
      : node_(node), state_(state), parent_(parent), key_(std::move(key)), index_(index) {}

  [[nodiscard]] QString path() const;
  std::optional<qint64> readSigned(qint64 min, qint64 max);
  std::optional<quint64> readUnsigned(quint64 max);
  bool beginObject();
  // The number of elements, or -1 after recording a fault.
  qsizetype beginList();
  std::optional<std::vector<std::string>> beginMap();
  [[nodiscard]] Reader element(qsizetype index) const;
  // The member with exactly this key; it does not exist when the key is absent.
  [[nodiscard]] Reader member(const std::string& key) const;

  const nlohmann::json* node_;
  detail::State* state_;
  const Reader* parent_;
  std::string key_;
  qsizetype index_;
};

// The members of one JSON object being decoded.
class Object {
 public:
  // Reads the member with exactly this key. A std::optional member may be missing or
  // null (it then holds nothing); any other member must be present and not null.
  template <typename T>
  Object& field(const char* key, T& out) {
    if (!reader_.ok()) return *this;
    Reader value = reader_.member(key);
    if constexpr (IsOptional<T>::value) {
      if (value.isNull()) {
        out.reset();
        return *this;
      }
    } else {
      if (!value.exists()) {
        value.fail(QStringLiteral("missing"));
        return *this;
      }
      if (value.isNull()) {
        value.fail(QStringLiteral("null"));
        return *this;
      }
    }
    value.read(out);
    return *this;
  }

  // The object itself, for a record's own checks (reader().fail(...)).
  Reader& reader() { return reader_; }

 private:
  friend class Reader;
  explicit Object(Reader& reader) : reader_(reader) {}
  Reader& reader_;
};

template <ObjectDecodable T>
void Reader::read(T& out) {
  if (!beginObject()) return;
  Object object(*this);
  readJSON(object, out);
}

// One JSON value being built.
class Writer {
 public:
  void write(bool value);
  void write(const QString& value);
  // Standard base64 with padding.
  void write(const QByteArray& value);
  // UTC with whole seconds and "Z"; an invalid date or one outside the years 1 to
  // 9999 fails the encode.
  void write(const QDateTime& value);
  // NaN and the infinities fail the encode: JSON has no form for them.
  void write(double value);
  void write(const char*) = delete;  // would otherwise turn into a Boolean
  // The JSON value that `text` holds, embedded as that value (see "Raw JSON values"
  // below); text that is not one JSON value fails the encode.
  void writeRaw(QByteArrayView text);

  template <Integer I>
  void write(I value) {
    if constexpr (std::is_signed_v<I>) {
      writeSigned(static_cast<qint64>(value));
    } else {
      writeUnsigned(static_cast<quint64>(value));
    }
  }

  template <typename T>
  void write(const std::optional<T>& value) {
    if (value) {
      write(*value);
    } else {
      writeNull();
    }
  }

  template <typename T>
  void write(const QList<T>& items) {
    beginList();
    for (const T& item : items) {
      Writer element = append();
      element.write(item);
    }
  }

  template <typename T>
  void write(const QMap<QString, T>& items) {
    beginObject();
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
      Writer value = member(it.key().toStdString());
      value.write(it.value());
    }
  }

  template <ObjectEncodable T>
  void write(const T& value);

  template <ValueEncodable T>
  void write(const T& value) {
    writeJSON(*this, value);
  }

  [[nodiscard]] bool ok() const { return !state_->error; }
  // Records a fault at this value's place, unless one was recorded before.
  void fail(const QString& description);

 private:
  friend class ObjectWriter;
  friend class Builder;

  Writer(nlohmann::ordered_json* node, detail::State* state, const Writer* parent, std::string key,
         qsizetype index)
      : node_(node), state_(state), parent_(parent), key_(std::move(key)), index_(index) {}

  [[nodiscard]] QString path() const;
  void writeSigned(qint64 value);
  void writeUnsigned(quint64 value);
  void writeNull();
  void beginObject();
  void beginList();
  Writer append();
  Writer member(const std::string& key);

  nlohmann::ordered_json* node_;
  detail::State* state_;
  const Writer* parent_;
  std::string key_;
  qsizetype index_;
};

// The members of one JSON object being built, in the order they are written.
class ObjectWriter {
 public:
  // Writes the member; a std::optional that holds nothing is left out.
  template <typename T>
  ObjectWriter& field(const char* key, const T& value) {
    if constexpr (IsOptional<T>::value) {
      if (!value) return *this;
    }
    Writer member = writer_.member(key);
    member.write(value);
    return *this;
  }

  Writer& writer() { return writer_; }

 private:
  friend class Writer;
  explicit ObjectWriter(Writer& writer) : writer_(writer) {}
  Writer& writer_;
};

template <ObjectEncodable T>
void Writer::write(const T& value) {
  beginObject();
  ObjectWriter object(*this);
  writeJSON(object, value);
}

// Raw JSON values: members that carry any JSON value through unread (a service
// answer handed on to the daemon, say). Integers keep their exact value at any
// size; a number written with a fraction or exponent whose value is whole and
// below 10^15 in magnitude becomes that integer, every other one stays a double.
// Spacing is not kept; key order is kept when writing, not when reading.

// The compact text of each element of a JSON array; none when the text is not one
// JSON value or not an array.
std::optional<QList<QByteArray>> arrayElements(QByteArrayView text);

// One parsed JSON text and the state of decoding it.
class Document {
 public:
  // Parses exactly one JSON value; malformed text, or nesting deeper than any
  // record of ours, is the document's fault.
  explicit Document(QByteArrayView text);
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  [[nodiscard]] Reader root();
  [[nodiscard]] std::optional<CodingError> error() const { return state_.error; }

 private:
  std::unique_ptr<nlohmann::json> value_;
  detail::State state_;
};

// One JSON text being written.
class Builder {
 public:
  Builder();
  ~Builder();
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;

  [[nodiscard]] Writer root();
  // Compact UTF-8 text, or the first fault.
  [[nodiscard]] Encoded finish() const;

 private:
  std::unique_ptr<nlohmann::ordered_json> value_;
  detail::State state_;
};

}  // namespace json

// The one shared decoder: every service answer, daemon reply and stored record is
// read with it.
class JSONDecoder {
 public:
  static const JSONDecoder& api();

  template <typename T>
  Decoded<T> decode(QByteArrayView text) const {
    json::Document document(text);
    T out{};
    if (!document.error()) document.root().read(out);
    if (auto error = document.error()) return std::unexpected(std::move(*error));
    return out;
  }

 private:
  JSONDecoder() = default;
};

// The one shared encoder: compact text, dates in UTC with whole seconds, absent
// optional members left out.
class JSONEncoder {
 public:
  static const JSONEncoder& api();

  template <typename T>
  Encoded encode(const T& value) const {
    json::Builder builder;
    builder.root().write(value);
    return builder.finish();
  }

 private:
  JSONEncoder() = default;
};

}  // namespace core
