// An account model whose requests wait until the test answers them, one by one, and that
// records the order of what the screens asked of it.
#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include <QCoroTask>
#include <QDateTime>
#include <QStringList>

#include "model/account_model.h"

namespace ui::testing {

// Lets a test play the service: each request coroutine records itself through record(), suspends
// in Awaiter and goes on when answer() or refuse() hands it a result. QCoro tasks start at once,
// so the request is in the list as soon as the screen's call returns, and give() resumes the
// coroutine inside the test's own call, so the fake needs no event loop. The plain members change
// the public fields at once, and several also add a name to `calls`. An answer must hold the
// result type of its request, otherwise std::get throws.
class FakeAccount final : public model::AccountModel {
 public:
  using Answer = std::variant<Result<void>, Result<core::SignInCode>, Result<core::User>>;

  // One request: what it carried, and its answer once given.
  struct Request {
    QString kind;  // "signInCode", "me", "setPassword", "otp", "logout" or "deleteAccount"
    QStringList args;
    std::optional<Answer> answer;
    std::coroutine_handle<> waiter;
  };

  // Unanswered requests fail as the network would, so that no coroutine is left behind.
  ~FakeAccount() override {
    // The destructor body runs before the fields are destroyed, so the coroutines resumed here can
    // still call the fake's setters.
    for (const auto& r : requests)
      if (!r->answer) refuse(*r, QStringLiteral("NETWORK"));
  }

  QCoro::Task<Result<core::SignInCode>> signInCode() override {
    Request* r = record(QStringLiteral("signInCode"), {});
    co_return std::get<Result<core::SignInCode>>(co_await Awaiter{r});
  }
  QCoro::Task<Result<core::User>> me() override {
    Request* r = record(QStringLiteral("me"), {});
    co_return std::get<Result<core::User>>(co_await Awaiter{r});
  }
  QCoro::Task<Result<core::User>> setPassword(QString code, QString password) override {
    Request* r = record(QStringLiteral("setPassword"), code, password);
    co_return std::get<Result<core::User>>(co_await Awaiter{r});
  }
  QCoro::Task<Result<void>> otpRequest(QString email, QString purpose) override {
    Request* r = record(QStringLiteral("otp"), email, purpose);
    co_return std::get<Result<void>>(co_await Awaiter{r});
  }
  QCoro::Task<Result<void>> logout() override {
    Request* r = record(QStringLiteral("logout"), {});
    co_return std::get<Result<void>>(co_await Awaiter{r});
  }
  QCoro::Task<Result<void>> deleteAccount(QString code) override {
    Request* r = record(QStringLiteral("deleteAccount"), code);
    co_return std::get<Result<void>>(co_await Awaiter{r});
  }

  [[nodiscard]] const std::optional<core::User>& user() const override { return account; }
  void setUser(std::optional<core::User> value) override {
    calls << QStringLiteral("setUser");
    account = std::move(value);
  }
  void setDeletion(std::optional<core::DeletionResult> value) override {
    calls << QStringLiteral("setDeletion");
    deletion = std::move(value);
  }
  void stopTunnel() override { calls << QStringLiteral("stop"); }
  void clearSession() override {
    calls << QStringLiteral("clearSession");
    blockedFlag = false;
    account.reset();
  }
  void openSupport() override { calls << QStringLiteral("openSupport"); }
  QString signInOptionError(const api::APIError& error) override {
    // Other codes leave the blocked time as it was; a refusal without a delay counts as 60
    // seconds.
    if (error.code == u"RATE_LIMITED") blocked = clock.addSecs(error.retryAfter.value_or(60));
    return QStringLiteral("option:") + error.code;
  }
  QString rateLimited(const api::APIError& error) override {
    blocked = clock.addSecs(error.retryAfter.value_or(60));
    // Reads the wait back from the stored time: a delay of 30 gives "wait:30", none gives
    // "wait:60".
    return QStringLiteral("wait:%1").arg(clock.secsTo(blocked));
  }
  [[nodiscard]] const QDateTime& blockedUntil() const override { return blocked; }
  void setToast(std::optional<QString> value) override {
    toasts.push_back(value.value_or(QString()));
  }
  [[nodiscard]] QDateTime now() const override { return clock; }

  // Answers the `index`-th request (in the order they were made) with `answer`.
  void answer(std::size_t index, Answer answer) { give(*requests.at(index), std::move(answer)); }
  // Fails the `index`-th request with the service's `code`, in the type it expects.
  void refuse(std::size_t index, const QString& code, std::optional<qint64> retryAfter = {}) {
    refuse(*requests.at(index), code, retryAfter);
  }
  [[nodiscard]] int count(const QString& kind) const {
    int n = 0;
    for (const auto& r : requests) n += r->kind == kind ? 1 : 0;
    return n;
  }

  // Requests are never removed, so an index stays good for the whole test; the shared pointers
  // keep each Request at one address while the vector grows, which the raw pointers in the
  // awaiters need.
  std::vector<std::shared_ptr<Request>> requests;
  QStringList calls;  // "logout" on sending, then the model's members as called
  QStringList toasts;
  std::optional<core::User> account;
  std::optional<core::DeletionResult> deletion;
  bool blockedFlag = true;
  QDateTime blocked;
  // Moves only when a test assigns it, so countdowns and waits come out exact.
  QDateTime clock = QDateTime(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);

 private:
  struct Awaiter {
    Request* request;
    [[nodiscard]] bool await_ready() const { return request->answer.has_value(); }
    void await_suspend(std::coroutine_handle<> waiter) { request->waiter = waiter; }
    // Returns a copy, so the request still counts as answered and the destructor skips it.
    Answer await_resume() { return *request->answer; }
  };

  Request* record(const QString& kind, const QString& first, const QString& second = {}) {
    if (kind == u"logout") calls << kind;
    QStringList args;
    // Both go in or neither: deleteAccount yields its code and an empty second entry, logout an
    // empty list.
    if (!first.isEmpty() || !second.isEmpty()) args << first << second;
    auto request = std::make_shared<Request>(Request{.kind = kind, .args = args});
    requests.push_back(request);
    return request.get();
  }

  static void give(Request& request, Answer answer) {
    // The answer is stored first because await_resume reads it as soon as the coroutine runs. The
    // handle is cleared before resuming, so it is used once at most.
    request.answer = std::move(answer);
    if (request.waiter) std::exchange(request.waiter, {}).resume();
  }

  static void refuse(Request& request, const QString& code, std::optional<qint64> retryAfter = {}) {
    const api::APIError error{.code = code, .retryAfter = retryAfter};
    // The error has to be wrapped in the type the waiting coroutine takes out with std::get; the
    // last branch serves otp, logout and deleteAccount, which return nothing on success.
    if (request.kind == u"signInCode") {
      give(request, Result<core::SignInCode>(std::unexpected(error)));
    } else if (request.kind == u"me" || request.kind == u"setPassword") {
      give(request, Result<core::User>(std::unexpected(error)));
    } else {
      give(request, Result<void>(std::unexpected(error)));
    }
  }
};

}  // namespace ui::testing
