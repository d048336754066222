// IP addresses and prefixes as values: strict parsing, masking, order and canonical text.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// An IPv4 or IPv6 address, or the invalid address (the default). Parsing accepts
// literals only: dotted IPv4 with four decimal parts and no leading zeros, IPv6 in
// colon form (optionally ending in a dotted IPv4). Zones, host names, brackets and
// surrounding space are refused.
class Addr {
 public:
  Addr() = default;
  static Addr V4(const std::array<std::uint8_t, 4>& bytes);
  static Addr V6(const std::array<std::uint8_t, 16>& bytes);
  static std::optional<Addr> Parse(std::string_view text);

  [[nodiscard]] bool Valid() const { return family_ != Family::kNone; }
  [[nodiscard]] bool Is4() const { return family_ == Family::kV4; }
  [[nodiscard]] bool Is6() const { return family_ == Family::kV6; }
  // An IPv6 address of the form ::ffff:a.b.c.d.
  [[nodiscard]] bool Is4In6() const;
  // 32 or 128; 0 for the invalid address.
  [[nodiscard]] int BitLen() const;
  // 127.0.0.0/8 or ::1, also when an IPv4 loopback is written in IPv4-mapped form.
  [[nodiscard]] bool IsLoopback() const;
  // The IPv4 address behind an IPv4-mapped IPv6 address; any other address as it is.
  [[nodiscard]] Addr Unmap() const;
  // The address with every bit after the first `bits` cleared.
  [[nodiscard]] Addr Masked(int bits) const;
  // Dotted IPv4, or IPv6 in its shortest form (lower case, the longest run of two or
  // more zero groups as "::", IPv4-mapped addresses as ::ffff:a.b.c.d); empty when invalid.
  [[nodiscard]] std::string String() const;
  // Network byte order; an IPv4 address uses the first four.
  [[nodiscard]] const std::array<std::uint8_t, 16>& Bytes() const { return bytes_; }

  // Invalid before IPv4 before IPv6, then by numeric value.
  auto operator<=>(const Addr&) const = default;

 private:
  enum class Family : std::uint8_t { kNone, kV4, kV6 };
  Family family_ = Family::kNone;
  std::array<std::uint8_t, 16> bytes_{};
};

// An address and a prefix length; the address may carry host bits (see Masked).
struct Prefix {
  Addr addr;
  int bits = -1;

  // "address/length": a literal address, a decimal length without sign or leading
  // zero, at most the family's bit length.
  static std::optional<Prefix> Parse(std::string_view text);

  [[nodiscard]] bool Valid() const { return addr.Valid() && bits >= 0 && bits <= addr.BitLen(); }
  [[nodiscard]] Prefix Masked() const { return {addr.Masked(bits), bits}; }
  [[nodiscard]] bool Contains(const Addr& a) const;
  [[nodiscard]] bool Overlaps(const Prefix& other) const;
  // The address as held (not masked), "/" and the length.
  [[nodiscard]] std::string String() const;

  // By address, then by length, shorter first.
  auto operator<=>(const Prefix&) const = default;
};

// "a.b.c.d:port" or "[ipv6]:port" with a decimal port of 0 to 65535 (no sign, no
// leading zero). Brackets are required around IPv6 and refused around IPv4.
struct AddrPort {
  Addr addr;
  std::uint16_t port = 0;

  static std::optional<AddrPort> Parse(std::string_view text);
  [[nodiscard]] std::string String() const;
  bool operator==(const AddrPort&) const = default;
};

}  // namespace base
