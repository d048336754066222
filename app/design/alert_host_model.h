// What the alert host decides: whether the model's alert is presented, with which words and
// buttons, and what a button or a dismissal does to it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QVariantList>

#include "model/app_model.h"

namespace design {

// Presents `AppModel.alert` exactly while the host is active and an alert is set. A
// button runs its action and then dismisses; a dismissal clears the model's alert only
// while the host is active, and only when that alert is still the one presented (an
// action that sets a new alert keeps it). UI thread.
class AlertHostModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* model READ modelObject WRITE setModelObject NOTIFY modelChanged)
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  Q_PROPERTY(bool presented READ presented NOTIFY alertChanged)
  Q_PROPERTY(QString title READ title NOTIFY alertChanged)
  Q_PROPERTY(bool hasBody READ hasBody NOTIFY alertChanged)
  Q_PROPERTY(QString body READ body NOTIFY alertChanged)
  // One map per button, in order: {label, destructive}; an alert without actions gets one
  // "OK" that dismisses it.
  Q_PROPERTY(QVariantList buttons READ buttons NOTIFY alertChanged)

 public:
  explicit AlertHostModel(QObject* parent = nullptr);

  [[nodiscard]] QObject* modelObject() const { return model_; }
  void setModelObject(QObject* model);
  void setModel(model::AppModel* model);
  [[nodiscard]] bool active() const { return active_; }
  void setActive(bool active);

  [[nodiscard]] bool presented() const;
  [[nodiscard]] QString title() const;
  [[nodiscard]] bool hasBody() const;
  [[nodiscard]] QString body() const;
  [[nodiscard]] QVariantList buttons() const;

  // Runs the action at `index` of the presented alert, then dismisses it.
  Q_INVOKABLE void choose(int index);
  // The cancel gesture, or any other way the alert goes away.
  Q_INVOKABLE void dismiss();

 Q_SIGNALS:
  void modelChanged();
  void activeChanged();
  void alertChanged();

 private:
  [[nodiscard]] const model::AlertInfo* alert() const;
  void dismiss(const QUuid& shown);

  QPointer<model::AppModel> model_;
  QMetaObject::Connection watch_;
  bool active_ = false;
};

}  // namespace design
