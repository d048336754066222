/*
 * Turns the model's optional alert into properties for a view and carries the view's choices back.
 * Nothing is cached: each getter reads the model's current alert, and alertChanged tells bindings
 * to read again. Only presented takes the active flag into account; the words and buttons do not.
 */
#include "design/alert_host_model.h"

#include <QVariantMap>

#include "core/l10n.h"

namespace design {

using namespace Qt::StringLiterals;

AlertHostModel::AlertHostModel(QObject* parent) : QObject(parent) {}

// An object of another type casts to null, which detaches the host from its model.
void AlertHostModel::setModelObject(QObject* model) {
  setModel(qobject_cast<model::AppModel*>(model));
}

void AlertHostModel::setModel(model::AppModel* model) {
  if (model == model_) return;
  // Without this the former model would go on raising alertChanged here. On the first call watch_
  // is empty and nothing happens.
  disconnect(watch_);
  model_ = model;
  if (model_)
    watch_ = connect(model_, &model::AppModel::alertChanged, this, &AlertHostModel::alertChanged);
  Q_EMIT modelChanged();
  Q_EMIT alertChanged();
}

void AlertHostModel::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  Q_EMIT activeChanged();
  // presented depends on active_ but notifies through alertChanged, so both signals are needed.
  Q_EMIT alertChanged();
}

// The pointer leads into the model's own alert and must not be kept past a change of it.
const model::AlertInfo* AlertHostModel::alert() const {
  if (!model_ || !model_->alert()) return nullptr;
  return &*model_->alert();
}

bool AlertHostModel::presented() const { return active_ && alert() != nullptr; }

QString AlertHostModel::title() const {
  const model::AlertInfo* a = alert();
  return a != nullptr ? a->title : QString();
}

bool AlertHostModel::hasBody() const {
  const model::AlertInfo* a = alert();
  return a != nullptr && a->body.has_value();
}

QString AlertHostModel::body() const {
  const model::AlertInfo* a = alert();
  return a != nullptr ? a->bodyText() : QString();
}

// Positions matter, as choose passes its index on unchanged; the added OK is index 0 with no
// action behind it.
QVariantList AlertHostModel::buttons() const {
  QVariantList list;
  const model::AlertInfo* a = alert();
  if (a == nullptr) return list;
  for (const auto& action : a->actions)
    list.push_back(QVariantMap{{u"label"_s, action.label}, {u"destructive"_s, action.destructive}});
  // An alert always offers a way out by pointer; choosing it only dismisses.
  if (list.isEmpty())
    list.push_back(QVariantMap{{u"label"_s, core::L(u"common.ok"_s)}, {u"destructive"_s, false}});
  return list;
}

void AlertHostModel::choose(int index) {
  if (!presented()) return;
  // The action may replace or clear the alert: keep what was chosen alive through it.
  const model::AlertInfo chosen = *alert();
  chosen.choose(index);
  dismiss(chosen.id);
}

void AlertHostModel::dismiss() {
  if (const model::AlertInfo* a = alert()) dismiss(a->id);
}

void AlertHostModel::dismiss(const QUuid& shown) {
  if (!active_ || !model_) return;
  const model::AlertInfo* a = alert();
  // From the public dismiss, shown refers into the very alert being cleared, so it must not be
  // read after this call.
  if (a != nullptr && a->id == shown) model_->setAlert(std::nullopt);
}

}  // namespace design
