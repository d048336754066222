// WireGuard key pairs and the hex form the configuration protocol uses, for tests' own peers.
#pragma once

#include <string>

namespace testkeys {

struct KeyPair {
  std::string priv, pub;  // 32 raw bytes each
};

// A fresh X25519 key pair.
KeyPair NewKey();
// Lower-case hex of raw bytes.
std::string Hex(const std::string& bytes);

}  // namespace testkeys
