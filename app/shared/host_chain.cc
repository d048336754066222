#include "shared/host_chain.h"

#include <QSet>

#include "core/keys.h"

namespace shared {
namespace {

constexpr qint64 kLastGoodFreshSeconds = 3600;

bool isGood(int status) { return (status >= 200 && status <= 299) || status == 304; }

// An optional sign and decimal digits within 64 signed bits.
std::optional<qint64> wholeNumber(const QByteArray& text) {
  if (text.isEmpty()) return std::nullopt;
  const qsizetype start = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (start == text.size()) return std::nullopt;
  for (qsizetype i = start; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  bool ok = false;
  const qint64 value = text.toLongLong(&ok);
  if (!ok) return std::nullopt;
  return value;
}

bool isAsciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// Exactly `count` ASCII digits at `at`, as a number.
std::optional<int> digits(QStringView text, qsizetype at, qsizetype count) {
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (qsizetype i = at; i < at + count; ++i) {
    if (!isAsciiDigit(text[i])) return std::nullopt;
    value = value * 10 + (text[i].unicode() - u'0');
  }
  return value;
}

}  // namespace

const QStringList& builtinHosts() {
  static const QStringList hosts = {QStringLiteral("api.tolvovpn.com"),
                                    QStringLiteral("api.tolvovpn.net"),
                                    QStringLiteral("api.tolvo.app")};
  return hosts;
}

const QList<Resolver>& dohResolvers() {
  static const QList<Resolver> resolvers = [] {
    QList<Resolver> out;
    for (const QString& address : {QStringLiteral("1.1.1.1"), QStringLiteral("9.9.9.9")}) {
      out.append({QStringLiteral("https://") + address + QStringLiteral("/dns-query"), address});
    }
    return out;
  }();
  return resolvers;
}

HostChain::HostChain(Setup setup) : setup_(std::move(setup)) {}

QStringList HostChain::current(const QDateTime& now) const {
  const auto list = ApiHosts::stored(setup_.vault, setup_.keys);
  QStringList listed;
  if (list) {
    // A signed host becomes part of a URL: only plain host names may.
    for (const auto& h : list->hosts) {
      if (isHostName(h.host)) listed.append(h.host);
    }
  }

  QSet<QString> known;
  for (const QString& h : setup_.builtin) known.insert(h.toLower());
  for (const QString& h : listed) known.insert(h.toLower());

  QStringList order;
  const auto last = setup_.defaults->get(core::keys::lastGoodHost);
  const auto lastAt = setup_.defaults->get(core::keys::lastGoodHostAt);
  // A date in the future counts as fresh.
  if (last && known.contains(last->toLower()) && lastAt &&
      lastAt->secsTo(now) < kLastGoodFreshSeconds) {
    order.append(*last);
  }
  if (list && list->expiresAt > now) order.append(listed);
  order.append(setup_.builtin);

  QStringList unique;
  QSet<QString> seen;
  for (const QString& h : order) {
    const QString lower = h.toLower();
    if (seen.contains(lower)) continue;
    seen.insert(lower);
    unique.append(h);
  }
  return unique;
}

QCoro::Task<Result> HostChain::send(QString path, QByteArray method, std::optional<QByteArray> body,
                                    HeaderFields headers, double timeout, bool doh,
                                    Transport transport, std::stop_token stop) const {
  const QStringList hosts = current(setup_.clock());
  TransportError last = TransportError::url(UrlCode::CannotFindHost, QStringLiteral("no host"));

  // The direct route first, then one route per resolver.
  QList<std::optional<Resolver>> routes = {std::nullopt};
  if (doh) {
    for (const Resolver& r : setup_.resolvers) routes.append(r);
  }

  HeaderFields fields = headers;
  if (setup_.appHeader) {
    const QByteArray name = "X-Tolvo-App";
    fields.removeIf([&](const auto& f) { return f.first.compare(name, Qt::CaseInsensitive) == 0; });
    fields.append({name, setup_.appHeader->toUtf8()});
  }
  const bool idempotent = method == "GET";

  for (const auto& route : routes) {
    for (const QString& host : hosts) {
      Request request;
      request.url = QUrl(QStringLiteral("https://") + host + path, QUrl::StrictMode);
      request.method = method;
      request.body = body;
      request.headers = fields;
      request.timeout = timeout;
      request.resolver = route;

      // A host that does not stay the URL's host would send the request elsewhere:
      // skip it like an unreachable one.
      if (!request.url.isValid() || request.url.host().compare(host, Qt::CaseInsensitive) != 0) {
        last = TransportError::url(UrlCode::BadURL, host);
        continue;
      }
      Result result = co_await transport(request);
      if (result) {
        if (isGood(result->response.status)) {
          setup_.defaults->set(core::keys::lastGoodHost, host);
          setup_.defaults->set(core::keys::lastGoodHostAt, setup_.clock());
        }
        co_return result;
      }
      if (!isFailover(result.error(), idempotent) || stop.stop_requested()) co_return result;
      last = std::move(result.error());
    }
  }
  co_return std::unexpected(std::move(last));
}

bool HostChain::isFailover(const TransportError& error, bool idempotent) {
  if (!error.code) return false;
  switch (*error.code) {
    case UrlCode::TimedOut:
    case UrlCode::NetworkConnectionLost:
      return idempotent;
    case UrlCode::CannotFindHost:
    case UrlCode::CannotConnectToHost:
    case UrlCode::DNSLookupFailed:
    case UrlCode::SecureConnectionFailed:
    case UrlCode::ServerCertificateUntrusted:
    case UrlCode::ServerCertificateHasBadDate:
    case UrlCode::ServerCertificateNotYetValid:
    case UrlCode::CannotLoadFromNetwork:
      return true;
    case UrlCode::BadURL:
    case UrlCode::Cancelled:
    case UrlCode::Other:
      return false;
  }
  return false;
}

std::optional<qint64> HostChain::note(const Response& response, bool tunnelDown,
                                      const QString& interface, const QDateTime& now,
                                      core::Defaults& defaults) {
  if (!isGood(response.status)) return std::nullopt;

  std::optional<QDateTime> serverTime;
  if (const auto date = response.header("Date")) serverTime = httpDate(QString::fromLatin1(*date));
  defaults.set(core::keys::lastSyncAt, serverTime.value_or(now));

  // With a tunnel up the service sees the server's network, not the device's.
  if (tunnelDown) {
    if (const auto country = response.header("X-Client-Country")) {
      const QByteArray upper = country->toUpper();
      if (upper.size() == 2 && upper[0] >= 'A' && upper[0] <= 'Z' && upper[1] >= 'A' &&
          upper[1] <= 'Z') {
        defaults.set(core::keys::clientCountry, QString::fromLatin1(upper));
        defaults.set(core::keys::clientCountryAt, now);
      }
    }
    if (const auto network = response.header("X-Client-Network")) {
      const QString text = QString::fromLatin1(*network);
      if (ClientNetwork::valid(text)) {
        defaults.set(core::keys::clientNetwork(interface), text);
        defaults.set(core::keys::clientNetworkAt(interface), now);
      }
    }
  }

  if (const auto update = response.header("X-App-Update-Version")) {
    const auto build = wholeNumber(*update);
    const qint64 seen = defaults.value(core::keys::appUpdateSeen);
    if (build && *build > seen) defaults.set(core::keys::appUpdateSeen, *build);
  }

  if (const auto version = response.header("X-Api-Hosts-Version")) return wholeNumber(*version);
  return std::nullopt;
}

std::optional<QDateTime> HostChain::httpDate(QStringView text) {
  // "EEE, dd MMM yyyy HH:mm:ss zzz" in English: "Sun, 06 Nov 1994 08:49:37 GMT".
  static const QStringList days = {
      QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"), QStringLiteral("Thu"),
      QStringLiteral("Fri"), QStringLiteral("Sat"), QStringLiteral("Sun")};
  static const QStringList months = {
      QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
      QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
      QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
  if (text.size() != 29) return std::nullopt;
  if (!days.contains(text.mid(0, 3)) || text.mid(3, 2) != u", " || text[7] != u' ' ||
      text[11] != u' ' || text[16] != u' ' || text[19] != u':' || text[22] != u':' ||
      text.mid(25) != u" GMT") {
    return std::nullopt;
  }
  const qsizetype month = months.indexOf(text.mid(8, 3));
  const auto day = digits(text, 5, 2);
  const auto year = digits(text, 12, 4);
  const auto hour = digits(text, 17, 2);
  const auto minute = digits(text, 20, 2);
  const auto second = digits(text, 23, 2);
  if (month < 0 || !day || !year || !hour || !minute || !second) return std::nullopt;
  const QDate date(*year, static_cast<int>(month) + 1, *day);
  const QTime time(*hour, *minute, *second);
  if (!date.isValid() || !time.isValid()) return std::nullopt;
  return QDateTime(date, time, Qt::UTC);
}

namespace ClientNetwork {

bool valid(QStringView text) {
  if (text == u"other") return true;
  if (text.size() < 3 || text.size() > 12 || !text.startsWith(u"AS")) return false;
  for (qsizetype i = 2; i < text.size(); ++i) {
    if (!isAsciiDigit(text[i])) return false;
  }
  return true;
}

std::optional<QString> value(const QString& interface, const core::Defaults& defaults) {
  return defaults.get(core::keys::clientNetwork(interface));
}

}  // namespace ClientNetwork

}  // namespace shared
