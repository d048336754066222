/*
 * Builds and parses DNS messages byte by byte with big-endian helpers. ReadQuery turns a message
 * into a Query, and Answer takes such a Query back to echo its id, recursion-desired bit and
 * question ahead of the records. Name writes the labels for the question, for record owners and
 * for alias targets passed in as record data.
 */
#include "dns_wire.h"

#include <arpa/inet.h>

namespace hosts::testing {

namespace {

void Put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v & 0xff));
}

std::uint16_t Get16(std::string_view m, std::size_t at) {
  return static_cast<std::uint16_t>((static_cast<unsigned char>(m[at]) << 8) |
                                    static_cast<unsigned char>(m[at + 1]));
}

}  // namespace

std::optional<Query> ReadQuery(std::string_view m) {
  if (m.size() < 12) return std::nullopt;
  Query q;
  q.id = Get16(m, 0);
  q.flags = Get16(m, 2);
  q.questions = Get16(m, 4);
  std::size_t at = 12;
  for (;;) {
    if (at >= m.size()) return std::nullopt;
    auto len = static_cast<unsigned char>(m[at++]);
    if (len == 0) break;
    // Compression pointers have their top two bits set, so they exceed 63 and are refused here,
    // not followed.
    if (len > 63 || at + len > m.size()) return std::nullopt;
    if (!q.name.empty()) q.name += '.';
    q.name.append(m.substr(at, len));
    at += len;
  }
  if (at + 4 > m.size()) return std::nullopt;
  q.type = Get16(m, at);
  q.klass = Get16(m, at + 2);
  q.exact = at + 4 == m.size();
  return q;
}

std::string Name(std::string_view dotted) {
  std::string out;
  while (!dotted.empty()) {
    auto dot = dotted.find('.');
    // At the last label find gives npos and substr takes the rest, so "api.test" becomes 3 api 4
    // test 0.
    auto label = dotted.substr(0, dot);
    out.push_back(static_cast<char>(label.size()));
    out.append(label);
    dotted.remove_prefix(dot == std::string_view::npos ? dotted.size() : dot + 1);
  }
  out.push_back('\0');
  return out;
}

std::string V4(std::string_view dotted) {
  in_addr a{};
  inet_pton(AF_INET, std::string(dotted).c_str(), &a);
  return std::string(reinterpret_cast<const char*>(&a), 4);
}

std::string V6Loopback() { return std::string(15, '\0') + '\1'; }

std::string Answer(const Query& q, const std::vector<Record>& records, int rcode) {
  std::string out;
  Put16(out, q.id);
  // Response, recursion desired copied, recursion available.
  Put16(out, static_cast<std::uint16_t>(0x8000 | (q.flags & 0x0100) | 0x0080 | (rcode & 0xf)));
  Put16(out, 1);
  Put16(out, static_cast<std::uint16_t>(records.size()));
  Put16(out, 0);
  Put16(out, 0);
  out += Name(q.name);
  Put16(out, q.type);
  Put16(out, q.klass);
  for (const auto& r : records) {
    if (r.owner.empty()) {
      // The low 14 bits hold offset 12, the first byte after the fixed header.
      Put16(out, 0xc00c);  // points at the question's name
    } else {
      out += Name(r.owner);
    }
    Put16(out, r.type);
    Put16(out, 1);
    // Upper half of the 32-bit TTL, whose lower half follows.
    Put16(out, 0);
    Put16(out, 300);  // TTL
    Put16(out, static_cast<std::uint16_t>(r.data.size()));
    out += r.data;
  }
  return out;
}

}  // namespace hosts::testing
