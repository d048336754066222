// The checks on what crosses to and from the tunnel extension: vault items, defaults
// values, values taken back from replies, and the version check on a reply.
#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "extension/property_list.h"
#include "extension/state_value.h"
#include "tunnelstate/tunnel_state.h"

namespace extension {

// The shared checks (location id, row, mirror) and the hand-over checks on top. Each
// is a pure function that says yes or no without saying why.
class TunnelState : public tunnelstate::TunnelState {
 public:
  static constexpr qsizetype kMaxParsed = 65'536;
  static constexpr qsizetype kMaxMessage = 1'048'576;

  // At most 253 characters; letters and digits at both ends, letters, digits, dots
  // and hyphens between (a single letter or digit is a host name).
  static bool host(const QString& text);
  // A JSON list of at most 50 remembered protocol steps, within 65,536 bytes.
  static bool memory(QByteArrayView data);
  // A JSON object with a string member "locationId", within 65,536 bytes.
  static bool config(QByteArrayView data);
  // A JSON list of per-network entries, each with a network key of at most 128 UTF-8
  // bytes and the kind "normal" or "stealth", within 65,536 bytes.
  static bool networks(QByteArrayView data);
  // 1 to max bytes of UTF-8, every byte printable ASCII other than the space.
  static bool token(const QString& text, qsizetype max);
  // Whether the vault item may be handed to the extension.
  static bool item(const QString& key, QByteArrayView data);
  // Whether the defaults value may be handed to the extension; the case must fit the key.
  static bool value(const QString& key, const StateValue& value);

  // The message, when it is at most 1 MiB, a property list whose "v" is the expected
  // version, and decodes whole. The version is read before anything else of it.
  template <plist::Record T>
  static std::optional<T> decode(QByteArrayView data, qint64 version) {
    if (data.size() > kMaxMessage) return std::nullopt;
    auto top = plist::fromData(data);
    if (!top) return std::nullopt;
    plist::DictReader header(*top);
    qint64 v = 0;
    header.required("v", v);
    if (header.error() || v != version) return std::nullopt;
    T out{};
    QString why;
    if (!plist::decode(plist::Value(std::move(*top)), out, why)) return std::nullopt;
    return out;
  }
};

}  // namespace extension
