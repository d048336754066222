#include "core/account.h"

namespace core {
namespace {

// Each record's members in field order, read and written alike.

template <typename Object, typename Record>
void userFields(Object& o, Record& u) {
  o.field("id", u.id)
      .field("email", u.email)
      .field("role", u.role)
      .field("status", u.status)
      .field("locale", u.locale)
      .field("privacyAcceptedVersion", u.privacyAcceptedVersion)
      .field("hasPassword", u.hasPassword);
}

template <typename Object, typename Record>
void tokenFields(Object& o, Record& t) {
  o.field("accessToken", t.accessToken)
      .field("expiresIn", t.expiresIn)
      .field("refreshToken", t.refreshToken)
      .field("user", t.user);
}

template <typename Object, typename Record>
void codeFields(Object& o, Record& c) {
  o.field("code", c.code).field("expiresAt", c.expiresAt);
}

}  // namespace

void readJSON(json::Object& o, User& u) { userFields(o, u); }
void writeJSON(json::ObjectWriter& o, const User& u) { userFields(o, u); }
void readJSON(json::Object& o, AuthTokens& t) { tokenFields(o, t); }
void writeJSON(json::ObjectWriter& o, const AuthTokens& t) { tokenFields(o, t); }
void readJSON(json::Object& o, SignInCode& c) { codeFields(o, c); }
void writeJSON(json::ObjectWriter& o, const SignInCode& c) { codeFields(o, c); }

// Nothing to read: decoding still insists on an object.
void readJSON(json::Object&, DeletionResult&) {}
void writeJSON(json::ObjectWriter&, const DeletionResult&) {}

}  // namespace core
