/*
 * Derives the border, corners and halo of a sign-in field from focus, validity and look. The
 * result is never stored: frame() works it out on each read, so a change to the shared look only
 * needs to emit changed().
 */
#include "ui/signin/sign_in_field.h"

#include "design/look.h"

using namespace Qt::StringLiterals;

namespace ui {

SignInFieldFrame signInFieldFrame(bool focused, bool invalid, bool signal) {
  SignInFieldFrame frame{.radius = signal ? 8.0 : 14.0, .halo = focused && !signal};
  // An invalid field takes the danger border even while focused; the halo set above stays.
  if (invalid) {
    frame.borderToken = u"danger"_s;
    frame.borderWidth = 2;
  } else if (focused) {
    frame.borderToken = u"accent"_s;
    frame.borderWidth = 2;
  } else {
    frame.borderToken = signal ? u"borderStrong"_s : u"textTertiary"_s;
    frame.borderOpacity = signal ? 1 : 0.6;
  }
  return frame;
}

SignInFieldStyle::SignInFieldStyle(QObject* parent) : QObject(parent) {
  connect(&design::Look::shared(), &design::Look::styleChanged, this, &SignInFieldStyle::changed);
}

void SignInFieldStyle::setFocused(bool focused) {
  if (focused_ == focused) return;
  focused_ = focused;
  Q_EMIT changed();
}

void SignInFieldStyle::setInvalid(bool invalid) {
  if (invalid_ == invalid) return;
  invalid_ = invalid;
  Q_EMIT changed();
}

SignInFieldFrame SignInFieldStyle::frame() const {
  return signInFieldFrame(focused_, invalid_, design::Look::shared().isSignal());
}

}  // namespace ui
