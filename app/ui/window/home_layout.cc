#include "ui/window/home_layout.h"

#include <algorithm>

#include <QGuiApplication>
#include <QQmlEngine>
#include <QTimer>

#include "core/compat.h"
#include "model/app_model.h"

namespace ui {

using namespace Qt::StringLiterals;

double HomeColumnRules::ringAreaMax(design::AppStyle look) {
  return look == design::AppStyle::signal ? 208 : 300;
}

double HomeColumnRules::ringAreaHeight(double offered, design::AppStyle look) {
  return std::clamp(offered, kRingAreaMin, ringAreaMax(look));
}

bool HomeColumnRules::showsLiveFigures(const model::Conn& conn) {
  return conn.is(model::Conn::Kind::connected) || conn.is(model::Conn::Kind::reasserting);
}

bool HomeColumnRules::compactBanner(bool hasProblem, const model::Conn& conn) {
  return hasProblem && showsLiveFigures(conn);
}

namespace {

// The application model seen through the layout's port.
class AppModelPort final : public model::HomeLayoutModel {
 public:
  explicit AppModelPort(model::AppModel& app) : app_(app) {}
  [[nodiscard]] const model::Conn& conn() const override { return app_.conn(); }
  [[nodiscard]] bool showPicker() const override { return app_.showPicker(); }
  void setShowPicker(bool value) override { app_.setShowPicker(value); }
  QCoro::Task<> loadLocations(bool force) override { return app_.loadLocations(force); }
  QCoro::Task<> probeLatency() override { return app_.probeLatency(); }
  void tapRing() override { app_.tapRing(); }

 private:
  model::AppModel& app_;
};

}  // namespace

HomeLayout::HomeLayout(QObject* parent)
    : ViewModel(parent),
      mouseDown_([] { return QGuiApplication::mouseButtons() != Qt::NoButton; }) {
  // The layout reads the application model through its port.
  connect(this, &ViewModel::modelChanged, this, [this] {
    adapter_ = model() != nullptr ? std::make_unique<AppModelPort>(*model()) : nullptr;
    port_ = adapter_.get();
  });
}

// A run still awaiting the model sees a newer generation, or no layout, and stops.
HomeLayout::~HomeLayout() { ++generation_; }

void HomeLayout::connectModel(model::AppModel& model, QObject& scope) {
  // Events, not values: a connection that went down or came up reloads the locations once,
  // and a picker request is served (and cleared) as it arrives.
  connect(&model, &model::AppModel::connChanged, &scope, [this] { connChanged(); });
  connect(&model, &model::AppModel::showPickerChanged, &scope, [this] { showPickerChanged(); });
}

void HomeLayout::setPort(model::HomeLayoutModel* port) {
  setModel(nullptr);
  port_ = port;
}

void HomeLayout::setMouseButtons(MouseButtons down) { mouseDown_ = std::move(down); }

model::HomeLayoutModel* HomeLayout::port() const {
  // The application model is watched for going away; a fixture's outlives the layout.
  return model() != nullptr || adapter_ == nullptr ? port_ : nullptr;
}

void HomeLayout::setSidebarShown(bool shown) {
  if (shown == sidebarShown_) return;
  sidebarShown_ = shown;
  refresh();
}

void HomeLayout::setReduceMotion(bool reduce) {
  if (reduce == reduceMotion_) return;
  reduceMotion_ = reduce;
  refresh();
}

void HomeLayout::setFocus(MacFocus::Value focus) {
  if (focus == focus_) return;
  focus_ = focus;
  // A focus that arrives with a button down came from a click, and shows no indicator.
  tabbed_ = focus == MacFocus::Value::ring && !mouseDown_();
  refresh();
}

void HomeLayout::setTabbed(bool tabbed) {
  if (tabbed == tabbed_) return;
  tabbed_ = tabbed;
  refresh();
}

void HomeLayout::setWindow(QObject* window) {
  if (window == window_) return;
  window_ = window;
  refresh();
}

void HomeLayout::setAnnouncement(const QString& text) {
  if (announced_ && text == announcement_) return;
  // The status the user arrives at is on screen already; only changes are spoken.
  const bool first = !announced_;
  announced_ = true;
  announcement_ = text;
  refresh();
  if (first || !shown_) return;
  core::UIAccessibility::post(core::UIAccessibility::Notification::announcement, text,
                              window_.data());
}

void HomeLayout::show() {
  if (shown_) return;
  shown_ = true;
  servePicker();
  if (auto* p = port()) refreshFor(p->conn().is(model::Conn::Kind::disconnected));
}

void HomeLayout::toggleSidebar() { setSidebarShown(!sidebarShown_); }

void HomeLayout::ringAction() {
  setTabbed(false);
  if (auto* p = port()) p->tapRing();
}

bool HomeLayout::ringKey(int key) {
  if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  if (auto* p = port()) p->tapRing();
  return true;
}

void HomeLayout::connChanged() {
  if (!shown_) return;
  if (auto* p = port()) refreshFor(p->conn().is(model::Conn::Kind::disconnected));
}

void HomeLayout::showPickerChanged() {
  if (shown_) servePicker();
}

void HomeLayout::servePicker() {
  auto* p = port();
  if (p == nullptr || !p->showPicker()) return;
  p->setShowPicker(false);
  setSidebarShown(true);
  // The field joins the window only after this update.
  QTimer::singleShot(0, this, &HomeLayout::searchFocusRequested);
}

void HomeLayout::refreshFor(bool disconnected) {
  if (refreshedFor_ == disconnected) return;
  refreshedFor_ = disconnected;
  refresh(++generation_);
}

QCoro::Task<> HomeLayout::refresh(quint64 generation) {
  QPointer<HomeLayout> self(this);
  co_await port()->loadLocations(false);
  // Superseded or left: the newer run, if any, does the work.
  if (!self || generation != generation_ || port() == nullptr) co_return;
  co_await port()->probeLatency();
}

void registerHomeLayout() {
  static const bool once = [] {
    qmlRegisterType<HomeLayout>("Tolvo.HomeLayout", 1, 0, "HomeLayout");
    return true;
  }();
  (void)once;
}

}  // namespace ui
