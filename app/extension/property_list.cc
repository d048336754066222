/*
 * Converts a Dict to binary property-list bytes and back, with libplist's node tree in between.
 * Writing builds the tree through toDictNode and toNode, which call each other, and then
 * serializes it. Reading checks the raw bytes of a binary list with binaryShapeFits, lets libplist
 * parse them, and copies the tree into Values with fromNode. The check has to come before the
 * parse, because the parse is what a badly shaped list would overwhelm. The first failure ends
 * either direction, and its reason travels up through the error argument.
 */
#include "extension/property_list.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include <plist/plist.h>

namespace extension::plist {
namespace {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr qint64 kEpoch2001Msecs = 978'307'200'000;

// Deeper nesting than any message of ours is refused before it can exhaust the stack.
constexpr int kMaxDepth = 64;

// More objects than a message of at most 1 MiB can hold without sharing containers.
constexpr quint64 kMaxObjects = quint64{1} << 20;

// plist_free on a node frees everything below it too, so a child handed to a parent must be
// released from its own Node.
struct NodeFree {
  void operator()(plist_t node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeFree>;

// libplist allocated these bytes, so they go back through its own free function.
struct BinFree {
  void operator()(char* bytes) const { plist_to_bin_free(bytes); }
};

// libplist takes text as a zero-terminated string, so "a", U+0000, "b" would be written as just
// "a". Such text is refused instead of being cut short.
std::optional<QByteArray> utf8WithoutNul(const QString& text) {
  if (text.contains(QChar(u'\0'))) return std::nullopt;
  return text.toUtf8();
}

// libplist keeps a date as whole seconds plus microseconds, both 32-bit; the pair
// it sums carries the sign of the instant in both halves.
Node newDate(const QDateTime& at, QString& error) {
  // Half a second before 2000-12-31 23:59:59 UTC is -1500 here, which splits into sec -1 and usec
  // -500000.
  const qint64 msecs = at.toMSecsSinceEpoch() - kEpoch2001Msecs;
  const qint64 sec = msecs / 1000;  // toward zero, like the remainder below
  const qint64 usec = (msecs % 1000) * 1000;
  // 32-bit seconds reach about 68 years either side of 2001. The lowest value is left out because
  // readDate takes it as the mark of an instant out of range.
  if (sec < std::numeric_limits<int32_t>::min() + 1 || sec > std::numeric_limits<int32_t>::max()) {
    error = QStringLiteral("date out of range");
    return nullptr;
  }
  return Node(plist_new_date(static_cast<int32_t>(sec), static_cast<int32_t>(usec)));
}

// The reader hands back the seconds truncated toward zero and the size of the
// fraction; an instant too far away for 32-bit seconds comes back as their minimum.
std::optional<QDateTime> readDate(plist_t node) {
  int32_t sec = 0;
  int32_t usec = 0;
  plist_get_date_val(node, &sec, &usec);
  if (sec == std::numeric_limits<int32_t>::min()) return std::nullopt;
  // Adding 500 rounds to the nearest millisecond, which absorbs the small error of a stored
  // fraction: 123999 microseconds give 124, not 123.
  const qint64 fraction = (static_cast<qint64>(usec) + 500) / 1000;
  const qint64 msecs = static_cast<qint64>(sec) * 1000 + (sec < 0 ? -fraction : fraction);
  return QDateTime::fromMSecsSinceEpoch(msecs + kEpoch2001Msecs, Qt::UTC);
}

// Declared ahead because toDictNode and toNode call each other.
Node toNode(const Value& value, int depth, QString& error);

Node toDictNode(const Dict& dict, int depth, QString& error) {
  Node out(plist_new_dict());
  for (const auto& [key, element] : dict) {
    const auto name = utf8WithoutNul(key);
    if (!name) {
      error = QStringLiteral("key with U+0000");
      return nullptr;
    }
    // When a child fails, the return frees the dictionary built so far, with the children already
    // attached to it.
    Node child = toNode(element, depth + 1, error);
    if (!child) return nullptr;
    // The dictionary owns the child from here on; without release() it would be freed twice.
    plist_dict_set_item(out.get(), name->constData(), child.release());
  }
  return out;
}

Node toNode(const Value& value, int depth, QString& error) {
  // The top dictionary is depth 0, so values down to depth 64 pass. Reading uses the same limit,
  // so nesting that can be written can also be read back.
  if (depth > kMaxDepth) {
    error = QStringLiteral("nested too deeply");
    return nullptr;
  }
  return std::visit(
      [&](const auto& v) -> Node {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>) {
          return Node(plist_new_bool(v ? 1 : 0));
        } else if constexpr (std::is_same_v<T, qint64>) {
          // Negative numbers go out as eight signed bytes, as the format has them.
          return Node(plist_new_uint(static_cast<uint64_t>(v)));
        } else if constexpr (std::is_same_v<T, double>) {
          return Node(plist_new_real(v));
        } else if constexpr (std::is_same_v<T, QString>) {
          const auto text = utf8WithoutNul(v);
          if (!text) {
            error = QStringLiteral("text with U+0000");
            return nullptr;
          }
          return Node(plist_new_string(text->constData()));
        } else if constexpr (std::is_same_v<T, QDateTime>) {
          // An invalid QDateTime has no meaningful millisecond count for newDate to work on.
          if (!v.isValid()) {
            error = QStringLiteral("invalid date");
            return nullptr;
          }
          return newDate(v, error);
        } else if constexpr (std::is_same_v<T, QByteArray>) {
          // The length goes along with the bytes, so data may hold zero bytes, which text may not.
          return Node(plist_new_data(v.constData(), static_cast<uint64_t>(v.size())));
        } else if constexpr (std::is_same_v<T, Array>) {
          Node out(plist_new_array());
          for (const Value& element : v) {
            Node child = toNode(element, depth + 1, error);
            if (!child) return nullptr;
            plist_array_append_item(out.get(), child.release());
          }
          return out;
        } else {
          // The depth is passed on unchanged, since toDictNode adds one for its children; adding
          // here as well would count each dictionary twice.
          return toDictNode(v, depth, error);
        }
      },
      value.variant());
}

// Only borrows the node, which stays owned by the root in fromData; what it returns is a copy that
// outlives the tree.
std::optional<Value> fromNode(plist_t node, int depth, QString& error) {
  if (depth > kMaxDepth) {
    error = QStringLiteral("nested too deeply");
    return std::nullopt;
  }
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return Value(b != 0);
    }
    case PLIST_UINT: {
      uint64_t u = 0;
      plist_get_uint_val(node, &u);
      // Undoes the cast in toNode: -1 is written as 64 one bits and comes back as -1.
      return Value(static_cast<qint64>(u));
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      return Value(d);
    }
    case PLIST_STRING: {
      uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      if (!text) return Value(QString());
      return Value(QString::fromUtf8(text, static_cast<qsizetype>(length)));
    }
    case PLIST_DATE: {
      auto at = readDate(node);
      if (!at) {
        error = QStringLiteral("date out of range");
        return std::nullopt;
      }
      return Value(std::move(*at));
    }
    case PLIST_DATA: {
      uint64_t length = 0;
      const char* bytes = plist_get_data_ptr(node, &length);
      // The pointer leads into the node, so the bytes are copied. A null pointer gives an empty
      // array whatever the length says.
      return Value(QByteArray(bytes, bytes ? static_cast<qsizetype>(length) : 0));
    }
    case PLIST_ARRAY: {
      Array out;
      const uint32_t n = plist_array_get_size(node);
      out.reserve(n);
      for (uint32_t i = 0; i < n; ++i) {
        auto element = fromNode(plist_array_get_item(node, i), depth + 1, error);
        if (!element) return std::nullopt;
        out.push_back(std::move(*element));
      }
      return Value(std::move(out));
    }
    case PLIST_DICT: {
      Dict out;
      plist_dict_iter it = nullptr;
      // The iterator, and each key it yields, is allocated for the caller, who has to free it.
      plist_dict_new_iter(node, &it);
      if (!it) return Value(std::move(out));
      std::optional<Value> failed;
      for (;;) {
        char* key = nullptr;
        plist_t child = nullptr;
        plist_dict_next_item(node, it, &key, &child);
        // A null child marks the end of the dictionary.
        if (!child) {
          std::free(key);
          break;
        }
        const QString name = QString::fromUtf8(key);
        // Freed before the recursion, so that a failure further down cannot leak the key.
        std::free(key);
        auto element = fromNode(child, depth + 1, error);
        if (!element) {
          std::free(it);
          return std::nullopt;
        }
        // If a name occurs twice, the later value replaces the earlier one.
        out.insert_or_assign(name, std::move(*element));
      }
      std::free(it);
      return Value(std::move(out));
    }
    // One node of a type without a case, such as a UID, fails the whole read.
    default:
      error = QStringLiteral("unsupported property-list type");
      return std::nullopt;
  }
}

// Reads most significant byte first: 01 02 gives 258. It checks no bounds, so callers must first
// know that `width` bytes, at most 8, lie inside the data.
quint64 bigEndian(const unsigned char* at, int width) {
  quint64 out = 0;
  for (int i = 0; i < width; ++i) out = (out << 8) | at[i];
  return out;
}

// libplist reads a binary list recursively and copies an object each time it is
// referenced again, so a list nested deeply enough exhausts the stack and one whose
// containers refer to each other repeatedly multiplies into billions of nodes. The
// object graph is walked here first, without recursion, and refused when it nests
// deeper than kMaxDepth, would expand to more than kMaxObjects objects, or points
// outside the bytes.
bool binaryShapeFits(QByteArrayView bytes) {
  constexpr qsizetype kHeader = 8;
  constexpr qsizetype kTrailer = 32;
  if (bytes.size() < kHeader + kTrailer) return false;
  // Unsigned, because bytes from 0x80 up would otherwise turn negative and spoil the shifts and
  // sums.
  const auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* trailer = d + bytes.size() - kTrailer;
  const int offsetSize = trailer[6];
  const int refSize = trailer[7];
  const quint64 count = bigEndian(trailer + 8, 8);
  const quint64 top = bigEndian(trailer + 16, 8);
  const quint64 table = bigEndian(trailer + 24, 8);
  const auto end = static_cast<quint64>(bytes.size() - kTrailer);
  if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8) return false;
  if (count == 0 || top >= count || table < kHeader || table > end) return false;
  // Divides instead of multiplying, since a huge count times the width could wrap around and pass.
  // Once this holds, any object number below count has its whole offset entry inside the table.
  if (count > (end - table) / static_cast<quint64>(offsetSize)) return false;

  // Holds the objects still to visit, each with its depth. One referenced twice is visited and
  // counted twice, to match the copies libplist makes. There is no list of visited objects, so a
  // container that contains itself is stopped by the limits below.
  std::vector<std::pair<quint64, int>> pending{{top, 0}};
  quint64 objects = 1;
  while (!pending.empty()) {
    const auto [object, depth] = pending.back();
    pending.pop_back();
    const quint64 at = bigEndian(d + table + object * static_cast<quint64>(offsetSize), offsetSize);
    if (at < kHeader || at >= table) return false;
    // The high four bits are the type: 0xA an array, 0xC a set, 0xD a dictionary. The low four are
    // the item count, so 0xA3 is an array of three.
    const int kind = d[at] >> 4;
    if (kind != 0xA && kind != 0xC && kind != 0xD) continue;  // no references inside
    quint64 items = d[at] & 0x0F;
    quint64 refs = at + 1;
    if (items == 0x0F) {  // the count follows as an integer object
      // The low bits give the width as a power of two, at most 8 bytes. After a marker ending in
      // F, the bytes 11 01 00 mean a two-byte count of 256.
      if (refs >= table || (d[refs] >> 4) != 0x1 || (d[refs] & 0x0F) > 3) return false;
      const int width = 1 << (d[refs] & 0x0F);
      // refs is below table here, so the subtraction cannot wrap.
      if (table - refs - 1 < static_cast<quint64>(width)) return false;
      items = bigEndian(d + refs + 1, width);
      refs += 1 + static_cast<quint64>(width);
    }
    // The number of references that fit before the offset table. A dictionary needs two for each
    // entry, a key and a value, and comparing with room / 2 keeps items * 2 from overflowing.
    const quint64 room = (table - refs) / static_cast<quint64>(refSize);
    if (items > room || (kind == 0xD && items > room / 2)) return false;
    const quint64 children = kind == 0xD ? items * 2 : items;
    if (children > 0 && depth + 1 > kMaxDepth) return false;
    // Tested before adding, so objects stays within the limit and the subtraction cannot wrap. It
    // also bounds pending before anything is pushed. Arrays that each name the next one twice
    // count 1 + 2 + 4 and so on, and the twentieth doubling is refused.
    if (children > kMaxObjects - objects) return false;
    objects += children;
    for (quint64 i = 0; i < children; ++i) {
      const quint64 child = bigEndian(d + refs + i * static_cast<quint64>(refSize), refSize);
      // Keeps the offset lookup for this child inside the table when its turn comes.
      if (child >= count) return false;
      pending.emplace_back(child, depth + 1);
    }
  }
  return true;
}

}  // namespace

std::expected<QByteArray, QString> toBinary(const Dict& top) {
  QString error;
  Node root = toDictNode(top, 0, error);
  if (!root) return std::unexpected(error);
  char* raw = nullptr;
  uint32_t length = 0;
  plist_to_bin(root.get(), &raw, &length);
  const std::unique_ptr<char, BinFree> bytes(raw);
  // A failed write shows as a null buffer or a zero length; the status that plist_to_bin returns
  // is not used.
  if (!bytes || length == 0) return std::unexpected(QStringLiteral("cannot write property list"));
  return QByteArray(bytes.get(), static_cast<qsizetype>(length));
}

std::expected<Dict, QString> fromData(QByteArrayView bytes) {
  // plist_from_memory takes a 32-bit length, so a larger size would be cut by the cast below.
  if (bytes.isEmpty() || bytes.size() > std::numeric_limits<uint32_t>::max()) {
    return std::unexpected(QStringLiteral("not a property list"));
  }
  // The first bytes tell the binary form, the only one with an object table to walk.
  if (bytes.startsWith("bplist") && !binaryShapeFits(bytes)) {
    return std::unexpected(QStringLiteral("nested too deeply, too large or malformed"));
  }
  plist_t raw = nullptr;
  plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &raw);
  // Takes ownership at once, so each return below frees the tree.
  const Node root(raw);
  if (!root) return std::unexpected(QStringLiteral("not a property list"));
  if (plist_get_node_type(root.get()) != PLIST_DICT) {
    return std::unexpected(QStringLiteral("top level is not a dictionary"));
  }
  QString error;
  auto value = fromNode(root.get(), 0, error);
  if (!value) return std::unexpected(error);
  const auto* dict = value->get<Dict>();
  if (dict == nullptr) return std::unexpected(QStringLiteral("top level is not a dictionary"));
  // Copies the dictionary out, because dict points into value, which ends with this function.
  return *dict;
}

}  // namespace extension::plist
