#include "design/view_environment.h"

namespace design {

ViewEnvironment::ViewEnvironment(QObject* attachee)
    : QObject(attachee), item_(qobject_cast<QQuickItem*>(attachee)) {
  if (item_) {
    connect(item_, &QQuickItem::parentChanged, this, &ViewEnvironment::refresh);
    effective_ = inherited();
  }
}

ViewEnvironment* ViewEnvironment::of(QQuickItem* item, bool create) {
  // The function the type's registration hands QML, so both find the same object; the
  // lookup by type would cache nothing for good if it ran before the registration.
  static const QQmlAttachedPropertiesFunc func =
      QQmlPrivate::attachedPropertiesFunc<ViewEnvironment>();
  return qobject_cast<ViewEnvironment*>(qmlAttachedPropertiesObject(item, func, create));
}

bool ViewEnvironment::inherited() const {
  for (QQuickItem* up = item_ ? item_->parentItem() : nullptr; up != nullptr; up = up->parentItem())
    if (ViewEnvironment* env = of(up, false); env != nullptr) return env->motionPaused();
  return false;
}

void ViewEnvironment::setMotionPaused(bool paused) {
  own_ = paused;
  refresh();
}

void ViewEnvironment::resetMotionPaused() {
  own_.reset();
  refresh();
}

void ViewEnvironment::refresh() {
  const bool value = own_.value_or(inherited());
  if (value != effective_) {
    effective_ = value;
    Q_EMIT motionPausedChanged();
  }
  if (item_) refreshBelow(item_);
}

void ViewEnvironment::refreshBelow(QQuickItem* item) {
  for (QQuickItem* child : item->childItems()) {
    if (ViewEnvironment* env = of(child, false); env != nullptr) {
      // Its own refresh walks on below it.
      env->refresh();
    } else {
      refreshBelow(child);
    }
  }
}

}  // namespace design
