#include "mac/scenes.h"

#include <QQmlComponent>
#include <QVariantMap>

#include "design/look.h"
#include "design/system_traits.h"
#include "ui/window_frame.h"

namespace mac {

using namespace Qt::StringLiterals;

Scenes::Scenes(QQmlEngine& engine, AppDelegate& delegate, Sources sources, QObject* parent)
    : QObject(parent), engine_(engine), delegate_(delegate), sources_(std::move(sources)) {
  delegate_.openMainWindow = [self = QPointer<Scenes>(this)] {
    if (self) self->openMain();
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
  delegate_.openMainWindow = [] {};
  design::SystemTraits::shared().preferAppearance(std::nullopt);
  delete main_;
  delete settings_;
}

QQuickWindow* Scenes::make(const QUrl& source) {
  QQmlComponent component(&engine_, source);
  std::unique_ptr<QObject> made(
      component.createWithInitialProperties(QVariantMap{{u"scenes"_s, QVariant::fromValue(this)}}));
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

}  // namespace mac
