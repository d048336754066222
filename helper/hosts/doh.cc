#include "hosts/doh.h"

#include <ares.h>
#include <arpa/inet.h>
#include <fmt/format.h>

#include <array>
#include <climits>
#include <map>

#include "hosts/transfer.h"

namespace hosts {

namespace {
constexpr int kClassIN = 1;
constexpr int kTypeA = 1;
}  // namespace

base::Result<std::string> DnsQuery(std::string_view host) {
  std::string name(host);
  if (name.empty() || name.back() != '.') name += '.';
  if (name.size() >= 256) return base::Fail("host name too long");
  unsigned char* buf = nullptr;
  int len = 0;
  // ID 0 keeps the message the same for every query of a name, which lets HTTP caches
  // serve it (RFC 8484); recursion desired; no EDNS.
  if (ares_create_query(name.c_str(), kClassIN, kTypeA, 0, 1, &buf, &len, 0) != ARES_SUCCESS) {
    return base::Fail(fmt::format("bad host name {}", host));
  }
  std::string query(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(len));
  ares_free_string(buf);
  return query;
}

base::Result<std::string> FirstAddress(std::string_view message, std::string_view host) {
  if (message.size() > INT_MAX) return base::Fail("bad DNS answer");
  std::array<ares_addrttl, 1> first{};
  int count = static_cast<int>(first.size());
  const int rc =
      ares_parse_a_reply(reinterpret_cast<const unsigned char*>(message.data()),
                         static_cast<int>(message.size()), nullptr, first.data(), &count);
  if (rc == ARES_ENODATA || (rc == ARES_SUCCESS && count < 1)) {
    return base::Fail(fmt::format("no address for {}", host));
  }
  if (rc != ARES_SUCCESS) return base::Fail("bad DNS answer");
  std::array<char, INET_ADDRSTRLEN> text{};
  if (inet_ntop(AF_INET, &first[0].ipaddr, text.data(), text.size()) == nullptr) {
    return base::Fail("bad DNS answer");
  }
  return std::string(text.data());
}

base::Result<std::string> Lookup(const base::Context& ctx, const Dialer& dialer,
                                 std::string_view resolver, std::string_view host) {
  auto query = DnsQuery(host);
  if (!query) return std::unexpected(query.error());
  const std::map<std::string, std::string> header = {{"Content-Type", "application/dns-message"}};
  detail::Exchange ex;
  ex.method = "POST";
  ex.url = fmt::format("https://{}/dns-query", resolver);
  ex.body = *query;
  ex.header = &header;
  ex.limit = dialer.timing.lookup;
  // A DNS message is at most 65,535 bytes: anything longer is cut and fails to decode.
  ex.cap = kMaxDnsAnswer;
  // The HTTP status is not examined: an error page simply does not decode.
  auto answer = detail::Transfer(ctx, dialer, ex);
  if (!answer) return std::unexpected(answer.error().error);
  return FirstAddress(answer->body, host);
}

}  // namespace hosts
