// The engine adapter over the fake proxy engine: one engine at a time, counters, and probes
// and fetches through the engine to local TLS servers that trust a test authority.
#include "tolvocore/engines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <limits>
#include <thread>

#include "helper/hosts/pki.h"
#include "helper/hosts/tls_server.h"
#include "json/json.h"
#include "tolvocore/fake_engine.h"
#include "tolvocore/interfaces.h"

namespace tolvocore {
namespace {

using namespace std::chrono_literals;
using hosts::testing::Authority;
using hosts::testing::AuthorityFile;
using hosts::testing::Reply;
using hosts::testing::Seen;
using hosts::testing::TlsServer;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Must stay valid JSON: StartXray parses it, and tests compare the parsed value with what the
// engine received.
constexpr char kConfig[] = R"({"log":{"loglevel":"warning"},"inbounds":[{"tag":"tun"}]})";
constexpr char kHost[] = "api.tolvo.test";

// For texts known to parse, since the result is dereferenced unchecked. Comparing parsed values
// makes key order and spacing irrelevant.
json::Value Json(const std::string& text) { return *json::ParseValue(text); }

// Connects an adapter to a fake engine that the test also holds, so a test can script failures,
// dials and counters on one side and watch the effect on the other. No engine is running when a
// test begins.
class EnginesTest : public ::testing::Test {
 protected:
  EnginesTest() {
    EngineOptions options;
    options.proxy = engine_;
    // Makes the adapter trust the test authority that issued id_; with the default roots the local
    // servers are refused, as a test below shows.
    options.roots = AuthorityFile();
    // A device start that got past the adapter's own refusal would fail on this instead.
    options.wireguard.program = "/nonexistent/wireguard-go-" + std::to_string(::getpid());
    engines_ = std::make_unique<Engines>(std::move(options));
  }

  // Shared with the adapter, and initialised before the constructor body passes it on.
  std::shared_ptr<FakeProxyEngine> engine_ = std::make_shared<FakeProxyEngine>();
  std::unique_ptr<Engines> engines_;
  // Valid for two hosts, so a redirect between them passes the certificate check while another
  // name fails it.
  hosts::testing::Identity id_ = Authority().Issue({kHost, "cdn.tolvo.test"});
};

TEST_F(EnginesTest, StatsWithNothingRunningAreZeros) {
  EXPECT_EQ(engines_->Stats(), R"({"up":0,"down":0,"wgHandshakeAt":0})");
}

// Follows one adapter through start, refused starts, stop and restart, using the fake's counters
// to show what reached the engine.
TEST_F(EnginesTest, StartsOneEngineAtATime) {
  ASSERT_TRUE(engines_->StartXray(kConfig));
  EXPECT_EQ(engine_->LastConfig(), Json(kConfig));
  EXPECT_EQ(engine_->Started(), 1);
  EXPECT_TRUE(engine_->RefusedBeforeCreate()) << "IPv6 is refused before the engine is made";

  const auto again = engines_->StartXray(kConfig);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().text, "tolvocore: already running");
  // The rule spans both kinds of engine: a WireGuard device is refused while the proxy engine
  // runs.
  const auto device =
      engines_->StartWireGuardMac("private_key=00\n", {.name = "utun20", .mtu = 1420});
  ASSERT_FALSE(device);
  EXPECT_EQ(device.error().text, "tolvocore: already running");
  EXPECT_EQ(engine_->Created(), 1) << "a refused start changes nothing";

  engines_->Stop();
  EXPECT_EQ(engine_->Closed(), 1);
  engines_->Stop();  // nothing runs: nothing happens
  EXPECT_EQ(engine_->Closed(), 1);
  // After Stop the same adapter can start again, but the IPv6 refusal is not repeated, so its
  // count stays at 1.
  ASSERT_TRUE(engines_->StartXray(kConfig));
  EXPECT_EQ(engine_->IPv6Refusals(), 1) << "once in the adapter's life";
}

// Breaks the start at three successive points, the config text, the creation and the start of the
// instance, and then shows that a normal start still works.
TEST_F(EnginesTest, AFailedStartLeavesNothingRunning) {
  const auto malformed = engines_->StartXray("{\"log\":");
  ASSERT_FALSE(malformed);
  EXPECT_EQ(malformed.error().text, "json: malformed");

  engine_->FailCreate("infra/conf: unknown transport protocol");
  auto r = engines_->StartXray(kConfig);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "infra/conf: unknown transport protocol") << "the engine's own text";
  // An empty text switches the scripted failure off again, so that the next step fails for its own
  // reason.
  engine_->FailCreate("");

  engine_->FailStart("failed to start inbound: tun");
  r = engines_->StartXray(kConfig);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "failed to start inbound: tun");
  EXPECT_EQ(engine_->Closed(), 1) << "an instance that did not start is closed";
  // The port is valid, so this answer shows that the failed instance was not kept as the running
  // one.
  EXPECT_EQ(engines_->ProbeXray(kHost, 443, 100).error().text, "tolvocore: xray not running");
  engine_->FailStart("");

  EXPECT_TRUE(engines_->StartXray(kConfig)) << "nothing was left running";
}

TEST_F(EnginesTest, ThisSystemHasNoProxyEngine) {
  // Built with default options, so no proxy engine is supplied.
  Engines system;
  const auto r = system.StartXray(kConfig);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, kNoProxyEngine);
  EXPECT_EQ(system.Stats(), R"({"up":0,"down":0,"wgHandshakeAt":0})");
}

// Counters are matched by their full name: they start with outbound and end in uplink or downlink.
// The tag in the middle does not matter.
TEST_F(EnginesTest, StatsSumTheOutboundCounters) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  struct Case {
    const char* name;
    std::vector<FakeProxyEngine::Counter> counters;
    std::int64_t up, down;
  };
  // "uplinks" differs from a counted name by one letter and must not match. In the overflow case
  // the sum stays at the largest value, where adding 10 would overflow a signed integer. The
  // negative counter counts as zero, so -50 and 3 give 3, not -47.
  const Case cases[] = {
      {"every outbound counts",
       {{"outbound>>>proxy>>>traffic>>>uplink", 100},
        {"outbound>>>proxy>>>traffic>>>downlink", 2000},
        {"outbound>>>block>>>traffic>>>uplink", 5},
        {"outbound>>>block>>>traffic>>>downlink", 7}},
       105,
       2007},
      {"inbound and other counters are skipped",
       {{"inbound>>>tun>>>traffic>>>uplink", 9},
        {"user>>>x>>>traffic>>>downlink", 9},
        {"outbound>>>proxy>>>traffic>>>uplinks", 9},
        {"outbound>>>proxy>>>traffic>>>uplink", 1}},
       1,
       0},
      {"sums stop at the largest value",
       {{"outbound>>>a>>>traffic>>>uplink", kMax}, {"outbound>>>b>>>traffic>>>uplink", 10}},
       kMax,
       0},
      {"a negative counter adds nothing",
       {{"outbound>>>a>>>traffic>>>downlink", -50}, {"outbound>>>b>>>traffic>>>downlink", 3}},
       0,
       3},
  };
  ASSERT_TRUE(engines_->StartXray(kConfig));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine_->SetCounters(c.counters);
    const auto stats = Json(engines_->Stats());
    EXPECT_EQ(stats, Json(R"({"up":)" + std::to_string(c.up) + R"(,"down":)" +
                          std::to_string(c.down) + R"(,"wgHandshakeAt":0})"));
  }
  // The fake still has its last counters set, so the zeros come from nothing running.
  engines_->Stop();
  EXPECT_EQ(engines_->Stats(), R"({"up":0,"down":0,"wgHandshakeAt":0})");
}

TEST_F(EnginesTest, ProbeChecksThePortBeforeAnythingElse) {
  // The values lie just outside the valid range of 1 to 65535. No engine runs here, so getting the
  // port error shows that the port is checked first.
  for (const int port : {0, -1, 65536}) {
    const auto r = engines_->ProbeXray(kHost, port, 1000);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, "tolvocore: bad port " + std::to_string(port));
  }
  const auto r = engines_->ProbeXray(kHost, 443, 1000);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "tolvocore: xray not running");
}

TEST_F(EnginesTest, ProbeCompletesATlsHandshakeThroughTheEngine) {
  auto server = TlsServer::Start(id_, [](const Seen&) { return Reply{}; });
  ASSERT_TRUE(server);
  // Sends every dial to the local server whatever address was asked for, while the fake records
  // the requested one. That is why the probe can ask for port 8443, which the server need not
  // listen on.
  engine_->OnDial(FakeProxyEngine::ToLoopback(static_cast<std::uint16_t>(server->Port())));
  ASSERT_TRUE(engines_->StartXray(kConfig));

  const auto ok = engines_->ProbeXray(kHost, 8443, 5000);
  // The streamed text is evaluated only when the check fails, so error() is not called on a
  // success.
  EXPECT_TRUE(ok) << ok.error().text;
  EXPECT_THAT(engine_->Dials(), ElementsAre("api.tolvo.test:8443"));

  // The certificate must name the host.
  const auto wrong = engines_->ProbeXray("other.tolvo.test", 443, 5000);
  ASSERT_FALSE(wrong);
  EXPECT_THAT(wrong.error().text, HasSubstr("tls: certificate"));
  // Without a name there is nothing to check the certificate against, so the probe is refused.
  const auto nameless = engines_->ProbeXray("", 443, 5000);
  ASSERT_FALSE(nameless);
  EXPECT_EQ(nameless.error().text, "tls: no server name");

  // A dial that fails is reported as the engine gives it.
  engine_->OnDial({});
  const auto no_route = engines_->ProbeXray(kHost, 443, 5000);
  ASSERT_FALSE(no_route);
  EXPECT_EQ(no_route.error().text, "fake: no route to api.tolvo.test:443");
}

TEST_F(EnginesTest, ProbeTrustsOnlyTheSystemsRootsByDefault) {
  auto server = TlsServer::Start(id_, [](const Seen&) { return Reply{}; });
  ASSERT_TRUE(server);
  // A separate engine and adapter, because the fixture's own adapter already trusts the test
  // authority.
  auto engine = std::make_shared<FakeProxyEngine>();
  engine->OnDial(FakeProxyEngine::ToLoopback(static_cast<std::uint16_t>(server->Port())));
  Engines engines({.proxy = engine});
  ASSERT_TRUE(engines.StartXray(kConfig));
  // The generous timeout keeps a slow machine from turning the certificate error into a deadline
  // error.
  const auto r = engines.ProbeXray(kHost, 443, 30000);
  ASSERT_FALSE(r);
  EXPECT_THAT(r.error().text, HasSubstr("tls: certificate"));
}

// The two endings must stay distinguishable: a probe that ran out of time reports the deadline,
// one cut short by Stop reports cancellation.
TEST_F(EnginesTest, ProbeEndsAtItsTimeoutOrWhenTheEngineStops) {
  engine_->OnDial(FakeProxyEngine::Hang());
  ASSERT_TRUE(engines_->StartXray(kConfig));
  auto r = engines_->ProbeXray(kHost, 443, 50);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "context deadline exceeded");

  // The probe blocks its thread, so it runs on another one. The loop below waits for a second
  // dial, the first being that of the probe above, so that Stop meets a probe already under way.
  auto probe =
      std::async(std::launch::async, [&] { return engines_->ProbeXray(kHost, 443, 60000); });
  while (engine_->Dials().size() < 2) std::this_thread::sleep_for(1ms);
  engines_->Stop();
  // The probe's own timeout is 60 seconds, so ending within 5 can only be the work of Stop.
  ASSERT_EQ(probe.wait_for(5s), std::future_status::ready) << "Stop cancels the probe";
  r = probe.get();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "context canceled");
}

// Fetch: a server whose handler the test sets, reached through the fake engine.
class FetchTest : public EnginesTest {
 protected:
  // The server comes first because the dialer needs its port. StartXray refuses while an engine
  // runs, so a test that calls this twice must call Stop in between. A failed ASSERT leaves only
  // this helper, not the test.
  void Serve(TlsServer::Handler handler) {
    server_ = TlsServer::Start(id_, std::move(handler));
    ASSERT_TRUE(server_);
    engine_->OnDial(FakeProxyEngine::ToLoopback(static_cast<std::uint16_t>(server_->Port())));
    ASSERT_TRUE(engines_->StartXray(kConfig));
  }

  // Runs a fetch with a five second limit and parses the answer, passing an error on unchanged.
  // Tests that expect an error mostly call XrayFetch directly.
  base::Result<json::Value> Fetch(const std::string& method, const std::string& url,
                                  const std::string& headers = "", const std::string& body = "") {
    auto text = engines_->XrayFetch(method, url, headers, body, 5000);
    if (!text) return std::unexpected(text.error());
    return Json(*text);
  }

  std::unique_ptr<TlsServer> server_;
};

TEST_F(FetchTest, RefusesWhatIsNotAnHttpsUrlBeforeLookingForTheEngine) {
  for (const char* url : {"http://api.tolvo.test/v1/connect", "ftp://api.tolvo.test/",
                          "api.tolvo.test/v1", "https://", ""}) {
    SCOPED_TRACE(url);
    // The headers are malformed and no engine runs, yet the URL is what gets reported: it is
    // checked before both.
    const auto r = engines_->XrayFetch("GET", url, "{not json", "", 1000);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, "tolvocore: XrayFetch needs an https URL");
  }
}

TEST_F(FetchTest, RefusesHeadersThatAreNotAnObjectOfTexts) {
  struct Case {
    const char* headers;
    const char* error;
  };
  // The cases go from text that is no JSON, through JSON of the wrong kind, to an object with a
  // value that is not a text.
  const Case cases[] = {
      {"{\"A\":", "tolvocore: bad headersJSON: json: malformed"},
      {"[\"A\"]", "tolvocore: bad headersJSON: json: want an object"},
      {R"({"X-Count":3})", "tolvocore: bad headersJSON: json: X-Count is not a text"},
  };
  for (const auto& c : cases) {
    const auto r = engines_->XrayFetch("GET", "https://api.tolvo.test/", c.headers, "", 1000);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, c.error);
  }
  const auto r = engines_->XrayFetch("GET", "https://api.tolvo.test/", R"({"A":"b"})", "", 1000);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "tolvocore: xray not running") << "good headers get that far";
}

TEST_F(FetchTest, CarriesTheRequestAndTheAnswer) {
  Serve([](const Seen&) {
    // The two spellings of x-twice must be treated as one field and joined in order. The body is
    // five bytes long because é takes two in UTF-8, hence the Content-Length of 5 below.
    return Reply{.status = 201,
                 .fields = {{"x-twice", "1"}, {"X-Twice", "2"}, {"content-type", "text/plain"}},
                 .body = "caf\xC3\xA9"};
  });
  // The caller's host header names another host on purpose, to show that it cannot override the
  // one in the URL.
  const auto answer =
      Fetch("POST", "https://api.tolvo.test/v1/connect?x=1",
            R"({"authorization":"Device abc","x-tolvo-client":"mac","host":"evil.test"})",
            R"({"locationId":"de"})");
  ASSERT_TRUE(answer) << answer.error().text;
  // Names in canonical form, repeated fields joined, the body as text.
  EXPECT_EQ(*answer, Json(R"({"status":201,"headers":{"Connection":"close","Content-Length":"5",
      "Content-Type":"text/plain","X-Twice":"1, 2"},"body":"café"})"));

  const auto seen = server_->Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/v1/connect?x=1");
  EXPECT_EQ(seen[0].sni, kHost);
  EXPECT_EQ(seen[0].body, R"({"locationId":"de"})");
  EXPECT_EQ(seen[0].Field("Authorization"), "Device abc");
  EXPECT_EQ(seen[0].Field("X-Tolvo-Client"), "mac");
  EXPECT_EQ(seen[0].Field("Host"), kHost) << "the URL's host, not a header's";
  // The URL gives no port, so 443 is dialled.
  EXPECT_THAT(engine_->Dials(), ElementsAre("api.tolvo.test:443"));
}

TEST_F(FetchTest, FollowsRedirectsToHttpsOnly) {
  // /a redirects by path alone and /b to another host and port, so both relative and absolute
  // locations are followed. /plain leads to http and must end the fetch.
  Serve([](const Seen& s) {
    if (s.target == "/a") return Reply{.status = 302, .fields = {{"Location", "/b"}}};
    if (s.target == "/b") {
      return Reply{.status = 301, .fields = {{"Location", "https://cdn.tolvo.test:8443/c"}}};
    }
    if (s.target == "/plain") {
      return Reply{.status = 307, .fields = {{"Location", "http://api.tolvo.test/c"}}};
    }
    return Reply{.status = 200, .body = "at " + s.target};
  });
  const auto answer = Fetch("GET", "https://api.tolvo.test/a");
  ASSERT_TRUE(answer) << answer.error().text;
  EXPECT_EQ((*answer)["body"], "at /c");
  // Three requests make three dials, even where the host stays the same.
  EXPECT_THAT(engine_->Dials(),
              ElementsAre("api.tolvo.test:443", "api.tolvo.test:443", "cdn.tolvo.test:8443"))
      << "every connection goes through the engine";

  const auto r = engines_->XrayFetch("GET", "https://api.tolvo.test/plain", "", "", 5000);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "tolvocore: redirect to non-https URL");
}

TEST_F(FetchTest, MakesAtMostTenRequests) {
  // "/n" redirects to "/n+1" until "/stop".
  const auto chain = [](int stop) {
    // The limit is captured by value because the handler outlives the call that made it.
    return [stop](const Seen& s) {
      const int n = std::stoi(s.target.substr(1));
      if (n >= stop) return Reply{.status = 200, .body = "done"};
      return Reply{.status = 302, .fields = {{"Location", "/" + std::to_string(n + 1)}}};
    };
  };
  // Paths /0 to /9 make ten requests with nine redirects, just within the limit.
  Serve(chain(9));
  const auto nine_redirects = Fetch("GET", "https://api.tolvo.test/0");
  ASSERT_TRUE(nine_redirects) << nine_redirects.error().text;
  EXPECT_EQ(server_->Requests().size(), 10u);

  // The engine must be stopped first, or the start inside Serve would be refused.
  engines_->Stop();
  Serve(chain(1000));
  const auto r = engines_->XrayFetch("GET", "https://api.tolvo.test/0", "", "", 5000);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "tolvocore: too many redirects");
  // The new server counts from zero: the tenth answer is one more redirect, and no eleventh
  // request follows it.
  EXPECT_EQ(server_->Requests().size(), 10u);
}

TEST_F(FetchTest, RedirectsKeepOrDropTheBodyAndTheCredentials) {
  Serve([](const Seen& s) {
    if (s.target == "/see-other") return Reply{.status = 303, .fields = {{"Location", "/done"}}};
    if (s.target == "/again") return Reply{.status = 307, .fields = {{"Location", "/done"}}};
    if (s.target == "/away") {
      return Reply{.status = 302, .fields = {{"Location", "https://cdn.tolvo.test/done"}}};
    }
    return Reply{.status = 200};
  });
  // Two fields that carry credentials and one that does not, so the last part can tell which are
  // dropped.
  const std::string headers = R"({"Authorization":"Device abc","Cookie":"a=1","X-Keep":"yes"})";
  // Each of these three fetches makes two requests, so the server sees six in order and those at
  // 1, 3 and 5 are the ones after a redirect.
  ASSERT_TRUE(Fetch("POST", "https://api.tolvo.test/see-other", headers, "payload"));
  ASSERT_TRUE(Fetch("POST", "https://api.tolvo.test/again", headers, "payload"));
  ASSERT_TRUE(Fetch("GET", "https://api.tolvo.test/away", headers));
  const auto seen = server_->Requests();
  ASSERT_EQ(seen.size(), 6u);
  // 303: the request becomes a GET without a body.
  EXPECT_EQ(seen[1].method, "GET");
  EXPECT_EQ(seen[1].body, "");
  EXPECT_EQ(seen[1].Field("Authorization"), "Device abc") << "same host";
  // 307: the same request again.
  EXPECT_EQ(seen[3].method, "POST");
  EXPECT_EQ(seen[3].body, "payload");
  // To another host the credentials stay behind; other fields go along.
  EXPECT_EQ(seen[5].sni, "cdn.tolvo.test");
  EXPECT_FALSE(seen[5].Has("Authorization"));
  EXPECT_FALSE(seen[5].Has("Cookie"));
  EXPECT_EQ(seen[5].Field("X-Keep"), "yes");
}

TEST_F(FetchTest, ReadsAtMostFourMebibytesOfBody) {
  Serve([](const Seen& s) {
    // One answer is exactly at the limit and the other a single byte over it. The second must fail
    // as a whole instead of returning a shortened body.
    const std::size_t size = kMaxFetchBody + (s.target == "/over" ? 1 : 0);
    return Reply{.status = 200, .body = std::string(size, 'x')};
  });
  const auto full = Fetch("GET", "https://api.tolvo.test/full");
  ASSERT_TRUE(full) << full.error().text;
  EXPECT_EQ((*full)["body"].get<std::string>().size(), kMaxFetchBody);
  const auto r = engines_->XrayFetch("GET", "https://api.tolvo.test/over", "", "", 5000);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "tolvocore: response body over 4 MiB");
}

TEST_F(FetchTest, TransportErrorsComeBackAsTheyAre) {
  // No server is needed: with no dialer set the fake refuses the connection, and its text must
  // arrive without a prefix from the adapter.
  engine_->OnDial({});
  ASSERT_TRUE(engines_->StartXray(kConfig));
  const auto r = engines_->XrayFetch("GET", "https://api.tolvo.test/x", "", "", 5000);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "fake: no route to api.tolvo.test:443");
}

}  // namespace
}  // namespace tolvocore
