// The service's answers about the signed-in account: the user, sign-in tokens and codes.
#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "core/json.h"

namespace core {

struct User {
  QString id;
  QString email;
  QString role;
  QString status;
  std::optional<QString> locale;
  std::optional<QString> privacyAcceptedVersion;
  // None when the service did not say: a third state beside true and false.
  std::optional<bool> hasPassword;

  bool operator==(const User&) const = default;
};

// The answer of every sign-in and of the token refresh. A refresh answer must carry
// a whole user too, though the refresh keeps only the two tokens.
struct AuthTokens {
  QString accessToken;
  qint64 expiresIn = 0;  // must be an integer; nothing acts on its value
  QString refreshToken;
  User user;

  bool operator==(const AuthTokens&) const = default;
};

// A short-lived code with which another device signs in to this account.
struct SignInCode {
  QString code;
  QDateTime expiresAt;

  bool operator==(const SignInCode&) const = default;
};

// The answer of deleting the account: any JSON object; only its arrival counts.
struct DeletionResult {
  bool operator==(const DeletionResult&) const = default;
};

void readJSON(json::Object& o, User& user);
void writeJSON(json::ObjectWriter& o, const User& user);
void readJSON(json::Object& o, AuthTokens& tokens);
void writeJSON(json::ObjectWriter& o, const AuthTokens& tokens);
void readJSON(json::Object& o, SignInCode& code);
void writeJSON(json::ObjectWriter& o, const SignInCode& code);
void readJSON(json::Object& o, DeletionResult& result);
void writeJSON(json::ObjectWriter& o, const DeletionResult& result);

}  // namespace core
