// Bytes as lower-case hexadecimal text, as keys and code hashes are written.
#pragma once

#include <string>
#include <string_view>

namespace base {

inline constexpr char kHexDigits[] = "0123456789abcdef";

inline std::string Hex(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 0xF];
  }
  return out;
}

}  // namespace base
