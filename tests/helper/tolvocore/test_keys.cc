/*
 * Makes X25519 key pairs through OpenSSL as raw bytes, and separately turns raw bytes into hex
 * text.
 */
#include "test_keys.h"

#include <openssl/evp.h>

namespace testkeys {

KeyPair NewKey() {
  KeyPair k;
  EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "X25519");
  std::size_t len = 32;
  k.priv.resize(32);
  k.pub.resize(32);
  EVP_PKEY_get_raw_private_key(key, reinterpret_cast<unsigned char*>(k.priv.data()), &len);
  // The call before takes len as the buffer size and writes back the length used, so it is set
  // again.
  len = 32;
  EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(k.pub.data()), &len);
  EVP_PKEY_free(key);
  return k;
}

std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  // Unsigned, so that bytes from 0x80 up do not become negative indexes.
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

}  // namespace testkeys
