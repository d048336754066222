// Fixture states of the blocked and deleted screens and of the device-code, password and
// account deletion screens, with a stand-in for the service that answers each request as the state
// asks.
#include <QPointer>
#include <QQmlEngine>

#include "app/model/fakes.h"
#include "model/account_model.h"
#include "model/app_model.h"
#include "screenshots/registry.h"
#include "ui/signin/account_screens.h"

namespace screenshots {

using namespace Qt::StringLiterals;

// The service as a state wants it: "ok" grants every request at once, any other text
// refuses it with that code. The rest is the model's.
class SampleAccount : public QObject, public model::AccountModel {
  Q_OBJECT
  Q_PROPERTY(model::AppModel* model MEMBER model_)
  Q_PROPERTY(QString answer MEMBER answer_)
  // Seconds the stand-in's clock runs ahead of the model's.
  Q_PROPERTY(int ahead MEMBER ahead_)

 public:
  // The screen's flow asks this stand-in from now on.
  Q_INVOKABLE void serve(QObject* flow) {
    if (auto* f = qobject_cast<ui::DeviceCodeFlow*>(flow)) f->setPort(this);
    if (auto* f = qobject_cast<ui::PasswordFlow*>(flow)) f->setPort(this);
    if (auto* f = qobject_cast<ui::DeleteAccountFlow*>(flow)) f->setPort(this);
  }

  QCoro::Task<Result<core::SignInCode>> signInCode() override {
    if (answer_ != u"ok") co_return std::unexpected(refusal());
    co_return core::SignInCode{.code = u"K7Q2XD"_s, .expiresAt = now().addSecs(600)};
  }
  QCoro::Task<Result<core::User>> me() override { co_return std::unexpected(refusal()); }
  QCoro::Task<Result<core::User>> setPassword(QString, QString) override {
    co_return std::unexpected(refusal());
  }
  QCoro::Task<Result<void>> otpRequest(QString, QString) override {
    if (answer_ != u"ok" && answer_ != u"OTP_INVALID") co_return std::unexpected(refusal());
    co_return Result<void>{};
  }
  QCoro::Task<Result<void>> logout() override { co_return std::unexpected(refusal()); }
  // Never deletes anything: refused unless the state asks for success.
  QCoro::Task<Result<void>> deleteAccount(QString) override {
    if (answer_ != u"ok") co_return std::unexpected(refusal());
    co_return Result<void>{};
  }
  QString rateLimited(const api::APIError& error) override { return model_->rateLimited(error); }
  [[nodiscard]] const std::optional<core::User>& user() const override { return model_->user(); }
  void setUser(std::optional<core::User> value) override { model_->setUser(std::move(value)); }
  void setDeletion(std::optional<core::DeletionResult> value) override {
    model_->setDeletion(std::move(value));
  }
  void stopTunnel() override {}
  void clearSession() override {}
  void openSupport() override {}
  QString signInOptionError(const api::APIError& error) override {
    return model_->signInOptionError(error);
  }
  [[nodiscard]] const QDateTime& blockedUntil() const override { return model_->blockedUntil(); }
  void setToast(std::optional<QString> value) override { model_->setToast(std::move(value)); }
  [[nodiscard]] QDateTime now() const override { return model_->now().addSecs(ahead_); }

 private:
  [[nodiscard]] api::APIError refusal() const {
    return api::APIError{.code = answer_ == u"ok" ? u"NETWORK"_s : answer_};
  }

  QPointer<model::AppModel> model_;
  QString answer_;
  int ahead_ = 0;
};

void registerAccountSamples() {
  qmlRegisterType<SampleAccount>("Tolvo.Screenshots", 1, 0, "SampleAccount");
}

namespace {

// A stage screen in the main window's stage card, 440 wide.
State stage(const QString& view) {
  State s{view, u"default"_s, u"%1 { anchors.fill: parent }"_s.arg(view)};
  s.width = 440 + 32;
  s.height = 460;
  return s;
}

// A settings screen after `script` ran against its flow `f` served by the stand-in.
State page(const QString& view, const QString& name, const QString& answer, const QString& script,
           std::function<void(Fixture&)> setUp = {}) {
  State s{view, name,
          uR"(%1 {
    id: view
    anchors.fill: parent
    SampleAccount { id: service; model: AppModel; answer: "%2" }
    Component.onCompleted: {
        const f = view.flow;
        service.serve(f);
        %3
    }
})"_s.arg(view, answer, script)};
  s.width = 560;
  s.height = 620;
  s.setUp = std::move(setUp);
  return s;
}

void signedIn(Fixture& f) {
  core::User user = model::testing::someUser();
  user.hasPassword = true;
  f.model.setUser(user);
}

}  // namespace

void addAccountStates(Registry& r) {
  r.add(stage(u"BlockedView"_s));
  r.add(stage(u"DeletedView"_s));

  r.add(page(u"DeviceCodeView"_s, u"none"_s, u"ok"_s, {}));
  r.add(page(u"DeviceCodeView"_s, u"shown"_s, u"ok"_s, u"f.make(); f.tick()"_s));
  r.add(page(u"DeviceCodeView"_s, u"expired"_s, u"ok"_s,
             u"f.make(); service.ahead = 600; f.tick()"_s));
  r.add(page(u"DeviceCodeView"_s, u"error"_s, u"INTERNAL"_s, u"f.make()"_s));
  r.add(page(u"DeviceCodeView"_s, u"rateLimited"_s, u"RATE_LIMITED"_s, u"f.make()"_s));

  r.add(page(u"PasswordView"_s, u"request"_s, u"ok"_s, {}, signedIn));
  r.add(page(u"PasswordView"_s, u"verify"_s, u"ok"_s,
             uR"(f.send(); f.code = "12345"; f.password = "correct horse")"_s, signedIn));
  r.add(page(u"PasswordView"_s, u"errorLook"_s, u"OTP_INVALID"_s,
             uR"(f.send(); f.code = "123456"; f.password = "correct horse"; f.save())"_s,
             signedIn));

  r.add(page(u"DeleteAccountView"_s, u"warning"_s, u"ok"_s, {}, signedIn));
  r.add(page(u"DeleteAccountView"_s, u"codeStep"_s, u"ok"_s, uR"(f.sendCode(); f.code = "1234")"_s,
             signedIn));
  r.add(page(u"DeleteAccountView"_s, u"codeError"_s, u"OTP_INVALID"_s,
             uR"(f.sendCode(); f.code = "123456"; f.confirm())"_s, signedIn));
}

}  // namespace screenshots

#include "account.moc"
