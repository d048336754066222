// The daemon's own service calls against a local HTTPS service: the request, the host
// state and last sync, error codes, the entitlement and fetched records in the batch.
#include <gtest/gtest.h>

#include "service_harness.h"

namespace tunnel {
namespace {

using namespace std::chrono_literals;
using hosts::testing::Reply;
using hosts::testing::Seen;
using testing::Answer;
using testing::Fixture;

// Drives a Connection's calls to the service and checks what each answer turns into. A test
// installs a handler with Serve, which also points the API host names at it, and Run then starts a
// session whose first connection executes the test's body on the session's own task. The checks
// afterwards compare the requests the server saw, the value the body returned, and what State or
// TakeBatch report. Make keeps a session that already exists, so tests that loop over cases reset
// it first to give each case fresh state.
ipc::Start MakeStart(const std::string& country = "DE") {
  auto start = *json::Decode<ipc::Start>(Fixture("ipc/start-minimal.json"));
  start.country = country;
  start.prefs.kill_switch = false;
  return start;
}

class ServiceTest : public testing::ServiceHarness {
 protected:
  // Location and kind are fixed, so the request body varies only with the start. `through` picks
  // the sender: outside the tunnel by default, through it when true.
  Fetched Connect(const ipc::Start& start, bool through = false) {
    // `through` is captured by value because the body runs on the session's task, and Run can give
    // up waiting after 30 seconds while the body is still held there.
    return Run<Fetched>(start, [through](Connection& s, const base::Context& ctx) {
      return s.connect(ctx, "de-fra", "stealth", through);
    });
  }
};

TEST_F(ServiceTest, ConnectSendsTheDeviceCredentialsAndAnExactKeyOrderedBody) {
  // The outcome does not matter here, only the request. A 503 still counts as an answer: had the
  // call moved on to another host, the last request would not carry the first host's name.
  Serve([](const Seen&) { return Reply{.status = 503, .body = "{}"}; });
  // The bodies are compared as text, so member order and spacing count. Country "ZZ" leaves
  // countryCode out altogether instead of sending it.
  const std::pair<const char*, const char*> cases[] = {
      {"DE", R"({"countryCode":"DE","deviceId":"dev-1","kind":"stealth","locationId":"de-fra"})"},
      {"ZZ", R"({"deviceId":"dev-1","kind":"stealth","locationId":"de-fra"})"},
  };
  for (const auto& [country, body] : cases) {
    SCOPED_TRACE(country);
    session.reset();
    Connect(MakeStart(country));
    const auto seen = Requests().back();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.target, "/v1/connect");
    EXPECT_EQ(seen.sni, hosts::kBuiltinHosts[0]);
    EXPECT_EQ(seen.Field("Authorization"), "Device tok-abc");
    EXPECT_EQ(seen.Field("Content-Type"), "application/json");
    EXPECT_EQ(seen.body, body);
  }

  session.reset();
  Run<Entitlement>(MakeStart(), [](Connection& s, const base::Context& ctx) {
    return s.entitlement(ctx, false);
  });
  const auto seen = Requests().back();
  EXPECT_EQ(seen.method, "GET");
  EXPECT_EQ(seen.target, "/v1/me/entitlement");
  EXPECT_EQ(seen.Field("Authorization"), "Device tok-abc");
  // A GET has no body, so it must not declare a content type.
  EXPECT_FALSE(seen.Has("Content-Type"));
}

TEST_F(ServiceTest, SuccessfulAnswersSetTheLastGoodHostAndTheLastSync) {
  struct Case {
    const char* name;
    int status;
    std::vector<std::pair<std::string, std::string>> fields;
    bool recorded;          // the host state and the last sync change
    const char* last_sync;  // nullptr: the daemon's own clock
  };
  // The three date forms are one second apart, so each expected time belongs to a single row. A
  // 304 counts as success, while 302 and 500 record nothing although they carry a readable Date. A
  // missing or unreadable Date falls back to the session's clock.
  const Case cases[] = {
      {"200 with an IMF-fixdate",
       200,
       {{"Date", "Tue, 15 Jan 2030 08:00:00 GMT"}},
       true,
       "2030-01-15T08:00:00Z"},
      {"204 with the RFC 850 form",
       204,
       {{"Date", "Tuesday, 15-Jan-30 08:00:01 GMT"}},
       true,
       "2030-01-15T08:00:01Z"},
      {"304 with the asctime form",
       304,
       {{"Date", "Tue Jan 15 08:00:02 2030"}},
       true,
       "2030-01-15T08:00:02Z"},
      {"unreadable date", 200, {{"Date", "yesterday"}}, true, nullptr},
      {"no date", 200, {}, true, nullptr},
      {"error answer", 500, {{"Date", "Tue, 15 Jan 2030 08:00:00 GMT"}}, false, nullptr},
      {"redirect", 302, {{"Date", "Tue, 15 Jan 2030 08:00:00 GMT"}}, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    session.reset();
    // The session goes before the server its calls use. Serve then starts a new server and routes
    // the hosts to that server's port.
    server.reset();
    Serve([c](const Seen&) { return Reply{.status = c.status, .fields = c.fields}; });
    const auto status = Run<int>(MakeStart(), [](Connection& s, const base::Context& ctx) {
      auto r = s.call(ctx, "GET", "/v1/me/entitlement", 5s, false);
      // 0 stands for no answer at all, which no row expects.
      return r ? r->status : 0;
    });
    EXPECT_EQ(status, c.status);  // every status comes back as it is
    const auto state = State();
    if (!c.recorded) {
      EXPECT_EQ(state.last_good, "");
      EXPECT_TRUE(state.last_good_at.IsZero());
      EXPECT_TRUE(state.last_sync_at.IsZero());
      continue;
    }
    EXPECT_EQ(state.last_good, hosts::kBuiltinHosts[0]);
    // The Date header feeds only the last sync. This time comes from the test's clock, which
    // stands still during the call, so it equals `began` exactly.
    EXPECT_EQ(state.last_good_at, began);
    EXPECT_EQ(state.last_sync_at, c.last_sync ? *base::Time::Parse(c.last_sync) : began);
  }
}

TEST_F(ServiceTest, TheAnsweringHostBecomesLastGoodAndLeadsTheNextOrder) {
  // Only the second built-in host resolves.
  Serve([](const Seen&) { return Reply{.status = 200, .body = "{}"}; });
  // Replaces the table Serve set up, so it has to come after it and before Run.
  Route({{std::string(hosts::kBuiltinHosts[1]), "127.0.0.1"}});
  Run<int>(MakeStart(), [](Connection& s, const base::Context& ctx) {
    s.call(ctx, "GET", "/v1/me/entitlement", 5s, true);
    s.call(ctx, "GET", "/v1/me/entitlement", 5s, true);
    return 0;
  });
  const auto seen = Requests();
  // The first host fails at lookup and never reaches the server, so two calls leave exactly two
  // requests.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(State().last_good, hosts::kBuiltinHosts[1]);
  const auto order = board().records().first->hosts.Order(Now());
  EXPECT_EQ(order.front(), hosts::kBuiltinHosts[1]);
}

TEST_F(ServiceTest, PublicResolversAreAskedOnlyOutsideTheTunnel) {
  Serve([](const Seen&) { return Reply{}; });
  Route({});  // no host resolves
  for (const bool through : {false, true}) {
    SCOPED_TRACE(through ? "through" : "outside");
    session.reset();
    const auto got = Run<Entitlement>(
        MakeStart(),
        [through](Connection& s, const base::Context& ctx) { return s.entitlement(ctx, through); });
    // No answer is reported by `unreached` with an empty code, which keeps it apart from an error
    // the service sent.
    EXPECT_TRUE(got.unreached);
    EXPECT_EQ(got.code, "");
    EXPECT_TRUE(State().last_sync_at.IsZero());
  }
  // The lists of resolvers asked are not cleared between rounds, so one check after the loop
  // covers both.
  EXPECT_FALSE(outside_via.empty());
  EXPECT_TRUE(through_via.empty());
  EXPECT_TRUE(Requests().empty());
}

TEST_F(ServiceTest, EntitlementAnswers) {
  struct Case {
    const char* name;
    Reply reply;
    Entitlement want;
  };
  // Only a 200 whose body has a boolean `serving` gives an entitlement. Without that member the
  // result is INTERNAL and even a readable `exhausted` is dropped, while absent `stealth` and
  // `normal` parts just leave their flags false. Unknown members such as `plan` are ignored. Other
  // statuses give the code from the error object, or INTERNAL if there is none.
  const Case cases[] = {
      {"all flags",
       {.body = R"({"serving":true,"stealth":{"exhausted":true,"left":0},)"
                R"("normal":{"throttled":true},"plan":"pro"})"},
       {"", false, true, true, true}},
      {"serving alone", {.body = R"({"serving":false})"}, {"", false, false, false, false}},
      {"no serving member",
       {.body = R"({"stealth":{"exhausted":true}})"},
       {"INTERNAL", false, false, false, false}},
      {"mistyped member", {.body = R"({"serving":"yes"})"}, {"INTERNAL"}},
      {"not JSON", {.body = "ok"}, {"INTERNAL"}},
      {"error object",
       {.status = 401, .body = R"({"error":{"code":"SESSION_REVOKED"}})"},
       {"SESSION_REVOKED"}},
      {"error without an object", {.status = 502, .body = "Bad gateway"}, {"INTERNAL"}},
      {"a 2xx other than 200", {.status = 204}, {"INTERNAL"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    session.reset();
    server.reset();
    Serve([c](const Seen&) { return c.reply; });
    const auto got = Run<Entitlement>(MakeStart(), [](Connection& s, const base::Context& ctx) {
      return s.entitlement(ctx, true);
    });
    EXPECT_EQ(got.code, c.want.code);
    EXPECT_EQ(got.unreached, c.want.unreached);
    EXPECT_EQ(got.serving, c.want.serving);
    EXPECT_EQ(got.stealth_exhausted, c.want.stealth_exhausted);
    EXPECT_EQ(got.throttled, c.want.throttled);
  }
}

TEST_F(ServiceTest, ConnectOutcomesAndTheBatchConfigs) {
  // Spaces and member order as the service wrote them: the batch keeps the record as given.
  const auto good = "{ \"kind\": \"stealth\", " + Answer([](auto& v) {
                                                    // `kind` is erased because it is already written by
                                                    // hand in front, and substr(1) cuts the dump's own
                                                    // opening brace so that the two pieces join into one
                                                    // object.
                                                    v.erase("kind");
                                                    v.erase("wireguard");
                                                    v.erase("protocolOrder");
                                                  }).substr(1);
  struct Case {
    const char* name;
    Reply reply;
    bool record;
    std::string code;
    bool in_batch;
  };
  // The 201 row carries the same valid record as the first row, which shows that the status alone
  // rejects it.
  const Case cases[] = {
      {"valid record", {.body = good}, true, "", true},
      {"invalid record", {.body = R"({"kind":"stealth"})"}, false, "INTERNAL", false},
      {"not JSON", {.body = "<html>"}, false, "INTERNAL", false},
      {"service error",
       {.status = 409, .body = R"({"error":{"code":"MACHINE_FULL"}})"},
       false,
       "MACHINE_FULL",
       false},
      {"error without an object", {.status = 500}, false, "INTERNAL", false},
      {"a 2xx other than 200", {.status = 201, .body = good}, false, "INTERNAL", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    session.reset();
    server.reset();
    Serve([c](const Seen&) { return c.reply; });
    const auto got = Connect(MakeStart());
    EXPECT_EQ(got.record != nullptr, c.record);
    EXPECT_EQ(got.code, c.code);
    if (got.record) {
      EXPECT_EQ(got.record->kind, "stealth");
      // Fetching does not make the record current.
      EXPECT_EQ(State().kind, "normal");
    }
    // The State call above may already have handed this batch out. Unacknowledged batches are
    // repeated, so TakeBatch still finds the record.
    const auto batch = TakeBatch();
    if (c.in_batch) {
      ASSERT_EQ(batch.configs.size(), 1u);
      EXPECT_EQ(batch.configs[0].text, good);
    } else {
      EXPECT_TRUE(batch.configs.empty());
    }
  }

  // No answer: no record, no code, nothing recorded.
  session.reset();
  Route({});
  const auto none = Connect(MakeStart(), true);
  EXPECT_EQ(none.record, nullptr);
  // An empty code with no record means the service was not reached; a bad answer would have given
  // INTERNAL.
  EXPECT_EQ(none.code, "");
  EXPECT_TRUE(TakeBatch().configs.empty());
}

}  // namespace
}  // namespace tunnel
