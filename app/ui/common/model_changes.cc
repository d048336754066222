/*
 * Walks the model's meta-object for change signals that no property claims and ties each to a
 * relay, which refreshes the view-model.
 */
#include "ui/common/model_changes.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QSet>

namespace ui {
namespace {

// Lives in the scope: deleting the scope drops every connection to it.
class Relay final : public QObject {
  Q_OBJECT

 public:
  Relay(ViewModel& target, QObject& scope) : QObject(&scope), target_(target) {}
  Q_SLOT void fire() { target_.refresh(); }

 private:
  // A plain reference: the scope must be gone before the view-model is, or a late signal would
  // reach a dead object.
  ViewModel& target_;
};

}  // namespace

void followUnnamedChanges(model::AppModel& model, QObject& scope, ViewModel& viewModel) {
  const QMetaObject* meta = model.metaObject();
  QSet<int> notifies;
  for (int i = 0; i < meta->propertyCount(); ++i)
    notifies.insert(meta->property(i).notifySignalIndex());
  auto* relay = new Relay(viewModel, scope);
  const QMetaMethod fire = relay->metaObject()->method(relay->metaObject()->indexOfSlot("fire()"));
  // Starting past QObject's own methods leaves out signals that every object has.
  for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
    const QMetaMethod method = meta->method(i);
    if (method.methodType() != QMetaMethod::Signal || method.parameterCount() != 0) continue;
    if (!method.name().endsWith("Changed") || notifies.contains(i)) continue;
    QObject::connect(&model, method, relay, fire);
  }
}

}  // namespace ui

#include "model_changes.moc"
