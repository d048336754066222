// The blocked screen's sign-out, and the state, requests and decisions of the device-code,
// password and account deletion screens of the settings window.
#pragma once

#include <functional>
#include <optional>

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "core/account.h"
#include "design/enums.h"
#include "model/account_model.h"
#include "model/app_model.h"
#include "ui/common/view_model.h"

namespace ui {

// The seconds from `tick` until `until`, a started second counting as a whole one.
[[nodiscard]] qint64 secondsLeft(const QDateTime& until, const QDateTime& tick);

// Whether a new password may be set: 10 to 128 code points, and not only the digits
// "0" to "9".
[[nodiscard]] bool passwordValid(const QString& password);

// The blocked screen's sign-out: tells the service, stops the tunnel, wipes the session,
// in that order, the wipe only after the service's answer (whatever it is) so that what
// the answer sets goes with the rest. One at a time: presses while one runs do nothing,
// else a late answer would wipe a session signed in meanwhile.
class BlockedSignOut : public PortedViewModel<model::AccountModel> {
  Q_OBJECT
  Q_PROPERTY(bool running READ running NOTIFY changed)

 public:
  explicit BlockedSignOut(QObject* parent = nullptr) : PortedViewModel(parent) {}

  [[nodiscard]] bool running() const { return running_; }

  Q_INVOKABLE void signOut();
  Q_INVOKABLE void contactSupport();
  // The deleted screen's only action: the model moves on from it.
  Q_INVOKABLE void done();

 Q_SIGNALS:
  void changed();

 private:
  static QCoro::Task<> run(QPointer<BlockedSignOut> self, model::AccountModel* port);

  bool running_ = false;
};

// The device-code screen. Nothing is asked on opening; each request that succeeds shows
// its code for 600 s from the moment the answer arrives, or until the service's expiry
// when that comes sooner, and one that fails keeps the code shown before.
class DeviceCodeFlow : public PortedViewModel<model::AccountModel> {
  Q_OBJECT
  Q_PROPERTY(bool hasCode READ hasCode NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString error READ errorText NOTIFY changed)
  Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
  Q_PROPERTY(design::ButtonKind buttonKind READ buttonKind NOTIFY changed)
  // The code box, redrawn on every tick of its one-second timeline.
  Q_PROPERTY(bool ticking READ ticking WRITE setTicking NOTIFY ticked)
  Q_PROPERTY(int left READ left NOTIFY ticked)
  Q_PROPERTY(bool expired READ expired NOTIFY ticked)
  Q_PROPERTY(QString codeText READ codeText NOTIFY ticked)
  Q_PROPERTY(QString durationText READ durationText NOTIFY ticked)

 public:
  static constexpr qint64 kLifetimeSeconds = 600;

  explicit DeviceCodeFlow(QObject* parent = nullptr);

  // Replaces the model's clock; none goes back to it.
  void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
  [[nodiscard]] QDateTime now() const;

  [[nodiscard]] const std::optional<core::SignInCode>& code() const { return code_; }
  [[nodiscard]] bool hasCode() const { return code_.has_value(); }
  [[nodiscard]] const QDateTime& until() const { return until_; }
  [[nodiscard]] bool busy() const { return busy_; }
  [[nodiscard]] const std::optional<QString>& error() const { return error_; }
  [[nodiscard]] QString errorText() const { return error_.value_or(QString()); }
  [[nodiscard]] bool hasError() const { return error_.has_value(); }
  [[nodiscard]] design::ButtonKind buttonKind() const {
    return code_ ? design::ButtonKind::secondary : design::ButtonKind::primary;
  }

  [[nodiscard]] bool ticking() const { return timer_.isActive(); }
  // The timeline runs while the code box is on screen; starting it ticks at once.
  void setTicking(bool on);
  [[nodiscard]] QDateTime tickDate() const { return tick_.isValid() ? tick_ : now(); }
  [[nodiscard]] int left() const { return int(secondsLeft(until_, tickDate())); }
  [[nodiscard]] bool expired() const { return left() < 1; }
  // The code as received, kept left to right inside a sentence of any direction; empty
  // once expired.
  [[nodiscard]] QString codeText() const;
  // Hours, minutes and seconds left, in the language's digits and kept left to right;
  // empty once expired.
  [[nodiscard]] QString durationText() const;
  Q_INVOKABLE void tick();

  // Asks for a new code. The button shows its loading state meanwhile, so it cannot be
  // pressed twice.
  Q_INVOKABLE void make();

 Q_SIGNALS:
  void changed();
  void ticked();

 private:
  static QCoro::Task<> making(QPointer<DeviceCodeFlow> self, model::AccountModel* port);

 protected:
  void update() override;

 private:
  std::function<QDateTime()> clock_;
  std::optional<core::SignInCode> code_;
  QDateTime until_;
  bool busy_ = false;
  std::optional<QString> error_;
  QDateTime tick_;
  QTimer timer_;
};

// The password screen: asks for an e-mailed code, then saves the new password with it.
// Answers change the model only while it still holds the account they were asked for,
// so that nothing arriving after a sign-out puts a user back.
class PasswordFlow : public PortedViewModel<model::AccountModel> {
  Q_OBJECT
  Q_PROPERTY(QString code READ code WRITE setCode NOTIFY changed)
  Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
  Q_PROPERTY(bool sent READ sent NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString error READ errorText NOTIFY changed)
  Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
  Q_PROPERTY(int shakes READ shakes NOTIFY changed)
  Q_PROPERTY(bool errorLook READ errorLook NOTIFY changed)
  Q_PROPERTY(bool has READ has NOTIFY changed)
  Q_PROPERTY(QString titleKey READ titleKey NOTIFY changed)
  Q_PROPERTY(QString sentToText READ sentToText NOTIFY changed)
  Q_PROPERTY(bool complete READ complete NOTIFY changed)
  Q_PROPERTY(QString buttonTitleKey READ buttonTitleKey NOTIFY changed)
  Q_PROPERTY(design::ButtonKind buttonKind READ buttonKind NOTIFY changed)
  Q_PROPERTY(bool buttonEnabled READ buttonEnabled NOTIFY changed)

 public:
  explicit PasswordFlow(QObject* parent = nullptr) : PortedViewModel(parent) {}

  [[nodiscard]] const QString& code() const { return code_; }
  void setCode(const QString& code);
  [[nodiscard]] const QString& password() const { return password_; }
  void setPassword(const QString& password);
  [[nodiscard]] bool sent() const { return sent_; }
  [[nodiscard]] bool busy() const { return busy_; }
  [[nodiscard]] const std::optional<QString>& error() const { return error_; }
  [[nodiscard]] QString errorText() const { return error_.value_or(QString()); }
  [[nodiscard]] bool hasError() const { return error_.has_value(); }
  [[nodiscard]] int shakes() const { return shakes_; }
  // The code entry looks wrong while a code was ever refused and a message shows.
  [[nodiscard]] bool errorLook() const { return shakes_ > 0 && error_.has_value(); }
  // The account already has a password: the screen changes it rather than sets it.
  [[nodiscard]] bool has() const;
  [[nodiscard]] QString titleKey() const;
  [[nodiscard]] QString sentToText() const;
  [[nodiscard]] bool complete() const;
  [[nodiscard]] QString buttonTitleKey() const;
  [[nodiscard]] design::ButtonKind buttonKind() const;
  [[nodiscard]] bool buttonEnabled() const { return !sent_ || complete(); }

  // The screen came into view: the account is asked for again; a failure changes nothing.
  Q_INVOKABLE void appear();
  // Asks for a code by e-mail; a second success says so in a toast. Nothing without an
  // account or while a request runs.
  Q_INVOKABLE void send();
  // Saves the password with the code; nothing unless the form is complete and idle.
  Q_INVOKABLE void save();
  // The main button: the action of the phase shown.
  Q_INVOKABLE void submit();
  // The code was edited and holds something: the message goes.
  Q_INVOKABLE void codeEdited();

 Q_SIGNALS:
  void changed();
  // A save succeeded: the screen closes.
  void dismissed();

 private:
  static QCoro::Task<> loading(QPointer<PasswordFlow> self, model::AccountModel* port, QString id);
  static QCoro::Task<> sending(QPointer<PasswordFlow> self, model::AccountModel* port,
                               QString email);
  static QCoro::Task<> saving(QPointer<PasswordFlow> self, model::AccountModel* port, QString id,
                              QString code, QString password);
  void setBusy(bool busy);

  bool sent_ = false;
  QString code_;
  QString password_;
  bool busy_ = false;
  std::optional<QString> error_;
  int shakes_ = 0;
};

// The account deletion screen: a warning that asks for a code by e-mail, then the code
// that deletes the account. No way back to the warning; a new screen starts over.
class DeleteAccountFlow : public PortedViewModel<model::AccountModel> {
  Q_OBJECT
  Q_PROPERTY(bool codeStep READ codeStep NOTIFY changed)
  Q_PROPERTY(QString code READ code WRITE setCode NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString error READ errorText NOTIFY changed)
  Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
  Q_PROPERTY(int shakes READ shakes NOTIFY changed)
  Q_PROPERTY(QString buttonTitleKey READ buttonTitleKey NOTIFY changed)
  Q_PROPERTY(bool buttonEnabled READ buttonEnabled NOTIFY changed)

 public:
  explicit DeleteAccountFlow(QObject* parent = nullptr) : PortedViewModel(parent) {}

  [[nodiscard]] bool codeStep() const { return codeStep_; }
  [[nodiscard]] const QString& code() const { return code_; }
  void setCode(const QString& code);
  [[nodiscard]] bool busy() const { return busy_; }
  [[nodiscard]] const std::optional<QString>& error() const { return error_; }
  [[nodiscard]] QString errorText() const { return error_.value_or(QString()); }
  [[nodiscard]] bool hasError() const { return error_.has_value(); }
  [[nodiscard]] int shakes() const { return shakes_; }
  [[nodiscard]] QString buttonTitleKey() const;
  // The code step's button waits for exactly six digits.
  [[nodiscard]] bool buttonEnabled() const;

  // The text for a failed request: the code's own title for a wrong or expired code, the
  // wait for a rate limit (which also starts the countdown), else the generic message.
  [[nodiscard]] static QString message(model::AccountModel& port, const api::APIError& error);

  // Asks for the deletion code by e-mail; nothing without an account or while busy.
  Q_INVOKABLE void sendCode();
  // Deletes the account with the code; nothing unless six digits are typed and idle.
  Q_INVOKABLE void confirm();
  // The button: the action of the step shown.
  Q_INVOKABLE void submit();
  // The code was edited and holds something: the message goes.
  Q_INVOKABLE void codeEdited();

 Q_SIGNALS:
  void changed();

 private:
  static QCoro::Task<> sending(QPointer<DeleteAccountFlow> self, model::AccountModel* port,
                               QString email);
  static QCoro::Task<> deleting(QPointer<DeleteAccountFlow> self, model::AccountModel* port,
                                QString code);

  bool codeStep_ = false;
  QString code_;
  bool busy_ = false;
  std::optional<QString> error_;
  int shakes_ = 0;
};

}  // namespace ui
