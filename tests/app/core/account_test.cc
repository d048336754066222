// Account records: the user, the sign-in tokens with their nested user, sign-in codes
// and the deletion answer.
#include "core/account.h"

#include <gtest/gtest.h>

#include "app/core/record_checks.h"

namespace core {
namespace {

using namespace Qt::StringLiterals;
using records::Json;

Json tokens() { return records::fixture("app/records/auth-tokens.json"); }

TEST(AuthTokens, MembersOfASignInAnswer) {
  records::checkMembers<AuthTokens>(
      tokens(),
      {.required = {"/accessToken", "/expiresIn", "/refreshToken", "/user", "/user/id",
                    "/user/email", "/user/role", "/user/status"},
       .optional = {"/user/locale", "/user/privacyAcceptedVersion", "/user/hasPassword"}});
  const auto t = records::decode<AuthTokens>(tokens());
  ASSERT_TRUE(t);
  EXPECT_EQ(t->accessToken, u"at.eyJzdWIiOiJ1LTEifQ"_s);
  EXPECT_EQ(t->expiresIn, 3600);
  EXPECT_EQ(t->refreshToken, u"rt.c2VjcmV0"_s);
  EXPECT_EQ(t->user.email, u"user@example.com"_s);
  EXPECT_EQ(t->user.hasPassword, false);
}

TEST(User, UnsaidFieldsStayUnsaid) {
  Json user = tokens()["user"];
  user["locale"] = nullptr;
  user.erase("hasPassword");
  const auto u = records::decode<User>(user);
  ASSERT_TRUE(u) << u.error().text().toStdString();
  EXPECT_EQ(u->locale, std::nullopt);
  EXPECT_EQ(u->hasPassword, std::nullopt) << "not false";
  EXPECT_EQ(*JSONEncoder::api().encode(*u),
            R"({"id":"u-1","email":"user@example.com","role":"user","status":"active",)"
            R"("privacyAcceptedVersion":"2026-01"})");
  EXPECT_EQ(records::decode<User>(records::encode(*u)), *u);
}

TEST(AuthTokens, AnswersThatFailAsAWhole) {
  struct Case {
    const char* name;
    Json (*change)(Json);
    const char* error;
  } cases[] = {
      {"a refresh answer without a user",
       [](Json d) {
         d.erase("user");
         return d;
       },
       "user: missing"},
      {"expiresIn as text",
       [](Json d) {
         d["expiresIn"] = "3600";
         return d;
       },
       "expiresIn: want an integer, found a text"},
      {"expiresIn with a fraction",
       [](Json d) {
         d["expiresIn"] = 3600.5;
         return d;
       },
       "expiresIn: want an integer, found 3600.5"},
      {"hasPassword as text",
       [](Json d) {
         d["user"]["hasPassword"] = "yes";
         return d;
       },
       "user.hasPassword: want a Boolean, found a text"},
  };
  for (const auto& c : cases) {
    const auto r = records::decode<AuthTokens>(c.change(tokens()));
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error().text(), QString::fromUtf8(c.error)) << c.name;
  }
}

TEST(SignInCode, MembersAndDates) {
  const Json code = records::fixture("app/records/sign-in-code.json");
  records::checkMembers<SignInCode>(code, {.required = {"/code", "/expiresAt"}});
  records::checkDates<SignInCode>(code, {"/expiresAt"});
  EXPECT_EQ(records::decode<SignInCode>(code),
            (SignInCode{u"K7Q-93X"_s, QDateTime(QDate(2026, 3, 1), QTime(10, 25, 30), Qt::UTC)}));
}

TEST(DeletionResult, AnyObjectButNothingElse) {
  struct Case {
    const char* text;
    const char* error;  // nullptr: decodes
  } cases[] = {
      {"{}", nullptr},
      {R"({"deleted": true, "at": "2026-03-01T10:00:00Z"})", nullptr},
      {"[]", "want an object, found a list"},
      {"null", "want an object, found null"},
      {"", "not valid JSON"},
  };
  for (const auto& c : cases) {
    const auto r = JSONDecoder::api().decode<DeletionResult>(QByteArray(c.text));
    if (c.error == nullptr) {
      EXPECT_TRUE(r) << c.text;
    } else {
      ASSERT_FALSE(r) << c.text;
      EXPECT_EQ(r.error().text(), QString::fromUtf8(c.error)) << c.text;
    }
  }
  EXPECT_EQ(*JSONEncoder::api().encode(DeletionResult{}), "{}");
}

}  // namespace
}  // namespace core
