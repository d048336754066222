// The application's one client of the service's HTTPS API: the request pipeline
// through the host chain, bearer tokens from the vault and their shared renewal.
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include "core/account.h"
#include "core/defaults.h"
#include "shared/connection_report.h"
#include "shared/host_chain.h"
#include "shared/http.h"
#include "shared/secret_store.h"

namespace core {

class RefreshFlight;

// A failed request as callers see it: the service's error code or one of the
// client's own ("NETWORK", "INTERNAL", "SESSION_REVOKED"), and the wait the
// answer asked for. The HTTP status is not kept: callers decide by the code.
struct APIError {
  QString code;
  std::optional<qint64> retryAfter;

  bool operator==(const APIError&) const = default;
};

// The client's own error codes and the service's codes it reacts to.
namespace APICode {
inline const QString Network = QStringLiteral("NETWORK");
inline const QString Internal = QStringLiteral("INTERNAL");
inline const QString Unauthenticated = QStringLiteral("UNAUTHENTICATED");
inline const QString SessionRevoked = QStringLiteral("SESSION_REVOKED");
inline const QString AccountBlocked = QStringLiteral("ACCOUNT_BLOCKED");
}  // namespace APICode

// The vault keys of the two tokens, each holding the token's UTF-8 text.
inline const QString kAccessTokenKey = QStringLiteral("access-token");
inline const QString kRefreshTokenKey = QStringLiteral("refresh-token");

// A monotonic clock that keeps counting while the machine sleeps.
std::chrono::nanoseconds bootClock();

// The single client of the service. Lives on the UI thread with every callback;
// only the host chain and the transport work elsewhere. Several requests may be in
// flight at once; they share the vault's tokens and at most one token renewal.
class API final : public QObject {
  Q_OBJECT

 public:
  // Sends one request through the host chain: path, method, body, headers, the
  // per-exchange timeout and whether the DNS-over-HTTPS road may be used.
  using Send = std::function<QCoro::Task<shared::Result>(
      QString path, QByteArray method, std::optional<QByteArray> body, shared::HeaderFields headers,
      double timeout, bool doh)>;

  struct Setup {
    Send send;                             // required
    shared::SecretStore* vault = nullptr;  // required; holds the two tokens
    core::Defaults* defaults = nullptr;  // where a good answer's facts go; required with onSuccess
    // Counts while the machine sleeps: bounds the renewal's 45 seconds.
    std::function<std::chrono::nanoseconds()> clock = bootClock;
    // Waits between renewal attempts; by default measured on `clock`.
    std::function<QCoro::Task<>(std::chrono::milliseconds)> sleep;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
  };

  // Every request through `chain`, each exchange performed by `transport` (the
  // application passes shared::httpTransport). Both must outlive the client.
  static Send through(const shared::HostChain& chain, shared::Transport transport);

  explicit API(Setup setup, QObject* parent = nullptr);

  using Reply = std::expected<shared::Answer, APIError>;
  using Done = std::expected<void, APIError>;

  // Set by the application model right after creation; it owns what they capture.
  std::function<void()> onSessionRevoked;
  std::function<void()> onBlocked;
  std::function<bool()> tunnelDown = [] { return true; };
  std::function<QString()> interfaceType = [] { return QStringLiteral("other"); };
  std::function<void(std::optional<qint64>)> onSuccess;
  std::function<bool()> mayIdentify = [] { return true; };
  std::function<bool()> mayRefresh = [] { return true; };

  // Entity tag of the last location list; the location endpoint's.
  std::optional<QString> locationsETag;

  // The one way to the service. `auth`: the request identifies the user and
  // carries the bearer token. Succeeds for status 200 to 299 and 304. A GET that
  // gets no answer is sent once more; an "UNAUTHENTICATED" answer to an `auth`
  // request renews the tokens once and repeats it. Endpoints leave `retried` and
  // `resent` false.
  QCoro::Task<Reply> raw(QByteArray method, QString path, std::optional<QByteArray> body, bool auth,
                         double timeout, shared::HeaderFields headers = {}, bool retried = false,
                         bool resent = false);

  // Renews both tokens; every caller during a renewal shares its outcome.
  QCoro::Task<Done> refresh();

  // Uploads connection reports in the order given; the answer's body is ignored.
  QCoro::Task<Done> sendReports(QList<shared::ConnectionReport> reports);

  // Seconds from a "Retry-After" value: a signed integer as written (surrounding
  // blanks ignored), or the whole seconds, rounded up, until an HTTP date (0 once
  // past); none for anything else.
  static std::optional<qint64> retryAfter(QStringView value, const QDateTime& now);

 private:
  QCoro::Task<Done> renew();
  void store(const AuthTokens& tokens);

  Setup setup_;
  std::shared_ptr<RefreshFlight> refreshing_;  // the renewal in flight, if any
};

}  // namespace core
