// The signed API host list: its records, the signature check and the kept copy.
#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include "core/defaults.h"
#include "core/json.h"

namespace shared {

// The verified payload of the signed host list, in its own JSON form.
struct ApiHostsPayload {
  struct Host {
    QString host;
    bool operator==(const Host&) const = default;
  };

  qint64 v = 0;  // a higher number is newer
  QDateTime issuedAt;
  QDateTime expiresAt;
  QList<Host> hosts;  // in order of preference

  bool operator==(const ApiHostsPayload&) const = default;
};

// The service's answer to GET "/v1/api-hosts": the payload's JSON as base64url text,
// an Ed25519 signature over exactly that text, and the id of the key that made it.
struct ApiHostsEnvelope {
  QString payload;
  QString signature;
  QString keyId;

  bool operator==(const ApiHostsEnvelope&) const = default;
};

void readJSON(core::json::Object& o, ApiHostsPayload::Host& h);
void writeJSON(core::json::ObjectWriter& o, const ApiHostsPayload::Host& h);
void readJSON(core::json::Object& o, ApiHostsPayload& p);
void writeJSON(core::json::ObjectWriter& o, const ApiHostsPayload& p);
void readJSON(core::json::Object& o, ApiHostsEnvelope& e);
void writeJSON(core::json::ObjectWriter& o, const ApiHostsEnvelope& e);

// Base64url with or without "=" padding; none for any character outside the alphabet.
std::optional<QByteArray> fromBase64Url(QStringView text);

// Whether a host from a signed list may be used: letters, digits, "." and "-" only,
// 1 to 253 characters. Anything else could change what the request URL means.
bool isHostName(QStringView host);

// The secret store as the host list uses it: the application hands in its vault.
struct Vault {
  // The bytes under a key; none when absent or unreadable.
  std::function<std::optional<QByteArray>(const QString& key)> get;
  // Stores bytes under a key; true when the store accepted them.
  std::function<bool(const QString& key, const QByteArray& value)> set;
};

// Acceptance, storage and reading back of the signed host list. Stateless: every
// read of the kept list reads the vault and checks the signature again, so a copy
// that no longer verifies (a key retired from the application) reads as no list.
namespace ApiHosts {

using Keys = QMap<QString, QByteArray>;  // key id to raw Ed25519 public key bytes

// The vault key of the last accepted envelope (its payload goes under keys::apiHosts).
inline constexpr char16_t kVaultKey[] = u"api-hosts-envelope";

// The built-in public keys by key id, as unpadded base64url text. They must match
// the service's signing keys.
const QMap<QString, QString>& pinned();
// `pinned` decoded; an entry that does not decode is left out.
const Keys& keys();

// The payload when the signature verifies under the envelope's key id; checks
// neither expiry, version nor hosts.
std::optional<ApiHostsPayload> verify(const ApiHostsEnvelope& envelope, const Keys& keys);

// Keeps the envelope when it verifies, has not expired at `now`, lists a host, and
// is newer than the kept list (a higher version, or the same version issued later).
// True when it was kept.
bool offer(const ApiHostsEnvelope& envelope, const QDateTime& now, const Keys& keys,
           const Vault& vault, core::Defaults& defaults);

// The kept list, verified again with `keys`; none when absent or no longer valid.
std::optional<ApiHostsPayload> stored(const Vault& vault, const Keys& keys = ApiHosts::keys());

}  // namespace ApiHosts

}  // namespace shared
