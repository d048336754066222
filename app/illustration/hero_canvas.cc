/*
 * Keeps an animated picture in step with the window, the shared style settings and the item's own
 * properties. Setters and change signals lead to refresh(), which connects or drops the window's
 * frame signal and then runs frame() once. frame() gathers clock, versions, colors and fonts into
 * `pending_` on the UI thread; updatePaintNode() copies that during the sync, and paint() reads
 * only the copy. A value that paint() needs must therefore travel through both steps.
 */
#include "illustration/hero_canvas.h"

#include <QPainter>
#include <QQuickWindow>

#include "core/l10n.h"
#include "design/look.h"
#include "design/palette.h"
#include "design/system_traits.h"
#include "design/view_environment.h"

namespace illustration {

HeroCanvas::HeroCanvas(QQuickItem* parent) : HeroCanvas(QSizeF(), Draw(), parent) {}

HeroCanvas::HeroCanvas(QSizeF size, Draw draw, QQuickItem* parent)
    : QQuickPaintedItem(parent), now_([] { return QDateTime::currentDateTimeUtc(); }) {
  setAntialiasing(true);
  setDrawing(size, std::move(draw));
  refreshColors();
  // Style and appearance decide the palette's values, so these two signals resolve the colors
  // again. The other signals need only a new frame, which reads their values itself.
  const auto restyle = [this] {
    refreshColors();
    refresh();
  };
  connect(&design::Look::shared(), &design::Look::styleChanged, this, restyle);
  auto& traits = design::SystemTraits::shared();
  connect(&traits, &design::SystemTraits::appearanceChanged, this, restyle);
  connect(&traits, &design::SystemTraits::reduceMotionChanged, this, &HeroCanvas::refresh);
  connect(&traits, &design::SystemTraits::typeSizeChanged, this, &HeroCanvas::refresh);
  connect(&core::L10n::shared(), &core::L10n::langChanged, this, &HeroCanvas::refresh);
}

// The base class would drop the connection only after this class's members are destroyed, so it is
// cut here while they still exist.
HeroCanvas::~HeroCanvas() { QObject::disconnect(frames_); }

// Asks for a repaint without a new clock reading; updatePaintNode() picks up the new size and
// function directly.
void HeroCanvas::setDrawing(QSizeF size, Draw draw) {
  size_ = size;
  draw_ = std::move(draw);
  setImplicitSize(size.width(), size.height());
  update();
}

void HeroCanvas::setNow(Now now) {
  now_ = std::move(now);
  refresh();
}

void HeroCanvas::setUpdateStart(const QDateTime& start) {
  if (start == start_) return;
  start_ = start;
  hasClock_ = false;  // a new timeline: even a paused picture shows its new start
  Q_EMIT sceneChanged();
  refresh();
}

void HeroCanvas::setUpdateArrived(bool arrived) {
  if (arrived == arrived_) return;
  arrived_ = arrived;
  Q_EMIT sceneChanged();
  refresh();
}

void HeroCanvas::setMotionPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  Q_EMIT sceneChanged();
  refresh();
}

void HeroCanvas::setOldVersion(const QString& version) {
  if (version == versions_.oldVersion) return;
  versions_.oldVersion = version;
  Q_EMIT sceneChanged();
  refresh();
}

void HeroCanvas::setNewVersion(const QString& version) {
  if (version == versions_.newVersion) return;
  versions_.newVersion = version;
  Q_EMIT sceneChanged();
  refresh();
}

bool HeroCanvas::reduceMotion() const { return design::SystemTraits::shared().reduceMotion(); }

bool HeroCanvas::paused() const { return paused_ || environmentPaused_; }

// Drops the earlier connection first, so a repeated call leaves one watcher. Without an
// environment the inherited pause counts as off.
void HeroCanvas::followEnvironment() {
  QObject::disconnect(environment_);
  design::ViewEnvironment* env = design::ViewEnvironment::of(this, true);
  environmentPaused_ = env != nullptr && env->motionPaused();
  if (env != nullptr)
    environment_ = connect(env, &design::ViewEnvironment::motionPausedChanged, this, [this, env] {
      environmentPaused_ = env->motionPaused();
      refresh();
    });
}

// The window check is also a precondition of followFrames(true), which connects to window()
// without testing it.
bool HeroCanvas::wantsFrames() const {
  return !paused() && !reduceMotion() && window() != nullptr && isVisible() &&
         isComponentComplete();
}

// Resolves each palette name once per style change, so a frame merely copies the finished table,
// which QHash shares until one side is modified.
void HeroCanvas::refreshColors() {
  const design::Palette& palette = design::Palette::shared();
  const design::AppStyle look = design::Look::shared().style();
  const core::MacTraits traits = design::SystemTraits::shared().traits();
  colors_.clear();
  for (const QString& name : palette.names())
    colors_.insert(name, palette.color(name, look, traits));
}

void HeroCanvas::followFrames(bool on) {
  // Disconnecting even when frames stay on keeps repeated refreshes from stacking connections, and
  // moves the connection over when the item has changed windows.
  QObject::disconnect(frames_);
  // After the window's animations, before it syncs the scene: the frame then drawn reads the
  // clock of its own moment.
  if (on) frames_ = connect(window(), &QQuickWindow::afterAnimating, this, &HeroCanvas::frame);
  if (on != ticking_) {
    ticking_ = on;
    Q_EMIT tickingChanged();
  }
}

void HeroCanvas::refresh() {
  followFrames(wantsFrames());
  frame();
}

void HeroCanvas::frame() {
  const bool rm = reduceMotion();
  const UClock before = pending_.clock;
  // Paused, the picture keeps its last time; it reads the clock again once resumed.
  if (rm || !paused() || !hasClock_) {
    pending_.clock = clockAt(now_(), start_, rm, arrived_);
    // Under reduce motion the reading does not count as a kept time. If reduce motion is switched
    // off while the item is paused, the next frame therefore reads the clock once and then holds
    // that time.
    hasClock_ = !rm;
  }
  // Set outside the condition, so an arrival shows even while the time stands still.
  pending_.clock.arrived = arrived_;
  pending_.size = size_.isEmpty() ? QSizeF(width(), height()) : size_;
  pending_.versions = versions_;
  pending_.colors = colors_;
  const core::L10n& l10n = core::L10n::shared();
  pending_.fonts =
      design::FontContext{l10n.lang(), design::Look::shared().style(), l10n.hasVazirmatn(),
                          design::windowTypeSize(design::SystemTraits::shared().typeSize())};
  update();
  if (pending_.clock != before) Q_EMIT clockChanged();
}

void HeroCanvas::componentComplete() {
  QQuickPaintedItem::componentComplete();
  // Made by QML: it has an environment to inherit.
  followEnvironment();
  refresh();
}

void HeroCanvas::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickPaintedItem::itemChange(change, value);
  // Leaving a window arrives here as a scene change with no window, and refresh() then drops the
  // old window's frames.
  if (change == ItemSceneChange || change == ItemVisibleHasChanged) refresh();
}

QSGNode* HeroCanvas::updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) {
  // The UI thread is blocked here; paint() may run later on the render thread.
  painting_ = pending_;
  // Worked out again because the item may have been resized since the last frame(). All copies
  // precede the base call, so anything it paints already sees them.
  painting_.size = size_.isEmpty() ? QSizeF(width(), height()) : size_;
  paintingDraw_ = draw_;
  paintingItem_ = QSizeF(width(), height());
  return QQuickPaintedItem::updatePaintNode(old, data);
}

void HeroCanvas::paint(QPainter* painter) {
  if (!paintingDraw_) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, true);
  // Centers the drawing: a 160 × 80 space in a 200 × 100 item moves by 20 and 10. A drawing larger
  // than the item gets a negative offset and overhangs equally on both sides.
  painter->translate((paintingItem_.width() - painting_.size.width()) / 2,
                     (paintingItem_.height() - painting_.size.height()) / 2);
  paintingDraw_(*painter, painting_);
  painter->restore();
}

}  // namespace illustration
