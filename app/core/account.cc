#include "core/account.h"

namespace core {

void readJSON(json::Object& o, User& u) {
  o.field("id", u.id)
      .field("email", u.email)
      .field("role", u.role)
      .field("status", u.status)
      .field("locale", u.locale)
      .field("privacyAcceptedVersion", u.privacyAcceptedVersion)
      .field("hasPassword", u.hasPassword);
}

void writeJSON(json::ObjectWriter& o, const User& u) {
  o.field("id", u.id)
      .field("email", u.email)
      .field("role", u.role)
      .field("status", u.status)
      .field("locale", u.locale)
      .field("privacyAcceptedVersion", u.privacyAcceptedVersion)
      .field("hasPassword", u.hasPassword);
}

void readJSON(json::Object& o, AuthTokens& t) {
  o.field("accessToken", t.accessToken)
      .field("expiresIn", t.expiresIn)
      .field("refreshToken", t.refreshToken)
      .field("user", t.user);
}

void writeJSON(json::ObjectWriter& o, const AuthTokens& t) {
  o.field("accessToken", t.accessToken)
      .field("expiresIn", t.expiresIn)
      .field("refreshToken", t.refreshToken)
      .field("user", t.user);
}

void readJSON(json::Object& o, SignInCode& c) {
  o.field("code", c.code).field("expiresAt", c.expiresAt);
}

void writeJSON(json::ObjectWriter& o, const SignInCode& c) {
  o.field("code", c.code).field("expiresAt", c.expiresAt);
}

// Nothing to read: decoding still insists on an object.
void readJSON(json::Object&, DeletionResult&) {}

void writeJSON(json::ObjectWriter&, const DeletionResult&) {}

}  // namespace core
