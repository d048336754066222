#include "mac/app_delegate.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>

#include "core/keys.h"
#include "core/l10n.h"
#include "core/login_item.h"
#include "mac/local_notices.h"
#include "shared/on_demand.h"

namespace mac {

void DesktopShell::activate() {
  QWindow* window = front_ ? front_() : nullptr;
  if (window == nullptr) return;
  window->raise();
  window->requestActivate();
}

bool DesktopShell::isActive() const {
  return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

std::optional<QDateTime> ConnectTap::at;

AppDelegate::AppDelegate(std::unique_ptr<model::AppModel> model, Shell& shell, Notifier* notifier,
                         QObject* parent)
    : QObject(parent), model_(std::move(model)), shell_(shell), notifier_(notifier) {}

AppDelegate::~AppDelegate() {
  if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

void AppDelegate::launch(const QStringList& arguments) {
  if (arguments.contains(QString::fromLatin1(core::kAutostartFlag))) {
    hidden_ = true;
    shell_.setPolicy(Shell::Policy::accessory);
  }
  if (notifier_)
    connect(notifier_, &Notifier::answered, this,
            [this](const QString&, const QString& action) { respond(action); });
  // The menu-bar item stays when the last window closes.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  QCoreApplication::instance()->installEventFilter(this);
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) becameActive();
          });
  connect(qGuiApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::willTerminate);
  updateActive();
  watchConnection();
  model_->later([this] { return startModel(); });
}

QCoro::Task<> AppDelegate::startModel() {
  const QPointer<AppDelegate> self(this);
  co_await model_->start();
  if (!self) co_return;
  started_ = true;
  model_->silenceExtension();
  registerActions();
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

void AppDelegate::showSettings() {
  hidden_ = false;
  shell_.setPolicy(Shell::Policy::regular);
  shell_.activate();
  openSettingsWindow();
}

void AppDelegate::quit() { QCoreApplication::quit(); }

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

void AppDelegate::registerActions() {
  if (notifier_) notifier_->setCategories(notificationCategories());
}

void AppDelegate::postStopped(const QString& text) {
  deliver(stopNotification(text, std::nullopt));
}

void AppDelegate::postMove(const shared::AutoNotice& notice) {
  if (auto request =
          MoveNotification::request(notice, model_->defaults(), model_->vault(), model_->now())) {
    deliver(*request);
  }
}

void AppDelegate::watchConnection() {
  // Told with the old state just before a new one is stored; the new one is read a turn
  // later, once it is in place.
  connect(model_.get(), &model::AppModel::connAboutToChange, this, [this](const model::Conn& old) {
    connectionWillChange(old);
    QMetaObject::invokeMethod(this, &AppDelegate::connectionChanged, Qt::QueuedConnection);
  });
}

void AppDelegate::connectionWillChange(const model::Conn& old) {
  const core::Defaults& defaults = model_->defaults();
  const auto code = notices_.next(defaults.get(core::keys::tunnelStopReason), old,
                                  shared::OnDemand::armed(defaults));
  if (!code) return;
  retrying_ = *code == u"TOKEN_INVALID";
  const bool reconnect = model_->autoOn() && model::reconnectable(*code);
  const auto text = model::stopText(*code);
  if (!text) return;
  deliver(stopNotification(
      *text, reconnect ? std::optional(QString::fromUtf16(kReconnectCategory)) : std::nullopt));
}

void AppDelegate::connectionChanged() {
  using Kind = model::Conn::Kind;
  const model::Conn conn = model_->conn();
  switch (conn.kind()) {
    case Kind::connecting:
      ConnectTap::at = model_->now();
      break;
    case Kind::disconnected:
      // The model takes the stop reason and handles it.
      if (model_->defaults().contains(core::keys::tunnelStopReason)) refresh();
      break;
    case Kind::error:
      if (retrying_) {
        deliver(stopNotification(core::L(QStringLiteral("notification.stopped.TOKEN_INVALID")),
                                 std::nullopt));
      }
      retrying_ = false;
      break;
    case Kind::connected:
    case Kind::reasserting:
      retrying_ = false;
      break;
    case Kind::disconnecting:
      break;
  }
}

void AppDelegate::deliver(const NotificationRequest& request) {
  if (!notifier_) return;
  if (countsVisible(mainWindow_) || countsVisible(panel_)) {
    // Not shown while a window is in view; an older one of the same kind no longer holds.
    notifier_->withdraw(request.identifier);
    return;
  }
  notifier_->post(request);
}

void AppDelegate::respond(const QString& action) {
  showMain();
  model_->notificationAction(action);
}

}  // namespace mac
