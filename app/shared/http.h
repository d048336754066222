// One HTTP exchange as the host chain sees it: request, answer, and transport errors.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <utility>

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

namespace shared {

// Kinds of transport failure, named as the platform's URL loading names them; the
// host chain decides on failover by them.
enum class UrlCode {
  BadURL,
  TimedOut,
  NetworkConnectionLost,
  CannotFindHost,
  CannotConnectToHost,
  DNSLookupFailed,
  SecureConnectionFailed,
  ServerCertificateUntrusted,
  ServerCertificateHasBadDate,
  ServerCertificateNotYetValid,
  CannotLoadFromNetwork,
  Cancelled,
  Other,
};

// A failed exchange. Without a code the failure did not come from URL loading at
// all (a transport of the caller's own), and the host chain never fails over on it.
struct TransportError {
  std::optional<UrlCode> code;
  QString text;

  static TransportError url(UrlCode code, QString text = {}) { return {code, std::move(text)}; }
  bool operator==(const TransportError&) const = default;
};

// A public DNS-over-HTTPS resolver, itself addressed by IP so that reaching it needs
// no name lookup.
struct Resolver {
  QString url;      // "https://" + address + "/dns-query"
  QString address;  // dotted IPv4
  bool operator==(const Resolver&) const = default;
};

using HeaderFields = QList<std::pair<QByteArray, QByteArray>>;

// The first value of a field by name, without regard to case.
std::optional<QByteArray> headerField(const HeaderFields& fields, QByteArrayView name);

struct Request {
  QUrl url;
  QByteArray method = "GET";
  std::optional<QByteArray> body;
  HeaderFields headers;  // in order, one entry per field
  double timeout = 60;   // seconds for the whole exchange
  // When set, the request's host names are looked up through this resolver only;
  // the request and TLS still name the host itself.
  std::optional<Resolver> resolver;
};

struct Response {
  int status = 0;
  HeaderFields headers;

  [[nodiscard]] std::optional<QByteArray> header(QByteArrayView name) const {
    return headerField(headers, name);
  }
};

struct Answer {
  QByteArray body;
  Response response;
};

using Result = std::expected<Answer, TransportError>;

// Performs one finished request. An HTTP answer of any status is a result; only a
// failure to get one is an error.
using Transport = std::function<QCoro::Task<Result>(Request)>;

}  // namespace shared
