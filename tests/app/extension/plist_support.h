// Helpers for the extension tests: raw property-list bytes made with libplist directly,
// so that what the records read is checked against the library's own forms.
#pragma once

#include <cstdint>
#include <memory>

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <QByteArray>

#include "extension/property_list.h"

namespace extension::testing {

struct PlistFree {
  void operator()(plist_t p) const { plist_free(p); }
};
using Plist = std::unique_ptr<void, PlistFree>;

inline QByteArray bin(plist_t node) {
  char* bytes = nullptr;
  uint32_t length = 0;
  plist_to_bin(node, &bytes, &length);
  QByteArray out(bytes, static_cast<qsizetype>(length));
  plist_to_bin_free(bytes);
  return out;
}

inline QByteArray xml(plist_t node) {
  char* bytes = nullptr;
  uint32_t length = 0;
  plist_to_xml(node, &bytes, &length);
  QByteArray out(bytes, static_cast<qsizetype>(length));
  plist_to_xml_free(bytes);
  return out;
}

// The library's own reading of bytes we wrote.
inline Plist parse(const QByteArray& bytes) {
  plist_t out = nullptr;
  plist_from_bin(bytes.constData(), static_cast<uint32_t>(bytes.size()), &out);
  return Plist(out);
}

// Binary bytes for a tree of ours, failing the test when it cannot be written.
inline QByteArray binary(const plist::Dict& d) {
  auto bytes = plist::toBinary(d);
  EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error().toStdString());
  return bytes.value_or(QByteArray());
}

inline plist::Value str(const char* s) { return plist::Value(QString::fromUtf8(s)); }
inline plist::Value num(qint64 n) { return plist::Value(n); }

}  // namespace extension::testing
