/*
 * Carries a request from a method call to the service and back, and keeps the access token usable
 * meanwhile. raw() builds the headers, hands the exchange to the configured send function and
 * turns the answer into a reply or an error code. When the service rejects the token, raw() awaits
 * refresh(), which runs one renew() at a time and shares its outcome, then sends again with the
 * token newly read from the vault. renew() itself goes through raw() without identification, so a
 * renewal cannot start another. Each coroutine that uses the client after a suspension first
 * checks a QPointer to it.
 */
#include "api/api.h"

#include <ctime>
#include <utility>

#include <QCoroSignal>
#include <QCoroTimer>
#include <QPointer>
#include <QStringDecoder>

#include "core/json.h"

namespace api {

using core::AuthTokens;
using core::JSONDecoder;
using core::JSONEncoder;
namespace json = core::json;

using namespace std::chrono_literals;

namespace {

constexpr auto kRefreshPause = 2s;
// Compared only after a failed attempt, with the time since the first one began: it prevents a
// further attempt but does not cut short one under way.
constexpr auto kRefreshWindow = 45s;
constexpr int kRefreshAttempts = 3;
constexpr double kShortTimeout = 10;

// The service's error object: {"error":{"code":"..."}}; other keys are ignored.
struct ErrorBody {
  struct Inner {
    QString code;
  } error;
};
void readJSON(json::Object& o, ErrorBody::Inner& inner) { o.field("code", inner.code); }
void readJSON(json::Object& o, ErrorBody& body) { o.field("error", body.error); }

struct RefreshBody {
  QString refreshToken;
};
void writeJSON(json::ObjectWriter& o, const RefreshBody& body) {
  o.field("refreshToken", body.refreshToken);
}

struct ReportsBody {
  QList<shared::ConnectionReport> reports;
};
void writeJSON(json::ObjectWriter& o, const ReportsBody& body) { o.field("reports", body.reports); }

APIError failure(const QString& code) { return APIError{code, std::nullopt}; }

// The text of stored token bytes; none when absent or not UTF-8.
std::optional<QString> tokenText(const std::optional<QByteArray>& bytes) {
  if (!bytes) return std::nullopt;
  // Stateless makes a sequence cut off at the end of the bytes count as an error instead of being
  // held for a next call. The decoder runs when its result becomes a QString, so hasError() has to
  // be asked after that.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
  QString text = decoder(*bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

// Replaces every field named exactly `name`, or adds one.
void setField(shared::HeaderFields& fields, const QByteArray& name, const QByteArray& value) {
  bool placed = false;
  for (qsizetype i = 0; i < fields.size();) {
    // The comparison is byte for byte, so a name in other letter case counts as a different field.
    // Setting A to 9 in A=1, B=2, A=3 gives A=9, B=2.
    if (fields[i].first != name) {
      ++i;
    } else if (!placed) {
      fields[i].second = value;
      placed = true;
      ++i;
    } else {
      // The index stays: the next field has just moved into this position.
      fields.removeAt(i);
    }
  }
  if (!placed) fields.append({name, value});
}

// Tabs and the Unicode space separators; line breaks stay.
bool isBlank(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

std::optional<qint64> signedInteger(QStringView text) {
  qsizetype i = 0;
  bool negative = false;
  if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
    negative = text[0] == u'-';
    i = 1;
  }
  // Refuses an empty text and a lone sign, which would otherwise read as 0.
  if (i == text.size()) return std::nullopt;
  // Accumulates toward the sign's side so that the most negative value fits.
  qint64 value = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return std::nullopt;
    const int digit = c - u'0';
    // For "-9223372036854775808" the last step is -922337203685477580 * 10 - 8, which just fits;
    // the same digits without the minus overflow by one and give none.
    if (negative ? __builtin_mul_overflow(value, 10, &value) ||
                       __builtin_sub_overflow(value, digit, &value)
                 : __builtin_mul_overflow(value, 10, &value) ||
                       __builtin_add_overflow(value, digit, &value))
      return std::nullopt;
  }
  return value;
}

// Waits `pause` as counted by `clock`, in short steps of `waits` so that time the
// machine spends asleep counts too; ends early once `waits` is closed or gone.
QCoro::Task<> sleepOn(std::function<std::chrono::nanoseconds()> clock,
                      std::chrono::milliseconds pause, QPointer<core::Waits> waits) {
  const auto end = clock() + pause;
  for (auto left = end - clock(); left > 0ns; left = end - clock()) {
    if (!waits || waits->closed()) co_return;
    // Rounded up so that a rest below a millisecond still waits 1 ms rather than spinning with
    // steps of 0. A pause of 2 s takes about eight steps, and after the machine wakes at most the
    // rest of one step is waited before the clock is read again.
    const auto step = std::chrono::ceil<std::chrono::milliseconds>(
        std::min<std::chrono::nanoseconds>(left, 250ms));
    co_await waits->sleep(step);
  }
}

}  // namespace

// The one renewal in flight; its waiters resume on `finished`.
class RefreshFlight : public QObject {
  Q_OBJECT
 public:
  // Set before `finished` is emitted, so a caller that finds it true must not wait for the signal:
  // it will not come again.
  bool done = false;
  API::Done outcome;
 Q_SIGNALS:
  void finished();
};

std::chrono::nanoseconds bootClock() {
  timespec ts{};
#ifdef CLOCK_BOOTTIME
  // On Linux CLOCK_MONOTONIC stands still during suspend while CLOCK_BOOTTIME goes on, so a pause
  // or renewal window that spans a suspend is measured in full.
  clock_gettime(CLOCK_BOOTTIME, &ts);
#else
  clock_gettime(CLOCK_MONOTONIC, &ts);
#endif
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

API::Send API::through(const shared::HostChain& chain, shared::Transport transport) {
  // The chain is captured by reference and the transport by value. raw() copies this function for
  // each exchange, so a copy may still use the chain after the client is gone.
  return [&chain, transport = std::move(transport)](
             QString path, QByteArray method, std::optional<QByteArray> body,
             shared::HeaderFields headers, double timeout, bool doh) {
    return chain.send(std::move(path), std::move(method), std::move(body), std::move(headers),
                      timeout, doh, transport);
  };
}

API::API(Setup setup, QObject* parent)
    : QObject(parent), setup_(std::move(setup)), waits_(new core::Waits(this)) {
  if (!setup_.sleep) {
    // Captures the clock and a guarded pointer instead of `this`, because renew() keeps a copy
    // that may outlive the client. sleepOn() takes its arguments by value, so its frame does not
    // depend on this function object either.
    setup_.sleep = [clock = setup_.clock, waits = QPointer<core::Waits>(waits_)](
                       std::chrono::milliseconds pause) { return sleepOn(clock, pause, waits); };
  }
}

QCoro::Task<API::Reply> API::raw(QByteArray method, QString path, std::optional<QByteArray> body,
                                 bool auth, double timeout, shared::HeaderFields headers,
                                 bool retried, bool resent) {
  if (auth && !mayIdentify()) co_return std::unexpected(failure(APICode::Network));

  if (body) setField(headers, "Content-Type", "application/json");
  // The vault is read on every pass, so the repeat after a renewal picks up the new token, and
  // setField() replaces the old Authorization field. Without a readable token the request still
  // goes out, and the service's answer decides what follows.
  if (auth) {
    if (const auto token = tokenText(setup_.vault->get(kAccessTokenKey)))
      setField(headers, "Authorization", "Bearer " + token->toUtf8());
  }

  const QPointer<API> self(this);
  // The exchange may outlive the client: its function is held here, not in the client.
  const Send send = setup_.send;
  // The arguments are passed as copies because a repeat below needs them again. The DNS-over-HTTPS
  // road is open to the first sending and closed to the resent one.
  auto result = co_await send(path, method, body, headers, timeout, !resent);
  if (!self) co_return std::unexpected(failure(APICode::Network));
  if (!result) {
    // Limited to GET: a missing answer does not tell whether the service acted, and repeating a
    // POST or DELETE could act twice.
    if (method == "GET" && !resent) {
      co_return co_await raw(std::move(method), std::move(path), std::move(body), auth, timeout,
                             std::move(headers), retried, true);
    }
    co_return std::unexpected(failure(APICode::Network));
  }

  const shared::Response& response = result->response;
  if ((response.status >= 200 && response.status <= 299) || response.status == 304) {
    if (onSuccess) {
      // Read after the exchange, so the note describes the tunnel and interface as they are when
      // the answer arrives.
      const bool down = tunnelDown();
      const QString interface = interfaceType();
      onSuccess(shared::HostChain::note(response, down, interface, setup_.now(), *setup_.defaults));
    }
    co_return std::move(*result);
  }

  const auto decoded = JSONDecoder::api().decode<ErrorBody>(result->body);
  // An error body that does not decode, such as a proxy's HTML page, becomes INTERNAL. renew()
  // therefore does not try again after it, as it would after NETWORK.
  const QString code = decoded ? decoded->error.code : APICode::Internal;
  // Without the `auth` test a rejected renewal would await the very flight it belongs to.
  // `retried` allows one repeat, and since `resent` is carried along, a GET is sent at most three
  // times and other methods at most twice.
  if (code == APICode::Unauthenticated && auth && !retried) {
    if (auto renewed = co_await refresh(); !renewed) co_return std::unexpected(renewed.error());
    if (!self) co_return std::unexpected(failure(APICode::Network));
    co_return co_await raw(std::move(method), std::move(path), std::move(body), true, timeout,
                           std::move(headers), true, resent);
  }
  if (code == APICode::SessionRevoked && onSessionRevoked) onSessionRevoked();
  if (code == APICode::AccountBlocked && onBlocked) onBlocked();
  std::optional<qint64> delay;
  if (const auto value = response.header("Retry-After"))
    delay = retryAfter(QString::fromLatin1(*value), setup_.now());
  co_return std::unexpected(APIError{code, delay});
}

QCoro::Task<API::Done> API::refresh() {
  if (!mayRefresh()) co_return std::unexpected(failure(APICode::Network));
  // The local copy keeps the flight alive for this waiter after the client has dropped its own
  // pointer.
  if (auto flight = refreshing_) {
    if (!flight->done) co_await qCoro(flight.get(), &RefreshFlight::finished);
    co_return flight->outcome;
  }
  // Published before the first suspension so that every later caller waits on it.
  auto flight = std::make_shared<RefreshFlight>();
  refreshing_ = flight;
  const QPointer<API> self(this);
  flight->outcome = co_await renew();
  flight->done = true;
  // Cleared before the signal, so that a waiter that resumes and calls refresh() again starts a
  // new renewal instead of receiving this outcome a second time.
  if (self && refreshing_ == flight) refreshing_.reset();
  // Told also when the client went meanwhile: its waiters end with the outcome.
  Q_EMIT flight->finished();
  co_return flight->outcome;
}

QCoro::Task<API::Done> API::renew() {
  // Read once, so all attempts present the same refresh token. With none readable there is nothing
  // to renew with, and the session counts as revoked without a request.
  const auto token = tokenText(setup_.vault->get(kRefreshTokenKey));
  if (!token) {
    if (onSessionRevoked) onSessionRevoked();
    co_return std::unexpected(failure(APICode::SessionRevoked));
  }
  const auto body = JSONEncoder::api().encode(RefreshBody{*token});
  if (!body) co_return std::unexpected(failure(APICode::Internal));

  const QPointer<API> self(this);
  const auto sleep = setup_.sleep;  // held here: the pause may outlive the client
  const auto start = setup_.clock();
  for (int attempt = 1;; ++attempt) {
    APIError error;
    auto reply =
        co_await raw("POST", QStringLiteral("/v1/auth/refresh"), *body, false, kShortTimeout);
    if (!self) co_return std::unexpected(failure(APICode::Network));
    if (reply) {
      if (const auto tokens = JSONDecoder::api().decode<AuthTokens>(reply->body)) {
        // The vault is written before the outcome is published, so waiting requests find the new
        // access token when they repeat.
        store(*tokens);
        co_return Done{};
      }
      error = failure(APICode::Internal);
    } else {
      error = reply.error();
    }
    // Only a NETWORK failure without a requested wait is tried again. Three attempts that fail at
    // once take two pauses, about 4 s; if the second attempt ends 46 s after the start, there is
    // no third.
    const bool again = error.code == APICode::Network && !error.retryAfter &&
                       attempt != kRefreshAttempts && setup_.clock() - start < kRefreshWindow;
    if (!again) co_return std::unexpected(error);
    co_await sleep(kRefreshPause);
    if (!self) co_return std::unexpected(failure(APICode::Network));
  }
}

void API::store(const AuthTokens& tokens) {
  // A failed write shows up as a missing token on the next request.
  setup_.vault->set(kAccessTokenKey, tokens.accessToken.toUtf8());
  setup_.vault->set(kRefreshTokenKey, tokens.refreshToken.toUtf8());
}

QCoro::Task<API::Done> API::sendReports(QList<shared::ConnectionReport> reports) {
  const auto body = JSONEncoder::api().encode(ReportsBody{std::move(reports)});
  if (!body) co_return std::unexpected(failure(APICode::Internal));
  auto reply =
      co_await raw("POST", QStringLiteral("/v1/me/connection-reports"), *body, true, kShortTimeout);
  if (!reply) co_return std::unexpected(reply.error());
  co_return Done{};
}

std::optional<qint64> API::retryAfter(QStringView value, const QDateTime& now) {
  qsizetype first = 0;
  qsizetype last = value.size();
  while (first < last && isBlank(value[first])) ++first;
  while (last > first && isBlank(value[last - 1])) --last;
  if (const auto number = signedInteger(value.sliced(first, last - first))) return number;
  const auto date = shared::HostChain::httpDate(value);
  if (!date) return std::nullopt;
  const qint64 ms = now.msecsTo(*date);
  if (ms <= 0) return 0;
  // Rounds up so that the caller does not return too early: 1500 ms gives 2499 / 1000 = 2, and
  // 1000 ms gives 1999 / 1000 = 1.
  return (ms + 999) / 1000;
}

}  // namespace api

#include "api.moc"
