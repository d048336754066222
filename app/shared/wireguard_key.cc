#include "shared/wireguard_key.h"

#include <memory>

#include <openssl/evp.h>

namespace shared {
namespace {

struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

}  // namespace

std::optional<QByteArray> WireGuardKey::generate() {
  const Pkey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "X25519"));
  if (!key) return std::nullopt;
  QByteArray raw(kSize, '\0');
  size_t size = kSize;
  if (EVP_PKEY_get_raw_private_key(key.get(), reinterpret_cast<unsigned char*>(raw.data()),
                                   &size) != 1 ||
      size != kSize) {
    return std::nullopt;
  }
  return raw;
}

std::optional<QByteArray> WireGuardKey::publicKey(const QByteArray& privateKey) {
  if (privateKey.size() != kSize) return std::nullopt;
  const Pkey key(EVP_PKEY_new_raw_private_key(
      EVP_PKEY_X25519, nullptr, reinterpret_cast<const unsigned char*>(privateKey.constData()),
      kSize));
  if (!key) return std::nullopt;
  QByteArray raw(kSize, '\0');
  size_t size = kSize;
  if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(raw.data()), &size) !=
          1 ||
      size != kSize) {
    return std::nullopt;
  }
  return raw;
}

}  // namespace shared
