// Fixture states of the sign-in screen, with a stand-in for the service that answers each
// request as the state asks, or never.
#include <memory>
#include <vector>

#include <QPointer>
#include <QQmlEngine>

#include "model/app_model.h"
#include "model/sign_in_model.h"
#include "screenshots/registry.h"
#include "ui/signin/sign_in_flow.h"

namespace screenshots {

using namespace Qt::StringLiterals;

namespace {

// Requests left unanswered, answered as failed when the process ends, so that no
// coroutine outlives the runner.
class Unanswered {
 public:
  struct Request {
    std::optional<model::SignInModel::Outcome> outcome;
    std::coroutine_handle<> waiter;
  };
  static Unanswered& shared() {
    static Unanswered instance;
    return instance;
  }
  ~Unanswered() {
    for (const auto& r : requests_) {
      r->outcome = std::unexpected(api::APIError{.code = u"NETWORK"_s});
      if (r->waiter) std::exchange(r->waiter, {}).resume();
    }
  }
  Request* add() { return requests_.emplace_back(std::make_unique<Request>()).get(); }

 private:
  std::vector<std::unique_ptr<Request>> requests_;
};

// Holds no owner: temporaries with destructors inside co_await trip the compiler.
struct Waiting {
  Unanswered::Request* request;
  [[nodiscard]] bool await_ready() const { return false; }
  void await_suspend(std::coroutine_handle<> waiter) { request->waiter = waiter; }
  model::SignInModel::Outcome await_resume() { return *request->outcome; }
};

}  // namespace

// The service as a state wants it: `answer` empty leaves every request waiting, "ok"
// grants it, any other text refuses it with that code. The rest is the model's.
class SampleSignIn : public QObject, public model::SignInModel {
  Q_OBJECT
  Q_PROPERTY(model::AppModel* model MEMBER model_)
  Q_PROPERTY(QString answer MEMBER answer_)
  // Seconds the stand-in's clock runs ahead of the model's.
  Q_PROPERTY(int ahead MEMBER ahead_)

 public:
  // The flow asks this stand-in from now on.
  Q_INVOKABLE void serve(ui::SignInFlow* flow) {
    if (flow != nullptr) flow->setPort(this);
  }

  QCoro::Task<Outcome> otpRequest(QString, QString) override { return reply(); }
  QCoro::Task<Outcome> signInWithCode(QString, QString) override { return reply(); }
  QCoro::Task<Outcome> signInWithPassword(QString, QString) override { return reply(); }
  QString signInOptionError(const api::APIError& error) override {
    return model_->signInOptionError(error);
  }
  QString rateLimited(const api::APIError& error) override { return model_->rateLimited(error); }
  [[nodiscard]] const QDateTime& blockedUntil() const override { return model_->blockedUntil(); }
  void setToast(std::optional<QString> value) override { model_->setToast(std::move(value)); }
  [[nodiscard]] const QString& webURL() const override { return model_->webURL(); }
  [[nodiscard]] QDateTime now() const override { return model_->now().addSecs(ahead_); }

 private:
  QCoro::Task<Outcome> reply() {
    if (answer_ == u"ok") co_return Outcome{};
    if (!answer_.isEmpty()) co_return std::unexpected(api::APIError{.code = answer_});
    co_return co_await Waiting{Unanswered::shared().add()};
  }

  QPointer<model::AppModel> model_;
  QString answer_;
  int ahead_ = 0;
};

void registerSignInSamples() {
  qmlRegisterType<SampleSignIn>("Tolvo.Screenshots", 1, 0, "SampleSignIn");
}

namespace {

// The screen in the main window's stage, after `script` ran against its flow `f`.
State screen(const QString& name, const QString& answer, const QString& script,
             std::function<void(Fixture&)> setUp = {}, bool focused = true) {
  State s{u"SignInView"_s, name,
          uR"(SignInView {
    id: view
    anchors.fill: parent
    fieldsTakeFocus: %3
    SampleSignIn { id: service; model: AppModel; answer: "%1" }
    Component.onCompleted: {
        const f = view.flow;
        service.serve(f);
        %2
    }
})"_s.arg(answer, script, focused ? u"true"_s : u"false"_s)};
  // The stage card is 440 wide; the frame adds its margins.
  s.width = 440 + 32;
  s.height = 720;
  s.setUp = std::move(setUp);
  return s;
}

}  // namespace

void addSignInStates(Registry& r) {
  r.add(screen(u"email.empty"_s, {}, {}));
  r.add(screen(u"email.invalid"_s, {}, uR"(f.email = "name@example")"_s, {}, false));
  r.add(screen(u"email.valid"_s, {}, uR"(f.email = "name@example.com")"_s));
  r.add(screen(u"email.error"_s, u"NETWORK"_s, uR"(f.email = "name@example.com"; f.sendCode())"_s));
  r.add(screen(u"email.busy"_s, {}, uR"(f.email = "name@example.com"; f.sendCode())"_s));
  r.add(screen(u"email.countdown"_s, u"RATE_LIMITED"_s,
               uR"(f.email = "name@example.com"; f.sendCode())"_s));
  r.add(screen(u"password"_s, {},
               uR"(f.email = "name@example.com"; f.choosePassword(); f.password = "hunter22")"_s));
  r.add(screen(u"password.error"_s, u"PASSWORD_INVALID"_s,
               uR"(f.email = "name@example.com"; f.choosePassword(); f.password = "hunter22";
        f.passwordSignIn())"_s));
  r.add(screen(u"password.busy"_s, {},
               uR"(f.email = "name@example.com"; f.choosePassword(); f.password = "hunter22";
        f.passwordSignIn())"_s));

  // The code step, reached by a code sent to the address.
  const QString sent = uR"(f.email = "name@example.com"; f.sendCode(); )"_s;
  r.add(screen(u"code.counting"_s, u"ok"_s, sent + uR"(service.ahead = 13; f.tick())"_s));
  r.add(screen(u"code.link"_s, u"ok"_s, sent + uR"(service.ahead = 75; f.tick())"_s));
  r.add(screen(u"code.typed"_s, u"ok"_s, sent + uR"(f.code = "4815")"_s));
  r.add(screen(u"code.expired"_s, u"ok"_s,
               sent + uR"(service.answer = "OTP_EXPIRED"; f.code = "123456"; f.verify())"_s));
  r.add(screen(u"code.busy"_s, u"ok"_s,
               sent + uR"(service.answer = ""; f.code = "123456"; f.verify())"_s));
  r.add(screen(u"code.rateLimited"_s, u"ok"_s,
               sent + uR"(service.answer = "RATE_LIMITED"; f.code = "123456"; f.verify())"_s));
  r.add(
      screen(u"code.deviceCode"_s, {}, uR"(f.email = "name@example.com"; f.chooseDeviceCode())"_s));
}

}  // namespace screenshots

#include "sign_in.moc"
