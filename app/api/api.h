// The application's one client of the service's HTTPS API: the request pipeline
// through the host chain, bearer tokens from the vault and their shared renewal, and
// every endpoint the application calls.
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include "core/account.h"
#include "core/app_update.h"
#include "core/broadcast.h"
#include "core/bundle_info.h"
#include "core/connect_result.h"
#include "core/defaults.h"
#include "core/device.h"
#include "core/entitlement.h"
#include "core/location.h"
#include "core/shield.h"
#include "core/usage_report.h"
#include "core/waits.h"
#include "shared/api_hosts.h"
#include "shared/connection_report.h"
#include "shared/direct_routes.h"
#include "shared/host_chain.h"
#include "shared/http.h"
#include "shared/secret_store.h"

namespace api {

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
// flight at once; they share the vault's tokens and at most one token renewal. The
// client may go while requests are in flight: each then ends with "NETWORK" without
// touching it, and its default pauses end at once.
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
    // Where a good answer's facts go (with onSuccess), the client's country comes
    // from (connect) and the direct-route list's tag is kept. Required.
    core::Defaults* defaults = nullptr;
    // Counts while the machine sleeps: bounds the renewal's 45 seconds.
    std::function<std::chrono::nanoseconds()> clock = bootClock;
    // Waits between renewal attempts; by default measured on `clock` and ended when
    // the client goes.
    std::function<QCoro::Task<>(std::chrono::milliseconds)> sleep;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    // The interface language, read when a sign-in request is built. Required: the
    // composition hands in the language store's reading.
    std::function<QString()> lang;
    // The version the sign-ins report.
    QString appVersion = core::AppInfo::version();
    // The kept direct-route list; none: shared::DirectRoutes::fileURL().
    std::optional<QString> directRoutesFile;
  };

  // Every request through `chain`, each exchange performed by `transport` (the
  // application passes shared::httpTransport). Both must outlive the client.
  static Send through(const shared::HostChain& chain, shared::Transport transport);

  explicit API(Setup setup, QObject* parent = nullptr);

  template <typename T>
  using Outcome = std::expected<T, APIError>;
  using Reply = Outcome<shared::Answer>;
  using Done = Outcome<void>;

  // The connect answer: the application's view of it and the body exactly as it
  // came, which is what is kept and handed to the daemon.
  struct Connection {
    core::ConnectResult result;
    QByteArray body;
  };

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

  // ---- Endpoints ----
  // Each builds one request, sends it through raw() and decodes the answer. An
  // answer that does not decode as the expected record fails with "INTERNAL"; every
  // error of raw() arrives unchanged. Values put into a path or a query are
  // percent-encoded, so that no value can change which resource is addressed.

  // Sign-in. The two sign-ins go out without identification and keep the tokens
  // they receive in the vault; the vault is left alone on any failure.
  QCoro::Task<Done> otpRequest(QString email, QString purpose);
  QCoro::Task<Outcome<core::User>> otpVerify(QString email, QString code, QString privacyVersion);
  QCoro::Task<Outcome<core::User>> passwordSignIn(QString email, QString password,
                                                  QString privacyVersion);
  // A code with which another device signs in; not kept.
  QCoro::Task<Outcome<core::SignInCode>> signInCode();
  QCoro::Task<Outcome<core::User>> setPassword(QString code, QString password);
  // Tells the service only: removing the tokens is the caller's work.
  QCoro::Task<Done> logout();

  // The account and its devices. `patchMe` and `swapDevice` send the caller's
  // object unchanged. A device id that cannot be one path segment ("", "." or "..")
  // fails with "INTERNAL" before anything is sent.
  QCoro::Task<Outcome<core::User>> me();
  QCoro::Task<Outcome<core::User>> patchMe(QJsonObject fields);
  QCoro::Task<Outcome<core::DeletionResult>> deleteMe(QString code);
  QCoro::Task<Outcome<core::Entitlement>> entitlement();
  QCoro::Task<Outcome<core::UsageReport>> usage(std::optional<QString> from = std::nullopt);
  QCoro::Task<Outcome<core::DeviceList>> devices();
  QCoro::Task<Outcome<core::RegisteredDevice>> swapDevice(QString deviceID,
                                                          QJsonObject description);
  QCoro::Task<Done> deleteDevice(QString deviceID);
  QCoro::Task<Outcome<core::ConnectToken>> reissueConnectToken(QString deviceID);

  // Locations, connection and content.

  // The location list; none for a 304 (asked with the last tag when `conditional`)
  // or a JSON null. The answer's tag is kept only once its list has decoded.
  QCoro::Task<Outcome<std::optional<core::LocationList>>> locations(bool conditional);
  // Credentials for one location and kind ("normal" or "stealth").
  QCoro::Task<Outcome<Connection>> connect(QString deviceID, QString locationID, QString kind);
  // The service's direct-route list when it sends one (200) that decodes and passes
  // the checks the daemon applies; none otherwise, never an error of its own. Asks
  // with the kept list's tag. Keeping the list is the caller's work.
  QCoro::Task<Outcome<std::optional<shared::DirectRoutes>>> directRoutes();
  // The signed host list as it came; the caller checks its signature.
  QCoro::Task<Outcome<shared::ApiHostsEnvelope>> apiHosts();
  // Every notice in the service's order, unfiltered.
  QCoro::Task<Outcome<QList<core::Broadcast>>> broadcasts();
  QCoro::Task<Outcome<core::AppUpdate>> appUpdate(QString channel, qint64 build,
                                                  std::optional<qint64> v = std::nullopt);
  QCoro::Task<Outcome<core::ShieldSettings>> shield();
  // Switches one category, acknowledges a defaults version, both or neither ("{}").
  QCoro::Task<Outcome<core::ShieldSettings>> patchShield(std::optional<QString> category, bool on,
                                                         std::optional<qint64> defaultsAck);
  // `note` is sent only when it holds text.
  QCoro::Task<Done> reportBlock(QString domain, std::optional<QString> note = std::nullopt);

  // Seconds from a "Retry-After" value: a signed integer as written (surrounding
  // blanks ignored), or the whole seconds, rounded up, until an HTTP date (0 once
  // past); none for anything else.
  static std::optional<qint64> retryAfter(QStringView value, const QDateTime& now);

 private:
  QCoro::Task<Done> renew();
  void store(const core::AuthTokens& tokens);

  Setup setup_;
  std::shared_ptr<RefreshFlight> refreshing_;  // the renewal in flight, if any
  // The default pauses; a child, so that they end after the client's QPointers read null.
  core::Waits* waits_;
};

}  // namespace api
