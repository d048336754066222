#include "core/login_item.h"

#include <utility>

#include <QDebug>

namespace core {

LoginItem::LoginItem(std::shared_ptr<LoginService> service, QObject* parent)
    : QObject(parent), service_(std::move(service)) {
  Q_ASSERT(service_);
}

void LoginItem::setOn(bool on) {
  if (on_ == on) return;
  on_ = on;
  Q_EMIT onChanged(on_);
}

void LoginItem::setFailed(bool failed) {
  if (failed_ == failed) return;
  failed_ = failed;
  Q_EMIT failedChanged(failed_);
}

void LoginItem::set(bool on) {
  setFailed(false);
  const auto done = on ? service_->registerApp() : service_->unregisterApp();
  if (!done) {
    qWarning("Login item: %s failed: %s", on ? "registering" : "unregistering",
             qUtf8Printable(done.error().what));
    setFailed(true);
  }
  // Whether or not the call threw, a registration may be waiting for the user.
  if (on && service_->status() == LoginService::Status::requiresApproval) {
    setFailed(false);
    service_->openSystemSettingsLoginItems();
  }
  refresh();
}

void LoginItem::refresh() { setOn(service_->status() == LoginService::Status::enabled); }

}  // namespace core
