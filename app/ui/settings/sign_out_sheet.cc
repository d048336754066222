#include "ui/settings/sign_out_sheet.h"

#include "model/app_model.h"

namespace ui {

QObject* SignOutFlow::modelObject() const { return model_.data(); }

void SignOutFlow::setModelObject(QObject* object) {
  auto* app = qobject_cast<model::AppModel*>(object);
  if (app == model_ && port_ == app) return;
  model_ = app;
  port_ = app;
  Q_EMIT modelChanged();
}

void SignOutFlow::flip() {
  alsoRemove_ = !alsoRemove_;
  Q_EMIT changed();
}

void SignOutFlow::signOut() {
  if (busy_ || port_ == nullptr) return;
  // Never reset: the sheet ends with the sign-out.
  busy_ = true;
  Q_EMIT changed();
  run(QPointer<SignOutFlow>(this), port_, alsoRemove_);
}

void SignOutFlow::cancel() { Q_EMIT dismissed(); }

QCoro::Task<> SignOutFlow::run(QPointer<SignOutFlow> self, model::SettingsModel* port,
                               bool alsoRemove) {
  co_await port->signOut(alsoRemove);
  if (self) Q_EMIT self->dismissed();
}

}  // namespace ui
