// A sign-in model whose requests wait until the test answers them, one by one, and that
// records what the screen asked of it.
#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QDateTime>
#include <QStringList>

#include "model/sign_in_model.h"

namespace ui::testing {

class FakeSignIn final : public model::SignInModel {
 public:
  // One request: what it carried, and its answer once given.
  struct Request {
    QString kind;  // "otp", "code" or "password"
    QString email;
    QString secondary;  // the purpose, the code or the password
    std::optional<Outcome> outcome;
    std::coroutine_handle<> waiter;
  };

  // Unanswered requests fail as the network would, so that no coroutine is left behind.
  ~FakeSignIn() override {
    for (const auto& r : requests)
      if (!r->outcome)
        answer(*r, std::unexpected(api::APIError{.code = QStringLiteral("NETWORK")}));
  }

  QCoro::Task<Outcome> otpRequest(QString email, QString purpose) override {
    return wait(QStringLiteral("otp"), std::move(email), std::move(purpose));
  }
  QCoro::Task<Outcome> signInWithCode(QString email, QString code) override {
    return wait(QStringLiteral("code"), std::move(email), std::move(code));
  }
  QCoro::Task<Outcome> signInWithPassword(QString email, QString password) override {
    return wait(QStringLiteral("password"), std::move(email), std::move(password));
  }
  QString signInOptionError(const api::APIError& error) override {
    return QStringLiteral("option:") + error.code;
  }
  QString rateLimited(const api::APIError& error) override {
    limited.push_back(error);
    return QStringLiteral("wait");
  }
  [[nodiscard]] const QDateTime& blockedUntil() const override { return blocked; }
  void setToast(std::optional<QString> value) override {
    toasts.push_back(value.value_or(QStringLiteral("")));
  }
  [[nodiscard]] const QString& webURL() const override { return web; }
  [[nodiscard]] QDateTime now() const override { return clock; }

  // Answers the `index`-th request (in the order they were made).
  void answer(std::size_t index, Outcome outcome) { answer(*requests.at(index), outcome); }
  void succeed(std::size_t index) { answer(index, {}); }
  void refuse(std::size_t index, const QString& code, std::optional<qint64> retryAfter = {}) {
    answer(index, std::unexpected(api::APIError{.code = code, .retryAfter = retryAfter}));
  }
  [[nodiscard]] int count(const QString& kind) const {
    int n = 0;
    for (const auto& r : requests) n += r->kind == kind ? 1 : 0;
    return n;
  }

  std::vector<std::shared_ptr<Request>> requests;
  QList<api::APIError> limited;
  QStringList toasts;
  QDateTime blocked;
  QString web = QStringLiteral("https://tolvo.example");
  QDateTime clock = QDateTime(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);

 private:
  // Holds no owner: temporaries with destructors inside co_await trip the compiler.
  struct Awaiter {
    Request* request;
    [[nodiscard]] bool await_ready() const { return request->outcome.has_value(); }
    void await_suspend(std::coroutine_handle<> waiter) { request->waiter = waiter; }
    Outcome await_resume() { return *request->outcome; }
  };

  QCoro::Task<Outcome> wait(QString kind, QString email, QString secondary) {
    auto request = std::make_shared<Request>(Request{
        .kind = std::move(kind), .email = std::move(email), .secondary = std::move(secondary)});
    requests.push_back(request);
    co_return co_await Awaiter{request.get()};
  }

  static void answer(Request& request, Outcome outcome) {
    request.outcome = std::move(outcome);
    if (request.waiter) std::exchange(request.waiter, {}).resume();
  }
};

}  // namespace ui::testing
