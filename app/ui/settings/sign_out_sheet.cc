/*
 * Holds the sheet's option and runs the sign-out as a coroutine that outlives the sheet.
 */
#include "ui/settings/sign_out_sheet.h"

#include "model/app_model.h"

namespace ui {

void SignOutFlow::flip() {
  alsoRemove_ = !alsoRemove_;
  refresh();
}

void SignOutFlow::signOut() {
  model::SettingsModel* settings = port();
  if (busy_ || settings == nullptr) return;
  // Never reset: the sheet ends with the sign-out.
  busy_ = true;
  refresh();
  run(QPointer<SignOutFlow>(this), settings, alsoRemove_);
}

void SignOutFlow::cancel() { Q_EMIT dismissed(); }

// Static, with its own copy of the option and a QPointer, so nothing touches the sheet's state
// after its destruction.
QCoro::Task<> SignOutFlow::run(QPointer<SignOutFlow> self, model::SettingsModel* port,
                               bool alsoRemove) {
  co_await port->signOut(alsoRemove);
  if (self) Q_EMIT self->dismissed();
}

}  // namespace ui
