// The frame of every update illustration: a painted item on a fixed w × h drawing space, driven
// by the window's frames while neither paused nor under reduce motion.
#pragma once

#include <functional>

#include <QDateTime>
#include <QQuickPaintedItem>

#include "illustration/scene.h"

namespace illustration {

// The screen root hands down `updateStart`, `updateArrived` and `motionPaused`; made by QML,
// the canvas also stands still while its inherited `Environment.motionPaused` is set. Each frame
// the clock is read on the UI thread with a snapshot of palette, language and type; painting
// (on the render thread under a threaded loop) sees only that snapshot. The drawing is laid
// out left to right in every language: a drawing mirrors itself where its meaning has a
// direction.
class HeroCanvas : public QQuickPaintedItem {
  Q_OBJECT
  Q_PROPERTY(QDateTime updateStart READ updateStart WRITE setUpdateStart NOTIFY sceneChanged)
  Q_PROPERTY(bool updateArrived READ updateArrived WRITE setUpdateArrived NOTIFY sceneChanged)
  Q_PROPERTY(bool motionPaused READ motionPaused WRITE setMotionPaused NOTIFY sceneChanged)
  Q_PROPERTY(QString oldVersion READ oldVersion WRITE setOldVersion NOTIFY sceneChanged)
  Q_PROPERTY(QString newVersion READ newVersion WRITE setNewVersion NOTIFY sceneChanged)
  Q_PROPERTY(bool ticking READ ticking NOTIFY tickingChanged)
  // The clock of the last frame, for texts that follow the same timeline.
  Q_PROPERTY(double t READ t NOTIFY clockChanged)
  Q_PROPERTY(bool rm READ rm NOTIFY clockChanged)

 public:
  // Draws one frame into the w × h space.
  using Draw = std::function<void(QPainter&, const Scene&)>;
  using Now = std::function<QDateTime()>;

  explicit HeroCanvas(QQuickItem* parent = nullptr);
  HeroCanvas(QSizeF size, Draw draw, QQuickItem* parent = nullptr);
  ~HeroCanvas() override;

  // The drawing space, which becomes the item's implicit size (a larger item centres it);
  // an empty size draws into the item's whole size. UI thread.
  void setDrawing(QSizeF size, Draw draw);
  // Where the clock reads the time; the wall clock unless a test sets another.
  void setNow(Now now);

  [[nodiscard]] QDateTime updateStart() const { return start_; }
  void setUpdateStart(const QDateTime& start);
  [[nodiscard]] bool updateArrived() const { return arrived_; }
  void setUpdateArrived(bool arrived);
  [[nodiscard]] bool motionPaused() const { return paused_; }
  void setMotionPaused(bool paused);
  [[nodiscard]] QString oldVersion() const { return versions_.oldVersion; }
  void setOldVersion(const QString& version);
  [[nodiscard]] QString newVersion() const { return versions_.newVersion; }
  void setNewVersion(const QString& version);

  // Whether frames are being asked for.
  [[nodiscard]] bool ticking() const { return ticking_; }
  [[nodiscard]] double t() const { return pending_.clock.t; }
  [[nodiscard]] bool rm() const { return pending_.clock.rm; }
  // The scene the next paint will see.
  [[nodiscard]] const Scene& scene() const { return pending_; }

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void sceneChanged();
  void tickingChanged();
  void clockChanged();

 protected:
  void componentComplete() override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

 private:
  // Reads the clock (unless paused or still) and the shared values, and asks for a paint.
  void frame();
  // Starts or stops the frames for the current conditions, then draws once.
  void refresh();
  void refreshColors();
  [[nodiscard]] bool reduceMotion() const;
  // Paused by its own flag or by the one its window hands down.
  [[nodiscard]] bool paused() const;
  // Watches the flag the item inherits; its attached object follows the item's parents.
  void followEnvironment();
  [[nodiscard]] bool wantsFrames() const;
  void followFrames(bool on);

  QSizeF size_;
  Draw draw_;
  Now now_;
  QDateTime start_;
  bool arrived_ = false;
  bool paused_ = false;
  UpdateVersions versions_;
  QHash<QString, QColor> colors_;
  bool hasClock_ = false;
  Scene pending_;  // UI thread
  // Taken over while the UI thread waits on the scene graph's sync.
  Scene painting_;
  Draw paintingDraw_;
  QSizeF paintingItem_;
  // While ticking, every frame of the window reads the clock and asks for the next frame.
  bool ticking_ = false;
  QMetaObject::Connection frames_;
  QMetaObject::Connection environment_;
  bool environmentPaused_ = false;
};

// Makes HeroCanvas and the update text style importable as "Tolvo.Illustration". Call once,
// before the first QML engine loads a view, after design::registerQmlTypes().
void registerQmlTypes();

}  // namespace illustration
