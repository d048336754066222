#include "mac/scenes.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QScreen>

#include "design/look.h"
#include "design/system_traits.h"
#include "mac/panel_placement.h"
#include "ui/window/window_frame.h"

namespace mac {

using namespace Qt::StringLiterals;

Scenes::Scenes(QQmlEngine& engine, AppDelegate& delegate, Sources sources, QObject* parent)
    : QObject(parent), engine_(engine), delegate_(delegate), sources_(std::move(sources)) {
  ui::Commands::shared().setHost(this);
  delegate_.openMainWindow = [self = QPointer<Scenes>(this)] {
    if (self) self->openMain();
  };
  delegate_.openSettingsWindow = [self = QPointer<Scenes>(this)] {
    if (self) self->openSettings();
  };
  // Every window takes the colour scheme of the look and the model's theme.
  const auto prefer = [this] {
    design::SystemTraits::shared().preferAppearance(
        ui::preferredAppearance(design::Look::shared().style(), delegate_.model().theme()));
  };
  connect(&delegate_.model(), &model::AppModel::themeChanged, this, prefer);
  connect(&design::Look::shared(), &design::Look::styleChanged, this, prefer);
  prefer();
}

Scenes::~Scenes() {
  if (ui::Commands::shared().host() == this) ui::Commands::shared().setHost(nullptr);
  delegate_.openMainWindow = [] {};
  delegate_.openSettingsWindow = [] {};
  design::SystemTraits::shared().preferAppearance(std::nullopt);
  delete main_;
  delete settings_;
  delete about_;
  delete panel_;
}

QQuickWindow* Scenes::make(const QUrl& source) {
  QQmlComponent component(&engine_, source);
  // Qt 6.4 crashes creating from a component that failed to load: report it instead.
  if (!component.isReady()) {
    Q_EMIT failed(u"%1: %2"_s.arg(source.toString(), component.errorString()));
    return nullptr;
  }
  std::unique_ptr<QObject> made(component.create());
  auto* window = qobject_cast<QQuickWindow*>(made.get());
  if (window == nullptr) {
    Q_EMIT failed(u"%1: %2"_s.arg(source.toString(), component.errorString()));
    return nullptr;
  }
  QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
  return qobject_cast<QQuickWindow*>(made.release());
}

void Scenes::bringForward(QQuickWindow* window) {
  // A window being shown comes up in front; one already open is raised.
  if (window->isVisible()) {
    window->raise();
  } else {
    window->show();
  }
  window->requestActivate();
}

void Scenes::openMain() {
  if (!main_) {
    main_ = make(sources_.main);
    if (!main_) return;
    // The delegate learns of the window each time it comes on screen.
    connect(main_, &QWindow::visibleChanged, this, [this](bool visible) {
      if (visible && main_) delegate_.mainWindowAppeared(main_);
    });
  }
  bringForward(main_);
}

void Scenes::openSettings() {
  if (!settings_) {
    settings_ = make(sources_.settings);
    if (!settings_) return;
  }
  bringForward(settings_);
}

void Scenes::togglePanel(const QRect& icon, const QPoint& cursor) {
  if (panel_ && panel_->isVisible()) {
    closePanel();
    return;
  }
  // The click that closed it by taking its focus is no request to open it again.
  constexpr qint64 kClickAfterClose = 300;
  if (panelHidden_.isValid() && panelHidden_.elapsed() < kClickAfterClose) return;
  if (!panel_) {
    panel_ = make(sources_.panel);
    if (!panel_) return;
    // Its height follows the content, which comes once it shows.
    connect(panel_, &QWindow::heightChanged, this, &Scenes::placePanel);
    connect(panel_, &QWindow::visibleChanged, this, [this](bool visible) {
      if (!visible) panelHidden_.start();
    });
  }
  panelIcon_ = icon;
  panelCursor_ = cursor;
  delegate_.setPanel(panel_);
  placePanel();
  panel_->show();
  panel_->requestActivate();
}

void Scenes::placePanel() {
  if (!panel_) return;
  const QPoint anchor = panelIcon_.isEmpty() ? panelCursor_ : panelIcon_.center();
  QScreen* screen = QGuiApplication::screenAt(anchor);
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  panel_->setPosition(
      panelPosition(panelIcon_, panelCursor_, screen->availableGeometry(), panel_->size()));
}

void Scenes::closePanel() {
  if (panel_) panel_->close();
}

void Scenes::showAbout() {
  if (!about_) {
    about_ = make(sources_.about);
    if (!about_) return;
  }
  bringForward(about_);
}

}  // namespace mac
