// The application's one channel to the privileged daemon: one request and one reply per connection.
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <variant>

#include <QCoroTask>
#include <QString>

#include "core/json.h"
#include "daemonclient/records.h"

namespace daemonclient {

// Why an exchange with the daemon failed.
struct Failure {
  enum class Kind {
    Refused,      // the daemon answered with the error word "app", "invalid" or "vault"
    Unreachable,  // no connection, or the request could not be written whole in time
    NotRoot,      // the peer does not run as root, or who it is cannot be read
    Invalid,      // the request is too large, or the reply is missing, unreadable or not v 1
  };

  Kind kind = Kind::Invalid;
  QString word;  // the daemon's error word, for Refused only

  static Failure refused(QString word) { return {Kind::Refused, std::move(word)}; }
  static Failure unreachable() { return {Kind::Unreachable, {}}; }
  static Failure notRoot() { return {Kind::NotRoot, {}}; }
  static Failure invalid() { return {Kind::Invalid, {}}; }

  bool operator==(const Failure&) const = default;
};

// A failed exchange, or a request that could not be turned into JSON (a raw member
// that is not JSON); the coding error comes unchanged.
using Error = std::variant<Failure, core::CodingError>;
// The daemon's reply. One whose error is another word ("busy") is a reply: the
// caller reads `error` itself.
using Reply = std::expected<State, Error>;

// One blocking exchange with the daemon: HelperIPC::call, or a stand-in of a test's.
using Exchange = std::function<Reply(const Request&, std::chrono::milliseconds)>;

// Each exchange opens its own connection, writes the request and a newline, reads
// the reply up to its newline, checks it and closes the connection. Nothing is kept
// between exchanges and nothing is retried here: retries belong to the callers.
//
// Nothing is written until the kernel says the peer runs as root. Sending and
// receiving each have their own deadline of one timeout; a call interrupted by a
// signal is repeated within that deadline.
class HelperIPC {
 public:
  // The daemon's socket.
  static QString systemSocketPath();

  // A request, its newline included, is at most this long.
  static constexpr qsizetype kMaxRequest = 0xFFFFF;
  // A reply is JSON of at most 0xFFFFF bytes and its newline.
  static constexpr qsizetype kMaxReply = 0x100000;

  // The send and receive timeout of each request: 3 s for "state" and "vault", 5 s
  // for "stop", "update" and "open", 10 s for "start".
  static std::chrono::milliseconds timeoutFor(const Request& request);
  // The stop on account removal waits longer than an ordinary stop.
  static constexpr std::chrono::milliseconds kRemovalTimeout = std::chrono::seconds(10);

  // The shipped application talks to the system socket; tests name their own.
  explicit HelperIPC(QString socketPath = systemSocketPath());

  // One exchange, blocking the calling thread; any thread, any number at once.
  // A timeout below a millisecond counts as one millisecond.
  [[nodiscard]] Reply call(const Request& request, std::chrono::milliseconds timeout) const;
  [[nodiscard]] Reply call(const Request& request) const {
    return call(request, timeoutFor(request));
  }

  // The same exchange on a background thread; the caller's thread stays free until
  // the reply. Dropping the awaiting task neither cancels nor shortens the exchange.
  [[nodiscard]] QCoro::Task<Reply> send(Request request, std::chrono::milliseconds timeout) const;
  [[nodiscard]] QCoro::Task<Reply> send(Request request) const;

  // call() of a copy of this client, for whoever takes an Exchange.
  [[nodiscard]] Exchange exchange() const;
  // Any exchange on a background thread, as send() runs call().
  static QCoro::Task<Reply> sendVia(Exchange exchange, Request request,
                                    std::chrono::milliseconds timeout);

  // The two ends of an exchange, whatever carries it. The request's line, newline
  // included: a request that does not encode fails with the coding error, one that
  // is too long as invalid.
  static std::expected<QByteArray, Error> message(const Request& request);
  // The reply line without its newline, checked: one that does not decode or is not
  // v 1 is invalid; one whose error is a refusal word fails as Refused.
  static Reply reply(QByteArrayView line);

  [[nodiscard]] const QString& socketPath() const { return path_; }

 private:
  QString path_;
};

}  // namespace daemonclient
