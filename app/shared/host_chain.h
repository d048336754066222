// Which API host a service request goes to, the failover between hosts and routes,
// and what a good answer tells about the client.
#pragma once

#include <functional>
#include <optional>
#include <stop_token>

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/defaults.h"
#include "shared/api_hosts.h"
#include "shared/http.h"

namespace shared {

// The API hosts and resolvers built into the application, in their order. The
// daemon carries the same values.
const QStringList& builtinHosts();
const QList<Resolver>& dohResolvers();

// Tries every host in order by the normal name resolution, then again through each
// resolver when allowed, and remembers the host of the last good answer. One chain
// serves many calls at once; it must outlive the calls it runs.
class HostChain {
 public:
  struct Setup {
    core::Defaults* defaults = nullptr;  // required
    Vault vault;                         // where the signed host list is kept
    ApiHosts::Keys keys = ApiHosts::keys();
    QStringList builtin = builtinHosts();
    QList<Resolver> resolvers = dohResolvers();
    std::optional<QString> appHeader;  // "X-Tolvo-App"; none: no such header
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
  };

  explicit HostChain(Setup setup);

  // The hosts to try at `now`: the last good host while under an hour old, the
  // signed list's hosts while it has not expired, then the built-in hosts; each host
  // once, compared without regard to case, in the spelling of its first place.
  [[nodiscard]] QStringList current(const QDateTime& now) const;

  // Sends `path` (beginning with "/") to each host in turn and returns the first
  // answer, whatever its status. A failure moves on only when isFailover() says so
  // and `stop` was not requested; after the last try, its error.
  QCoro::Task<Result> send(QString path, QByteArray method, std::optional<QByteArray> body,
                           HeaderFields headers, double timeout, bool doh, Transport transport,
                           std::stop_token stop = {}) const;

  // Whether the next host is to be tried after `error`. Timeouts and lost
  // connections count only for `idempotent` requests, which may safely arrive twice.
  static bool isFailover(const TransportError& error, bool idempotent);

  // After a good answer: the server's clock, the client's country and network while
  // no tunnel is up, the newest build on offer. Returns the announced host-list
  // version. Records nothing for a status other than 200 to 299 or 304.
  static std::optional<qint64> note(const Response& response, bool tunnelDown,
                                    const QString& interface, const QDateTime& now,
                                    core::Defaults& defaults);

  // An HTTP date such as "Sun, 06 Nov 1994 08:49:37 GMT"; none for any other form.
  static std::optional<QDateTime> httpDate(QStringView text);

 private:
  Setup setup_;
};

// The service's view of the client's network, kept per interface kind.
namespace ClientNetwork {

// "other", or "AS" and 1 to 10 ASCII digits.
bool valid(QStringView text);
// The identifier stored for the interface kind ("wifi", "cellular", "other").
std::optional<QString> value(const QString& interface, const core::Defaults& defaults);

}  // namespace ClientNetwork

}  // namespace shared
