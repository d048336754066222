// The device's WireGuard key pair: X25519 keys as the raw 32 bytes the service and the
// daemon exchange.
#pragma once

#include <optional>

#include <QByteArray>

namespace shared {

class WireGuardKey {
 public:
  WireGuardKey() = delete;

  static constexpr qsizetype kSize = 32;

  // A new private key from the system's random source; none when none could be made.
  [[nodiscard]] static std::optional<QByteArray> generate();
  // The public half of `privateKey`; none unless it is a usable 32-byte key.
  [[nodiscard]] static std::optional<QByteArray> publicKey(const QByteArray& privateKey);
};

}  // namespace shared
