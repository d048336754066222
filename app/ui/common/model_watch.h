// Change notification derived from what a view-model reads: its properties are re-read
// whenever any property of the model announces a change, and it is told only when one differs.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVariantList>

namespace ui {

// Owned by a view-model. No hand-kept list of model signals: a new model property, or a
// view property that starts reading another one, is heard without a change here.
class ModelWatch : public QObject {
  Q_OBJECT

 public:
  // `owner`'s properties whose notify signal is `notify` (a signal without arguments,
  // normalised, e.g. "changed()") are the ones compared.
  ModelWatch(QObject* owner, const char* notify);

  // Watches every change signal of `model`'s properties; nothing for null. Forgets the
  // previous model.
  void watch(QObject* model);

 public Q_SLOTS:
  // Reads the owner's properties again and emits its signal when any differs.
  void reread();

 private:
  [[nodiscard]] QVariantList snapshot() const;

  QObject* owner_;
  int notify_ = -1;
  QList<QMetaObject::Connection> watches_;
  QVariantList last_;
};

}  // namespace ui
