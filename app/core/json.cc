/*
 * Moves values between JSON text and Qt types through a parsed tree: a sorted one for decoding, an
 * insertion-ordered one for encoding. Document or Builder owns the tree and one fault slot, and
 * hands out light Reader or Writer cursors that borrow both and point to their parent cursor. A
 * fault walks those parents to name its place, and only the first is kept. Readers stop working
 * once a fault is set, while Writers carry on and leave it to finish() to return the fault instead
 * of the text. Cursors must therefore not outlive their owner or their parent.
 */
#include "core/json.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "core/iso_date.h"

namespace core {

QString CodingError::text() const {
  if (path.isEmpty()) return description;
  return path + QStringLiteral(": ") + description;
}

std::optional<QByteArray> fromBase64(QByteArrayView text) {
  // Qt reads unpadded text too; padding makes the length a multiple of four.
  if (text.size() % 4 != 0) return std::nullopt;
  // Without the abort option Qt skips characters outside the alphabet, and stray text would decode
  // to something. Empty text passes both checks and gives an empty array.
  auto decoded = QByteArray::fromBase64Encoding(
      text.toByteArray(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  return std::move(decoded.decoded);
}

namespace json {
namespace {

// No record of ours nests this deep; refusing deeper text before parsing keeps the
// work on hostile input bounded.
constexpr int kMaxDepth = 512;

// Counts brackets without matching their kinds; mismatched or unclosed ones are left for the
// parser to refuse. Brackets inside strings do not count.
bool tooDeep(QByteArrayView text) {
  int depth = 0;
  bool inString = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Skips the escaped character, so that \" does not end the string and throw off the count
        // for the rest of the text.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

QString kindOf(const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::null:
      return QStringLiteral("null");
    case nlohmann::json::value_t::boolean:
      return QStringLiteral("a Boolean");
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
      return QStringLiteral("a number");
    case nlohmann::json::value_t::string:
      return QStringLiteral("a text");
    case nlohmann::json::value_t::array:
      return QStringLiteral("a list");
    case nlohmann::json::value_t::object:
      return QStringLiteral("an object");
    default:
      return QStringLiteral("something else");
  }
}

QString want(const QString& what, const nlohmann::json& found) {
  return QStringLiteral("want %1, found %2").arg(what, kindOf(found));
}

// Gives the parsed value written out again, not the source spelling: 1e2 appears as 100.0.
QString numberText(const nlohmann::json& v) { return QString::fromStdString(v.dump()); }

// A whole number that arrived with a fraction or an exponent ("1.0", "1e3") is an
// integer to every reader of ours; the daemon's integer members refuse a fraction.
// Integers themselves are never touched, so they stay exact.
template <typename Json>
void wholeNumbersAsIntegers(Json& v) {
  if (v.is_number_float()) {
    const double d = v.template get<double>();
    // Below 1e15 a double holds every whole number exactly, so the cast loses nothing: 1e3 becomes
    // 1000, while 2.5 and 1e15 stay doubles.
    if (std::isfinite(d) && std::fabs(d) < 1e15 && d == std::round(d)) {
      v = static_cast<std::int64_t>(d);
    }
  } else if (v.is_array() || v.is_object()) {
    for (auto& element : v) wholeNumbersAsIntegers(element);
  }
}

template <typename Json>
std::string compact(const Json& v) {
  // With the replace handler, bytes that are not valid UTF-8 become the replacement character; the
  // default handler would throw.
  return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Parses one JSON value, bounded in depth; discarded when the text is not one.
template <typename Json>
Json parseBounded(QByteArrayView text) {
  if (tooDeep(text)) return Json(Json::value_t::discarded);
  return Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false,
                     /*ignore_comments=*/false);
}

// Borrows the key from a cursor, so a segment is usable only while that chain of cursors is alive.
struct Segment {
  const std::string* key;
  qsizetype index;  // -1 for a member
};

// "a.b[2].c" from the segments of a value, leaf first; the document itself has none.
QString joinPath(const std::vector<Segment>& leafFirst) {
  // Walks backwards because the segments were collected from the leaf up: "city", 2, "locations"
  // comes out as "locations[2].city". An index takes no dot before it.
  QString out;
  for (auto it = leafFirst.rbegin(); it != leafFirst.rend(); ++it) {
    if (it->index >= 0) {
      out += QStringLiteral("[%1]").arg(it->index);
    } else {
      if (!out.isEmpty()) out += u'.';
      out += QString::fromStdString(*it->key);
    }
  }
  return out;
}

}  // namespace

// ---- Reader ----

QString Reader::path() const {
  std::vector<Segment> segments;
  // The root has no parent and adds no segment, which is why a fault on the whole document has an
  // empty path.
  for (const Reader* r = this; r->parent_ != nullptr; r = r->parent_) {
    segments.push_back({&r->key_, r->index_});
  }
  return joinPath(segments);
}

void Reader::fail(const QString& description) {
  // The path is built only for the fault that is kept, so successful reads pay nothing for it.
  if (!state_->error) state_->error = CodingError{path(), description};
}

bool Reader::isNull() const { return node_ == nullptr || node_->is_null(); }

void Reader::read(bool& out) {
  // This test also protects the dereference below: a document that failed to parse has no tree,
  // but it has a fault, so reading stops here. The other reads depend on it in the same way.
  if (!ok()) return;
  if (!node_->is_boolean()) return fail(want(QStringLiteral("a Boolean"), *node_));
  out = node_->get<bool>();
}

void Reader::read(QString& out) {
  if (!ok()) return;
  if (!node_->is_string()) return fail(want(QStringLiteral("a text"), *node_));
  out = QString::fromStdString(node_->get_ref<const std::string&>());
}

void Reader::read(QByteArray& out) {
  if (!ok()) return;
  if (!node_->is_string()) return fail(want(QStringLiteral("base64 text"), *node_));
  const std::string& text = node_->get_ref<const std::string&>();
  auto decoded = fromBase64(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  if (!decoded) return fail(QStringLiteral("bad base64"));
  out = std::move(*decoded);
}

void Reader::read(QDateTime& out) {
  if (!ok()) return;
  if (!node_->is_string()) return fail(want(QStringLiteral("a date text"), *node_));
  const QString text = QString::fromStdString(node_->get_ref<const std::string&>());
  // A text can match at most one form: a dot after the seconds fails the first and is required by
  // the second.
  auto date = parseInternetDate(text, Fraction::None);
  if (!date) date = parseInternetDate(text, Fraction::Required);
  if (!date) return fail(QStringLiteral("bad date ") + text);
  out = *date;
}

void Reader::read(double& out) {
  if (!ok()) return;
  if (node_->is_number_float()) {
    const double v = node_->get<double>();
    if (!std::isfinite(v))
      return fail(QStringLiteral("number %1 does not fit").arg(numberText(*node_)));
    out = v;
  } else if (node_->is_number_unsigned()) {
    // Integers beyond 2^53 may be rounded here; only the integer reads keep them exact.
    out = static_cast<double>(node_->get<std::uint64_t>());
  } else if (node_->is_number_integer()) {
    out = static_cast<double>(node_->get<std::int64_t>());
  } else {
    fail(want(QStringLiteral("a number"), *node_));
  }
}

void Reader::readRaw(QByteArray& out) {
  if (!ok()) return;
  if (node_ == nullptr) return fail(QStringLiteral("missing"));
  // The tree is const and other reads may still visit this value, so numbers are normalised in a
  // copy.
  nlohmann::json copy = *node_;
  wholeNumbersAsIntegers(copy);
  out = QByteArray::fromStdString(compact(copy));
}

std::optional<qint64> Reader::readSigned(qint64 min, qint64 max) {
  if (!ok()) return std::nullopt;
  // Must come before the is_number_integer() test, which is also true for unsigned values. The
  // parser stores non-negative integers as unsigned and negative ones as signed. A value out of
  // range falls through to the last fault: 300 for an 8-bit signed member exceeds 127 and "does
  // not fit".
  if (node_->is_number_unsigned()) {
    const std::uint64_t v = node_->get<std::uint64_t>();
    if (max >= 0 && v <= static_cast<std::uint64_t>(max)) return static_cast<qint64>(v);
  } else if (node_->is_number_integer()) {
    const std::int64_t v = node_->get<std::int64_t>();
    if (v >= min && v <= max) return v;
  } else if (node_->is_number_float()) {
    fail(QStringLiteral("want an integer, found %1").arg(numberText(*node_)));
    return std::nullopt;
  } else {
    fail(want(QStringLiteral("an integer"), *node_));
    return std::nullopt;
  }
  fail(QStringLiteral("number %1 does not fit").arg(numberText(*node_)));
  return std::nullopt;
}

std::optional<quint64> Reader::readUnsigned(quint64 max) {
  if (!ok()) return std::nullopt;
  if (node_->is_number_unsigned()) {
    const std::uint64_t v = node_->get<std::uint64_t>();
    if (v <= max) return v;
  } else if (node_->is_number_integer()) {
    const std::int64_t v = node_->get<std::int64_t>();
    // The sign is tested before the cast, since -1 would turn into 18446744073709551615 and pass
    // for a 64-bit member.
    if (v >= 0 && static_cast<std::uint64_t>(v) <= max) return static_cast<quint64>(v);
  } else if (node_->is_number_float()) {
    fail(QStringLiteral("want an integer, found %1").arg(numberText(*node_)));
    return std::nullopt;
  } else {
    fail(want(QStringLiteral("an integer"), *node_));
    return std::nullopt;
  }
  fail(QStringLiteral("number %1 does not fit").arg(numberText(*node_)));
  return std::nullopt;
}

bool Reader::beginObject() {
  if (!ok()) return false;
  if (node_->is_object()) return true;
  fail(want(QStringLiteral("an object"), *node_));
  return false;
}

// An empty list returns 0, so callers must test for a negative count, not for zero, to detect a
// fault.
qsizetype Reader::beginList() {
  if (!ok()) return -1;
  if (node_->is_array()) return static_cast<qsizetype>(node_->size());
  fail(want(QStringLiteral("a list"), *node_));
  return -1;
}

std::optional<std::vector<std::string>> Reader::beginMap() {
  if (!beginObject()) return std::nullopt;
  std::vector<std::string> keys;
  keys.reserve(node_->size());
  // The keys are copied out, in the sorted order of the decoding tree, and each is looked up again
  // through member().
  for (auto it = node_->begin(); it != node_->end(); ++it) keys.push_back(it.key());
  return keys;
}

Reader Reader::element(qsizetype index) const {
  // The index is not checked; it must lie below the count that beginList() returned.
  return Reader(&(*node_)[static_cast<std::size_t>(index)], state_, this, {}, index);
}

Reader Reader::member(const std::string& key) const {
  const auto it = node_->find(key);
  // An absent key gives a Reader without a node instead of a fault, because only the caller knows
  // whether the member is optional. The Reader still carries the key, so a "missing" fault names
  // the right place.
  return Reader(it == node_->end() ? nullptr : &*it, state_, this, key, -1);
}

// ---- Writer ----

QString Writer::path() const {
  std::vector<Segment> segments;
  for (const Writer* w = this; w->parent_ != nullptr; w = w->parent_) {
    segments.push_back({&w->key_, w->index_});
  }
  return joinPath(segments);
}

void Writer::fail(const QString& description) {
  if (!state_->error) state_->error = CodingError{path(), description};
}

// Like the other writes, this replaces whatever the node held and does not look at earlier faults.
void Writer::write(bool value) { *node_ = value; }

void Writer::write(const QString& value) { *node_ = value.toStdString(); }

void Writer::write(const QByteArray& value) { *node_ = value.toBase64().toStdString(); }

void Writer::write(const QDateTime& value) {
  const auto text = formatInternetDate(value);
  if (!text) return fail(QStringLiteral("date out of range"));
  *node_ = text->toStdString();
}

void Writer::write(double value) {
  if (!std::isfinite(value)) return fail(QStringLiteral("not a finite number"));
  *node_ = value;
}

void Writer::writeRaw(QByteArrayView text) {
  // The ordered type keeps the keys of the embedded value in the order of the text.
  auto parsed = parseBounded<nlohmann::ordered_json>(text);
  if (parsed.is_discarded()) return fail(QStringLiteral("not valid JSON"));
  wholeNumbersAsIntegers(parsed);
  *node_ = std::move(parsed);
}

void Writer::writeSigned(qint64 value) { *node_ = static_cast<std::int64_t>(value); }

void Writer::writeUnsigned(quint64 value) { *node_ = static_cast<std::uint64_t>(value); }

void Writer::writeNull() { *node_ = nullptr; }

// Sets the object before any member exists, so a record that writes none encodes as {} and not as
// null. beginList() does the same for [].
void Writer::beginObject() { *node_ = nlohmann::ordered_json::object(); }

void Writer::beginList() { *node_ = nlohmann::ordered_json::array(); }

Writer Writer::append() {
  // The null is a placeholder for the new Writer to fill. Adding another element may move the
  // array's storage, so each element must be finished before the next append().
  node_->push_back(nullptr);
  return Writer(&node_->back(), state_, this, {}, static_cast<qsizetype>(node_->size()) - 1);
}

Writer Writer::member(const std::string& key) {
  // Creates the member as null, or returns the existing one if the key was already written, so a
  // repeated key overwrites. A new member may move the earlier ones in memory, so finish one
  // Writer before asking for the next.
  return Writer(&(*node_)[key], state_, this, key, -1);
}

std::optional<QList<QByteArray>> arrayElements(QByteArrayView text) {
  const auto parsed = parseBounded<nlohmann::ordered_json>(text);
  // A discarded parse is not an array either, so this one test covers malformed text too.
  if (!parsed.is_array()) return std::nullopt;
  QList<QByteArray> elements;
  elements.reserve(static_cast<qsizetype>(parsed.size()));
  for (const auto& element : parsed)
    elements.push_back(QByteArray::fromStdString(compact(element)));
  return elements;
}

// ---- Document and Builder ----

Document::Document(QByteArrayView text) {
  // Checked apart from the parse so that the fault can say that depth was the reason.
  if (tooDeep(text)) {
    state_.error = CodingError{{}, QStringLiteral("not valid JSON: nested too deeply")};
    return;
  }
  auto parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr,
                                      /*allow_exceptions=*/false, /*ignore_comments=*/false);
  if (parsed.is_discarded()) {
    state_.error = CodingError{{}, QStringLiteral("not valid JSON")};
    return;
  }
  value_ = std::make_unique<nlohmann::json>(std::move(parsed));
}

// Defined here, where the JSON type is complete; the header only forward-declares it, and the
// unique_ptr needs the full type to delete it.
Document::~Document() = default;

Reader Document::root() { return Reader(value_.get(), &state_, nullptr, {}, -1); }

// The tree starts as null, so finishing without any write gives the text "null".
Builder::Builder() : value_(std::make_unique<nlohmann::ordered_json>()) {}

Builder::~Builder() = default;

Writer Builder::root() { return Writer(value_.get(), &state_, nullptr, {}, -1); }

Encoded Builder::finish() const {
  // A fault discards the whole tree, so a partly written record never leaves the builder.
  if (state_.error) return std::unexpected(*state_.error);
  const std::string text =
      value_->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  return QByteArray::fromStdString(text);
}

}  // namespace json

const JSONDecoder& JSONDecoder::api() {
  // A function-local static is built on first use, and the language makes that safe when several
  // threads arrive at once.
  static const JSONDecoder decoder;
  return decoder;
}

const JSONEncoder& JSONEncoder::api() {
  static const JSONEncoder encoder;
  return encoder;
}

}  // namespace core
