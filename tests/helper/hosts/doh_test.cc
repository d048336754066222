// Name lookup through DNS-over-HTTPS: the query on the wire, the answer's decoding,
// and the exchange with a local resolver stand-in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dns_wire.h"
#include "doh_standin.h"
#include "hosts/direct.h"
#include "hosts/doh.h"
#include "pki.h"

namespace hosts {
namespace {

using namespace std::chrono_literals;
using testing::Answer;
using testing::kTypeA;
using testing::kTypeAAAA;
using testing::kTypeCname;
using testing::ReadQuery;
using testing::V4;

TEST(DnsQuery, IdZeroRecursionDesiredOneAQuestion) {
  // Each label costs one length byte on the wire: 64 + 64 + 64 + 62, plus the closing zero, makes
  // 255, the most a DNS name may take. This is therefore the longest host that still fits.
  const std::string long_ok = std::string(63, 'a') + "." + std::string(63, 'b') + "." +
                              std::string(63, 'c') + "." + std::string(61, 'd');  // 253
  for (const std::string host : {"api.test", "a-b.c9.example", long_ok.c_str()}) {
    auto msg = DnsQuery(host);
    ASSERT_TRUE(msg) << host << ": " << msg.error().text;
    auto q = ReadQuery(*msg);
    ASSERT_TRUE(q) << host;
    // A fixed id makes the message depend on the host alone. The lookup test below relies on that
    // when it compares a whole request body with a fresh DnsQuery result.
    EXPECT_EQ(q->id, 0) << host;
    EXPECT_EQ(q->flags, 0x0100) << host;  // a standard query with only RD set
    EXPECT_EQ(q->questions, 1) << host;
    EXPECT_EQ(q->name, host);
    EXPECT_EQ(q->type, 1) << host;
    EXPECT_EQ(q->klass, 1) << host;
    EXPECT_TRUE(q->exact) << host << ": nothing may follow the question";
  }
  // A name given absolute already is not made longer.
  EXPECT_EQ(DnsQuery("api.test."), DnsQuery("api.test"));
}

TEST(DnsQuery, RefusesNamesThatDoNotFit) {
  // Three labels of 63 bytes with their dots come to 192 bytes. The first case adds 64 more, so
  // its last label is over the label limit too, and the expected text requires the total length to
  // be reported ahead of the bad label.
  const std::string labels =
      std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') + ".";
  const std::pair<std::string, std::string> cases[] = {
      {labels + std::string(64, 'd'), "host name too long"},  // 256 bytes with the final dot
      {std::string(64, 'x') + ".test", "bad host name"},      // a label over 63 bytes
  };
  for (const auto& [host, want] : cases) {
    auto msg = DnsQuery(host);
    ASSERT_FALSE(msg) << host.size();
    // Only a part of the text is matched, so the message may carry more detail around it.
    EXPECT_THAT(msg.error().text, ::testing::HasSubstr(want));
  }
}

// Feeds hand-built messages straight to FirstAddress, with no network involved. The host argument
// appears in the expected text when a message decodes well but holds no usable address.
TEST(FirstAddress, TakesTheFirstARecord) {
  testing::Query q{.flags = 0x0100, .questions = 1, .name = "api.test", .type = 1, .klass = 1};
  struct Case {
    const char* name;
    std::string message;
    std::string want;  // an address, or the error text
    bool ok;
  };
  // Records without a type are A records, and those without an owner point back at the question.
  // In the alias case the address belongs to edge.test, so a decoder that accepts only records
  // owned by the host asked would fail it. The HTML text is 17 bytes, longer than a DNS header, so
  // size alone does not give it away. The cut message is 42 bytes whole: 12 of header, 14 of
  // question and 16 of record. Keeping 40 drops the last two bytes of the address.
  const Case cases[] = {
      {"two A records", Answer(q, {{.data = V4("192.0.2.1")}, {.data = V4("192.0.2.2")}}),
       "192.0.2.1", true},
      {"an alias, then the address of its target",
       Answer(q, {{.type = kTypeCname, .data = testing::Name("edge.test")},
                  {.owner = "edge.test", .data = V4("198.51.100.9")}}),
       "198.51.100.9", true},
      {"only an IPv6 address", Answer(q, {{.type = kTypeAAAA, .data = testing::V6Loopback()}}),
       "no address for api.test", false},
      {"no such name", Answer(q, {}, 3), "no address for api.test", false},
      {"empty answer", Answer(q, {}), "no address for api.test", false},
      {"not a DNS message", "<html>oops</html>", "bad DNS answer", false},
      {"cut short", Answer(q, {{.data = V4("192.0.2.1")}}).substr(0, 40), "bad DNS answer", false},
      {"nothing", "", "bad DNS answer", false},
  };
  for (const auto& c : cases) {
    auto got = FirstAddress(c.message, "api.test");
    // Settles which kind of result this is, so the comparison below cannot take an error text for
    // an address.
    ASSERT_EQ(got.has_value(), c.ok) << c.name;
    EXPECT_EQ(got ? *got : got.error().text, c.want) << c.name;
  }
}

// Takes its roots from the same test authority that issues the certificates of the servers below,
// so their TLS handshakes can be verified.
Dialer TestDialer() {
  Dialer d;
  d.roots = testing::AuthorityFile();
  return d;
}

TEST(Lookup, PostsTheQueryToTheResolver) {
  testing::DohStandIn resolver(testing::DohStandIn::Table{{"api.test", "127.0.0.7"}});
  ASSERT_TRUE(resolver.Up());
  std::vector<std::string> sockets;
  Dialer d = TestDialer();
  // Notes every socket the dialer opens and returns success, which lets the connection go ahead.
  d.hook = [&](std::string_view network, std::string_view address, int) -> base::Result<void> {
    sockets.push_back(std::string(network) + " " + std::string(address));
    return {};
  };
  auto ip = Lookup(base::Context{}, d, resolver.Address(), "api.test");
  ASSERT_TRUE(ip) << ip.error().text;
  EXPECT_EQ(*ip, "127.0.0.7");

  auto seen = resolver.Server().Requests();
  // Holds only because it is checked before the second lookup below, which sends a request of its
  // own.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/dns-query");
  EXPECT_EQ(seen[0].Field("Content-Type"), "application/dns-message");
  EXPECT_EQ(seen[0].body, *DnsQuery("api.test"));
  // The resolver is reached through the same dialer, so through the socket hook too.
  EXPECT_EQ(sockets, std::vector<std::string>{"tcp4 " + resolver.Address()});

  auto none = Lookup(base::Context{}, d, resolver.Address(), "gone.test");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().text, "no address for gone.test");
}

// The HTTP status is not read: the body decides.
TEST(Lookup, DecodesTheBodyWhateverTheStatus) {
  testing::Query q{.flags = 0x0100, .questions = 1, .name = "api.test", .type = 1, .klass = 1};
  const std::string dns = Answer(q, {{.data = V4("192.0.2.5")}});
  struct Case {
    int status;
    std::string body;
    std::string want;
    bool ok;
  };
  // The statuses and bodies are crossed on purpose: a 404 with a sound DNS answer must succeed,
  // while the 500 must fail with the decoder's error and not one about the status.
  const Case cases[] = {
      {404, dns, "192.0.2.5", true},
      {500, "internal error", "bad DNS answer", false},
  };
  for (const auto& c : cases) {
    // A new server per case, because the handler refers to the current c. It is gone before the
    // loop moves to the next case.
    auto server = testing::TlsServer::Start(
        testing::Authority().Issue({"127.0.0.1"}),
        [&](const testing::Seen&) { return testing::Reply{.status = c.status, .body = c.body}; });
    ASSERT_TRUE(server);
    auto got = Lookup(base::Context{}, TestDialer(), "127.0.0.1:" + std::to_string(server->Port()),
                      "api.test");
    ASSERT_EQ(got.has_value(), c.ok) << c.status;
    EXPECT_EQ(got ? *got : got.error().text, c.want);
  }
}

TEST(Lookup, GivesUpAfterItsTimeLimit) {
  // The handler never supplies an answer, so the lookup can end only by giving up.
  auto server =
      testing::TlsServer::Start(testing::Authority().Issue({"127.0.0.1"}),
                                [](const testing::Seen&) { return testing::Reply{.hang = true}; });
  ASSERT_TRUE(server);
  Dialer d = TestDialer();
  d.timing.lookup = 200ms;
  const auto start = std::chrono::steady_clock::now();
  auto got = Lookup(base::Context{}, d, "127.0.0.1:" + std::to_string(server->Port()), "api.test");
  EXPECT_FALSE(got);
  // A loose bound: far above the 200 ms limit to allow for a slow machine, yet low enough to show
  // that the limit took effect.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

// A via that names a resolver makes the sender look the host up there first.
TEST(DirectThroughResolver, ConnectsToTheAddressTheResolverGives) {
  // The certificate names api.test although the server is reached at 127.0.0.1. The exchange works
  // only if the name, not the address looked up, is used for the TLS check.
  auto api = testing::TlsServer::Start(
      testing::Authority().Issue({"api.test"}),
      [](const testing::Seen&) { return testing::Reply{.body = "found"}; });
  ASSERT_TRUE(api);
  testing::DohStandIn resolver(testing::DohStandIn::Table{{"api.test", "127.0.0.1"}});
  ASSERT_TRUE(resolver.Up());
  Dialer d = TestDialer();
  // The resolver supplies an address without a port, so the API server's port has to come from the
  // dialer. The resolver's own port is part of its address string.
  d.port = api->Port();
  Request req{.method = "GET", .path = "/v1/x", .timeout = 5s};

  auto r = Direct(d)(base::Context{}, "api.test", req, resolver.Address());
  ASSERT_TRUE(r) << r.error().error.text;
  EXPECT_EQ(r->body, "found");
  // The server name sent in the handshake stays the host asked for, even though the connection
  // went to a bare address.
  EXPECT_EQ(api->Requests().at(0).sni, "api.test");

  // A failed lookup means the host was not reached.
  r = Direct(d)(base::Context{}, "else.test", req, resolver.Address());
  ASSERT_FALSE(r);
  // This mark is what lets the failover loop move on to another host even for a POST, since no
  // request can have been delivered.
  EXPECT_TRUE(r.error().unreached);
  EXPECT_EQ(r.error().error.text, "no address for else.test");
  // One query for each send, in order, including the one that failed.
  EXPECT_EQ(resolver.Asked(), (std::vector<std::string>{"api.test", "else.test"}));
}

}  // namespace
}  // namespace hosts
