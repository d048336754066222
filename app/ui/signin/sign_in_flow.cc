/*
 * Takes the sign-in screen through its e-mail, code and password steps. submit() dispatches on
 * step(), which is derived from two flags, and the action starts a static coroutine with copies of
 * the fields; that coroutine checks its QPointer after the answer, then updates the state or shows
 * the error. Sending, verifying and password sign-in hold busy_ meanwhile, a resend does not.
 * While ticking is on, tick() stores the current time once a second for the code step's
 * time-dependent texts.
 */
#include "ui/signin/sign_in_flow.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QUrl>

#include "core/compat.h"
#include "core/isolate.h"
#include "core/l10n.h"
#include "core/one_time_code.h"
#include "model/app_model.h"
#include "ui/common/mail_app.h"

using namespace Qt::StringLiterals;

namespace ui {

namespace {

const QString kPurpose = u"signin"_s;

}  // namespace

bool emailValid(const QString& email) {
  // "[^@\s]+@[^@\s]+\.[^@\s]{2,}" over the whole text, written so that the matcher never
  // backtracks over a long paste: the domain is checked clean to the end first, then
  // only a full stop with one character before it and two after it is looked for.
  static const QRegularExpression pattern(uR"(\A[^@\s]++@(?=[^@\s]*+\z)[^@\s]+?\.[^@\s]{2})"_s,
                                          QRegularExpression::UseUnicodePropertiesOption);
  // The domain y.zz matches; y.z lacks a second character after the full stop, .zz has none before
  // it, and a second @ stops the lookahead short of the end.
  return pattern.match(email).hasMatch();
}

qsizetype characterCount(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  // toNextBoundary() gives -1 at the end, so empty text counts 0. A letter with a combining accent
  // counts as one, though QString::size() would say two.
  qsizetype count = 0;
  while (finder.toNextBoundary() > 0) ++count;
  return count;
}

// At 999 ms the full wait still shows, at 1000 ms one second less. The result goes on below zero
// after the wait; resendRow() takes anything under 1 as over.
qint64 resendLeft(const QDateTime& sentAt, const QDateTime& tick) {
  // Integer division truncates toward zero, as the countdown reads.
  return SignInFlow::kResendSeconds - sentAt.msecsTo(tick) / 1000;
}

ResendRow resendRow(bool busy, bool deviceCode, bool expired, qint64 left) {
  // The first match wins. An expired code with 20 s of waiting left gives expired, not countdown,
  // so a replacement is offered at once; a device code has no mail to repeat, so its row offers an
  // e-mailed code instead.
  if (busy) return ResendRow::verifying;
  if (deviceCode) return ResendRow::emailCode;
  if (expired) return ResendRow::expired;
  if (left < 1) return ResendRow::link;
  return ResendRow::countdown;
}

SentTo sentToLine(bool deviceCode, const QString& email) {
  const QString key = deviceCode ? u"auth.deviceCode.body"_s : u"auth.otp.sentTo"_s;
  SentTo line{.text = core::L(key, {{u"email"_s, core::ltr(email)}})};
  // indexOf() finds an empty string at 0, which would mark an empty range.
  if (email.isEmpty()) return line;
  // Exactly as typed: no case folding, no locale rules.
  line.start = line.text.indexOf(email, 0, Qt::CaseSensitive);
  if (line.start >= 0) line.length = email.size();
  return line;
}

SignInFlow::SignInFlow(QObject* parent) : ViewModel(parent) {
  timer_.setInterval(1000);
  connect(&timer_, &QTimer::timeout, this, &SignInFlow::tick);
  // resendKey() depends on busy_, deviceCode_ and expired_ as well as on time, so whatever listens
  // to ticked() must hear of those changes too.
  connect(this, &SignInFlow::changed, this, &SignInFlow::ticked);
}

SignInFlow::~SignInFlow() = default;

void SignInFlow::setPort(model::SignInModel* port) {
  if (port_ == port) return;
  port_ = port;
  refresh();
}

model::SignInModel* SignInFlow::port() const {
  // A port handed in stands in for the application model.
  if (port_ != nullptr) return port_;
  return model();
}

void SignInFlow::update() {
  // The countdown counts from the screen's start until a code is sent.
  if (!sentAt_.isValid() && port() != nullptr) sentAt_ = now();
}

QDateTime SignInFlow::now() const {
  if (clock_) return clock_();
  if (port() != nullptr) return port()->now();
  return QDateTime::currentDateTimeUtc();
}

// ---- Fields ----

void SignInFlow::setEmail(const QString& email) {
  if (email_ == email) return;
  email_ = email;
  Q_EMIT changed();
}

void SignInFlow::setPassword(const QString& password) {
  if (password_ == password) return;
  password_ = password;
  Q_EMIT changed();
}

void SignInFlow::setCode(const QString& code) {
  if (code_ == code) return;
  code_ = code;
  Q_EMIT changed();
}

void SignInFlow::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  Q_EMIT changed();
}

SignInFlow::Step SignInFlow::step() const {
  // The password flag wins if both are set; backToEmail() clears both.
  if (passwordStep_) return Step::password;
  if (codeStep_) return Step::code;
  return Step::email;
}

QString SignInFlow::buttonTitleKey() const {
  switch (step()) {
    case Step::email:
      return u"auth.email.submit"_s;
    case Step::code:
      return u"auth.otp.verify"_s;
    case Step::password:
      return u"auth.password.submit"_s;
  }
  return {};
}

bool SignInFlow::buttonEnabled() const {
  switch (step()) {
    case Step::email:
      return emailValid();
    case Step::code:
      return characterCount(code_) == core::kOneTimeCodeLength;
    case Step::password:
      return emailValid() && !password_.isEmpty();
  }
  return false;
}

// ---- Actions ----

void SignInFlow::submit() {
  // buttonEnabled() is not asked here; each action repeats its step's conditions itself.
  switch (step()) {
    case Step::email:
      sendCode();
      return;
    case Step::code:
      verify();
      return;
    case Step::password:
      passwordSignIn();
      return;
  }
}

void SignInFlow::sendCode() {
  if (!emailValid() || busy_ || port() == nullptr) return;
  busy_ = true;
  error_.reset();
  Q_EMIT changed();
  sending(QPointer<SignInFlow>(this), port(), email_);
}

QCoro::Task<> SignInFlow::sending(QPointer<SignInFlow> self, model::SignInModel* port,
                                  QString email) {
  const model::SignInModel::Outcome sent = co_await port->otpRequest(email, kPurpose);
  if (!self) co_return;
  if (sent) {
    self->codeSent(email);
  } else {
    self->show(sent.error());
  }
  // codeSent() and show() have emitted changed() with busy_ still set; this emits again once it
  // falls.
  self->setBusy(false);
}

void SignInFlow::codeSent(const QString& email) {
  // The code went to the address as it stood when asked for, whatever the field holds
  // now: the code step names and signs in with that one.
  codeEmail_ = email;
  code_.clear();
  // The wait starts with the answer here, whereas resend() starts it at the press.
  sentAt_ = now();
  deviceCode_ = false;
  codeStep_ = true;
  Q_EMIT changed();
}

void SignInFlow::passwordSignIn() {
  if (!emailValid() || password_.isEmpty() || busy_ || port() == nullptr) return;
  busy_ = true;
  error_.reset();
  Q_EMIT changed();
  signingIn(QPointer<SignInFlow>(this), port(), email_, password_);
}

QCoro::Task<> SignInFlow::signingIn(QPointer<SignInFlow> self, model::SignInModel* port,
                                    QString email, QString password) {
  const model::SignInModel::Outcome signedIn =
      co_await port->signInWithPassword(std::move(email), std::move(password));
  if (!self) co_return;
  if (!signedIn) {
    // The password stays for another try; nothing shakes.
    self->error_ = port->signInOptionError(signedIn.error());
    Q_EMIT self->changed();
  }
  self->setBusy(false);
}

void SignInFlow::verify() {
  if (busy_ || characterCount(code_) != core::kOneTimeCodeLength || port() == nullptr) return;
  busy_ = true;
  error_.reset();
  Q_EMIT changed();
  verifying(QPointer<SignInFlow>(this), port(), codeEmail_, code_);
}

QCoro::Task<> SignInFlow::verifying(QPointer<SignInFlow> self, model::SignInModel* port,
                                    QString email, QString code) {
  const model::SignInModel::Outcome signedIn =
      co_await port->signInWithCode(std::move(email), std::move(code));
  if (!self) co_return;
  if (!signedIn) self->show(signedIn.error());
  self->setBusy(false);
}

void SignInFlow::resend() {
  if (port() == nullptr) return;
  // Restarting the wait before the request takes the link away at once, and a failure does not
  // bring it back early. busy_ is not set, so a code can be verified meanwhile.
  sentAt_ = now();
  // This is also the way from the device code to an e-mailed one; chooseDeviceCode() has filled
  // codeEmail_ for it.
  deviceCode_ = false;
  error_.reset();
  expired_ = false;
  Q_EMIT changed();
  resending(QPointer<SignInFlow>(this), port(), codeEmail_);
}

QCoro::Task<> SignInFlow::resending(QPointer<SignInFlow> self, model::SignInModel* port,
                                    QString email) {
  const model::SignInModel::Outcome sent = co_await port->otpRequest(std::move(email), kPurpose);
  if (!self) co_return;
  if (sent) {
    port->setToast(core::L(u"auth.otp.resent"_s));
  } else {
    self->show(sent.error());
  }
}

void SignInFlow::backToEmail() {
  // email_ stays for correction, and busy_ is left to the request that set it, whose answer is
  // still handled.
  codeStep_ = false;
  deviceCode_ = false;
  passwordStep_ = false;
  password_.clear();
  code_.clear();
  error_.reset();
  expired_ = false;
  Q_EMIT changed();
}

void SignInFlow::chooseDeviceCode() {
  if (!deviceCodeEnabled() || step() != Step::email) return;
  code_.clear();
  // No mail goes out here, yet verify() and resend() use codeEmail_, which otherwise would be
  // empty or hold an earlier address.
  codeEmail_ = email_;
  deviceCode_ = true;
  codeStep_ = true;
  error_.reset();
  Q_EMIT changed();
}

void SignInFlow::choosePassword() {
  if (!passwordChoiceEnabled() || step() != Step::email) return;
  passwordStep_ = true;
  error_.reset();
  Q_EMIT changed();
}

void SignInFlow::show(const api::APIError& error) {
  const QString& code = error.code;
  if (code == u"OTP_INVALID" || code == u"OTP_EXPIRED") {
    // One of the "error.*.title" family.
    const QString key = u"error."_s + code + u".title"_s;
    error_ = core::L(key);
    // A wrong code sets this back to false, so the row offers a replacement only for an expired
    // one.
    expired_ = code == u"OTP_EXPIRED";
    ++shakes_;
    code_.clear();
  } else if (code == u"RATE_LIMITED") {
    // The wait text comes from the model; without a port the generic text stands in. The code
    // goes, but nothing shakes.
    error_ = port() != nullptr ? port()->rateLimited(error) : core::L(u"error.generic"_s);
    code_.clear();
  } else {
    // The typed code stays for another try.
    error_ = core::L(u"error.generic"_s);
  }
  Q_EMIT changed();
}

// ---- The code step ----

void SignInFlow::setTicking(bool on) {
  if (on == timer_.isActive()) return;
  if (on) {
    timer_.start();
    tick();
  } else {
    timer_.stop();
  }
  // tick() signals the start only; the stop needs this one.
  Q_EMIT ticked();
}

void SignInFlow::tick() {
  tick_ = now();
  Q_EMIT ticked();
}

bool SignInFlow::rateLimited() const {
  if (port() == nullptr) return false;
  const QDateTime& until = port()->blockedUntil();
  // An invalid time means no limit. The comparison is strict, so at the very moment of until the
  // limit is already over.
  return until.isValid() && until > tickDate();
}

QString SignInFlow::resendKey() const {
  switch (resendRow(busy_, deviceCode_, expired_, left())) {
    case ResendRow::verifying:
      return u"auth.otp.verifying"_s;
    case ResendRow::emailCode:
      return u"auth.method.email"_s;
    case ResendRow::expired:
      return u"error.OTP_EXPIRED.action"_s;
    case ResendRow::link:
      return u"auth.otp.resend"_s;
    case ResendRow::countdown:
      return u"auth.otp.resendIn"_s;
  }
  return {};
}

void SignInFlow::codeEdited() {
  // verify() clears error_ but not expired_, so either can be set without the other.
  if (!error_ && !expired_) return;
  error_.reset();
  expired_ = false;
  Q_EMIT changed();
}

void SignInFlow::paste() {
  const core::UIPasteboard& pasteboard =
      pasteboard_ != nullptr ? *pasteboard_ : core::UIPasteboard::general();
  const std::optional<QString> text = pasteboard.string();
  if (!text) return;
  const QString cleaned = core::cleanOneTimeCode(*text);
  // When cleaning leaves nothing, the typed code stays.
  if (!cleaned.isEmpty()) setCode(cleaned);
}

bool SignInFlow::openMail() const { return MailApp::launch(); }

bool SignInFlow::openTerms() const { return openPage(u"/terms"_s); }

bool SignInFlow::openPrivacy() const { return openPage(u"/privacy"_s); }

bool SignInFlow::openPage(const QString& path) const {
  if (port() == nullptr) return false;
  // StrictMode refuses a malformed address instead of repairing it, so isValid() can report it.
  const QUrl url(port()->webURL() + path, QUrl::StrictMode);
  // Whether it is a web address at all is the opener's call.
  return url.isValid() && core::UIApplication::shared().open(url);
}


}  // namespace ui
