/*
 * Compares the owner's properties before and after each model notification and emits the owner's
 * signal only on a difference. watch() must run first, as it makes the connections and takes the
 * values to compare with.
 */
#include "ui/common/model_watch.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QSet>

namespace ui {

ModelWatch::ModelWatch(QObject* owner, const char* notify) : QObject(owner), owner_(owner) {
  notify_ = owner->metaObject()->indexOfSignal(notify);
  Q_ASSERT(notify_ >= 0);
}

void ModelWatch::watch(QObject* model) {
  for (const QMetaObject::Connection& c : std::as_const(watches_)) disconnect(c);
  watches_.clear();
  if (model) {
    const QMetaObject* meta = model->metaObject();
    const int slot = metaObject()->indexOfMethod("reread()");
    QSet<int> seen;
    for (int i = 0; i < meta->propertyCount(); ++i) {
      const QMetaProperty property = meta->property(i);
      if (!property.hasNotifySignal()) continue;
      const int signal = property.notifySignalIndex();
      // Properties may share one notify signal; a second connection would reread everything twice
      // for one change.
      if (seen.contains(signal)) continue;
      seen.insert(signal);
      watches_.push_back(QMetaObject::connect(model, signal, this, slot));
    }
  }
  // Taken without emitting, so a change of model is not itself announced here.
  last_ = snapshot();
}

QVariantList ModelWatch::snapshot() const {
  QVariantList values;
  const QMetaObject* meta = owner_->metaObject();
  for (int i = 0; i < meta->propertyCount(); ++i) {
    const QMetaProperty property = meta->property(i);
    if (property.notifySignalIndex() == notify_) values.push_back(property.read(owner_));
  }
  return values;
}

void ModelWatch::reread() {
  QVariantList now = snapshot();
  if (now == last_) return;
  // Stored before the signal goes out, so a handler that causes another reread compares with the
  // new values.
  last_ = std::move(now);
  owner_->metaObject()->method(notify_).invoke(owner_, Qt::DirectConnection);
}

}  // namespace ui
