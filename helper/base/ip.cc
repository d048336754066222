#include "base/ip.h"

#include <algorithm>

#include "base/hex.h"

namespace base {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A decimal number of at most `max_digits` digits, no sign, no leading zero (but "0").
std::optional<unsigned> ParseDecimal(std::string_view s, std::size_t max_digits) {
  if (s.empty() || s.size() > max_digits) return std::nullopt;
  if (s.size() > 1 && s[0] == '0') return std::nullopt;
  unsigned v = 0;
  for (char c : s) {
    if (!IsDigit(c)) return std::nullopt;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  return v;
}

std::optional<std::array<std::uint8_t, 4>> ParseV4(std::string_view s) {
  std::array<std::uint8_t, 4> out{};
  for (std::size_t part = 0; part < 4; ++part) {
    std::size_t end = part < 3 ? s.find('.') : s.size();
    if (end == std::string_view::npos) return std::nullopt;
    auto v = ParseDecimal(s.substr(0, end), 3);
    if (!v || *v > 255) return std::nullopt;
    out[part] = static_cast<std::uint8_t>(*v);
    s.remove_prefix(part < 3 ? end + 1 : end);
  }
  return out;
}

std::optional<std::array<std::uint8_t, 16>> ParseV6(std::string_view s) {
  std::array<std::uint16_t, 8> groups{};
  int n = 0;
  int gap = -1;  // number of groups written before "::"
  std::size_t i = 0;
  if (s.starts_with("::")) {
    gap = 0;
    i = 2;
  } else if (s.starts_with(":")) {
    return std::nullopt;
  }
  while (i < s.size()) {
    if (n == 8) return std::nullopt;
    std::size_t j = i;
    while (j < s.size() && HexValue(s[j]) >= 0) ++j;
    if (j < s.size() && s[j] == '.') {
      // A dotted IPv4 address ends the text and fills the last two groups.
      if (n > 6) return std::nullopt;
      auto v4 = ParseV4(s.substr(i));
      if (!v4) return std::nullopt;
      groups[n++] = static_cast<std::uint16_t>((*v4)[0] << 8 | (*v4)[1]);
      groups[n++] = static_cast<std::uint16_t>((*v4)[2] << 8 | (*v4)[3]);
      i = s.size();
      break;
    }
    if (j == i || j - i > 4) return std::nullopt;
    unsigned v = 0;
    for (std::size_t k = i; k < j; ++k) v = v << 4 | static_cast<unsigned>(HexValue(s[k]));
    groups[n++] = static_cast<std::uint16_t>(v);
    i = j;
    if (i == s.size()) break;
    if (s[i] != ':') return std::nullopt;
    ++i;
    if (i < s.size() && s[i] == ':') {
      if (gap >= 0) return std::nullopt;
      gap = n;
      ++i;
    } else if (i == s.size()) {
      return std::nullopt;  // a single trailing colon
    }
  }
  if (gap < 0 && n != 8) return std::nullopt;
  if (gap >= 0 && n > 7) return std::nullopt;  // "::" stands for at least one group
  std::array<std::uint16_t, 8> full{};
  if (gap < 0) {
    full = groups;
  } else {
    const int tail = n - gap;
    std::copy_n(groups.begin(), gap, full.begin());
    std::copy_n(groups.begin() + gap, tail, full.end() - tail);
  }
  std::array<std::uint8_t, 16> out{};
  for (std::size_t g = 0; g < 8; ++g) {
    out[2 * g] = static_cast<std::uint8_t>(full[g] >> 8);
    out[2 * g + 1] = static_cast<std::uint8_t>(full[g] & 0xFF);
  }
  return out;
}

std::string V4String(const std::uint8_t* b) {
  std::string out;
  for (int k = 0; k < 4; ++k) {
    if (k > 0) out += '.';
    out += std::to_string(b[k]);
  }
  return out;
}

void AppendHex(std::string& out, unsigned v) {
  bool started = false;
  for (int shift = 12; shift >= 0; shift -= 4) {
    const unsigned d = v >> shift & 0xF;
    if (d != 0 || started || shift == 0) {
      out += kHexDigits[d];
      started = true;
    }
  }
}

}  // namespace

Addr Addr::V4(const std::array<std::uint8_t, 4>& bytes) {
  Addr a;
  a.family_ = Family::kV4;
  std::copy(bytes.begin(), bytes.end(), a.bytes_.begin());
  return a;
}

Addr Addr::V6(const std::array<std::uint8_t, 16>& bytes) {
  Addr a;
  a.family_ = Family::kV6;
  a.bytes_ = bytes;
  return a;
}

std::optional<Addr> Addr::Parse(std::string_view text) {
  if (text.find(':') != std::string_view::npos) {
    if (auto b = ParseV6(text)) return V6(*b);
    return std::nullopt;
  }
  if (auto b = ParseV4(text)) return V4(*b);
  return std::nullopt;
}

bool Addr::Is4In6() const {
  if (!Is6()) return false;
  for (int k = 0; k < 10; ++k) {
    if (bytes_[k] != 0) return false;
  }
  return bytes_[10] == 0xFF && bytes_[11] == 0xFF;
}

int Addr::BitLen() const {
  switch (family_) {
    case Family::kV4:
      return 32;
    case Family::kV6:
      return 128;
    case Family::kNone:
      break;
  }
  return 0;
}

bool Addr::IsLoopback() const {
  const Addr a = Unmap();
  if (a.Is4()) return a.bytes_[0] == 127;
  if (!a.Is6()) return false;
  for (int k = 0; k < 15; ++k) {
    if (a.bytes_[k] != 0) return false;
  }
  return a.bytes_[15] == 1;
}

Addr Addr::Unmap() const {
  if (!Is4In6()) return *this;
  return V4({bytes_[12], bytes_[13], bytes_[14], bytes_[15]});
}

Addr Addr::Masked(int bits) const {
  Addr a = *this;
  const int len = BitLen();
  bits = std::clamp(bits, 0, len);
  for (int k = 0; k < len / 8; ++k) {
    const int keep = std::clamp(bits - 8 * k, 0, 8);
    const unsigned mask = keep == 0 ? 0u : (0xFFu << (8 - keep)) & 0xFFu;
    a.bytes_[k] = static_cast<std::uint8_t>(a.bytes_[k] & mask);
  }
  return a;
}

std::string Addr::String() const {
  if (Is4()) return V4String(bytes_.data());
  if (!Is6()) return {};
  if (Is4In6()) return "::ffff:" + V4String(bytes_.data() + 12);
  std::array<unsigned, 8> g{};
  for (int k = 0; k < 8; ++k) g[k] = static_cast<unsigned>(bytes_[2 * k] << 8 | bytes_[2 * k + 1]);
  // The longest run of two or more zero groups, the first of equals.
  int best = -1;
  int best_len = 1;
  for (int k = 0; k < 8;) {
    if (g[k] != 0) {
      ++k;
      continue;
    }
    int end = k;
    while (end < 8 && g[end] == 0) ++end;
    if (end - k > best_len) {
      best = k;
      best_len = end - k;
    }
    k = end;
  }
  std::string out;
  for (int k = 0; k < 8; ++k) {
    if (k == best) {
      out += "::";
      k += best_len - 1;
      continue;
    }
    if (!out.empty() && out.back() != ':') out += ':';
    AppendHex(out, g[k]);
  }
  return out;
}

std::optional<Prefix> Prefix::Parse(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  auto addr = Addr::Parse(text.substr(0, slash));
  if (!addr) return std::nullopt;
  auto bits = ParseDecimal(text.substr(slash + 1), 3);
  if (!bits || static_cast<int>(*bits) > addr->BitLen()) return std::nullopt;
  return Prefix{*addr, static_cast<int>(*bits)};
}

bool Prefix::Contains(const Addr& a) const {
  return Valid() && a.Valid() && a.Is4() == addr.Is4() && a.Masked(bits) == addr.Masked(bits);
}

bool Prefix::Overlaps(const Prefix& other) const {
  if (!Valid() || !other.Valid() || addr.Is4() != other.addr.Is4()) return false;
  const int common = std::min(bits, other.bits);
  return addr.Masked(common) == other.addr.Masked(common);
}

std::string Prefix::String() const {
  if (!Valid()) return {};
  return addr.String() + "/" + std::to_string(bits);
}

std::optional<AddrPort> AddrPort::Parse(std::string_view text) {
  std::string_view host;
  std::string_view port;
  bool bracketed = false;
  if (text.starts_with("[")) {
    const std::size_t close = text.find("]:");
    if (close == std::string_view::npos) return std::nullopt;
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
    bracketed = true;
  } else {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  auto addr = Addr::Parse(host);
  if (!addr || addr->Is6() != bracketed) return std::nullopt;
  auto p = ParseDecimal(port, 5);
  if (!p || *p > 65535) return std::nullopt;
  return AddrPort{*addr, static_cast<std::uint16_t>(*p)};
}

std::string AddrPort::String() const {
  if (addr.Is6()) return "[" + addr.String() + "]:" + std::to_string(port);
  return addr.String() + ":" + std::to_string(port);
}

}  // namespace base
