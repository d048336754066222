#include "mac/app_delegate.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>

#include "core/login_item.h"

namespace mac {

void DesktopShell::activate() {
  QWindow* window = front_ ? front_() : nullptr;
  if (window == nullptr) return;
  window->raise();
  window->requestActivate();
}

AppDelegate::AppDelegate(std::unique_ptr<model::AppModel> model, Shell& shell, QObject* parent)
    : QObject(parent), model_(std::move(model)), shell_(shell) {}

AppDelegate::~AppDelegate() {
  if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

void AppDelegate::launch(const QStringList& arguments) {
  if (arguments.contains(QString::fromLatin1(core::kAutostartFlag))) {
    hidden_ = true;
    shell_.setPolicy(Shell::Policy::accessory);
  }
  // The menu-bar item stays when the last window closes.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  QCoreApplication::instance()->installEventFilter(this);
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) becameActive();
          });
  connect(qGuiApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::willTerminate);
  updateActive();
  model_->later([this] { return startModel(); });
}

QCoro::Task<> AppDelegate::startModel() {
  const QPointer<AppDelegate> self(this);
  co_await model_->start();
  if (!self) co_return;
  started_ = true;
}

void AppDelegate::becameActive() {
  if (model_->active()) {
    if (started_) refresh();
    return;
  }
  updateActive();
}

void AppDelegate::showMain() {
  hidden_ = false;
  shell_.setPolicy(Shell::Policy::regular);
  shell_.activate();
  openMainWindow();
}

void AppDelegate::mainWindowAppeared(QWindow* window) {
  mainWindow_ = window;
  if (!hidden_) {
    updateActive();
    return;
  }
  // Launched as login item: the window never shows.
  window->setOpacity(0);
  const QPointer<QWindow> appeared(window);
  QMetaObject::invokeMethod(
      this,
      [appeared] {
        if (!appeared) return;
        appeared->close();
        appeared->setOpacity(1);
      },
      Qt::QueuedConnection);
}

void AppDelegate::willTerminate() { model_->publishNotices(); }

bool AppDelegate::countsVisible(const QWindow* window) {
  return window != nullptr && window->isVisible() && window->isExposed() &&
         !window->windowStates().testFlag(Qt::WindowMinimized);
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event) {
  if (watched->isWindowType()) {
    switch (event->type()) {
      case QEvent::Expose:
      case QEvent::WindowStateChange:
      case QEvent::Close:
      case QEvent::Hide:
      case QEvent::Show:
        windowsChanged();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

void AppDelegate::windowsChanged() {
  QMetaObject::invokeMethod(this, &AppDelegate::updateActive, Qt::QueuedConnection);
}

void AppDelegate::updateActive() {
  const bool active = countsVisible(mainWindow_) || countsVisible(panel_);
  if (active == model_->active()) return;
  model_->setActive(active);
  if (active && started_) refresh();
}

void AppDelegate::refresh() {
  model_->later([model = model_.get()] { return model->foreground(); });
}

}  // namespace mac
