// Sign-in, sign-in codes for other devices, passwords and sign-out.
#include <QMap>
#include <QPointer>

#include "api/api.h"
#include "api/api_endpoint.h"

namespace api {

using core::AuthTokens;
using core::SignInCode;
using core::User;

using endpoint::kTimeout;

namespace {

// Sign-in bodies: a JSON object of texts; key order carries no meaning.
using TextBody = QMap<QString, QString>;

// The service writes its e-mails in Persian or English only.
QString localeOf(const QString& lang) {
  return lang == u"fa" ? QStringLiteral("fa") : QStringLiteral("en");
}

}  // namespace

QCoro::Task<API::Done> API::otpRequest(QString email, QString purpose) {
  const QString lang = setup_.lang();
  const auto text = endpoint::body(TextBody{{QStringLiteral("email"), email},
                                            {QStringLiteral("purpose"), purpose},
                                            {QStringLiteral("locale"), localeOf(lang)},
                                            {QStringLiteral("lang"), lang}});
  if (!text) co_return std::unexpected(text.error());
  const auto reply =
      co_await raw("POST", QStringLiteral("/v1/auth/otp/request"), *text, false, kTimeout);
  if (!reply) co_return std::unexpected(reply.error());
  co_return Done{};
}

QCoro::Task<API::Outcome<User>> API::otpVerify(QString email, QString code,
                                               QString privacyVersion) {
  const auto text =
      endpoint::body(TextBody{{QStringLiteral("email"), email},
                              {QStringLiteral("code"), code},
                              {QStringLiteral("platform"), core::kPlatform},
                              {QStringLiteral("appVersion"), setup_.appVersion},
                              {QStringLiteral("locale"), localeOf(setup_.lang())},
                              {QStringLiteral("privacyAcceptedVersion"), privacyVersion}});
  if (!text) co_return std::unexpected(text.error());
  const QPointer<API> self(this);
  const auto reply =
      co_await raw("POST", QStringLiteral("/v1/auth/otp/verify"), *text, false, kTimeout);
  if (!reply) co_return std::unexpected(reply.error());
  if (!self) co_return std::unexpected(APIError{APICode::Network, std::nullopt});
  const auto tokens = endpoint::decoded<AuthTokens>(reply->body);
  if (!tokens) co_return std::unexpected(tokens.error());
  store(*tokens);
  co_return tokens->user;
}

QCoro::Task<API::Outcome<User>> API::passwordSignIn(QString email, QString password,
                                                    QString privacyVersion) {
  const QString lang = setup_.lang();
  const auto text =
      endpoint::body(TextBody{{QStringLiteral("email"), email},
                              {QStringLiteral("password"), password},
                              {QStringLiteral("platform"), core::kPlatform},
                              {QStringLiteral("appVersion"), setup_.appVersion},
                              {QStringLiteral("locale"), localeOf(lang)},
                              {QStringLiteral("lang"), lang},
                              {QStringLiteral("privacyAcceptedVersion"), privacyVersion}});
  if (!text) co_return std::unexpected(text.error());
  const QPointer<API> self(this);
  const auto reply =
      co_await raw("POST", QStringLiteral("/v1/auth/password"), *text, false, kTimeout);
  if (!reply) co_return std::unexpected(reply.error());
  if (!self) co_return std::unexpected(APIError{APICode::Network, std::nullopt});
  const auto tokens = endpoint::decoded<AuthTokens>(reply->body);
  if (!tokens) co_return std::unexpected(tokens.error());
  store(*tokens);
  co_return tokens->user;
}

QCoro::Task<API::Outcome<SignInCode>> API::signInCode() {
  const auto text = endpoint::body(TextBody{{QStringLiteral("lang"), setup_.lang()}});
  if (!text) co_return std::unexpected(text.error());
  const auto reply =
      co_await raw("POST", QStringLiteral("/v1/me/sign-in-code"), *text, true, kTimeout);
  if (!reply) co_return std::unexpected(reply.error());
  co_return endpoint::decoded<SignInCode>(reply->body);
}

QCoro::Task<API::Outcome<User>> API::setPassword(QString code, QString password) {
  const auto text = endpoint::body(TextBody{{QStringLiteral("code"), code},
                                            {QStringLiteral("password"), password},
                                            {QStringLiteral("lang"), setup_.lang()}});
  if (!text) co_return std::unexpected(text.error());
  const auto reply = co_await raw("PUT", QStringLiteral("/v1/me/password"), *text, true, kTimeout);
  if (!reply) co_return std::unexpected(reply.error());
  co_return endpoint::decoded<User>(reply->body);
}

QCoro::Task<API::Done> API::logout() {
  const auto reply =
      co_await raw("POST", QStringLiteral("/v1/auth/logout"), std::nullopt, true, kTimeout);
  if (!reply) co_return std::unexpected(reply.error());
  co_return Done{};
}

}  // namespace api
