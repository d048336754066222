/*
 * Backs the header map with a comparison of ASCII-lowered names, so "date" and "Date" are one key.
 */
#include "hosts/request.h"

#include <algorithm>

#include "base/ascii.h"

namespace hosts {

bool NoCaseLess::operator()(std::string_view a, std::string_view b) const {
  return std::ranges::lexicographical_compare(
      a, b, [](char x, char y) { return base::AsciiLower(x) < base::AsciiLower(y); });
}

bool Response::OK() const { return (status >= 200 && status <= 299) || status == 304; }

std::string Response::Get(std::string_view name) const {
  auto it = header.find(name);
  // Callers cannot tell a missing field from an empty first value.
  if (it == header.end() || it->second.empty()) return {};
  return it->second.front();
}

}  // namespace hosts
