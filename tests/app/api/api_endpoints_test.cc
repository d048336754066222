// The service client's endpoints over an in-memory host chain: each request's method,
// path, headers and body, the decoding of each answer, the entity tags of the location
// and direct-route lists, the connection body's country, and values that must stay
// inside their path segment or query value, also through the real host chain.
#include <functional>
#include <optional>

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <nlohmann/json.hpp>

#include "api/api.h"
#include "app/api/api_fakes.h"
#include "app/harness/qt_printers.h"
#include "core/json.h"

namespace api {

using core::AuthTokens;
using core::BroadcastList;
using core::ConnectResult;
using core::Defaults;
using core::JSONDecoder;
using core::LocationList;
namespace {

using namespace Qt::StringLiterals;
using fake::answer;
using fake::Call;
using shared::HeaderFields;
using Json = nlohmann::json;

// The two failures that arise in the client itself, as the tests use them: INTERNAL for an answer
// that will not decode or an id that is refused, NETWORK for a request held back before sending.
// Neither carries the optional second value, which holds the seconds of "Retry-After" when the
// service gives them.
const APIError kInternal{APICode::Internal, std::nullopt};
const APIError kNetwork{APICode::Network, std::nullopt};

// A fixture's bytes exactly as they are in the file.
QByteArray fixture(const char* path) {
  // An unreadable fixture does not stop the test: the failed expectation names the path, readAll
  // gives empty bytes, and the decode or comparison that follows fails as well. The first failure
  // reported is therefore the one to look at.
  QFile file(QString::fromUtf8(TOLVO_FIXTURES) + u'/' + QString::fromUtf8(path));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
  return file.readAll();
}

// Expected records come from the application's own decoder, so equality shows that an endpoint
// handed over what the answer holds, not that the decoder maps the members correctly. Text that
// fails to decode is reported with the decoder's message and replaced by T{}, so T needs a default
// constructor.
template <typename T>
T decoded(const QByteArray& text) {
  auto value = JSONDecoder::api().decode<T>(text);
  EXPECT_TRUE(value) << value.error().text().toStdString();
  return value.value_or(T{});
}

// A request body as JSON; an object compares without regard to member order.
std::optional<Json> bodyOf(const Call& call) {
  // No body and an unparsable body stay distinct: the first gives none, the second a discarded
  // JSON value. Switching exceptions off for the parse turns bad text into a failed comparison,
  // with the trace of the running case, instead of an exception that ends the test.
  if (!call.body) return std::nullopt;
  return Json::parse(call.body->toStdString(), nullptr, false);
}

// The error of an outcome; none for success. A success must carry `answer` decoded
// as the outcome's record.
template <typename T>
std::optional<APIError> errorOf(const API::Outcome<T>& got, const QByteArray& answer) {
  // The error comes first because an answer is only comparable on success; callers may pass an
  // `answer` that has nothing to do with a failed call. The `if constexpr` is needed for outcomes
  // without a value, where `*got` is void and could not be compared.
  if (!got) return got.error();
  if constexpr (!std::is_void_v<T>) {
    EXPECT_EQ(*got, decoded<T>(answer));
  }
  return std::nullopt;
}

// Blocks on a coroutine by running an event loop until it finishes, so the tests read as plain
// sequential code and may inspect the recorded calls on the next line. The task is moved because
// it has a single owner.
template <typename T>
T run(QCoro::Task<T> task) {
  return QCoro::waitFor(std::move(task));
}

// The sign-ins answer with tokens and a user but return only the user, so their results are
// compared with this part of the fixture. It also serves as the whole answer of the requests that
// return a user.
QByteArray userAnswer() {
  return QByteArray::fromStdString(
      Json::parse(fixture("app/records/auth-tokens.json").toStdString())["user"].dump());
}

// The body passed to swapDevice. The table repeats these seven members in the expected JSON of
// that row, so the two must be changed together.
QJsonObject deviceDescription() {
  return {{u"installationId"_s, u"inst-1"_s},
          {u"name"_s, u"MacBook Air"_s},
          {u"platform"_s, u"macos"_s},
          {u"model"_s, u"Mac14,2"_s},
          {u"osVersion"_s, u"14.5.0"_s},
          {u"appVersion"_s, u"1.4.2"_s},
          {u"wgPublicKey"_s, u"bXkgd2lyZWd1YXJkIHB1YmxpYyBrZXkgMzIgYnl0ZXM="_s}};
}

// Answer of the apiHosts row, which expects these three members back as a record.
const QByteArray kEnvelope = R"({"payload":"eyJ2IjoxfQ","signature":"c2ln","keyId":"k1"})";

// Member order matters: `api` is declared last because its setup takes pointers to the vault and
// defaults, the sender of `chain` and the routes path, which must exist before it and outlive it.
// GoogleTest builds a new object for each test, so nothing leaks between tests, but the cases of a
// loop inside one test share the tokens, tags and recorded calls and must reset them.
class Endpoints : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  Defaults defaults{dir.path()};
  fake::Vault vault;
  fake::Chain chain;
  // Read through a lambda when a request needs it, so a test can assign another language here and
  // the existing `api` picks it up.
  QString lang = u"en"_s;
  QString routesFile = dir.filePath(u"direct-routes.json"_s);
  API api{API::Setup{
      .send = chain.send(),
      .vault = &vault,
      .defaults = &defaults,
      .lang = [this] { return lang; },
      .appVersion = u"1.4.2"_s,
      .directRoutesFile = routesFile,
  }};

  void SetUp() override {
    // Requests that need the user send this value as their bearer token; the sign-ins overwrite
    // both entries.
    vault.values.insert(kAccessTokenKey, "tok");
    vault.values.insert(kRefreshTokenKey, "ref");
  }

  // Every request answers 200 with `body` and `headers`.
  void answerAll(QByteArray body, HeaderFields headers = {}) {
    // The handler owns its copies of the body and headers, since it runs long after the arguments
    // of this call are gone. It stays in place until the next assignment to `chain.answer`.
    chain.answer = [body = std::move(body), headers = std::move(headers)](const Call&) {
      return answer(200, body, headers);
    };
  }
  const Call& only() {
    // An EXPECT is used because the ASSERT macros need a function that returns void. With no call
    // recorded, the empty static one lets the caller's checks fail normally instead of reading
    // past an empty list. The reference points into `chain.calls`, so it must not be used after
    // the list is cleared or grows; callers clear the list before the request they examine.
    EXPECT_EQ(chain.calls.size(), 1);
    static const Call none;
    return chain.calls.isEmpty() ? none : chain.calls.front();
  }
};

// One endpoint: how to call it, the request it must send and a good answer.
struct Endpoint {
  const char* name;
  // Runs the endpoint with fixed arguments and compares its result with `answer` if it succeeds.
  // Returning just the error gives endpoints with different result types one common signature.
  std::function<std::optional<APIError>(API&, const QByteArray& answer)> call;
  QByteArray method;
  // Includes the query, already encoded, as the host chain receives it.
  QString path;
  std::optional<Json> body;
  // Two effects hang on this: the request carries the bearer token, and it is held back while
  // `mayIdentify` says no.
  bool auth;
  // Compared exactly, which works because the values used, 10 and 12, have exact binary forms.
  // Only connect has 12.
  double timeout;
  QByteArray answer;
  bool decodes;  // reads the answer, so an answer that is no record fails with "INTERNAL"
};

const QList<Endpoint>& endpoints() {
  // Built on the first call, which happens inside a running test, so a fixture that cannot be
  // opened is reported against that test. The lambdas capture nothing and get the API as an
  // argument, because the table outlives the fixture object that first asked for it.
  static const QList<Endpoint> all = {
      {"otpRequest",
       [](API& a, const QByteArray& x) {
         return errorOf(run(a.otpRequest(u"a@b.example"_s, u"signin"_s)), x);
       },
       "POST", u"/v1/auth/otp/request"_s,
       Json{{"email", "a@b.example"}, {"purpose", "signin"}, {"locale", "en"}, {"lang", "en"}},
       false, 10, "", false},
      {"otpVerify",
       [](API& a, const QByteArray&) {
         // Compares with the user alone, as the answer `x` would be the whole token record. The
         // body of this request has "locale" but no "lang", unlike the other two unauthenticated
         // account requests.
         auto user = run(a.otpVerify(u"a@b.example"_s, u"123456"_s, u"2026-11-23"_s));
         return errorOf(user, userAnswer());
       },
       "POST", u"/v1/auth/otp/verify"_s,
       Json{{"email", "a@b.example"},
            {"code", "123456"},
            {"platform", "macos"},
            {"appVersion", "1.4.2"},
            {"locale", "en"},
            {"privacyAcceptedVersion", "2026-11-23"}},
       false, 10, fixture("app/records/auth-tokens.json"), true},
      {"passwordSignIn",
       [](API& a, const QByteArray&) {
         auto user = run(a.passwordSignIn(u"a@b.example"_s, u"s3cret pw"_s, u"2026-11-23"_s));
         return errorOf(user, userAnswer());
       },
       "POST", u"/v1/auth/password"_s,
       Json{{"email", "a@b.example"},
            {"password", "s3cret pw"},
            {"platform", "macos"},
            {"appVersion", "1.4.2"},
            {"locale", "en"},
            {"lang", "en"},
            {"privacyAcceptedVersion", "2026-11-23"}},
       false, 10, fixture("app/records/auth-tokens.json"), true},
      {"signInCode", [](API& a, const QByteArray& x) { return errorOf(run(a.signInCode()), x); },
       "POST", u"/v1/me/sign-in-code"_s, Json{{"lang", "en"}}, true, 10,
       fixture("app/records/sign-in-code.json"), true},
      {"setPassword",
       [](API& a, const QByteArray& x) {
         // Both arguments are strings, so swapping them would still compile; the distinct values
         // make the expected body catch it.
         return errorOf(run(a.setPassword(u"654321"_s, u"new pw"_s)), x);
       },
       "PUT", u"/v1/me/password"_s,
       Json{{"code", "654321"}, {"password", "new pw"}, {"lang", "en"}}, true, 10, userAnswer(),
       true},
      {"logout", [](API& a, const QByteArray& x) { return errorOf(run(a.logout()), x); }, "POST",
       u"/v1/auth/logout"_s, std::nullopt, true, 10, "", false},
      {"me", [](API& a, const QByteArray& x) { return errorOf(run(a.me()), x); }, "GET",
       u"/v1/me"_s, std::nullopt, true, 10, userAnswer(), true},
      {"patchMe",
       [](API& a, const QByteArray& x) {
         return errorOf(run(a.patchMe({{u"locale"_s, u"fa"_s}})), x);
       },
       "PATCH", u"/v1/me"_s, Json{{"locale", "fa"}}, true, 10, userAnswer(), true},
      {"deleteMe",
       [](API& a, const QByteArray& x) { return errorOf(run(a.deleteMe(u"111222"_s)), x); },
       "DELETE", u"/v1/me"_s, Json{{"code", "111222"}}, true, 10, R"({"deleted":true})", true},
      {"entitlement", [](API& a, const QByteArray& x) { return errorOf(run(a.entitlement()), x); },
       "GET", u"/v1/me/entitlement"_s, std::nullopt, true, 10,
       fixture("app/records/entitlement.json"), true},
      {"usage", [](API& a, const QByteArray& x) { return errorOf(run(a.usage()), x); }, "GET",
       u"/v1/me/usage"_s, std::nullopt, true, 10, fixture("app/records/usage.json"), true},
      {"devices", [](API& a, const QByteArray& x) { return errorOf(run(a.devices()), x); }, "GET",
       u"/v1/me/devices"_s, std::nullopt, true, 10, fixture("app/records/devices.json"), true},
      {"swapDevice",
       [](API& a, const QByteArray& x) {
         // The id goes only into the path and the description only into the body; "d-1" must not
         // turn up among the JSON members.
         return errorOf(run(a.swapDevice(u"d-1"_s, deviceDescription())), x);
       },
       "POST", u"/v1/me/devices/d-1/swap"_s,
       Json{{"installationId", "inst-1"},
            {"name", "MacBook Air"},
            {"platform", "macos"},
            {"model", "Mac14,2"},
            {"osVersion", "14.5.0"},
            {"appVersion", "1.4.2"},
            {"wgPublicKey", "bXkgd2lyZWd1YXJkIHB1YmxpYyBrZXkgMzIgYnl0ZXM="}},
       true, 10, fixture("app/records/registered-device.json"), true},
      {"deleteDevice",
       [](API& a, const QByteArray& x) { return errorOf(run(a.deleteDevice(u"d-1"_s)), x); },
       "DELETE", u"/v1/me/devices/d-1"_s, std::nullopt, true, 10, "", false},
      {"reissueConnectToken",
       [](API& a, const QByteArray& x) { return errorOf(run(a.reissueConnectToken(u"d-1"_s)), x); },
       "POST", u"/v1/me/devices/d-1/connect-token"_s, std::nullopt, true, 10,
       fixture("app/records/connect-token.json"), true},
      {"locations", [](API& a, const QByteArray& x) { return errorOf(run(a.locations(true)), x); },
       "GET", u"/v1/locations"_s, std::nullopt, true, 10, fixture("app/records/locations.json"),
       true},
      {"connect",
       [](API& a, const QByteArray& x) -> std::optional<APIError> {
         // The result has two parts, the decoded view and the raw bytes, so errorOf, which
         // compares a single record, does not fit and both are checked here.
         auto got = run(a.connect(u"d-1"_s, u"nl-ams"_s, u"normal"_s));
         if (!got) return got.error();
         EXPECT_EQ(got->result, decoded<ConnectResult>(x));
         EXPECT_EQ(got->body, x);
         return std::nullopt;
       },
       "POST", u"/v1/connect"_s,
       Json{{"deviceId", "d-1"}, {"locationId", "nl-ams"}, {"kind", "normal"}}, true, 12,
       fixture("proto/connect-full.json"), true},
      {"directRoutes",
       [](API& a, const QByteArray& x) -> std::optional<APIError> {
         // A success may hold no list, so the row compares the content only when there is one.
         // Which lists are accepted is settled in
         // DirectRouteAnswersAreCheckedBeforeTheyAreOffered. For the same reason the row has
         // `decodes` false although the answer is read.
         auto got = run(a.directRoutes());
         if (!got) return got.error();
         // An answer that is no list is no list, not an error.
         if (*got) {
           EXPECT_EQ(**got, decoded<shared::DirectRoutes>(x));
         }
         return std::nullopt;
       },
       "GET", u"/v1/direct-routes"_s, std::nullopt, false, 10,
       fixture("app/shared/direct-routes.json"), false},
      {"apiHosts", [](API& a, const QByteArray& x) { return errorOf(run(a.apiHosts()), x); }, "GET",
       u"/v1/api-hosts"_s, std::nullopt, false, 10, kEnvelope, true},
      {"broadcasts",
       [](API& a, const QByteArray& x) -> std::optional<APIError> {
         // The answer wraps the list in an object; the endpoint unwraps it and returns just
         // `results`.
         auto got = run(a.broadcasts());
         if (!got) return got.error();
         EXPECT_EQ(*got, decoded<BroadcastList>(x).results);
         return std::nullopt;
       },
       "GET", u"/v1/broadcasts"_s, std::nullopt, false, 10, fixture("app/records/broadcasts.json"),
       true},
      {"appUpdate",
       [](API& a, const QByteArray& x) {
         // Without a third argument the query has no "v" at all; QueryValuesAreEncoded covers the
         // calls that pass one, zero included.
         return errorOf(run(a.appUpdate(u"macos-unsigned"_s, 412)), x);
       },
       "GET", u"/v1/app-update?channel=macos-unsigned&build=412"_s, std::nullopt, false, 10,
       fixture("app/records/app-update.json"), true},
      {"shield", [](API& a, const QByteArray& x) { return errorOf(run(a.shield()), x); }, "GET",
       u"/v1/me/shield"_s, std::nullopt, true, 10, fixture("app/records/shield.json"), true},
      {"patchShield",
       [](API& a, const QByteArray& x) {
         // Passing no acknowledgement leaves "defaultsAck" out of the body rather than sending it
         // as null.
         return errorOf(run(a.patchShield(u"malware"_s, true, std::nullopt)), x);
       },
       "PATCH", u"/v1/me/shield"_s, Json{{"categories", {{"malware", true}}}}, true, 10,
       fixture("app/records/shield.json"), true},
      {"reportBlock",
       [](API& a, const QByteArray& x) {
         return errorOf(run(a.reportBlock(u"blocked.example"_s, u"checkout fails"_s)), x);
       },
       "POST", u"/v1/me/shield/reports"_s,
       Json{{"domain", "blocked.example"}, {"note", "checkout fails"}}, true, 10, "", false},
  };
  return all;
}

TEST_F(Endpoints, EachSendsItsRequestAndDecodesItsAnswer) {
  for (const Endpoint& e : endpoints()) {
    SCOPED_TRACE(e.name);
    chain.calls.clear();
    // Rows run in table order on one API, and otpVerify and passwordSignIn store the tokens of
    // their answer. Without this line the later rows would send that token and miss "Bearer tok".
    vault.values.insert(kAccessTokenKey, "tok");  // the sign-ins replace it
    answerAll(e.answer);
    EXPECT_EQ(e.call(api, e.answer), std::nullopt);
    const Call& sent = only();
    EXPECT_EQ(sent.method, e.method);
    EXPECT_EQ(sent.path, e.path);
    EXPECT_EQ(bodyOf(sent), e.body);
    EXPECT_EQ(sent.timeout, e.timeout);
    // Expected of all rows alike, whether or not they need the user.
    EXPECT_TRUE(sent.doh);
    // Only the pipeline's own headers: a content type for a body, the token for `auth`.
    HeaderFields expected;
    // The headers are compared as a list, so the order counts: the content type comes before the
    // token. A request with a body and the user, such as setPassword, has both; otpRequest has
    // only the first, me only the second.
    if (e.body) expected.append({QByteArray("Content-Type"), QByteArray("application/json")});
    if (e.auth) expected.append({QByteArray("Authorization"), QByteArray("Bearer tok")});
    // Equality also rules out "If-None-Match": locations is called conditionally here, but this
    // API has not been given a tag yet, and directRoutes has no kept list.
    EXPECT_EQ(sent.headers, expected);
  }
}

TEST_F(Endpoints, AnAnswerThatIsNoRecordFailsWithInternal) {
  // Three ways to be no record: nothing at all, text that is not JSON, and valid JSON of the wrong
  // shape. The last shows that parsing alone is not enough.
  for (const QByteArray& bad : {QByteArray(), QByteArray("<html>oops</html>"), QByteArray("[]")}) {
    for (const Endpoint& e : endpoints()) {
      SCOPED_TRACE(std::string(e.name) + " given " + bad.toStdString());
      answerAll(bad);
      // Endpoints that do not depend on the content still succeed: logout ignores the body, and
      // directRoutes reports that there is no list. The good answer is still passed in, but it is
      // compared only if a call wrongly succeeds.
      EXPECT_EQ(e.call(api, e.answer), e.decodes ? std::optional(kInternal) : std::nullopt);
    }
  }
}

TEST_F(Endpoints, ErrorsOfThePipelineArriveUnchanged) {
  for (const Endpoint& e : endpoints()) {
    SCOPED_TRACE(e.name);
    chain.answer = [](const Call&) {
      return answer(429, fake::errorBody("RATE_LIMITED"), {{"Retry-After", "30"}});
    };
    // The code comes from the body and the 30 from the "Retry-After" header. This holds for
    // directRoutes too: a bad list is no error there, but a refused request is.
    EXPECT_EQ(e.call(api, e.answer), (APIError{u"RATE_LIMITED"_s, 30}));
  }
}

TEST_F(Endpoints, OnlyRequestsThatIdentifyTheUserWaitForPermission) {
  // Asked through a member that can be set after construction, so permission can change during the
  // life of one API.
  api.mayIdentify = [] { return false; };
  for (const Endpoint& e : endpoints()) {
    SCOPED_TRACE(e.name);
    chain.calls.clear();
    answerAll(e.answer);
    const auto error = e.call(api, e.answer);
    // The empty call list is the essential check: the request must be stopped before it reaches
    // the chain, not fail afterwards. The sign-ins are not held back even though they name an
    // address, because what counts is the need for the token.
    if (e.auth) {
      EXPECT_EQ(error, kNetwork);
      EXPECT_TRUE(chain.calls.isEmpty());
    } else {
      EXPECT_EQ(error, std::nullopt);
      EXPECT_EQ(chain.calls.size(), 1);
    }
  }
}

TEST_F(Endpoints, SignInsSendTheLanguageAndAppVersion) {
  // "locale" is narrowed to the supported pair and "lang" is not. Only the exact text "fa" gives
  // "fa"; "ar" and "FA" both fall back to "en", so the comparison respects case, while "lang" goes
  // out as "ar" and "FA".
  struct Case {
    QString lang;
    std::string locale;
  } cases[] = {{u"fa"_s, "fa"}, {u"ar"_s, "en"}, {u"en"_s, "en"}, {u"FA"_s, "en"}};
  // One handler has to serve four requests, so it chooses by path: signInCode needs its own
  // record, the two sign-ins the token record, and otpRequest takes whatever comes.
  chain.answer = [](const Call& call) {
    return answer(200, call.path == u"/v1/me/sign-in-code"_s
                           ? fixture("app/records/sign-in-code.json")
                           : fixture("app/records/auth-tokens.json"));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang.toStdString());
    lang = c.lang;
    chain.calls.clear();
    ASSERT_TRUE(run(api.otpRequest(u"a@b.example"_s, u"set_password"_s)));
    ASSERT_TRUE(run(api.passwordSignIn(u"a@b.example"_s, u"pw"_s, u"v"_s)));
    ASSERT_TRUE(run(api.otpVerify(u"a@b.example"_s, u"1"_s, u"v"_s)));
    ASSERT_TRUE(run(api.signInCode()));
    // The checks below index the calls in the order they were made: otpRequest, passwordSignIn,
    // otpVerify, signInCode. Stopping here on another count keeps them from reading past the end.
    ASSERT_EQ(chain.calls.size(), 4);
    const auto request = bodyOf(chain.calls[0]).value();
    EXPECT_EQ(request["locale"], c.locale);
    EXPECT_EQ(request["lang"], c.lang.toStdString());
    EXPECT_EQ(request["purpose"], "set_password");
    const auto password = bodyOf(chain.calls[1]).value();
    EXPECT_EQ(password["locale"], c.locale);
    EXPECT_EQ(password["lang"], c.lang.toStdString());
    EXPECT_EQ(bodyOf(chain.calls[2]).value()["locale"], c.locale);
    EXPECT_EQ(bodyOf(chain.calls[3]).value(), (Json{{"lang", c.lang.toStdString()}}));
  }

  // Without a short version string the sign-ins send the empty text.
  API bare(API::Setup{.send = chain.send(),
                      .vault = &vault,
                      .defaults = &defaults,
                      .lang = [] { return u"en"_s; },
                      .appVersion = QString()});
  // `bare` sends through the same chain as `api`, so the calls of the loop above must go before
  // only() can count one.
  chain.calls.clear();
  ASSERT_TRUE(run(bare.otpVerify(u"a@b.example"_s, u"1"_s, u"v"_s)));
  // The member has to be present with empty text. If it were left out, the lookup would give null,
  // which does not equal "".
  EXPECT_EQ(bodyOf(only()).value()["appVersion"], "");
}

TEST_F(Endpoints, SignInsKeepTheirTokensAndNothingElseTouchesThem) {
  const QByteArray tokens = fixture("app/records/auth-tokens.json");
  // Both sign-ins must treat the tokens alike, so the same sequence runs for otpVerify and then
  // for passwordSignIn.
  for (const bool password : {false, true}) {
    SCOPED_TRACE(password ? "password" : "code");
    vault.values = {{kAccessTokenKey, "tok"}, {kRefreshTokenKey, "ref"}};
    answerAll(tokens);
    const auto user = password ? run(api.passwordSignIn(u"a@b.example"_s, u"pw"_s, u"v"_s))
                               : run(api.otpVerify(u"a@b.example"_s, u"1"_s, u"v"_s));
    ASSERT_TRUE(user);
    EXPECT_EQ(*user, decoded<AuthTokens>(tokens).user);
    // These literals repeat the tokens of the fixture and must change with it.
    EXPECT_EQ(vault.values.value(kAccessTokenKey), "at.eyJzdWIiOiJ1LTEifQ");
    EXPECT_EQ(vault.values.value(kRefreshTokenKey), "rt.c2VjcmV0");

    // An answer whose user lacks a required member keeps nothing.
    vault.values = {{kAccessTokenKey, "tok"}, {kRefreshTokenKey, "ref"}};
    Json broken = Json::parse(tokens.toStdString());
    // The tokens in this answer are intact and only the user is incomplete. Nothing may be stored
    // all the same: the whole answer has to decode before the first write, or the vault would hold
    // a session for a sign-in that was reported as failed.
    broken["user"].erase("email");
    answerAll(QByteArray::fromStdString(broken.dump()));
    const auto refused = password ? run(api.passwordSignIn(u"a@b.example"_s, u"pw"_s, u"v"_s))
                                  : run(api.otpVerify(u"a@b.example"_s, u"1"_s, u"v"_s));
    EXPECT_EQ(refused, std::unexpected(kInternal));
    EXPECT_EQ(vault.values.value(kAccessTokenKey), "tok");
    EXPECT_EQ(vault.values.value(kRefreshTokenKey), "ref");
  }

  // A sign-in whose vault writes fail still returns its user.
  vault.refuse = true;
  answerAll(tokens);
  EXPECT_TRUE(run(api.otpVerify(u"a@b.example"_s, u"1"_s, u"v"_s)));
  vault.refuse = false;

  // Signing out leaves the tokens to the caller; so do the other account requests.
  vault.values = {{kAccessTokenKey, "tok"}, {kRefreshTokenKey, "ref"}};
  // A user record suits both calls below: setPassword decodes it and logout does not read it.
  answerAll(userAnswer());
  ASSERT_TRUE(run(api.logout()));
  ASSERT_TRUE(run(api.setPassword(u"1"_s, u"pw"_s)));
  EXPECT_EQ(vault.values.value(kAccessTokenKey), "tok");
  EXPECT_EQ(vault.values.value(kRefreshTokenKey), "ref");
}

TEST_F(Endpoints, QueryValuesAreEncoded) {
  // Reserved characters in a value must not start a new parameter or end the query: "&to=x#y z"
  // becomes "%26to%3Dx%23y%20z", with "%20" for the space, not "+". A null text is still an
  // argument and gives "?from=", whereas usage() without one has no query. The largest 64-bit
  // build number comes through digit for digit, which a detour through a double would not allow.
  struct Case {
    std::function<void(API&)> call;
    QString path;
  } cases[] = {
      {[](API& a) { run(a.usage(QString())); }, u"/v1/me/usage?from="_s},
      {[](API& a) { run(a.usage(u"2026-03-01"_s)); }, u"/v1/me/usage?from=2026-03-01"_s},
      {[](API& a) { run(a.usage(u"2026-03-01&to=x#y z/../?"_s)); },
       u"/v1/me/usage?from=2026-03-01%26to%3Dx%23y%20z%2F..%2F%3F"_s},
      {[](API& a) { run(a.appUpdate(u"macos-unsigned"_s, 412, 12)); },
       u"/v1/app-update?channel=macos-unsigned&build=412&v=12"_s},
      {[](API& a) { run(a.appUpdate(u"beta&build=1"_s, -3, 0)); },
       u"/v1/app-update?channel=beta%26build%3D1&build=-3&v=0"_s},
      {[](API& a) { run(a.appUpdate(u"ß"_s, 9223372036854775807)); },
       u"/v1/app-update?channel=%C3%9F&build=9223372036854775807"_s},
  };
  // Only the paths matter here, so the outcomes are dropped and the answer need not decode.
  answerAll("{}");
  for (const Case& c : cases) {
    chain.calls.clear();
    c.call(api);
    EXPECT_EQ(only().path, c.path);
  }
}

TEST_F(Endpoints, DeviceIdsStayOneSegment) {
  answerAll(fixture("app/records/registered-device.json"));
  // Escaping keeps a separator inside the id: "a/b?c#d" becomes "a%2Fb%3Fc%23d". The percent sign
  // is escaped too, so "%2F" becomes "%252F" and decodes to the same three characters, not to a
  // slash. The ids ".", ".." and the empty one cannot be rescued this way: URL handling drops dot
  // segments, and an empty id would leave no segment, so they are refused.
  struct Case {
    QString id;
    std::optional<QString> segment;  // none: refused before sending
  } cases[] = {
      {u"d-1_x.y~z"_s, u"d-1_x.y~z"_s},
      {u"a/b?c#d"_s, u"a%2Fb%3Fc%23d"_s},
      {u"../../auth/logout"_s, u"..%2F..%2Fauth%2Flogout"_s},
      {u"%2F"_s, u"%252F"_s},
      {u"d 1"_s, u"d%201"_s},
      {u".."_s, std::nullopt},
      {u"."_s, std::nullopt},
      {QString(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id.toStdString());
    chain.calls.clear();
    // One answer serves three requests with different results, so for accepted ids only the paths
    // are checked, not the outcomes.
    const auto swapped = run(api.swapDevice(c.id, {}));
    const auto deleted = run(api.deleteDevice(c.id));
    const auto reissued = run(api.reissueConnectToken(c.id));
    // The refusal must come from all three endpoints and before sending, hence the check that the
    // chain saw nothing.
    if (!c.segment) {
      EXPECT_EQ(swapped, std::unexpected(kInternal));
      EXPECT_EQ(deleted, std::unexpected(kInternal));
      EXPECT_EQ(reissued, std::unexpected(kInternal));
      EXPECT_TRUE(chain.calls.isEmpty());
      continue;
    }
    ASSERT_EQ(chain.calls.size(), 3);
    const QString device = u"/v1/me/devices/"_s + *c.segment;
    EXPECT_EQ(chain.calls[0].path, device + u"/swap"_s);
    EXPECT_EQ(chain.calls[1].path, device);
    EXPECT_EQ(chain.calls[2].path, device + u"/connect-token"_s);
  }
}

TEST_F(Endpoints, CallersObjectsAreSentAsTheyAre) {
  answerAll(userAnswer());
  ASSERT_TRUE(run(api.patchMe({})));
  // An empty object is still a body; it must not be taken for a request without one.
  EXPECT_EQ(only().body, QByteArray("{}"));

  chain.calls.clear();
  ASSERT_TRUE(run(api.patchMe({{u"privacyAcceptedVersion"_s, u"2026-11-23"_s}})));
  // Compared as bytes to show that nothing is added to the caller's members, such as the locale or
  // version that the sign-ins put in.
  EXPECT_EQ(only().body, QByteArray(R"({"privacyAcceptedVersion":"2026-11-23"})"));
}

TEST_F(Endpoints, LocationTagIsKeptOnlyForAListThatDecoded) {
  const QByteArray list = fixture("app/records/locations.json");
  struct Step {
    const char* name;
    // The argument of locations(). False omits the condition even when a tag is held, so the
    // service has to send the full list.
    bool conditional;
    int status;
    QByteArray body;
    std::optional<QByteArray> etag;  // of the answer
    std::optional<QByteArray> sent;  // "If-None-Match" of the request
    bool ok;
    bool listed;  // a list came back
    // What `locationsETag` holds after the step; a later conditional step must send exactly this.
    std::optional<QString> kept;
  };
  // One conversation, in order.
  const Step steps[] = {
      {"no tag yet", true, 200, list, "\"e1\"", std::nullopt, true, true, u"\"e1\""_s},
      {"unchanged", true, 304, "", "\"e9\"", "\"e1\"", true, false, u"\"e1\""_s},
      {"forced reload", false, 200, list, "W/\"e2\"", std::nullopt, true, true, u"W/\"e2\""_s},
      {"a list that fails to decode", true, 200, R"({"countries":7})", "\"e3\"", "W/\"e2\"", false,
       false, u"W/\"e2\""_s},
      {"and the next request still asks for the list it has", true, 200, list, "\"e4\"", "W/\"e2\"",
       true, true, u"\"e4\""_s},
      {"null is no list but a good answer", true, 200, "null", "\"e5\"", "\"e4\"", true, false,
       u"\"e5\""_s},
      {"an answer without a tag", true, 200, list, std::nullopt, "\"e5\"", true, true,
       std::nullopt},
      {"so no condition", true, 200, list, "\"e6\"", std::nullopt, true, true, u"\"e6\""_s},
  };
  // The steps share one API, so their order is part of the test. A 304 with tag "e9" leaves "e1"
  // in place. The broken list tagged "e3" leaves W/"e2", and the next step sends that one; had
  // "e3" been kept, a later 304 would confirm a list the application never got. A good answer
  // without a tag clears the old one, so the last step sends no condition.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    chain.calls.clear();
    HeaderFields headers;
    if (s.etag) headers.append({QByteArray("ETag"), *s.etag});
    // Captures by reference are enough, as the request finishes within this turn of the loop and
    // the next turn installs a new handler.
    chain.answer = [&](const Call&) { return answer(s.status, s.body, headers); };
    const auto got = run(api.locations(s.conditional));
    ASSERT_EQ(bool(got), s.ok);
    if (got) {
      // Two levels are checked: the outcome says whether the call worked, the optional inside it
      // whether a list came. A 304 and a "null" body both work without a list.
      EXPECT_EQ(got->has_value(), s.listed);
      if (*got) {
        EXPECT_EQ(**got, decoded<LocationList>(list));
      }
    } else {
      EXPECT_EQ(got.error(), kInternal);
    }
    // The tag goes back exactly as received, with its quotes and the weak prefix W/.
    EXPECT_EQ(only().header("If-None-Match"), s.sent);
    EXPECT_EQ(api.locationsETag, s.kept);
  }
}

TEST_F(Endpoints, ConnectSendsTheClientCountryUnlessUnknown) {
  const QByteArray result = fixture("proto/connect-full.json");
  answerAll(result);
  // "ZZ" is the stored mark for an unknown country and is matched exactly: "zz" is sent like a
  // real code. A missing setting and "ZZ" give the same body.
  struct Case {
    std::optional<QString> stored;
    std::optional<std::string> sent;
  } cases[] = {
      {std::nullopt, std::nullopt},
      {u"ZZ"_s, std::nullopt},
      {u"IR"_s, "IR"},
      {u"zz"_s, "zz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or(u"(none)"_s).toStdString());
    if (c.stored) {
      defaults.setText(u"clientCountry"_s, *c.stored);
    } else {
      defaults.remove(u"clientCountry"_s);
    }
    chain.calls.clear();
    ASSERT_TRUE(run(api.connect(u"d-1"_s, u"nl-ams"_s, u"stealth"_s)));
    // The whole body is compared, so an unknown country must leave "countryCode" out; an empty or
    // null member would fail.
    Json expected{{"deviceId", "d-1"}, {"locationId", "nl-ams"}, {"kind", "stealth"}};
    if (c.sent) expected["countryCode"] = *c.sent;
    EXPECT_EQ(bodyOf(only()), expected);
  }

  // The body comes back byte for byte, spacing and all; only the view is decoded.
  const QByteArray spaced = "\n  " + result + "  \n";
  answerAll(spaced);
  const auto got = run(api.connect(u"d-1"_s, u"nl-ams"_s, u"normal"_s));
  ASSERT_TRUE(got);
  // Parsing and writing the JSON again would lose the outer spaces and line breaks, so equality
  // here shows the bytes were never rebuilt.
  EXPECT_EQ(got->body, spaced);

  // The view requires what the application reads.
  Json noCity = Json::parse(result.toStdString());
  noCity.erase("city");
  answerAll(QByteArray::fromStdString(noCity.dump()));
  EXPECT_EQ(run(api.connect(u"d-1"_s, u"nl-ams"_s, u"normal"_s)), std::unexpected(kInternal));
}

// A direct-route list answer, built from the fixture.
QByteArray routes(const char* country, qint64 version, int ipv4, int ipv6) {
  // Starts from the fixture so that the members not set below stay valid; a refusal can then be
  // put down to the one value a case changes.
  Json doc = Json::parse(fixture("app/shared/direct-routes.json").toStdString());
  doc["countryCode"] = country;
  doc["version"] = version;
  doc["ipv4"] = Json::array();
  for (int i = 0; i < ipv4; ++i) doc["ipv4"].push_back("10." + std::to_string(i / 256) + ".0.0/16");
  doc["ipv6"] = Json::array();
  // The decimal index serves as a hexadecimal group. The highest used, 1000, has four digits and
  // just fits.
  for (int i = 0; i < ipv6; ++i) doc["ipv6"].push_back("2001:db8:" + std::to_string(i) + "::/48");
  return QByteArray::fromStdString(doc.dump());
}

// A success without a list, which is not the same as an error.
const API::Outcome<std::optional<shared::DirectRoutes>> kNoRoutes{std::nullopt};

TEST_F(Endpoints, DirectRoutesAskConditionallyOnlyWithAKeptList) {
  const QString tagKey = u"directRoutesETag"_s;
  // The service says "unchanged" throughout, even to requests without a condition, so what varies
  // below is only what the client asks.
  chain.answer = [](const Call&) { return answer(304); };

  // A tag without the list it belongs to is not sent.
  defaults.setText(tagKey, u"\"r1\""_s);
  EXPECT_EQ(run(api.directRoutes()), kNoRoutes);
  EXPECT_EQ(only().header("If-None-Match"), std::nullopt);
  // The vault holds a token, so its absence here shows that this endpoint leaves it out
  // deliberately.
  EXPECT_EQ(only().header("Authorization"), std::nullopt);

  // A file that is no list counts as none.
  QFile file(routesFile);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a list");
  file.close();
  chain.calls.clear();
  EXPECT_TRUE(run(api.directRoutes()));
  EXPECT_EQ(only().header("If-None-Match"), std::nullopt);

  // With a kept list the tag goes along; a 304 is no list and changes nothing.
  ASSERT_TRUE(shared::DirectRoutes::offer(decoded<shared::DirectRoutes>(routes("IR", 3, 1, 1)),
                                          routesFile));
  chain.calls.clear();
  EXPECT_EQ(run(api.directRoutes()), kNoRoutes);
  // The tag was stored at the start and survived two requests that did not use it; it is sent as
  // soon as a list stands beside it.
  EXPECT_EQ(only().header("If-None-Match"), "\"r1\"");
  EXPECT_EQ(defaults.text(tagKey), u"\"r1\""_s);

  // A kept list without a tag: no condition.
  defaults.remove(tagKey);
  chain.calls.clear();
  EXPECT_TRUE(run(api.directRoutes()));
  EXPECT_EQ(only().header("If-None-Match"), std::nullopt);
}

TEST_F(Endpoints, DirectRouteAnswersAreCheckedBeforeTheyAreOffered) {
  const QString tagKey = u"directRoutesETag"_s;
  // A list is taken only with status 200, country "IR" in capitals, a version of at least 1, and
  // at most 4000 IPv4 and 1000 IPv6 entries. The cases at the limits and one past them fix both
  // bounds. An accepted list without a tag clears the old tag, which belonged to another list; a
  // refused one leaves it.
  struct Case {
    const char* name;
    int status;
    QByteArray body;
    std::optional<QByteArray> etag;
    bool accepted;
    std::optional<QString> kept;  // the tag afterwards, from "old"
  } cases[] = {
      {"a good list", 200, routes("IR", 8, 2, 1), "\"r8\"", true, u"\"r8\""_s},
      {"at the limits", 200, routes("IR", 1, 4000, 1000), "\"r9\"", true, u"\"r9\""_s},
      {"without a tag", 200, routes("IR", 8, 2, 1), std::nullopt, true, std::nullopt},
      {"another country", 200, routes("TR", 8, 2, 1), "\"x\"", false, u"old"_s},
      {"country in lower case", 200, routes("ir", 8, 2, 1), "\"x\"", false, u"old"_s},
      {"version 0", 200, routes("IR", 0, 2, 1), "\"x\"", false, u"old"_s},
      {"too many IPv4", 200, routes("IR", 8, 4001, 1), "\"x\"", false, u"old"_s},
      {"too many IPv6", 200, routes("IR", 8, 2, 1001), "\"x\"", false, u"old"_s},
      {"no list", 200, R"({"version":8})", "\"x\"", false, u"old"_s},
      {"another success", 203, routes("IR", 8, 2, 1), "\"x\"", false, u"old"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Earlier cases replace or remove the tag, so it is put back first. It is not sent, because no
    // list file exists in this test.
    defaults.setText(tagKey, u"old"_s);
    HeaderFields headers;
    if (c.etag) headers.append({QByteArray("ETag"), *c.etag});
    chain.answer = [&](const Call&) { return answer(c.status, c.body, headers); };
    const auto got = run(api.directRoutes());
    ASSERT_TRUE(got) << "never an error";
    EXPECT_EQ(got->has_value(), c.accepted);
    if (*got) {
      EXPECT_EQ(**got, decoded<shared::DirectRoutes>(c.body));
    }
    EXPECT_EQ(defaults.text(tagKey), c.kept);
  }
  EXPECT_FALSE(QFile::exists(routesFile)) << "keeping the list is the caller's";
}

TEST_F(Endpoints, ShieldChangesAndBlockReports) {
  answerAll(fixture("app/records/shield.json"));
  // Without a category `on` has no effect: true gives "{}" and false adds nothing to the
  // acknowledgement. The number 9007199254740993 is 2^53 + 1, which a double cannot hold, so it
  // shows that the value stays an integer all the way into the body.
  struct Change {
    std::optional<QString> category;
    bool on;
    std::optional<qint64> ack;
    QByteArray body;
  } changes[] = {
      {std::nullopt, true, std::nullopt, "{}"},
      {std::nullopt, false, 3, R"({"defaultsAck":3})"},
      {u"adult"_s, false, std::nullopt, R"({"categories":{"adult":false}})"},
      {u"adult"_s, true, 9007199254740993,
       R"({"categories":{"adult":true},"defaultsAck":9007199254740993})"},
  };
  for (const Change& c : changes) {
    chain.calls.clear();
    ASSERT_TRUE(run(api.patchShield(c.category, c.on, c.ack)));
    EXPECT_EQ(only().body, c.body);
  }

  answerAll("");
  // A null note counts as none and is left out, while a single space is sent untrimmed.
  struct Report {
    std::optional<QString> note;
    QByteArray body;
  } reports[] = {
      {std::nullopt, R"({"domain":"x.example"})"},
      {QString(), R"({"domain":"x.example"})"},
      {u" "_s, R"({"domain":"x.example","note":" "})"},
  };
  for (const Report& r : reports) {
    chain.calls.clear();
    ASSERT_TRUE(run(api.reportBlock(u"x.example"_s, r.note)));
    EXPECT_EQ(only().body, r.body);
  }
}

TEST_F(Endpoints, UpdateAnswersMustBeComplete) {
  Json doc = Json::parse(fixture("app/records/app-update.json").toStdString());
  // Unlike "latest" below, this member is required, and an answer without it fails as a whole.
  doc.erase("critical");
  answerAll(QByteArray::fromStdString(doc.dump()));
  EXPECT_EQ(run(api.appUpdate(u"macos-unsigned"_s, 412)), std::unexpected(kInternal));

  doc = Json::parse(fixture("app/records/app-update.json").toStdString());
  // Null is a valid value here: the answer decodes and `latest` is simply empty.
  doc["latest"] = nullptr;
  answerAll(QByteArray::fromStdString(doc.dump()));
  const auto got = run(api.appUpdate(u"macos-unsigned"_s, 412));
  ASSERT_TRUE(got);
  EXPECT_FALSE(got->latest);
}

TEST(EndpointsThroughHostChain, PathValuesReachTheServiceAsOneSegment) {
  QTemporaryDir dir;
  Defaults defaults{dir.path()};
  // A real chain cut down to one built-in host, with no resolvers and a vault that holds nothing
  // and accepts nothing, so the URLs below can only be built on api.test.
  shared::HostChain chain({
      .defaults = &defaults,
      .vault = {[](const QString&) { return std::optional<QByteArray>(); },
                [](const QString&, const QByteArray&) { return false; }},
      .builtin = {u"api.test"_s},
      .resolvers = {},
  });
  QList<shared::Request> seen;
  // Stands in for the network below the chain: it records the finished request and answers both
  // calls with the usage record, which deleteDevice does not read.
  shared::Transport transport = [&](shared::Request r) -> QCoro::Task<shared::Result> {
    seen.append(r);
    co_return answer(200, fixture("app/records/usage.json"));
  };
  fake::Vault vault;
  API api(
      API::Setup{.send = API::through(chain, transport), .vault = &vault, .defaults = &defaults});

  ASSERT_TRUE(run(api.deleteDevice(u"../../me?x=1#y"_s)));
  ASSERT_TRUE(run(api.usage(u"2026-03-01&device=all"_s)));
  ASSERT_EQ(seen.size(), 2);
  EXPECT_EQ(seen[0].method, "DELETE");
  // The encoded form is compared because the path is parsed into a URL on its way through the
  // chain. Had the escapes been undone there, ".." would climb out of the devices path and "?" and
  // "#" would begin a query and a fragment.
  EXPECT_EQ(seen[0].url.toEncoded(), "https://api.test/v1/me/devices/..%2F..%2Fme%3Fx%3D1%23y");
  EXPECT_FALSE(seen[0].url.hasQuery());
  EXPECT_FALSE(seen[0].url.hasFragment());
  const QUrlQuery query(seen[1].url);
  // Decoding the value gives back the caller's text, "&" included, so the service reads one "from"
  // value and no separate "device" parameter.
  EXPECT_EQ(query.queryItemValue(u"from"_s, QUrl::FullyDecoded), u"2026-03-01&device=all"_s);
  EXPECT_FALSE(query.hasQueryItem(u"device"_s));
  EXPECT_EQ(seen[1].url.toEncoded(), "https://api.test/v1/me/usage?from=2026-03-01%26device%3Dall");
}

}  // namespace
}  // namespace api
