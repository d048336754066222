#include "hosts/request.h"

#include <algorithm>

namespace hosts {

namespace {
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool NoCaseLess::operator()(std::string_view a, std::string_view b) const {
  return std::ranges::lexicographical_compare(a, b,
                                              [](char x, char y) { return Lower(x) < Lower(y); });
}

bool Response::OK() const { return (status >= 200 && status <= 299) || status == 304; }

std::string Response::Get(std::string_view name) const {
  auto it = header.find(name);
  if (it == header.end() || it->second.empty()) return {};
  return it->second.front();
}

}  // namespace hosts
