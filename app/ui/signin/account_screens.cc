/*
 * Runs the requests behind the blocked, device-code, password and account deletion screens. A
 * press that sends a request raises a busy flag, emits changed() and starts a static coroutine,
 * which reaches the account model through a plain pointer and the screen through a QPointer. The
 * screen may be gone when the answer arrives, so the QPointer is tested after the co_await.
 * Account id, address, code and password are copied into the coroutine beforehand, so later edits
 * do not alter a running request.
 */
#include "ui/signin/account_screens.h"

#include "core/isolate.h"
#include "core/l10n.h"
#include "core/one_time_code.h"
#include "model/app_model.h"
#include "ui/signin/sign_in_flow.h"

using namespace Qt::StringLiterals;

namespace ui {

namespace {

const QString kSetPassword = u"set_password"_s;
const QString kDeleteAccount = u"delete_account"_s;

// Whether the model still holds the account a request was made for.
bool sameUser(const model::AccountModel& port, const QString& id) {
  // An id left empty because nobody was signed in when the request began matches no account.
  return port.user() && !id.isEmpty() && port.user()->id == id;
}

}  // namespace

qint64 secondsLeft(const QDateTime& until, const QDateTime& tick) {
  // 1 ms left gives (1 + 999) / 1000 = 1 and 1001 ms gives 2, while 500 ms past gives -500 / 1000
  // = 0. The result therefore falls below 1 exactly when the deadline is reached, which is what
  // expired() tests.
  const qint64 ms = tick.msecsTo(until);
  // Ceiling division for both signs: a started second counts, a second gone does not.
  return ms > 0 ? (ms + 999) / 1000 : ms / 1000;
}

bool passwordValid(const QString& password) {
  // Counted in code points, so an emoji stored as a surrogate pair is one, not two.
  const qsizetype points = password.toUcs4().size();
  if (points < 10 || points > 128) return false;
  // One QChar outside 0 to 9 is enough: 1234567890 fails and 123456789a passes. Digits of other
  // scripts count as non-digits here.
  for (const QChar c : password)
    if (c < u'0' || c > u'9') return true;
  return false;
}

// ---- Blocked and deleted ----

void BlockedSignOut::signOut() {
  if (running_ || port() == nullptr) return;
  // Set before run() starts, because a QCoro task runs at once up to its first suspension, and the
  // flag is what turns a second press away.
  running_ = true;
  Q_EMIT changed();
  run(QPointer<BlockedSignOut>(this), port());
}

QCoro::Task<> BlockedSignOut::run(QPointer<BlockedSignOut> self, model::AccountModel* port) {
  // Any failure is dropped: signing out here never depends on the service.
  (void)co_await port->logout();
  if (self) {
    // No co_await follows, so a new press from the event loop cannot fall between lowering the
    // flag and clearing the session. self is not used after this block.
    self->running_ = false;
    Q_EMIT self->changed();
  }
  // The user asked to sign out: it completes even when the screen has gone meanwhile.
  port->stopTunnel();
  port->clearSession();
}

void BlockedSignOut::contactSupport() {
  if (port() != nullptr) port()->openSupport();
}

void BlockedSignOut::done() {
  if (port() != nullptr) port()->setDeletion(std::nullopt);
}

// ---- Device code ----

DeviceCodeFlow::DeviceCodeFlow(QObject* parent) : PortedViewModel(parent) {
  timer_.setInterval(1000);
  connect(&timer_, &QTimer::timeout, this, &DeviceCodeFlow::tick);
  // A new code alters left, expired and both texts, which notify through ticked(), so each
  // changed() is passed on as one.
  connect(this, &DeviceCodeFlow::changed, this, &DeviceCodeFlow::ticked);
}

// Gives until_ the present moment, a deadline already reached. The isValid() test keeps later
// calls from overwriting the deadline of a real code.
void DeviceCodeFlow::update() {
  // Nothing counts down before the first code.
  if (!until_.isValid() && port() != nullptr) until_ = now();
}

QDateTime DeviceCodeFlow::now() const {
  if (clock_) return clock_();
  if (port() != nullptr) return port()->now();
  return QDateTime::currentDateTimeUtc();
}

void DeviceCodeFlow::setTicking(bool on) {
  if (on == timer_.isActive()) return;
  if (on) {
    timer_.start();
    // tick_ stood still while the timer was stopped; without this the old count would show for
    // another second.
    tick();
  } else {
    timer_.stop();
  }
}

void DeviceCodeFlow::tick() {
  tick_ = now();
  Q_EMIT ticked();
}

QString DeviceCodeFlow::codeText() const {
  // code_ outlives its expiry: only the texts empty, while hasCode() stays true and the button
  // stays secondary.
  if (!code_ || expired()) return {};
  return core::ltr(code_->code);
}

QString DeviceCodeFlow::durationText() const {
  if (!code_ || expired()) return {};
  return core::L->duration(left());
}

void DeviceCodeFlow::make() {
  if (port() == nullptr) return;
  busy_ = true;
  // code_ and until_ are left alone, so an earlier code keeps counting down during the request.
  error_.reset();
  Q_EMIT changed();
  making(QPointer<DeviceCodeFlow>(this), port());
}

QCoro::Task<> DeviceCodeFlow::making(QPointer<DeviceCodeFlow> self, model::AccountModel* port) {
  model::AccountModel::Result<core::SignInCode> answer = co_await port->signInCode();
  // The code belongs to the screen: with the screen gone it goes nowhere.
  if (!self) co_return;
  if (answer) {
    self->code_ = std::move(*answer);
    // Never shown as valid past the service's own expiry.
    self->until_ = self->now().addSecs(kLifetimeSeconds);
    // An answer at 12:00 with expiry 12:08 ends at 12:08, with expiry 12:15 at 12:10. An invalid
    // expiry must not reach std::min, where it would compare as the earlier one.
    if (self->code_->expiresAt.isValid())
      self->until_ = std::min(self->until_, self->code_->expiresAt);
    // Without a fresh tick the count would start from the last one: if that were 400 ms old, 600.4
    // s would remain and 601 would show.
    self->tick_ = self->now();
  } else {
    self->error_ = port->signInOptionError(answer.error());
  }
  self->busy_ = false;
  Q_EMIT self->changed();
}

// ---- Password ----

void PasswordFlow::setCode(const QString& code) {
  if (code_ == code) return;
  code_ = code;
  Q_EMIT changed();
}

void PasswordFlow::setPassword(const QString& password) {
  if (password_ == password) return;
  password_ = password;
  Q_EMIT changed();
}

void PasswordFlow::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  Q_EMIT changed();
}

bool PasswordFlow::has() const {
  // hasPassword is optional; unknown counts as no password.
  return port() != nullptr && port()->user() && port()->user()->hasPassword.value_or(false);
}

QString PasswordFlow::titleKey() const {
  return has() ? u"settings.password.change"_s : u"settings.password.set"_s;
}

QString PasswordFlow::sentToText() const {
  const QString email = port() != nullptr && port()->user() ? port()->user()->email : QString();
  return core::L(u"auth.otp.sentTo"_s, {{u"email"_s, core::ltr(email)}});
}

bool PasswordFlow::complete() const {
  return characterCount(code_) == core::kOneTimeCodeLength && passwordValid(password_);
}

QString PasswordFlow::buttonTitleKey() const {
  return sent_ ? u"settings.password.save"_s : u"auth.email.submit"_s;
}

design::ButtonKind PasswordFlow::buttonKind() const {
  return !sent_ || complete() ? design::ButtonKind::primary : design::ButtonKind::secondary;
}

void PasswordFlow::appear() {
  if (port() == nullptr) return;
  const QString id = port()->user() ? port()->user()->id : QString();
  loading(QPointer<PasswordFlow>(this), port(), id);
}

QCoro::Task<> PasswordFlow::loading(QPointer<PasswordFlow> self, model::AccountModel* port,
                                    QString id) {
  model::AccountModel::Result<core::User> user = co_await port->me();
  // Ends with the screen, and never brings back an account signed out meanwhile.
  if (!self || !user || !sameUser(*port, id)) co_return;
  port->setUser(std::move(*user));
}

void PasswordFlow::send() {
  if (port() == nullptr || !port()->user() || busy_) return;
  busy_ = true;
  error_.reset();
  Q_EMIT changed();
  sending(QPointer<PasswordFlow>(this), port(), port()->user()->email);
}

QCoro::Task<> PasswordFlow::sending(QPointer<PasswordFlow> self, model::AccountModel* port,
                                    QString email) {
  const model::AccountModel::Result<void> sent = co_await port->otpRequest(email, kSetPassword);
  if (!self) co_return;
  if (sent) {
    // sent_ still has its old value here: the first success only moves the screen on, later ones
    // raise the toast.
    if (self->sent_) port->setToast(core::L(u"auth.otp.resent"_s));
    self->sent_ = true;
    self->code_.clear();
  } else {
    self->error_ = port->signInOptionError(sent.error());
  }
  self->busy_ = false;
  Q_EMIT self->changed();
}

void PasswordFlow::save() {
  if (port() == nullptr || !complete() || busy_) return;
  busy_ = true;
  error_.reset();
  Q_EMIT changed();
  const QString id = port()->user() ? port()->user()->id : QString();
  saving(QPointer<PasswordFlow>(this), port(), id, code_, password_);
}

QCoro::Task<> PasswordFlow::saving(QPointer<PasswordFlow> self, model::AccountModel* port,
                                   QString id, QString code, QString password) {
  model::AccountModel::Result<core::User> user =
      co_await port->setPassword(std::move(code), std::move(password));
  if (user) {
    // Saved even when the screen has closed meanwhile, but only into the account it
    // was saved for: after a sign-out there is nobody to tell.
    if (!sameUser(*port, id)) {
      // The screen may still be open and must become usable again.
      if (self) self->setBusy(false);
      co_return;
    }
    port->setUser(std::move(*user));
    port->setToast(core::L(u"settings.password.saved"_s));
    if (!self) co_return;
    self->busy_ = false;
    Q_EMIT self->changed();
    // Emitted last, because the receiver closes the screen.
    Q_EMIT self->dismissed();
    co_return;
  }
  if (!self) co_return;
  const QString& word = user.error().code;
  self->error_ = port->signInOptionError(user.error());
  // Only a refused code is emptied and shaken; after other failures code and password stay for
  // another try. shakes_ counts up, so two refusals in a row still differ.
  if (word == u"OTP_INVALID" || word == u"OTP_EXPIRED") {
    self->code_.clear();
    ++self->shakes_;
  }
  self->busy_ = false;
  Q_EMIT self->changed();
}

void PasswordFlow::submit() {
  if (sent_) {
    save();
  } else {
    send();
  }
}

// Not called from setCode(): a refusal empties code_ and sets the message together, and reacting
// to the emptied field would remove that message.
void PasswordFlow::codeEdited() {
  if (!error_) return;
  error_.reset();
  Q_EMIT changed();
}

// ---- Account deletion ----

void DeleteAccountFlow::setCode(const QString& code) {
  if (code_ == code) return;
  code_ = code;
  Q_EMIT changed();
}

QString DeleteAccountFlow::buttonTitleKey() const {
  return codeStep_ ? u"delete.confirm"_s : u"delete.sendCode"_s;
}

bool DeleteAccountFlow::buttonEnabled() const {
  return !codeStep_ || characterCount(code_) == core::kOneTimeCodeLength;
}

QString DeleteAccountFlow::message(model::AccountModel& port, const api::APIError& error) {
  const QString& code = error.code;
  if (code == u"OTP_INVALID" || code == u"OTP_EXPIRED") {
    const QString key = u"error."_s + code + u".title"_s;
    return core::L(key);
  }
  // Called for this code alone, as rateLimited() also starts the countdown.
  if (code == u"RATE_LIMITED") return port.rateLimited(error);
  return core::L(u"error.generic"_s);
}

void DeleteAccountFlow::sendCode() {
  if (port() == nullptr || !port()->user() || busy_) return;
  busy_ = true;
  error_.reset();
  Q_EMIT changed();
  sending(QPointer<DeleteAccountFlow>(this), port(), port()->user()->email);
}

QCoro::Task<> DeleteAccountFlow::sending(QPointer<DeleteAccountFlow> self,
                                         model::AccountModel* port, QString email) {
  const model::AccountModel::Result<void> sent = co_await port->otpRequest(email, kDeleteAccount);
  if (!self) co_return;
  if (sent) {
    self->codeStep_ = true;
  } else {
    self->error_ = message(*port, sent.error());
  }
  self->busy_ = false;
  Q_EMIT self->changed();
}

void DeleteAccountFlow::confirm() {
  // buttonEnabled() is also true in the warning step, so codeStep_ is tested separately.
  if (port() == nullptr || !codeStep_ || !buttonEnabled() || busy_) return;
  busy_ = true;
  error_.reset();
  Q_EMIT changed();
  deleting(QPointer<DeleteAccountFlow>(this), port(), code_);
}

QCoro::Task<> DeleteAccountFlow::deleting(QPointer<DeleteAccountFlow> self,
                                          model::AccountModel* port, QString code) {
  // On success the model has already moved to the deleted stage.
  const model::AccountModel::Result<void> deleted = co_await port->deleteAccount(std::move(code));
  if (!self) co_return;
  if (!deleted) {
    self->error_ = message(*port, deleted.error());
    // Unlike a failed password save, any failure here empties the code and shakes, a rate limit
    // included.
    self->code_.clear();
    ++self->shakes_;
  }
  self->busy_ = false;
  Q_EMIT self->changed();
}

void DeleteAccountFlow::submit() {
  if (codeStep_) {
    confirm();
  } else {
    sendCode();
  }
}

void DeleteAccountFlow::codeEdited() {
  if (!error_) return;
  error_.reset();
  Q_EMIT changed();
}

}  // namespace ui
