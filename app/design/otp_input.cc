/*
 * Turns the owner's code text into a cleaned code, notifications and per-box borders. A new value
 * is stored and announced by setCode first and then, while watching, acted on as codeEdit decides.
 * Borders are worked out on request from the code's length and the error and focus flags, so
 * facesChanged follows a change to either.
 */
#include "design/otp_input.h"

#include "core/one_time_code.h"
#include "design/button_style.h"

namespace design {

using namespace Qt::StringLiterals;

CodeEdit codeEdit(const QString& arrived) {
  CodeEdit edit;
  edit.clean = core::cleanOneTimeCode(arrived);
  edit.rewrite = edit.clean != arrived;
  edit.edited = !edit.clean.isEmpty();
  edit.complete = edit.clean.size() == core::kOneTimeCodeLength && !edit.rewrite;
  return edit;
}

BoxBorder otpBoxBorder(int index, qsizetype length, bool error, bool focused) {
  if (error) return {u"danger"_s, 2};
  // With 2 characters the next box is index 2; with all 6, min(6, 5) keeps the accent on index 5
  // rather than past the end.
  const qsizetype next = std::min<qsizetype>(length, core::kOneTimeCodeLength - 1);
  if (focused && index == next) return {u"accent"_s, 2};
  return {u"borderStrong"_s, 1};
}

OtpCode::OtpCode(ControlTheme theme, QObject* parent) : QObject(parent), theme_(theme) {
  theme_.watch(this, [this] { Q_EMIT facesChanged(); });
}

void OtpCode::setCode(const QString& code) {
  if (code_ == code) return;
  code_ = code;
  Q_EMIT codeChanged();
  Q_EMIT facesChanged();
  if (!watching_) return;
  const CodeEdit edit = codeEdit(code);
  if (edit.edited) Q_EMIT edited();
  // The nested call emits its own edited and completed before this one goes on. This one adds no
  // second completion, because codeEdit leaves complete false whenever rewrite is set.
  if (edit.rewrite) setCode(edit.clean);
  if (edit.complete) Q_EMIT completed();
}

void OtpCode::flag(bool& field, bool on) {
  if (field == on) return;
  field = on;
  Q_EMIT facesChanged();
}

void OtpCode::setWatching(bool on) { flag(watching_, on); }
void OtpCode::setError(bool on) { flag(error_, on); }
void OtpCode::setFocused(bool on) { flag(focused_, on); }

QVariantList OtpCode::borderColors() const {
  QVariantList out;
  for (int i = 0; i < kBoxes; ++i) out.push_back(theme_.color(border(i).token));
  return out;
}

QVariantList OtpCode::borderWidths() const {
  QVariantList out;
  for (int i = 0; i < kBoxes; ++i) out.push_back(border(i).width);
  return out;
}

double OtpCode::radius() const { return buttonRadius(theme_.look()); }

bool OtpCode::submit() {
  if (code_.size() != core::kOneTimeCodeLength) return false;
  Q_EMIT completed();
  return true;
}

}  // namespace design
