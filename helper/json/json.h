// The control protocol's JSON rules, written once for every record of the daemon:
// members in order, omit-when-empty, names read without regard to case, null as
// absent, strict numbers, padded base64, sorted maps, RFC 3339 times, raw members.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "base/time.h"

namespace json {

// Ordered, so that members are written in the order a record lists them.
using Value = nlohmann::ordered_json;

// Deeper documents are refused before parsing: no record of ours nests this far,
// and the cap keeps recursion on hostile input bounded.
inline constexpr int kMaxDepth = 512;

// A JSON value held verbatim as compact text; empty means absent.
struct Raw {
  std::string text;
  [[nodiscard]] bool Empty() const { return text.empty(); }
  bool operator==(const Raw&) const = default;
};

// Raw from any JSON text, compacted; fails on malformed text.
base::Result<Raw> RawOf(std::string_view text);

// Text-valued map (sorted keys) and a byte-valued map whose entries may hold no value.
using TextMap = std::map<std::string, std::string>;
using BytesMap = std::map<std::string, std::optional<std::string>>;

enum class Omit { kNever, kEmpty };

// Lists of records (found by argument-dependent lookup on the element type).
template <typename T>
Value ToJSON(const std::vector<T>& items) {
  Value list = Value::array();
  for (const auto& item : items) list.push_back(ToJSON(item));
  return list;
}
template <typename T>
base::Result<void> FromJSON(const Value& v, std::vector<T>& out) {
  if (!v.is_array()) return base::Fail("want a list");
  std::vector<T> items;
  for (const auto& element : v) {
    T item{};
    if (!element.is_null()) {
      if (auto r = FromJSON(element, item); !r) return r;
    }
    items.push_back(std::move(item));
  }
  out = std::move(items);
  return {};
}

class Writer {
 public:
  Writer& Int(std::string_view key, std::int64_t v, Omit omit = Omit::kNever);
  Writer& Text(std::string_view key, const std::string& v, Omit omit = Omit::kNever);
  Writer& Bool(std::string_view key, bool v, Omit omit = Omit::kNever);
  Writer& Bytes(std::string_view key, const std::string& v, Omit omit = Omit::kNever);
  // Omit::kEmpty leaves out the zero time.
  Writer& Time(std::string_view key, const base::Time& v, Omit omit = Omit::kNever);
  Writer& Texts(std::string_view key, const TextMap& v, Omit omit = Omit::kNever);
  Writer& Bytes(std::string_view key, const BytesMap& v, Omit omit = Omit::kNever);
  Writer& TextList(std::string_view key, const std::vector<std::string>& v,
                   Omit omit = Omit::kNever);
  Writer& Raw(std::string_view key, const json::Raw& v, Omit omit = Omit::kNever);
  Writer& RawList(std::string_view key, const std::vector<json::Raw>& v, Omit omit = Omit::kNever);

  template <typename T>
  Writer& Record(std::string_view key, const T& v) {
    Put(key, ToJSON(v));
    return *this;
  }
  template <typename T>
  Writer& Record(std::string_view key, const std::optional<T>& v) {
    if (v) Put(key, ToJSON(*v));
    return *this;
  }
  template <typename T>
  Writer& List(std::string_view key, const std::vector<T>& v, Omit omit = Omit::kNever) {
    if (v.empty()) return Empty(key, omit);
    Put(key, ToJSON(v));
    return *this;
  }

  [[nodiscard]] Value Take() { return std::move(object_); }

 private:
  void Put(std::string_view key, Value v);
  Writer& Empty(std::string_view key, Omit omit);
  Value object_ = Value::object();
};

// Reads the members of one object. The first fault is kept and reported by
// Finish; later calls are then no-ops, so a decoder reads as a flat list.
class Reader {
 public:
  explicit Reader(const Value& object) : object_(object) {}

  // Objects this large are looked up through an index of folded names, built once, so
  // that reading a record stays in proportion to the object's size.
  static constexpr std::size_t kIndexFrom = 16;

  Reader& Int(std::string_view key, std::int64_t& out);
  Reader& Text(std::string_view key, std::string& out);
  Reader& Bool(std::string_view key, bool& out);
  Reader& Bytes(std::string_view key, std::string& out);
  Reader& Time(std::string_view key, base::Time& out);
  Reader& Texts(std::string_view key, TextMap& out);
  Reader& Bytes(std::string_view key, BytesMap& out);
  Reader& TextList(std::string_view key, std::vector<std::string>& out);
  Reader& Raw(std::string_view key, json::Raw& out);
  Reader& RawList(std::string_view key, std::vector<json::Raw>& out);

  template <typename T>
  Reader& Record(std::string_view key, T& out) {
    if (const Value* v = Find(key)) Keep(FromJSON(*v, out), key);
    return *this;
  }
  template <typename T>
  Reader& Record(std::string_view key, std::optional<T>& out) {
    if (const Value* v = Find(key)) {
      T item{};
      if (Keep(FromJSON(*v, item), key)) out = std::move(item);
    }
    return *this;
  }
  template <typename T>
  Reader& List(std::string_view key, std::vector<T>& out) {
    return Record(key, out);
  }

  [[nodiscard]] base::Result<void> Finish() const;

 private:
  // The last member whose name matches without regard to case and whose value is
  // not null; none when there is none or a fault was already seen.
  const Value* Find(std::string_view key) const;
  Reader& Fault(std::string_view key, std::string_view what);
  bool Keep(const base::Result<void>& r, std::string_view key);

  const Value& object_;
  std::optional<base::Error> error_;
  mutable std::optional<std::unordered_map<std::string, const Value*>> index_;
};

// Checks that a value to be decoded as a record is an object.
base::Result<void> NeedObject(const Value& v);

// Parses exactly one JSON value (surrounding whitespace allowed).
base::Result<Value> ParseValue(std::string_view text);

// Compact single-line text; invalid UTF-8 is replaced rather than thrown on.
std::string Dump(const Value& v);
// Indented text, two spaces per level.
std::string DumpIndented(const Value& v);

template <typename T>
base::Result<T> Decode(std::string_view text) {
  auto value = ParseValue(text);
  if (!value) return std::unexpected(value.error());
  T out{};
  if (auto r = FromJSON(*value, out); !r) return std::unexpected(r.error());
  return out;
}

template <typename T>
std::string Encode(const T& record) {
  return Dump(ToJSON(record));
}

}  // namespace json
