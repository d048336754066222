// The sign-in screen's state and decisions: the e-mail, code and password steps, the requests
// each makes, and what their answers change.
#pragma once

#include <functional>
#include <optional>

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "api/api.h"
#include "core/compat.h"
#include "design/enums.h"
#include "model/app_model.h"
#include "model/sign_in_model.h"
#include "ui/common/view_model.h"

namespace ui {

// Whether `email` has the shape of an address: something without "@" or white space
// (any Unicode space), "@", such text again, a full stop and two or more such
// characters, with nothing before or after. Never trimmed; answers in linear time
// however long the text.
[[nodiscard]] bool emailValid(const QString& email);

// How many characters a reader sees in `text`: a digit of another script outside the
// basic plane, or a letter with its marks, is one.
[[nodiscard]] qsizetype characterCount(const QString& text);

// The seconds until a new code may be asked for: 60 less the whole seconds from `sentAt`
// to `tick`, truncated toward zero. Above 60 when the clock went back; 0 or less from
// 60 s on.
[[nodiscard]] qint64 resendLeft(const QDateTime& sentAt, const QDateTime& tick);

// What the code step's resend row shows, in the order the rules are tried.
enum class ResendRow { verifying, emailCode, expired, link, countdown };
[[nodiscard]] ResendRow resendRow(bool busy, bool deviceCode, bool expired, qint64 left);

// The line that names the address: its text and the run of the address inside it, none
// when the translation leaves the address out.
struct SentTo {
  QString text;
  qsizetype start = -1;
  qsizetype length = 0;
  bool operator==(const SentTo&) const = default;
};
[[nodiscard]] SentTo sentToLine(bool deviceCode, const QString& email);

// The screen's state lives here for as long as the screen is shown; nothing is stored.
// Requests run on the UI thread; an answer is applied to whatever step shows when it
// arrives, and not at all once the flow is gone.
class SignInFlow : public ViewModel {
  Q_OBJECT
  Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
  Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
  Q_PROPERTY(QString code READ code WRITE setCode NOTIFY changed)
  Q_PROPERTY(Step step READ step NOTIFY changed)
  Q_PROPERTY(bool deviceCode READ deviceCode NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString error READ errorText NOTIFY changed)
  Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
  Q_PROPERTY(int shakes READ shakes NOTIFY changed)
  Q_PROPERTY(bool expired READ expired NOTIFY changed)
  Q_PROPERTY(bool emailValid READ emailValid NOTIFY changed)
  Q_PROPERTY(bool addressInvalid READ addressInvalid NOTIFY changed)
  Q_PROPERTY(int stepIndex READ stepIndex NOTIFY changed)
  Q_PROPERTY(int stepCount READ stepCount CONSTANT)
  Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
  Q_PROPERTY(bool deviceCodeEnabled READ deviceCodeEnabled NOTIFY changed)
  Q_PROPERTY(bool passwordChoiceEnabled READ passwordChoiceEnabled NOTIFY changed)
  Q_PROPERTY(QString buttonTitleKey READ buttonTitleKey NOTIFY changed)
  Q_PROPERTY(bool buttonEnabled READ buttonEnabled NOTIFY changed)
  Q_PROPERTY(design::ButtonKind buttonKind READ buttonKind NOTIFY changed)
  Q_PROPERTY(QString codeEmail READ codeEmail NOTIFY changed)
  // The code step's timed area, redrawn on every tick of its one-second timeline.
  Q_PROPERTY(bool ticking READ ticking WRITE setTicking NOTIFY ticked)
  Q_PROPERTY(int left READ left NOTIFY ticked)
  Q_PROPERTY(bool rateLimited READ rateLimited NOTIFY ticked)
  Q_PROPERTY(bool entryDisabled READ entryDisabled NOTIFY ticked)
  Q_PROPERTY(bool chipsEnabled READ chipsEnabled NOTIFY ticked)
  Q_PROPERTY(Row resendRow READ resendRowShown NOTIFY ticked)
  Q_PROPERTY(QString resendKey READ resendKey NOTIFY ticked)
  Q_PROPERTY(QString sentToText READ sentToText NOTIFY changed)
  Q_PROPERTY(int sentToStart READ sentToStart NOTIFY changed)
  Q_PROPERTY(int sentToLength READ sentToLength NOTIFY changed)

 public:
  enum class Step { email, code, password };
  Q_ENUM(Step)
  // ResendRow, for the view.
  enum class Row { verifying, emailCode, expired, link, countdown };
  Q_ENUM(Row)

  static constexpr int kStepCount = 2;
  static constexpr qint64 kResendSeconds = 60;

  explicit SignInFlow(QObject* parent = nullptr);
  ~SignInFlow() override;

  // Any model behind the port, used in place of the application model; it must outlive
  // the flow. Tests pass a fake.
  void setPort(model::SignInModel* port);
  // Replaces the model's clock; none goes back to it.
  void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
  [[nodiscard]] QDateTime now() const;
  // Where paste() reads; the general pasteboard unless replaced.
  void setPasteboard(core::UIPasteboard* pasteboard) { pasteboard_ = pasteboard; }

  // ---- The screen's fields ----
  [[nodiscard]] const QString& email() const { return email_; }
  void setEmail(const QString& email);
  [[nodiscard]] const QString& password() const { return password_; }
  void setPassword(const QString& password);
  [[nodiscard]] const QString& code() const { return code_; }
  void setCode(const QString& code);
  [[nodiscard]] bool codeStep() const { return codeStep_; }
  [[nodiscard]] bool passwordStep() const { return passwordStep_; }
  [[nodiscard]] bool deviceCode() const { return deviceCode_; }
  [[nodiscard]] bool busy() const { return busy_; }
  [[nodiscard]] const std::optional<QString>& error() const { return error_; }
  [[nodiscard]] QString errorText() const { return error_.value_or(QString()); }
  [[nodiscard]] bool hasError() const { return error_.has_value(); }
  [[nodiscard]] int shakes() const { return shakes_; }
  [[nodiscard]] const QDateTime& sentAt() const { return sentAt_; }
  [[nodiscard]] bool expired() const { return expired_; }
  // The address the code step shows and signs in with: the one the last code went to,
  // or the typed one when the code comes from another device.
  [[nodiscard]] const QString& codeEmail() const { return codeEmail_; }

  // ---- Derived ----
  [[nodiscard]] Step step() const;
  [[nodiscard]] bool emailValid() const { return ui::emailValid(email_); }
  // Typed but not an address; the view shows the hint while the field is not focused.
  [[nodiscard]] bool addressInvalid() const { return !email_.isEmpty() && !emailValid(); }
  [[nodiscard]] int stepIndex() const { return step() == Step::email ? 1 : 2; }
  [[nodiscard]] static int stepCount() { return kStepCount; }
  [[nodiscard]] bool canGoBack() const { return step() != Step::email; }
  [[nodiscard]] bool deviceCodeEnabled() const { return emailValid() && !busy_; }
  [[nodiscard]] bool passwordChoiceEnabled() const { return !busy_; }
  // The bottom button of the step shown: its title, whether it takes clicks apart from a
  // rate limit (which the countdown button adds), and its kind.
  [[nodiscard]] QString buttonTitleKey() const;
  [[nodiscard]] bool buttonEnabled() const;
  [[nodiscard]] design::ButtonKind buttonKind() const {
    return buttonEnabled() ? design::ButtonKind::primary : design::ButtonKind::secondary;
  }

  // ---- The code step's timed area ----
  [[nodiscard]] bool ticking() const { return timer_.isActive(); }
  // The timeline runs while the code step is on screen; starting it ticks at once.
  void setTicking(bool on);
  // The date of the last tick; the clock's now before the first.
  [[nodiscard]] QDateTime tickDate() const { return tick_.isValid() ? tick_ : now(); }
  [[nodiscard]] int left() const { return int(resendLeft(sentAt_, tickDate())); }
  [[nodiscard]] bool rateLimited() const;
  [[nodiscard]] bool entryDisabled() const { return busy_ || rateLimited(); }
  [[nodiscard]] bool chipsEnabled() const { return !entryDisabled(); }
  [[nodiscard]] Row resendRowShown() const {
    return static_cast<Row>(resendRow(busy_, deviceCode_, expired_, left()));
  }
  [[nodiscard]] QString resendKey() const;
  [[nodiscard]] SentTo sentTo() const { return sentToLine(deviceCode_, codeEmail_); }
  [[nodiscard]] QString sentToText() const { return sentTo().text; }
  [[nodiscard]] int sentToStart() const { return int(sentTo().start); }
  [[nodiscard]] int sentToLength() const { return int(sentTo().length); }
  // One tick of the timeline.
  Q_INVOKABLE void tick();

  // ---- Actions ----
  // Asks for a code e-mailed to a valid address; nothing while another request runs.
  Q_INVOKABLE void sendCode();
  // Signs in with a valid address and a password that is not empty; nothing while busy.
  Q_INVOKABLE void passwordSignIn();
  // Signs in with the six characters of the code; nothing while busy.
  Q_INVOKABLE void verify();
  // Asks for a new code at once, whatever else runs.
  Q_INVOKABLE void resend();
  Q_INVOKABLE void backToEmail();
  Q_INVOKABLE void chooseDeviceCode();
  Q_INVOKABLE void choosePassword();
  // The code was edited and holds something: the message and the expiry go.
  Q_INVOKABLE void codeEdited();
  // The code from the pasteboard's text, cleaned as the entry cleans typing; nothing
  // when it holds no digits. Never submits by itself.
  Q_INVOKABLE void paste();
  // Brings forward the mail application; nothing without one.
  Q_INVOKABLE bool openMail() const;
  // The bottom button: the action of the step shown.
  Q_INVOKABLE void submit();
  // The service's terms and privacy pages, when the service's address forms one.
  Q_INVOKABLE bool openTerms() const;
  Q_INVOKABLE bool openPrivacy() const;
  // A failed code request or code check: its message, and for the code errors the
  // entry's reset.
  void show(const api::APIError& error);

 Q_SIGNALS:
  void changed();
  // The timed area's values may have changed: every tick, and every change.
  void ticked();

 private:
  static QCoro::Task<> sending(QPointer<SignInFlow> self, model::SignInModel* port, QString email);
  static QCoro::Task<> resending(QPointer<SignInFlow> self, model::SignInModel* port,
                                 QString email);
  static QCoro::Task<> signingIn(QPointer<SignInFlow> self, model::SignInModel* port, QString email,
                                 QString password);
  static QCoro::Task<> verifying(QPointer<SignInFlow> self, model::SignInModel* port, QString email,
                                 QString code);
  void codeSent(const QString& email);
  void setBusy(bool busy);
  bool openPage(const QString& path) const;
  [[nodiscard]] model::SignInModel* port() const;

 protected:
  void update() override;

 private:
  model::SignInModel* port_ = nullptr;
  std::function<QDateTime()> clock_;

  QString email_;
  bool codeStep_ = false;
  bool deviceCode_ = false;
  bool passwordStep_ = false;
  QString password_;
  QString code_;
  bool busy_ = false;
  std::optional<QString> error_;
  int shakes_ = 0;
  QDateTime sentAt_;
  bool expired_ = false;
  QString codeEmail_;
  QDateTime tick_;
  QTimer timer_;
  core::UIPasteboard* pasteboard_ = nullptr;
};

}  // namespace ui
