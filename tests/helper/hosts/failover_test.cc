// The failover loop over hosts and passes, with a scripted sender.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hosts/failover.h"

namespace hosts {
namespace {

// What the scripted sender does for one host and via.
struct Outcome {
  int status = 0;          // an answer with this status when non-zero
  bool unreached = false;  // otherwise a failure, before or after a connection
};

// Has static storage, so the spans the cases take over it stay valid for the whole run.
constexpr std::array<std::string_view, 2> kTwoResolvers = {"r1", "r2"};

// Stands in for the network: outcomes says how each pair of host and via behaves, and calls keeps
// the pairs in the order they were tried. The sender from Make holds a pointer to this object, so
// the Script must outlive it and stay in place.
struct Script {
  std::map<std::pair<std::string, std::string>, Outcome> outcomes;  // (host, via)
  std::vector<std::pair<std::string, std::string>> calls;

  Sender Make() {
    return [this](const base::Context&, const std::string& host, const Request&,
                  const std::string& via) -> SendResult<Response> {
      // Recorded before the outcome is chosen, so failed tries count as well.
      calls.emplace_back(host, via);
      auto it = outcomes.find({host, via});
      // A pair that is not listed fails as unreached, so a case lists only its exceptions.
      Outcome o = it == outcomes.end() ? Outcome{0, true} : it->second;
      if (o.status != 0) {
        Response r;
        r.status = o.status;
        return r;
      }
      base::Error e{"failed " + host + " via '" + via + "'"};
      // Unreached marks a failure before any connection. A plain SendError stands for one where
      // the host may already have received the request.
      return std::unexpected(o.unreached ? Unreached(e) : SendError{e});
    };
  }
};

using Calls = std::vector<std::pair<std::string, std::string>>;

// Runs Do over the same two hosts with different methods, passes and outcomes, then checks both
// the exact calls made and the final result.
TEST(Do, TriesHostsAndPassesInOrder) {
  const std::vector<std::string> two = {"a.test", "b.test"};
  // Failed after a connection: a POST must not be repeated elsewhere after this, but a GET may be.
  const Outcome reached_failure{0, false};
  struct Case {
    const char* name;
    std::string method;
    Passes passes;
    std::map<std::pair<std::string, std::string>, Outcome> outcomes;
    Calls want_calls;
    std::string want_host;  // empty: Do fails
    int want_status = 0;
    std::string want_error;
  };
  const Case cases[] = {
      {"POST moves on from a host it did not reach",
       "POST",
       {},
       {{{"b.test", ""}, {200}}},
       {{"a.test", ""}, {"b.test", ""}},
       "b.test",
       200,
       ""},
      {"POST stops at a host it may have reached",
       "POST",
       {},
       {{{"a.test", ""}, reached_failure}, {{"b.test", ""}, {200}}},
       {{"a.test", ""}},
       "",
       0,
       "failed a.test via ''"},
      {"GET moves on from any failure",
       "GET",
       {},
       {{{"a.test", ""}, reached_failure}, {{"b.test", ""}, {200}}},
       {{"a.test", ""}, {"b.test", ""}},
       "b.test",
       200,
       ""},
      {"a 500 answer ends the loop with that answer",
       "GET",
       {},
       {{{"a.test", ""}, {500}}},
       {{"a.test", ""}},
       "a.test",
       500,
       ""},
      {"without resolver passes each host is tried once",
       "GET",
       {},
       {},
       {{"a.test", ""}, {"b.test", ""}},
       "",
       0,
       "failed b.test via ''"},
      {"with resolver passes each host is tried once directly and once per resolver",
       "POST",
       {.resolvers = true, .resolver_list = kTwoResolvers},
       {},
       {{"a.test", ""},
        {"b.test", ""},
        {"a.test", "r1"},
        {"b.test", "r1"},
        {"a.test", "r2"},
        {"b.test", "r2"}},
       "",
       0,
       "failed b.test via 'r2'"},
      {"a resolver pass can answer",
       "POST",
       {.resolvers = true, .resolver_list = kTwoResolvers},
       {{{"a.test", "r1"}, {204}}},
       {{"a.test", ""}, {"b.test", ""}, {"a.test", "r1"}},
       "a.test",
       204,
       ""},
      {"a pinned map skips unlisted hosts in the direct pass only",
       "GET",
       {.pinned = std::map<std::string, std::string>{{"b.test", "192.0.2.7"}},
        .resolvers = true,
        .resolver_list = std::span(kTwoResolvers).first(1)},
       {},
       {{"b.test", "=192.0.2.7"}, {"a.test", "r1"}, {"b.test", "r1"}},
       "",
       0,
       "failed b.test via 'r1'"},
      {"a pinned map that lists no host leaves nothing to try",
       "GET",
       {.pinned = std::map<std::string, std::string>{{"c.test", "192.0.2.7"}}},
       {},
       {},
       "",
       0,
       "no hosts"},
  };
  for (const auto& c : cases) {
    // A fresh script for every case, so calls do not carry over.
    Script script{c.outcomes, {}};
    Request req{.method = c.method, .path = "/v1/x"};
    auto got = Do(base::Context{}, two, c.passes, script.Make(), req);
    // Checked before the result without ending the test, so a wrong order of calls is reported
    // even when the result is wrong too.
    EXPECT_EQ(script.calls, c.want_calls) << c.name;
    if (c.want_host.empty()) {
      ASSERT_FALSE(got) << c.name;
      EXPECT_EQ(got.error().error.text, c.want_error) << c.name;
    } else {
      ASSERT_TRUE(got) << c.name << ": " << got.error().error.text;
      EXPECT_EQ(got->host, c.want_host) << c.name;
      EXPECT_EQ(got->response.status, c.want_status) << c.name;
    }
  }
}

TEST(Do, NoHostsAtAll) {
  Script script;
  // Resolver passes are switched on to show that they add nothing to try when the host list is
  // empty.
  auto got = Do(base::Context{}, {}, {.resolvers = true}, script.Make(), {.method = "GET"});
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().error.text, "no hosts");
  EXPECT_TRUE(script.calls.empty());
}

// A context that ends while a host is tried stops the loop with that host's error,
// even for a GET that would otherwise move on.
TEST(Do, EndedContextStopsTheLoop) {
  std::stop_source stop;
  base::Context ctx(stop.get_token());
  int calls = 0;
  Sender send = [&](const base::Context& c, const std::string&, const Request&,
                    const std::string&) -> SendResult<Response> {
    ++calls;
    // The stop comes from inside the first send, so the context is still live when Do starts and
    // has ended by the time the sender returns.
    stop.request_stop();
    // Both the unreached mark and the GET would normally send the loop on to b.test, so a single
    // call shows that the ended context takes precedence.
    return std::unexpected(Unreached(c.Err()));
  };
  const std::vector<std::string> hosts = {"a.test", "b.test"};
  auto got = Do(ctx, hosts, {.resolvers = true}, send, {.method = "GET"});
  ASSERT_FALSE(got);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(got.error().error.text, "context canceled");
}

}  // namespace
}  // namespace hosts
