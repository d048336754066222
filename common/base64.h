// Padded standard base64 (RFC 4648 section 4), strict on input.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace common {

std::string Base64Encode(std::string_view bytes);

// Strict: padding required, no whitespace, no stray bits in the last group.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace common
