// Values a view hands down to everything inside it: `Environment.motionPaused` on any item,
// read by every item below it until one sets its own.
#pragma once

#include <optional>

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickItem>

namespace design {

// The attached object of one item. `motionPaused` is the item's own value when it set
// one, else the nearest ancestor's that did, else false. A host that stops animation
// (the menu-bar panel while the application is inactive) sets it once on its root, and
// the clocks of every mark and logo inside read it.
class ViewEnvironment : public QObject {
  Q_OBJECT
  QML_ATTACHED(ViewEnvironment)
  Q_PROPERTY(bool motionPaused READ motionPaused WRITE setMotionPaused RESET resetMotionPaused
                 NOTIFY motionPausedChanged)

 public:
  explicit ViewEnvironment(QObject* attachee);

  [[nodiscard]] bool motionPaused() const { return effective_; }
  void setMotionPaused(bool paused);
  // Back to inheriting.
  void resetMotionPaused();

  // The attached object of `item`, made when `create` and none exists yet.
  static ViewEnvironment* of(QQuickItem* item, bool create);
  static ViewEnvironment* qmlAttachedProperties(QObject* object) {
    return new ViewEnvironment(object);
  }

 Q_SIGNALS:
  void motionPausedChanged();

 private:
  [[nodiscard]] bool inherited() const;
  // Recomputes this item's value, then that of every attached item below it.
  void refresh();
  static void refreshBelow(QQuickItem* item);

  QPointer<QQuickItem> item_;
  std::optional<bool> own_;
  bool effective_ = false;
};

}  // namespace design
