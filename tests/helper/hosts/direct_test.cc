// The HTTPS sender against local TLS servers that trust a test authority.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "hosts/direct.h"
#include "pki.h"
#include "tls_server.h"

namespace hosts {
namespace {

using namespace std::chrono_literals;
using testing::Authority;
using testing::AuthorityFile;
using ::testing::HasSubstr;
using testing::Reply;
using testing::Seen;
using testing::TlsServer;

Dialer TestDialer(int port) {
  Dialer d;
  d.roots = AuthorityFile();
  d.port = port;
  return d;
}

Request Get(std::string path = "/v1/x") {
  return {.method = "GET", .path = std::move(path), .timeout = 5s};
}

// A listener whose queue is full: the kernel drops further connection attempts, so
// a connection stalls as it does towards a host that does not answer.
class Stalled {
 public:
  Stalled() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bool ok = ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
              ::listen(listener_, 0) == 0 &&
              ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) == 0 &&
              ::connect(filler_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    port_ = ok ? ntohs(a.sin_port) : 0;
  }
  ~Stalled() {
    ::close(filler_);
    ::close(listener_);
  }
  [[nodiscard]] int Port() const { return port_; }

 private:
  int listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int port_ = 0;
};

class DirectTest : public ::testing::Test {
 protected:
  testing::Identity id_ = Authority().Issue({"api.test", "localhost"});
};

TEST_F(DirectTest, CarriesTheRequestAndTheAnswer) {
  auto server = TlsServer::Start(id_, [](const Seen&) {
    return Reply{.status = 200,
                 .fields = {{"X-Twice", "1"}, {"X-Twice", "2"}, {"Content-Type", "text/plain"}},
                 .body = "hello"};
  });
  ASSERT_TRUE(server);
  Request req = Get("/v1/me/entitlement?full=1");
  req.header = {{"Authorization", "Device token-1"}};
  auto r = Direct(TestDialer(server->Port()))(base::Context{}, "api.test", req, "=127.0.0.1");
  ASSERT_TRUE(r) << r.error().error.text;
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "hello");
  EXPECT_EQ(r->header["x-twice"], (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(r->Get("content-type"), "text/plain");
  EXPECT_EQ(r->addr, "127.0.0.1");

  auto seen = server->Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].target, "/v1/me/entitlement?full=1");
  // The pinned address changes where the connection goes, not the name it carries.
  EXPECT_EQ(seen[0].sni, "api.test");
  EXPECT_EQ(seen[0].Field("Host"), "api.test:" + std::to_string(server->Port()));
  EXPECT_EQ(seen[0].Field("Authorization"), "Device token-1");
  EXPECT_FALSE(seen[0].Has("Content-Type"));
  EXPECT_FALSE(seen[0].Has("Expect"));
  EXPECT_THAT(seen[0].alpn, ::testing::IsSupersetOf({"h2", "http/1.1"}));
  EXPECT_EQ(server->Accepted(), 1);
}

TEST_F(DirectTest, SendsMethodBodyAndHeadersAsGiven) {
  auto server = TlsServer::Start(id_, [](const Seen&) { return Reply{.status = 201}; });
  ASSERT_TRUE(server);
  auto send = Direct(TestDialer(server->Port()));
  std::string big_body(1536 * 1024, '\0');
  for (std::size_t i = 0; i < big_body.size(); i += 7) big_body[i] = static_cast<char>(i);
  struct Case {
    Request req;
    std::optional<std::string> content_type;  // none: the field must be absent
  };
  const Case cases[] = {
      {{.method = "POST",
        .path = "/v1/connect",
        .body = R"({"deviceId":"d","kind":"normal"})",
        .header = {{"Content-Type", "application/json"}},
        .timeout = 5s},
       "application/json"},
      // Binary, and large enough that an HTTP/1.1 client would ask to "Expect" a go-ahead.
      {{.method = "PATCH", .path = "/v1/p", .body = big_body, .timeout = 5s}, std::nullopt},
      {{.method = "DELETE", .path = "/v1/d", .header = {{"X-Empty", ""}}, .timeout = 5s},
       std::nullopt},
  };
  for (const auto& c : cases) {
    auto r = send(base::Context{}, "api.test", c.req, "=127.0.0.1");
    ASSERT_TRUE(r) << c.req.method << ": " << r.error().error.text;
    EXPECT_EQ(r->status, 201);
  }
  auto seen = server->Requests();
  ASSERT_EQ(seen.size(), std::size(cases));
  for (std::size_t i = 0; i < seen.size(); ++i) {
    const auto& want = cases[i];
    EXPECT_EQ(seen[i].method, want.req.method);
    EXPECT_EQ(seen[i].target, want.req.path);
    EXPECT_EQ(seen[i].body, want.req.body) << want.req.method;
    EXPECT_EQ(seen[i].Has("Content-Type"), want.content_type.has_value()) << want.req.method;
    if (want.content_type) {
      EXPECT_EQ(seen[i].Field("Content-Type"), *want.content_type);
    }
    EXPECT_FALSE(seen[i].Has("Expect"));
  }
  EXPECT_TRUE(seen[2].Has("X-Empty"));
  EXPECT_EQ(seen[2].Field("X-Empty"), "");
}

// The daemon's connections leave by the interface it chooses, never by a proxy that
// the environment names.
TEST_F(DirectTest, IgnoresProxiesNamedInTheEnvironment) {
  auto server = TlsServer::Start(id_, [](const Seen&) { return Reply{.body = "direct"}; });
  ASSERT_TRUE(server);
  for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    ::setenv(name, "http://127.0.0.1:9", 1);
  }
  auto r = Direct(TestDialer(server->Port()))(base::Context{}, "api.test", Get(), "=127.0.0.1");
  for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    ::unsetenv(name);
  }
  ASSERT_TRUE(r) << r.error().error.text;
  EXPECT_EQ(r->body, "direct");
}

TEST_F(DirectTest, RedirectIsReturnedNotFollowed) {
  auto server = TlsServer::Start(id_, [](const Seen&) {
    return Reply{.status = 302, .fields = {{"Location", "https://localhost/elsewhere"}}};
  });
  ASSERT_TRUE(server);
  auto r = Direct(TestDialer(server->Port()))(base::Context{}, "api.test", Get(), "=127.0.0.1");
  ASSERT_TRUE(r) << r.error().error.text;
  EXPECT_EQ(r->status, 302);
  EXPECT_FALSE(r->OK());
  EXPECT_EQ(r->Get("Location"), "https://localhost/elsewhere");
  EXPECT_EQ(server->Requests().size(), 1u);
  EXPECT_EQ(server->Accepted(), 1);
}

TEST_F(DirectTest, AnswerBodyIsCappedAtFourMiB) {
  for (std::size_t size : {kMaxAnswer, kMaxAnswer + 1}) {
    std::string body(size, 'x');
    body.back() = 'y';
    auto server = TlsServer::Start(id_, [&](const Seen&) { return Reply{.body = body}; });
    ASSERT_TRUE(server);
    auto r = Direct(TestDialer(server->Port()))(base::Context{}, "api.test", Get(), "=127.0.0.1");
    if (size == kMaxAnswer) {
      ASSERT_TRUE(r) << r.error().error.text;
      EXPECT_EQ(r->body, body);
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().error.text, "answer over 4 MiB");
      EXPECT_FALSE(r.error().unreached);
    }
  }
}

TEST_F(DirectTest, SinkTakesTheBodyOfA200AnswerOnly) {
  // Larger than the in-memory cap: a sink is not bound by it.
  std::string big(kMaxAnswer + 12345, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  int status = 200;
  auto server = TlsServer::Start(id_, [&](const Seen&) {
    return Reply{.status = status, .fields = {{"ETag", "\"v1\""}}, .body = big};
  });
  ASSERT_TRUE(server);
  auto send = Direct(TestDialer(server->Port()));

  std::string sunk;
  Request req = Get();
  req.sink = [&](std::string_view chunk) -> base::Result<void> {
    sunk.append(chunk);
    return {};
  };
  auto r = send(base::Context{}, "api.test", req, "=127.0.0.1");
  ASSERT_TRUE(r) << r.error().error.text;
  EXPECT_EQ(r->status, 200);
  EXPECT_TRUE(r->body.empty());
  EXPECT_EQ(r->Get("ETag"), "\"v1\"");
  EXPECT_TRUE(sunk == big) << "sink got " << sunk.size() << " bytes";

  // Any other status keeps the body in the answer, so its cap applies again.
  status = 404;
  big = "not here";
  sunk.clear();
  r = send(base::Context{}, "api.test", req, "=127.0.0.1");
  ASSERT_TRUE(r) << r.error().error.text;
  EXPECT_EQ(r->status, 404);
  EXPECT_EQ(r->body, "not here");
  EXPECT_TRUE(sunk.empty());

  // A sink that fails ends the exchange with its own error.
  status = 200;
  req.sink = [](std::string_view) -> base::Result<void> { return base::Fail("disk full"); };
  r = send(base::Context{}, "api.test", req, "=127.0.0.1");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().error.text, "disk full");
  EXPECT_FALSE(r.error().unreached);
}

// Everything that fails before a connection is ready may go to another host.
TEST_F(DirectTest, FailuresBeforeTheConnectionAreUnreached) {
  auto server = TlsServer::Start(id_, [](const Seen&) { return Reply{}; });
  testing::TestCa stranger_ca("Someone else");
  auto stranger =
      TlsServer::Start(stranger_ca.Issue({"api.test"}), [](const Seen&) { return Reply{}; });
  auto misnamed =
      TlsServer::Start(Authority().Issue({"other.test"}), [](const Seen&) { return Reply{}; });
  auto slow = TlsServer::Start(id_, [](const Seen&) { return Reply{}; }, {.handshake_delay = 3s});
  Stalled stalled;
  ASSERT_TRUE(server && stranger && misnamed && slow && stalled.Port() != 0);
  std::stop_source ended;
  ended.request_stop();

  struct Case {
    const char* name;
    int port;
    std::string host = "api.test";
    std::string via = "=127.0.0.1";
    std::function<void(Dialer&, Request&)> change = [](Dialer&, Request&) {};
    base::Context ctx = {};
    std::string want;
  };
  const Case cases[] = {
      {.name = "connection refused", .port = server->Port(), .via = "=127.0.0.2", .want = "onnect"},
      {.name = "certificate from an authority not trusted",
       .port = stranger->Port(),
       .want = "certificate"},
      {.name = "certificate for another name", .port = misnamed->Port(), .want = "api.test"},
      {.name = "TLS handshake too slow",
       .port = slow->Port(),
       .change = [](Dialer& d, Request&) { d.timing.handshake = 100ms; },
       .want = "TLS handshake timed out"},
      {.name = "TCP connection too slow",
       .port = stalled.Port(),
       .change = [](Dialer& d, Request&) { d.timing.connect = 200ms; },
       .want = "connection timed out"},
      {.name = "pinned address unparsable",
       .port = server->Port(),
       .via = "=not-an-ip",
       .want = "bad address not-an-ip"},
      {.name = "pinned address smuggling a second one",
       .port = server->Port(),
       .via = "=127.0.0.2,127.0.0.1",
       .want = "bad address 127.0.0.2,127.0.0.1"},
      {.name = "socket hook refuses",
       .port = server->Port(),
       .change =
           [](Dialer& d, Request&) {
             d.hook = [](std::string_view, std::string_view, int) -> base::Result<void> {
               return base::Fail("no physical interface");
             };
           },
       .want = "no physical interface"},
      {.name = "resolver fails",
       .port = server->Port(),
       .via = "",
       .change =
           [](Dialer& d, Request&) {
             d.resolver = [](const base::Context&,
                             const std::string&) -> base::Result<std::vector<std::string>> {
               return base::Fail("lookup blocked");
             };
           },
       .want = "lookup blocked"},
      {.name = "resolver finds nothing",
       .port = server->Port(),
       .via = "",
       .change =
           [](Dialer& d, Request&) {
             d.resolver = [](const base::Context&,
                             const std::string&) -> base::Result<std::vector<std::string>> {
               return std::vector<std::string>{};
             };
           },
       .want = "no address for api.test"},
      {.name = "header value that would end the line",
       .port = server->Port(),
       .change =
           [](Dialer&, Request& r) {
             r.header = {{"X-A", "1\r\nX-B: 2"}};
           },
       .want = "bad header X-A"},
      {.name = "host that is no host name",
       .port = server->Port(),
       .host = "api.test/x?",
       .want = "bad host name"},
      {.name = "context already ended",
       .port = server->Port(),
       .ctx = base::Context(ended.get_token()),
       .want = "context canceled"},
  };
  for (const auto& c : cases) {
    Dialer d = TestDialer(c.port);
    Request req = Get();
    c.change(d, req);
    const auto start = std::chrono::steady_clock::now();
    auto r = Direct(d)(c.ctx, c.host, req, c.via);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << c.name;
    ASSERT_FALSE(r) << c.name;
    EXPECT_TRUE(r.error().unreached) << c.name;
    EXPECT_THAT(r.error().error.text, HasSubstr(c.want)) << c.name;
  }
  EXPECT_TRUE(server->Requests().empty());
  EXPECT_TRUE(stranger->Requests().empty());
  EXPECT_TRUE(misnamed->Requests().empty());
}

// Once the request may have reached the host, a failure is returned as it is.
TEST_F(DirectTest, FailuresAfterTheConnectionAreNotUnreached) {
  struct Case {
    const char* name;
    Reply reply;
    std::chrono::milliseconds timeout;
    std::chrono::milliseconds cancel_after{0};  // stop the context from another thread
    std::string want;
  };
  const Case cases[] = {
      {"no answer within the timeout", {.hang = true}, 150ms, 0ms, "no answer in time"},
      {"connection closed without an answer", {.drop = true}, 5s, 0ms, ""},
      {"context stopped while waiting", {.hang = true}, 30s, 150ms, "context canceled"},
  };
  for (const auto& c : cases) {
    auto server = TlsServer::Start(id_, [&](const Seen&) { return c.reply; });
    ASSERT_TRUE(server);
    std::stop_source stop;
    std::jthread canceller;
    if (c.cancel_after.count() > 0) {
      canceller = std::jthread([&] {
        std::this_thread::sleep_for(c.cancel_after);
        stop.request_stop();
      });
    }
    Request req = Get();
    req.timeout = c.timeout;
    const auto start = std::chrono::steady_clock::now();
    auto r = Direct(TestDialer(server->Port()))(base::Context(stop.get_token()), "api.test", req,
                                                "=127.0.0.1");
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(r) << c.name;
    EXPECT_FALSE(r.error().unreached) << c.name << ": " << r.error().error.text;
    EXPECT_THAT(r.error().error.text, HasSubstr(c.want)) << c.name;
    EXPECT_LT(took, 3s) << c.name;
    EXPECT_EQ(server->Requests().size(), 1u) << c.name;
  }
}

// The request's timeout starts when the connection is ready; the margin covers the
// connection phase.
TEST_F(DirectTest, TimeoutCountsFromTheConnection) {
  struct Case {
    const char* name;
    std::chrono::milliseconds handshake_delay, answer_delay, timeout, margin;
    bool ok;
    bool unreached = false;
  };
  const Case cases[] = {
      {"slow handshake within the margin", 400ms, 0ms, 200ms, 10s, true},
      {"slow handshake beyond timeout and margin", 400ms, 0ms, 200ms, 100ms, false, true},
      {"answer within the timeout", 0ms, 100ms, 600ms, 10s, true},
      {"answer after the timeout", 0ms, 400ms, 200ms, 10s, false, false},
  };
  for (const auto& c : cases) {
    auto server = TlsServer::Start(
        id_, [&](const Seen&) { return Reply{.body = "ok", .delay = c.answer_delay}; },
        {.handshake_delay = c.handshake_delay});
    ASSERT_TRUE(server);
    Dialer d = TestDialer(server->Port());
    d.timing.margin = c.margin;
    Request req = Get();
    req.timeout = c.timeout;
    auto r = Direct(d)(base::Context{}, "api.test", req, "=127.0.0.1");
    EXPECT_EQ(r.has_value(), c.ok) << c.name << (r ? "" : ": " + r.error().error.text);
    if (r) {
      EXPECT_EQ(r->body, "ok") << c.name;
    } else {
      EXPECT_EQ(r.error().unreached, c.unreached) << c.name;
    }
  }
}

TEST_F(DirectTest, SocketHookSeesEverySocket) {
  auto server = TlsServer::Start(id_, [](const Seen&) { return Reply{}; });
  ASSERT_TRUE(server);
  const std::string port = std::to_string(server->Port());
  struct Case {
    std::string via;
    std::string network, address;
  };
  const Case cases[] = {
      {"=127.0.0.1", "tcp4", "127.0.0.1:" + port},
      // Reached over IPv6 at a mapped address, the peer still reads as plain IPv4.
      {"=::ffff:127.0.0.1", "tcp6", "[::ffff:127.0.0.1]:" + port},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<std::string, std::string>> calls;
    Dialer d = TestDialer(server->Port());
    d.hook = [&](std::string_view network, std::string_view address, int fd) -> base::Result<void> {
      EXPECT_GE(fd, 0);
      calls.emplace_back(network, address);
      return {};
    };
    auto r = Direct(d)(base::Context{}, "api.test", Get(), c.via);
    ASSERT_TRUE(r) << c.via << ": " << r.error().error.text;
    EXPECT_EQ(r->addr, "127.0.0.1") << c.via;
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, std::string>>{{c.network, c.address}}))
        << c.via;
  }
}

TEST_F(DirectTest, ResolvesWithTheDialersResolverOrTheSystem) {
  auto server = TlsServer::Start(id_, [](const Seen&) { return Reply{.body = "here"}; });
  ASSERT_TRUE(server);

  // Every address the resolver gives is tried: nothing listens on the first.
  std::vector<std::string> asked;
  Dialer d = TestDialer(server->Port());
  d.resolver = [&](const base::Context&,
                   const std::string& host) -> base::Result<std::vector<std::string>> {
    asked.push_back(host);
    return std::vector<std::string>{"127.0.0.2", "127.0.0.1"};
  };
  auto r = Direct(d)(base::Context{}, "api.test", Get(), "");
  ASSERT_TRUE(r) << r.error().error.text;
  EXPECT_EQ(r->body, "here");
  EXPECT_EQ(r->addr, "127.0.0.1");
  EXPECT_EQ(asked, std::vector<std::string>{"api.test"});

  // Without a resolver the system finds the host.
  r = Direct(TestDialer(server->Port()))(base::Context{}, "localhost", Get(), "");
  ASSERT_TRUE(r) << r.error().error.text;
  EXPECT_EQ(r->body, "here");
  EXPECT_EQ(server->Requests().back().sni, "localhost");
}

}  // namespace
}  // namespace hosts
