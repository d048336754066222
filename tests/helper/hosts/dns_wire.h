// DNS messages written and read by hand, to check the daemon's codec from outside.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hosts::testing {

struct Query {
  std::uint16_t id = 0;
  std::uint16_t flags = 0;
  std::uint16_t questions = 0;
  std::string name;  // dotted, without the final dot
  std::uint16_t type = 0;
  std::uint16_t klass = 0;
  bool exact = false;  // nothing follows the question
};

// The header and first question of a message; none when it is cut short.
std::optional<Query> ReadQuery(std::string_view message);

constexpr std::uint16_t kTypeA = 1;
constexpr std::uint16_t kTypeCname = 5;
constexpr std::uint16_t kTypeAAAA = 28;

struct Record {
  std::string owner;  // empty: the question's name
  std::uint16_t type = kTypeA;
  std::string data;  // the record data as on the wire
};

std::string Name(std::string_view dotted);
std::string V4(std::string_view dotted);  // four bytes
std::string V6Loopback();                 // ::1 as sixteen bytes

// An answer to `q` (question copied, recursion available) carrying `records`.
std::string Answer(const Query& q, const std::vector<Record>& records, int rcode = 0);

}  // namespace hosts::testing
