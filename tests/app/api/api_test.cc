// The service client's pipeline over an in-memory host chain and vault: the
// identification gate, headers, the GET re-send, error answers, the shared token
// renewal with its attempts and pauses, and "Retry-After".
#include <chrono>
#include <functional>
#include <optional>

#include <gtest/gtest.h>
#include <QCoroTask>
#include <QCoroTimer>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include "api/api.h"
#include "app/api/api_fakes.h"
#include "app/harness/qt_printers.h"
#include "core/json.h"

namespace api {

using core::AuthTokens;
using core::Defaults;
using core::JSONEncoder;
namespace {

using namespace std::chrono_literals;
using shared::Answer;
using shared::HeaderFields;
using shared::Response;
using shared::Result;
using shared::TransportError;
using shared::UrlCode;

using fake::answer;
using fake::Call;
using fake::errorBody;
using fake::noAnswer;
using FakeChain = fake::Chain;
using MemoryVault = fake::Vault;

QByteArray tokensBody(const QString& access, const QString& refresh) {
  AuthTokens tokens;
  tokens.accessToken = access;
  tokens.expiresIn = 3600;
  tokens.refreshToken = refresh;
  return JSONEncoder::api().encode(tokens).value();
}

const QString kRefreshPath = QStringLiteral("/v1/auth/refresh");
const QString kPath = QStringLiteral("/v1/me");

class APITest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  Defaults defaults{dir.path()};
  MemoryVault vault;
  FakeChain chain;
  std::chrono::nanoseconds clock{1000s};
  QList<std::chrono::milliseconds> pauses;
  API api{API::Setup{
      .send = chain.send(),
      .vault = &vault,
      .defaults = &defaults,
      .clock = [this] { return clock; },
      .sleep = [this](std::chrono::milliseconds pause) -> QCoro::Task<> {
        pauses.append(pause);
        clock += pause;
        co_return;
      },
  }};

  void SetUp() override {
    vault.values.insert(kAccessTokenKey, "old-access");
    vault.values.insert(kRefreshTokenKey, "old-refresh");
  }

  API::Reply get(bool auth = true) {
    return QCoro::waitFor(api.raw("GET", kPath, std::nullopt, auth, 30));
  }
};

TEST_F(APITest, RefusedIdentificationSendsNothingAndReadsNoToken) {
  api.mayIdentify = [] { return false; };
  chain.answer = [](const Call&) { return answer(200); };
  EXPECT_EQ(get(true), std::unexpected(APIError{APICode::Network, std::nullopt}));
  EXPECT_TRUE(chain.calls.isEmpty());
  EXPECT_EQ(vault.reads, 0);

  // The same request without identification goes out, without a token.
  ASSERT_TRUE(get(false));
  ASSERT_EQ(chain.calls.size(), 1);
  EXPECT_EQ(chain.calls[0].header("Authorization"), std::nullopt);
}

TEST_F(APITest, BuildsHeadersOverTheCallers) {
  chain.answer = [](const Call&) { return answer(200, "{}"); };
  const HeaderFields callers{{"Content-Type", "text/plain"}, {"If-None-Match", "\"e1\""}};
  ASSERT_TRUE(QCoro::waitFor(api.raw("PUT", kPath, QByteArray("{}"), true, 12.5, callers)));
  ASSERT_EQ(chain.calls.size(), 1);
  const Call& sent = chain.calls[0];
  EXPECT_EQ(sent.method, "PUT");
  EXPECT_EQ(sent.timeout, 12.5);
  EXPECT_TRUE(sent.doh);
  EXPECT_EQ(sent.headers, (HeaderFields{{"Content-Type", "application/json"},
                                        {"If-None-Match", "\"e1\""},
                                        {"Authorization", "Bearer old-access"}}));

  // No body, no content type; a token that is not UTF-8 is left out.
  vault.values.insert(kAccessTokenKey, QByteArray("\xff\xfe"));
  ASSERT_TRUE(get());
  EXPECT_EQ(chain.calls[1].headers, HeaderFields{});
}

TEST_F(APITest, OnlyAGetIsSentAgainAndOnlyOnce) {
  struct Case {
    const char* method;
    QList<bool> answered;  // per send: whether an answer came
    bool ok;
    QList<bool> doh;  // per send made
  };
  const Case cases[] = {
      {"GET", {false, true}, true, {true, false}},
      {"GET", {false, false}, false, {true, false}},
      {"POST", {false}, false, {true}},
      {"DELETE", {false}, false, {true}},
      {"GET", {true}, true, {true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    chain.calls.clear();
    chain.answer = [&](const Call&) {
      return c.answered.value(chain.calls.size() - 1, false) ? answer(200) : noAnswer();
    };
    const auto reply = QCoro::waitFor(api.raw(c.method, kPath, std::nullopt, true, 30));
    EXPECT_EQ(bool(reply), c.ok);
    if (!c.ok) {
      EXPECT_EQ(reply.error(), (APIError{APICode::Network, std::nullopt}));
    }
    QList<bool> doh;
    for (const Call& call : chain.calls) doh.append(call.doh);
    EXPECT_EQ(doh, c.doh);
  }
}

TEST_F(APITest, ErrorAnswersBecomeCodes) {
  struct Case {
    int status;
    QByteArray body;
    HeaderFields headers;
    APIError error;
    int blocked;
    int revoked;
  };
  const Case cases[] = {
      {403, errorBody("ACCOUNT_BLOCKED"), {}, {APICode::AccountBlocked, std::nullopt}, 1, 0},
      {401, errorBody("SESSION_REVOKED"), {}, {APICode::SessionRevoked, std::nullopt}, 0, 1},
      {429,
       R"({"error":{"code":"RATE_LIMITED","message":"slow"},"other":1})",
       {{"Retry-After", "60"}},
       {QStringLiteral("RATE_LIMITED"), 60},
       0,
       0},
      {500, "<html>oops</html>", {}, {APICode::Internal, std::nullopt}, 0, 0},
      {500, "<html>oops</html>", {{"retry-after", "30"}}, {APICode::Internal, 30}, 0, 0},
      {404, "", {}, {APICode::Internal, std::nullopt}, 0, 0},
      {400, R"({"error":{"code":7}})", {}, {APICode::Internal, std::nullopt}, 0, 0},
      {302, "", {}, {APICode::Internal, std::nullopt}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.toStdString());
    int blocked = 0;
    int revoked = 0;
    api.onBlocked = [&] { ++blocked; };
    api.onSessionRevoked = [&] { ++revoked; };
    chain.calls.clear();
    chain.answer = [&](const Call&) { return answer(c.status, c.body, c.headers); };
    EXPECT_EQ(get(), std::unexpected(c.error));
    EXPECT_EQ(chain.calls.size(), 1) << "an error answer is never sent again";
    EXPECT_EQ(blocked, c.blocked);
    EXPECT_EQ(revoked, c.revoked);
  }
}

TEST_F(APITest, NotModifiedIsAnAnswer) {
  chain.answer = [](const Call&) { return answer(304); };
  const auto reply = get();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->response.status, 304);
}

TEST_F(APITest, GoodAnswersAreNotedOnlyWhenSomeoneListens) {
  int asked = 0;
  api.tunnelDown = [&] { return ++asked, true; };
  api.interfaceType = [&] { return ++asked, QStringLiteral("wifi"); };
  chain.answer = [](const Call&) {
    return answer(200, "{}", {{"X-Api-Hosts-Version", "12"}, {"X-Client-Country", "de"}});
  };
  ASSERT_TRUE(get());
  EXPECT_EQ(asked, 0);

  QList<std::optional<qint64>> versions;
  api.onSuccess = [&](std::optional<qint64> v) { versions.append(v); };
  ASSERT_TRUE(get());
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(versions, QList<std::optional<qint64>>{12});
  EXPECT_EQ(defaults.text(QStringLiteral("clientCountry")), QStringLiteral("DE"));
}

// Answers "UNAUTHENTICATED" to a request without the current access token, and
// renews tokens to "new-access".
Result renewingService(const Call& call) {
  if (call.path == kRefreshPath)
    return answer(200, tokensBody(QStringLiteral("new-access"), QStringLiteral("new-refresh")));
  if (call.header("Authorization") != "Bearer new-access")
    return answer(401, errorBody("UNAUTHENTICATED"));
  return answer(200, "{}");
}

TEST_F(APITest, UnauthenticatedRenewsOnceAndRepeats) {
  chain.answer = renewingService;
  ASSERT_TRUE(get());
  ASSERT_EQ(chain.calls.size(), 3);
  EXPECT_EQ(chain.calls[1].path, kRefreshPath);
  EXPECT_EQ(chain.calls[1].body, QByteArray(R"({"refreshToken":"old-refresh"})"));
  EXPECT_EQ(chain.calls[1].header("Authorization"), std::nullopt);
  EXPECT_EQ(chain.calls[1].timeout, 10);
  EXPECT_EQ(chain.calls[2].header("Authorization"), "Bearer new-access");
  EXPECT_EQ(vault.values.value(kAccessTokenKey), "new-access");
  EXPECT_EQ(vault.values.value(kRefreshTokenKey), "new-refresh");

  // A second "UNAUTHENTICATED" on the repeat is the caller's.
  chain.calls.clear();
  chain.answer = [](const Call& call) {
    if (call.path == kRefreshPath) return renewingService(call);
    return answer(401, errorBody("UNAUTHENTICATED"));
  };
  EXPECT_EQ(get(), std::unexpected(APIError{APICode::Unauthenticated, std::nullopt}));
  EXPECT_EQ(chain.calls.size(), 3);
  EXPECT_EQ(chain.count(kRefreshPath), 1);

  // Without identification it is never renewed.
  chain.calls.clear();
  EXPECT_EQ(get(false), std::unexpected(APIError{APICode::Unauthenticated, std::nullopt}));
  EXPECT_EQ(chain.calls.size(), 1);
}

TEST_F(APITest, RepeatKeepsTheOldTokenWhenTheVaultLostIt) {
  chain.answer = [this](const Call& call) {
    if (call.path == kRefreshPath) {
      // The vault goes away: it forgets the token and takes no new one.
      vault.values.remove(kAccessTokenKey);
      vault.refuse = true;
    }
    return renewingService(call);
  };
  EXPECT_EQ(get(), std::unexpected(APIError{APICode::Unauthenticated, std::nullopt}));
  ASSERT_EQ(chain.calls.size(), 3);
  EXPECT_EQ(chain.calls[2].header("Authorization"), "Bearer old-access");
}

TEST_F(APITest, ConcurrentUnauthenticatedAnswersShareOneRenewal) {
  chain.answer = renewingService;
  auto a = api.raw("GET", kPath, std::nullopt, true, 30);
  auto b = api.raw("POST", kPath, QByteArray("{}"), true, 30);
  auto c = api.raw("DELETE", kPath, std::nullopt, true, 30);
  EXPECT_TRUE(QCoro::waitFor(std::move(a)));
  EXPECT_TRUE(QCoro::waitFor(std::move(b)));
  EXPECT_TRUE(QCoro::waitFor(std::move(c)));
  EXPECT_EQ(chain.count(kRefreshPath), 1);
  EXPECT_EQ(chain.count(kPath), 6);

  // Once it is over, a later need starts a fresh renewal.
  vault.values.insert(kAccessTokenKey, "stale");
  EXPECT_TRUE(get());
  EXPECT_EQ(chain.count(kRefreshPath), 2);
}

TEST_F(APITest, RenewalMakesAtMostThreeAttemptsTwoSecondsApartWithin45Seconds) {
  struct Case {
    const char* name;
    std::chrono::seconds perAttempt;  // how long each refresh request takes
    Result refreshAnswer;
    int attempts;
    APIError error;
  };
  const Case cases[] = {
      {"no answer", 0s, noAnswer(), 3, {APICode::Network, std::nullopt}},
      {"slow", 25s, noAnswer(), 2, {APICode::Network, std::nullopt}},
      {"very slow", 46s, noAnswer(), 1, {APICode::Network, std::nullopt}},
      {"network with a wait",
       0s,
       answer(503, errorBody("NETWORK"), {{"Retry-After", "5"}}),
       1,
       {APICode::Network, 5}},
      {"service error",
       0s,
       answer(500, errorBody("MAINTENANCE")),
       1,
       {QStringLiteral("MAINTENANCE"), std::nullopt}},
      {"unreadable tokens", 0s, answer(200, "{}"), 1, {APICode::Internal, std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chain.calls.clear();
    pauses.clear();
    chain.answer = [&](const Call& call) {
      clock += c.perAttempt;
      return call.path == kRefreshPath ? c.refreshAnswer
                                       : answer(401, errorBody("UNAUTHENTICATED"));
    };
    EXPECT_EQ(get(), std::unexpected(c.error));
    EXPECT_EQ(chain.count(kRefreshPath), c.attempts);
    EXPECT_EQ(pauses, QList<std::chrono::milliseconds>(c.attempts - 1, 2000ms));
    for (const Call& call : chain.calls) {
      if (call.path == kRefreshPath) {
        EXPECT_EQ(call.body, QByteArray(R"({"refreshToken":"old-refresh"})"));
      }
    }
    EXPECT_EQ(vault.values.value(kRefreshTokenKey), "old-refresh");
  }

  // A later attempt that succeeds ends it well.
  chain.calls.clear();
  pauses.clear();
  chain.answer = [&](const Call& call) {
    if (call.path == kRefreshPath && chain.count(kRefreshPath) < 3) return noAnswer();
    return renewingService(call);
  };
  EXPECT_TRUE(get());
  EXPECT_EQ(chain.count(kRefreshPath), 3);
}

TEST_F(APITest, MissingRefreshTokenEndsTheSession) {
  for (const std::optional<QByteArray>& stored :
       {std::optional<QByteArray>(), std::optional<QByteArray>("\xc3\x28")}) {
    if (stored) {
      vault.values.insert(kRefreshTokenKey, *stored);
    } else {
      vault.values.remove(kRefreshTokenKey);
    }
    int revoked = 0;
    api.onSessionRevoked = [&] { ++revoked; };
    chain.calls.clear();
    chain.answer = [](const Call&) { return answer(401, errorBody("UNAUTHENTICATED")); };
    EXPECT_EQ(get(), std::unexpected(APIError{APICode::SessionRevoked, std::nullopt}));
    EXPECT_EQ(revoked, 1);
    EXPECT_EQ(chain.count(kRefreshPath), 0);
  }
}

TEST_F(APITest, RefusedRenewalIsANetworkFailure) {
  api.mayRefresh = [] { return false; };
  chain.answer = renewingService;
  EXPECT_EQ(get(), std::unexpected(APIError{APICode::Network, std::nullopt}));
  EXPECT_EQ(chain.count(kRefreshPath), 0);
}

TEST_F(APITest, UploadsReports) {
  chain.answer = [](const Call&) { return answer(201, "ignored"); };
  EXPECT_TRUE(QCoro::waitFor(api.sendReports({})));
  ASSERT_EQ(chain.calls.size(), 1);
  EXPECT_EQ(chain.calls[0].method, "POST");
  EXPECT_EQ(chain.calls[0].path, QStringLiteral("/v1/me/connection-reports"));
  EXPECT_EQ(chain.calls[0].body, QByteArray(R"({"reports":[]})"));
  EXPECT_EQ(chain.calls[0].header("Authorization"), "Bearer old-access");

  chain.answer = [](const Call&) { return answer(403, errorBody("ACCOUNT_BLOCKED")); };
  EXPECT_EQ(QCoro::waitFor(api.sendReports({})),
            std::unexpected(APIError{APICode::AccountBlocked, std::nullopt}));
}

// How a request the test started ended: the error, or none for success.
using Ending = std::optional<std::optional<APIError>>;

template <typename T>
QCoro::Task<> endingOf(QCoro::Task<API::Outcome<T>> task, Ending& ending) {
  const auto outcome = co_await std::move(task);
  ending = outcome ? std::optional<APIError>() : std::optional(outcome.error());
}

// The client goes while its request is in flight: the request ends with "NETWORK" and
// touches nothing of the client (the sanitizer would tell), in the middle of an
// exchange and in the renewal's own pause alike, which then ends at once.
TEST(APIGoingMidRequest, EachRequestEndsWithoutTheClient) {
  const QString whoAmI = QStringLiteral("/v1/me");
  const struct {
    const char* name;
    QString goesAt;  // the client goes as this path is answered; empty: in the pause
    std::function<QCoro::Task<>(API&, Ending&)> start;
  } cases[] = {
      {"a request", whoAmI,
       [&](API& api, Ending& e) {
         return endingOf(api.raw("GET", whoAmI, std::nullopt, true, 30), e);
       }},
      {"the location list", QStringLiteral("/v1/locations"),
       [](API& api, Ending& e) { return endingOf(api.locations(false), e); }},
      {"the direct routes", QStringLiteral("/v1/direct-routes"),
       [](API& api, Ending& e) { return endingOf(api.directRoutes(), e); }},
      {"a sign-in", QStringLiteral("/v1/auth/otp/verify"),
       [](API& api, Ending& e) {
         return endingOf(api.otpVerify(QStringLiteral("a@b.test"), QStringLiteral("123456"),
                                       QStringLiteral("2026-11-23")),
                         e);
       }},
      {"a renewal", kRefreshPath,
       [&](API& api, Ending& e) {
         return endingOf(api.raw("GET", whoAmI, std::nullopt, true, 30), e);
       }},
      {"the renewal's pause", QString(),
       [&](API& api, Ending& e) {
         return endingOf(api.raw("GET", whoAmI, std::nullopt, true, 30), e);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    MemoryVault vault;
    vault.values.insert(kAccessTokenKey, "old-access");
    vault.values.insert(kRefreshTokenKey, "old-refresh");
    FakeChain chain;
    // The default pauses: the client's own.
    auto api = std::make_unique<API>(API::Setup{
        .send = chain.send(),
        .vault = &vault,
        .defaults = &defaults,
        .lang = [] { return QStringLiteral("en"); },
        .directRoutesFile = dir.filePath(QStringLiteral("routes.json")),
    });
    int noted = 0;
    api->onSuccess = [&noted](std::optional<qint64>) { ++noted; };
    const bool renews = c.goesAt == kRefreshPath || c.goesAt.isEmpty();
    chain.answer = [&](const Call& call) -> Result {
      if (call.path == c.goesAt) api.reset();
      if (renews && call.path == whoAmI) return answer(401, errorBody("UNAUTHENTICATED"));
      if (call.path == kRefreshPath) return noAnswer();
      if (call.path == QStringLiteral("/v1/auth/otp/verify")) {
        return answer(200, tokensBody(QStringLiteral("new-access"), QStringLiteral("new-refresh")));
      }
      return answer(200, "{}", {{"ETag", "\"e1\""}});
    };
    Ending ending;
    auto task = c.start(*api, ending);
    if (c.goesAt.isEmpty()) {
      // In the two seconds' pause after the first renewal found no answer.
      ASSERT_TRUE(QTest::qWaitFor([&] { return chain.count(kRefreshPath) == 1; }, 5000));
      QTest::qWait(20);
      EXPECT_FALSE(ending);
      api.reset();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return ending.has_value(); }, 500));
    EXPECT_EQ(*ending, (APIError{APICode::Network, std::nullopt}));
    EXPECT_FALSE(api);
    EXPECT_EQ(noted, 0);
    EXPECT_EQ(chain.count(kRefreshPath), renews ? 1 : 0);
    EXPECT_EQ(vault.values.value(kAccessTokenKey), "old-access");
    EXPECT_FALSE(defaults.contains(QStringLiteral("directRoutesETag")));
  }
}

TEST(APIThroughHostChain, ResendClosesTheResolverRoad) {
  QTemporaryDir dir;
  Defaults defaults{dir.path()};
  const QStringList hosts{QStringLiteral("a.test"), QStringLiteral("b.test")};
  shared::HostChain chain({
      .defaults = &defaults,
      .vault = {[](const QString&) { return std::optional<QByteArray>(); },
                [](const QString&, const QByteArray&) { return false; }},
      .builtin = hosts,
      .resolvers = {{QStringLiteral("https://127.0.0.1:1/dns-query"), QStringLiteral("r1")}},
      .appHeader = QStringLiteral("app/1"),
  });
  // No host can be found, by any road.
  QList<shared::Request> seen;
  shared::Transport transport = [&](shared::Request r) -> QCoro::Task<Result> {
    seen.append(r);
    co_return std::unexpected(TransportError::url(UrlCode::CannotFindHost));
  };
  MemoryVault vault;
  API api(API::Setup{.send = API::through(chain, transport), .vault = &vault});
  EXPECT_EQ(QCoro::waitFor(api.raw("GET", kPath, std::nullopt, false, 30)),
            std::unexpected(APIError{APICode::Network, std::nullopt}));
  // First send: each host directly, then through the resolver; the re-send: directly only.
  QStringList tried;
  for (const shared::Request& r : seen)
    tried.append(r.url.toString() + (r.resolver ? QStringLiteral(" @r1") : QString()));
  EXPECT_EQ(
      tried,
      (QStringList{
          QStringLiteral("https://a.test/v1/me"), QStringLiteral("https://b.test/v1/me"),
          QStringLiteral("https://a.test/v1/me @r1"), QStringLiteral("https://b.test/v1/me @r1"),
          QStringLiteral("https://a.test/v1/me"), QStringLiteral("https://b.test/v1/me")}));
  ASSERT_FALSE(seen.isEmpty());
  EXPECT_EQ(seen[0].headers, (HeaderFields{{"X-Tolvo-App", "app/1"}}));
  EXPECT_EQ(seen[0].timeout, 30);
}

TEST(RetryAfter, ReadsSecondsAndDates) {
  const QDateTime now =
      QDateTime::fromString(QStringLiteral("2026-03-01T10:00:00.400Z"), Qt::ISODate);
  struct Case {
    const char16_t* value;
    std::optional<qint64> seconds;
  };
  const Case cases[] = {
      {u" 120 ", 120},
      {u"\t120\u00a0", 120},
      {u"+7", 7},
      {u"-5", -5},
      {u"0", 0},
      {u"9223372036854775807", INT64_MAX},
      {u"-9223372036854775808", INT64_MIN},
      {u"9223372036854775808", std::nullopt},
      {u"", std::nullopt},
      {u"  ", std::nullopt},
      {u"+", std::nullopt},
      {u"soon", std::nullopt},
      {u"12s", std::nullopt},
      {u"1 2", std::nullopt},
      {u"120\n", std::nullopt},
      {u"Sun, 01 Mar 2026 10:01:31 GMT", 91},  // 90.6 s ahead
      {u"Sun, 01 Mar 2026 10:00:00 GMT", 0},
      {u"Sat, 28 Feb 2026 10:00:00 GMT", 0},
      {u" Sun, 01 Mar 2026 10:01:31 GMT", std::nullopt},
  };
  for (const Case& c : cases) {
    const QString value = QString::fromUtf16(c.value);
    EXPECT_EQ(API::retryAfter(value, now), c.seconds) << value.toStdString();
  }
}

}  // namespace
}  // namespace api
