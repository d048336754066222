/*
 * Parses and prints JSON and gives records a chained way to write and read their members. Text
 * goes through a depth check and then the library's event parser, whose events the Builder
 * assembles into a value. The Writer collects members in call order and can leave out empty ones.
 * The Reader looks members up without regard to letter case, skips nulls, and remembers its first
 * error: later reads then do nothing, and Finish reports it, so a chain needs one check at its
 * end.
 */
#include "json/json.h"

#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "common/base64.h"

namespace json {
namespace {

// Nesting depth outside strings; stops counting once over the cap.
bool TooDeep(std::string_view text) {
  // Brackets are counted without matching their kinds, which is left to the parser. Text such as
  // "]]" takes the count below zero, but the parser refuses it at the first bracket.
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        // Steps over the escaped character, so the quote in \" does not end the string and
        // brackets after it are still seen as text. A backslash at the very end just ends the
        // loop.
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // Exactly kMaxDepth open brackets are allowed; the next one is refused.
      if (++depth > kMaxDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// Builds a document from the parser's events. Members of an object are appended in order
// and found again through a hash index, so a document costs time in proportion to its
// size: the ordered object's own insert looks through every member before it.
class Builder {
 public:
  using Object = Value::object_t;
  using Members = Object::Container;

  bool null() { return Put(Value(nullptr)); }
  bool boolean(bool v) { return Put(Value(v)); }
  bool number_integer(Value::number_integer_t v) { return Put(Value(v)); }
  bool number_unsigned(Value::number_unsigned_t v) { return Put(Value(v)); }
  bool number_float(Value::number_float_t v, const std::string&) { return Put(Value(v)); }
  bool string(Value::string_t& v) { return Put(Value(std::move(v))); }
  bool binary(Value::binary_t& v) { return Put(Value(std::move(v))); }
  bool start_object(std::size_t) {
    stack_.push_back(Frame{Value::object()});
    return true;
  }
  // The name waits in the object's own frame until its value is complete. A nested object opens
  // another frame, so its names can't overwrite this one.
  bool key(Value::string_t& k) {
    stack_.back().key = std::move(k);
    return true;
  }
  bool end_object() { return End(); }
  bool start_array(std::size_t) {
    stack_.push_back(Frame{Value::array()});
    return true;
  }
  bool end_array() { return End(); }
  // Returning false stops the parse and makes sax_parse return false, which ParseValue turns into
  // its own error.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

  Value Take() { return std::move(root_); }

 private:
  struct Frame {
    Value value;
    std::string key;                                     // of the member being read
    std::unordered_map<std::string, std::size_t> index;  // member name to its place
  };

  bool End() {
    // The finished container is moved out before its frame is popped, since popping destroys it.
    // Put then sees the parent on top and stores the container there like any plain value.
    Value done = std::move(stack_.back().value);
    stack_.pop_back();
    return Put(std::move(done));
  }

  bool Put(Value v) {
    // With no container open, this is the whole document: a lone value or the outermost container
    // just closed.
    if (stack_.empty()) {
      root_ = std::move(v);
      return true;
    }
    Frame& top = stack_.back();
    if (top.value.is_array()) {
      top.value.get_ref<Value::array_t&>().push_back(std::move(v));
      return true;
    }
    // A repeated name keeps its first place and takes the later value, as the ordered
    // object's own insert does.
    auto& members = static_cast<Members&>(top.value.get_ref<Object&>());
    // The current size is the place a new member will take. For {"a":1,"b":2,"a":3} the index
    // holds a at 0 and b at 1; the third name finds 0, so the result is a=3, b=2. The index copies
    // the name, which leaves the original free to be moved into the member below.
    const auto [at, added] = top.index.try_emplace(top.key, members.size());
    if (added) {
      members.emplace_back(std::move(top.key), std::move(v));
    } else {
      members[at->second].second = std::move(v);
    }
    return true;
  }

  std::vector<Frame> stack_;
  Value root_;
};

// Adds a member known not to be there yet (the keys of a map), without looking for it.
void Append(Value& object, const std::string& key, Value v) {
  // Appends straight to the vector beneath the ordered object. Nothing checks for duplicates, so a
  // repeated key would leave two members of one name.
  static_cast<Value::object_t::Container&>(object.get_ref<Value::object_t&>())
      .emplace_back(key, std::move(v));
}

// Used both to fill the Reader's index and to search it, so that names differing in letter case
// meet at one entry.
std::string Folded(std::string_view key) {
  std::string out(key);
  for (char& c : out) c = base::AsciiLower(c);
  return out;
}

}  // namespace

base::Result<Value> ParseValue(std::string_view text) {
  // Done on the text before parsing, so the Builder's stack can't grow past kMaxDepth frames.
  if (TooDeep(text)) return base::Fail("json: nested too deeply");
  Builder builder;
  if (!Value::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json,
                        /*strict=*/true, /*ignore_comments=*/false)) {
    return base::Fail("json: malformed");
  }
  return builder.Take();
}

// Prints on one line, with line breaks inside strings escaped. Invalid UTF-8 is replaced by the
// replacement character, where the library's default would throw.
std::string Dump(const Value& v) { return v.dump(-1, ' ', false, Value::error_handler_t::replace); }

std::string DumpIndented(const Value& v) {
  return v.dump(2, ' ', false, Value::error_handler_t::replace);
}

// Checks the text and normalizes it: { "a" : 1 } is kept as {"a":1}.
base::Result<Raw> RawOf(std::string_view text) {
  auto v = ParseValue(text);
  if (!v) return std::unexpected(v.error());
  return Raw{Dump(*v)};
}

base::Result<void> NeedObject(const Value& v) {
  if (!v.is_object()) return base::Fail("json: want an object");
  return {};
}

// ---- Writer ----

void Writer::Put(std::string_view key, Value v) { object_[std::string(key)] = std::move(v); }

// An empty collection that may not be omitted is written as null, not as {} or []. The Reader
// takes null as a missing member, so its target stays as it was.
Writer& Writer::Empty(std::string_view key, Omit omit) {
  if (omit == Omit::kNever) Put(key, nullptr);
  return *this;
}

Writer& Writer::Int(std::string_view key, std::int64_t v, Omit omit) {
  if (v != 0 || omit == Omit::kNever) Put(key, v);
  return *this;
}

Writer& Writer::Text(std::string_view key, const std::string& v, Omit omit) {
  if (!v.empty() || omit == Omit::kNever) Put(key, v);
  return *this;
}

Writer& Writer::Bool(std::string_view key, bool v, Omit omit) {
  if (v || omit == Omit::kNever) Put(key, v);
  return *this;
}

Writer& Writer::Bytes(std::string_view key, const std::string& v, Omit omit) {
  if (!v.empty() || omit == Omit::kNever) Put(key, common::Base64Encode(v));
  return *this;
}

Writer& Writer::Time(std::string_view key, const base::Time& v, Omit omit) {
  if (!v.IsZero() || omit == Omit::kNever) Put(key, v.Format());
  return *this;
}

Writer& Writer::Texts(std::string_view key, const TextMap& v, Omit omit) {
  if (v.empty()) return Empty(key, omit);
  Value m = Value::object();
  for (const auto& [k, val] : v) Append(m, k, val);  // std::map iterates in byte order
  Put(key, std::move(m));
  return *this;
}

Writer& Writer::Bytes(std::string_view key, const BytesMap& v, Omit omit) {
  if (v.empty()) return Empty(key, omit);
  Value m = Value::object();
  for (const auto& [k, val] : v) {
    // No value becomes null, while a present empty value becomes "", so the two can be told apart
    // when read back.
    Append(m, k, val ? Value(common::Base64Encode(*val)) : Value(nullptr));
  }
  Put(key, std::move(m));
  return *this;
}

Writer& Writer::TextList(std::string_view key, const std::vector<std::string>& v, Omit omit) {
  if (v.empty()) return Empty(key, omit);
  Put(key, Value(v));
  return *this;
}

Writer& Writer::Raw(std::string_view key, const json::Raw& v, Omit omit) {
  if (v.Empty()) return Empty(key, omit);
  // Text that does not parse is written as null. The member then appears even under Omit::kEmpty,
  // because the text itself was not empty.
  auto parsed = ParseValue(v.text);
  Put(key, parsed ? std::move(*parsed) : Value(nullptr));
  return *this;
}

Writer& Writer::RawList(std::string_view key, const std::vector<json::Raw>& v, Omit omit) {
  if (v.empty()) return Empty(key, omit);
  Value list = Value::array();
  for (const auto& item : v) {
    auto parsed = ParseValue(item.text);
    list.push_back(parsed ? std::move(*parsed) : Value(nullptr));
  }
  Put(key, std::move(list));
  return *this;
}

// ---- Reader ----

const Value* Reader::Find(std::string_view key) const {
  // After an error each lookup finds nothing, so the remaining calls of a chain leave their
  // targets untouched.
  if (error_) return nullptr;
  if (object_.size() < kIndexFrom) {
    // The scan goes on to the end because the last match wins: for "id" in {"ID":1,"id":2} it
    // gives 2. Nulls are passed over, so {"id":1,"ID":null} gives 1.
    const Value* found = nullptr;
    for (auto it = object_.begin(); it != object_.end(); ++it) {
      if (!it.value().is_null() && base::EqualFold(it.key(), key)) found = &it.value();
    }
    return found;
  }
  // Larger objects get an index on the first lookup, which spares a scan for each member read.
  // Overwriting earlier entries and skipping nulls keeps the result the same as in the scan above.
  // The index holds pointers into the object, so the object must not change while the Reader is in
  // use.
  if (!index_) {
    index_.emplace();
    for (auto it = object_.begin(); it != object_.end(); ++it) {
      if (!it.value().is_null()) index_->insert_or_assign(Folded(it.key()), &it.value());
    }
  }
  const auto it = index_->find(Folded(key));
  return it == index_->end() ? nullptr : it->second;
}

Reader& Reader::Fault(std::string_view key, std::string_view what) {
  if (!error_) error_ = base::Error{"json: " + std::string(key) + ": " + std::string(what)};
  return *this;
}

bool Reader::Keep(const base::Result<void>& r, std::string_view key) {
  if (r) return true;
  // Keeps the first error and adds the member's name to it, so a failure inside a nested record
  // tells where it happened.
  if (!error_) error_ = r.error().Wrap("json: " + std::string(key));
  return false;
}

base::Result<void> Reader::Finish() const {
  if (error_) return std::unexpected(*error_);
  return {};
}

Reader& Reader::Int(std::string_view key, std::int64_t& out) {
  const Value* v = Find(key);
  if (v == nullptr) return *this;
  // The library counts unsigned numbers as integers too, hence the second test. Its parser stores
  // non-negative numbers as unsigned, so those take the next branch, where 9223372036854775807 is
  // the largest accepted. A fraction or even 1.0 is a float and is refused.
  if (v->is_number_integer() && !v->is_number_unsigned()) {
    out = v->get<std::int64_t>();
  } else if (v->is_number_unsigned() &&
             v->get<std::uint64_t>() <=
                 static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    out = static_cast<std::int64_t>(v->get<std::uint64_t>());
  } else {
    return Fault(key, "want an integer");
  }
  return *this;
}

Reader& Reader::Text(std::string_view key, std::string& out) {
  const Value* v = Find(key);
  if (v == nullptr) return *this;
  if (!v->is_string()) return Fault(key, "want a text");
  out = v->get<std::string>();
  return *this;
}

Reader& Reader::Bool(std::string_view key, bool& out) {
  const Value* v = Find(key);
  if (v == nullptr) return *this;
  if (!v->is_boolean()) return Fault(key, "want a boolean");
  out = v->get<bool>();
  return *this;
}

Reader& Reader::Bytes(std::string_view key, std::string& out) {
  const Value* v = Find(key);
  if (v == nullptr) return *this;
  if (!v->is_string()) return Fault(key, "want base64 text");
  auto bytes = common::Base64Decode(v->get_ref<const std::string&>());
  if (!bytes) return Fault(key, "bad base64");
  out = std::move(*bytes);
  return *this;
}

Reader& Reader::Time(std::string_view key, base::Time& out) {
  const Value* v = Find(key);
  if (v == nullptr) return *this;
  if (!v->is_string()) return Fault(key, "want a time");
  auto t = base::Time::Parse(v->get_ref<const std::string&>());
  if (!t) return Fault(key, "bad time");
  out = *t;
  return *this;
}

Reader& Reader::Texts(std::string_view key, TextMap& out) {
  const Value* v = Find(key);
  if (v == nullptr) return *this;
  if (!v->is_object()) return Fault(key, "want a map");
  // Built aside and moved over at the end, so a wrong value leaves out unchanged. On success the
  // old contents are replaced, not merged.
  TextMap m;
  for (auto it = v->begin(); it != v->end(); ++it) {
    if (it.value().is_null()) {
      m[it.key()];  // the key stays, with no value
    } else if (it.value().is_string()) {
      m[it.key()] = it.value().get<std::string>();
    } else {
      return Fault(key, "want text values");
    }
  }
  out = std::move(m);
  return *this;
}

Reader& Reader::Bytes(std::string_view key, BytesMap& out) {
  const Value* v = Find(key);
  if (v == nullptr) return *this;
  if (!v->is_object()) return Fault(key, "want a map");
  BytesMap m;
  for (auto it = v->begin(); it != v->end(); ++it) {
    if (it.value().is_null()) {
      m[it.key()] = std::nullopt;
      continue;
    }
    if (!it.value().is_string()) return Fault(key, "want base64 values");
    // One value that is not valid base64 fails the whole map; entries decoded before it are
    // dropped with m.
    auto bytes = common::Base64Decode(it.value().get_ref<const std::string&>());
    if (!bytes) return Fault(key, "bad base64");
    m[it.key()] = std::move(*bytes);
  }
  out = std::move(m);
  return *this;
}

Reader& Reader::TextList(std::string_view key, std::vector<std::string>& out) {
  const Value* v = Find(key);
  if (v == nullptr) return *this;
  if (!v->is_array()) return Fault(key, "want a list");
  std::vector<std::string> items;
  for (const auto& element : *v) {
    // A null becomes an empty text, so the elements after it keep their positions.
    if (element.is_null()) {
      items.emplace_back();
    } else if (element.is_string()) {
      items.push_back(element.get<std::string>());
    } else {
      return Fault(key, "want texts");
    }
  }
  out = std::move(items);
  return *this;
}

Reader& Reader::Raw(std::string_view key, json::Raw& out) {
  // Takes a value of any type and stores it in compact form. A null member is not found by the
  // lookup, so it leaves out alone and does not store the text "null".
  if (const Value* v = Find(key)) out = json::Raw{Dump(*v)};
  return *this;
}

Reader& Reader::RawList(std::string_view key, std::vector<json::Raw>& out) {
  const Value* v = Find(key);
  if (v == nullptr) return *this;
  if (!v->is_array()) return Fault(key, "want a list");
  std::vector<json::Raw> items;
  // Unlike a null member, a null element is kept, as the text "null".
  for (const auto& element : *v) items.push_back(json::Raw{Dump(element)});
  out = std::move(items);
  return *this;
}

}  // namespace json
