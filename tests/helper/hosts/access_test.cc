// Host failover end to end: the loop with the HTTPS sender, local API servers and
// local DNS-over-HTTPS resolver stand-ins.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "doh_standin.h"
#include "hosts/direct.h"
#include "hosts/failover.h"
#include "pki.h"
#include "tls_server.h"

namespace hosts {
namespace {

using namespace std::chrono_literals;
using testing::Reply;
using testing::Seen;

// Two API hosts on one port: a.test at 127.0.0.2 and b.test at 127.0.0.3. The
// dialer's resolver stands for the system's name resolution.
class AccessTest : public ::testing::Test {
 protected:
  void Serve(Reply a, Reply b) {
    servers_ = testing::OnOnePort(id_, {{"127.0.0.2", [a](const Seen&) { return a; }},
                                        {"127.0.0.3", [b](const Seen&) { return b; }}});
    ASSERT_EQ(servers_.size(), 2u);
  }
  const testing::TlsServer& A() const { return *servers_[0]; }
  const testing::TlsServer& B() const { return *servers_[1]; }

  // Resolution by the system: the names in `table`, or failure for all.
  Sender Send(std::map<std::string, std::string> table) {
    Dialer d;
    d.roots = testing::AuthorityFile();
    d.port = servers_[0]->Port();
    d.resolver = [this, table](const base::Context&,
                               const std::string& host) -> base::Result<std::vector<std::string>> {
      system_asked_.push_back(host);
      auto it = table.find(host);
      if (it == table.end()) return base::Fail("lookup blocked");
      return std::vector<std::string>{it->second};
    };
    return Direct(d);
  }

  const std::vector<std::string> hosts_ = {"a.test", "b.test"};
  std::vector<std::string> system_asked_;

 private:
  testing::Identity id_ = testing::Authority().Issue({"a.test", "b.test"});
  std::vector<std::unique_ptr<testing::TlsServer>> servers_;
};

Request Make(std::string method, std::chrono::milliseconds timeout = 5s) {
  return {.method = std::move(method), .path = "/v1/connect", .body = "{}", .timeout = timeout};
}

TEST_F(AccessTest, PostFailsOverOnlyWhileNoConnectionWasMade) {
  struct Case {
    const char* name;
    std::string method;
    std::string a_address;  // where the system finds a.test
    Reply a;
    std::string want_host;  // empty: Do fails
    std::size_t b_requests;
  };
  const Case cases[] = {
      {"POST, first host refuses the connection", "POST", "127.0.0.4", {}, "b.test", 1},
      {"POST, first host takes the request and does not answer",
       "POST",
       "127.0.0.2",
       {.hang = true},
       "",
       0},
      {"GET, first host takes the request and does not answer",
       "GET",
       "127.0.0.2",
       {.hang = true},
       "b.test",
       1},
      {"GET, first host closes without an answer", "GET", "127.0.0.2", {.drop = true}, "b.test", 1},
      {"a 500 answer ends the loop", "POST", "127.0.0.2", {.status = 500}, "a.test", 0},
  };
  for (const auto& c : cases) {
    Serve(c.a, Reply{.status = 200, .body = "from b"});
    auto got = Do(base::Context{}, hosts_, {},
                  Send({{"a.test", c.a_address}, {"b.test", "127.0.0.3"}}), Make(c.method, 300ms));
    if (c.want_host.empty()) {
      ASSERT_FALSE(got) << c.name;
      EXPECT_FALSE(got.error().unreached) << c.name;
    } else {
      ASSERT_TRUE(got) << c.name << ": " << got.error().error.text;
      EXPECT_EQ(got->host, c.want_host) << c.name;
    }
    EXPECT_EQ(B().Requests().size(), c.b_requests) << c.name;
    if (c.want_host == "b.test") {
      EXPECT_EQ(got->response.body, "from b") << c.name;
      EXPECT_EQ(B().Requests()[0].method, c.method) << c.name;
    }
    if (c.want_host == "a.test") {
      EXPECT_EQ(got->response.status, 500) << c.name;
    }
  }
}

TEST_F(AccessTest, ResolverPassesTryEachHostThroughEachResolver) {
  Serve(Reply{.status = 503}, Reply{.body = "via doh"});
  // The system resolves nothing. The first resolver sends both hosts nowhere; the
  // second knows b.test only.
  testing::DohStandIn r1(
      testing::DohStandIn::Table{{"a.test", "127.0.0.5"}, {"b.test", "127.0.0.5"}});
  testing::DohStandIn r2(testing::DohStandIn::Table{{"b.test", "127.0.0.3"}});
  ASSERT_TRUE(r1.Up() && r2.Up());
  const std::string resolvers[] = {r1.Address(), r2.Address()};
  const std::string_view views[] = {resolvers[0], resolvers[1]};

  auto got = Do(base::Context{}, hosts_, {.resolvers = true, .resolver_list = views}, Send({}),
                Make("POST"));
  ASSERT_TRUE(got) << got.error().error.text;
  EXPECT_EQ(got->host, "b.test");
  EXPECT_EQ(got->response.body, "via doh");
  EXPECT_EQ(got->response.addr, "127.0.0.3");
  EXPECT_EQ(system_asked_, (std::vector<std::string>{"a.test", "b.test"}));
  EXPECT_EQ(r1.Asked(), (std::vector<std::string>{"a.test", "b.test"}));
  EXPECT_EQ(r2.Asked(), (std::vector<std::string>{"a.test", "b.test"}));
  EXPECT_TRUE(A().Requests().empty());
  ASSERT_EQ(B().Requests().size(), 1u);
  EXPECT_EQ(B().Requests()[0].sni, "b.test");
}

TEST_F(AccessTest, EveryHostUnreachableIsTriedOncePerPass) {
  Serve(Reply{}, Reply{});
  testing::DohStandIn r1(testing::DohStandIn::Table{});
  testing::DohStandIn r2(testing::DohStandIn::Table{{"a.test", "127.0.0.6"}});
  ASSERT_TRUE(r1.Up() && r2.Up());
  const std::string resolvers[] = {r1.Address(), r2.Address()};
  const std::string_view views[] = {resolvers[0], resolvers[1]};

  auto got = Do(base::Context{}, hosts_, {.resolvers = true, .resolver_list = views}, Send({}),
                Make("POST"));
  ASSERT_FALSE(got);
  EXPECT_TRUE(got.error().unreached);
  EXPECT_EQ(got.error().error.text, "no address for b.test");
  EXPECT_EQ(system_asked_, (std::vector<std::string>{"a.test", "b.test"}));
  EXPECT_EQ(r1.Asked(), (std::vector<std::string>{"a.test", "b.test"}));
  EXPECT_EQ(r2.Asked(), (std::vector<std::string>{"a.test", "b.test"}));
  EXPECT_EQ(A().Accepted() + B().Accepted(), 0);
}

TEST_F(AccessTest, EndedContextStopsTheLoop) {
  Serve(Reply{.hang = true}, Reply{});
  const auto start = std::chrono::steady_clock::now();
  auto ctx = base::Context{}.WithTimeout(1000ms);
  auto got = Do(ctx, hosts_, {.resolvers = true},
                Send({{"a.test", "127.0.0.2"}, {"b.test", "127.0.0.3"}}), Make("GET", 30s));
  ASSERT_FALSE(got);
  EXPECT_THAT(got.error().error.text, ::testing::HasSubstr("context deadline exceeded"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 6s);
  EXPECT_EQ(A().Requests().size(), 1u);
  EXPECT_EQ(B().Accepted(), 0);
}

}  // namespace
}  // namespace hosts
