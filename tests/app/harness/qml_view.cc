#include "app/harness/qml_view.h"

#include <gtest/gtest.h>
#include <QQuickWindow>
#include <QTest>

namespace harness {
namespace {

QmlView* current = nullptr;

}  // namespace

QmlView::QmlView(const QUrl& url, const QVariantMap& properties) {
  if (current != nullptr) ADD_FAILURE() << "one QmlView at a time";
  current = this;
  previous_ = qInstallMessageHandler(&QmlView::collect);

  engine_.setOutputWarningsToStandardError(false);
  // Where the application's QML modules are compiled in; Qt 6.4 does not look there by
  // itself.
  engine_.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QObject::connect(&engine_, &QQmlEngine::warnings, [this](const QList<QQmlError>& errors) {
    for (const QQmlError& e : errors) warnings_.push_back(e.toString());
  });

  component_ = std::make_unique<QQmlComponent>(&engine_, url);
  if (component_->isError()) {
    for (const QQmlError& e : component_->errors()) warnings_.push_back(e.toString());
    return;
  }
  root_.reset(component_->createWithInitialProperties(properties));
  if (!root_) {
    for (const QQmlError& e : component_->errors()) warnings_.push_back(e.toString());
  }
}

QmlView::~QmlView() {
  root_.reset();
  component_.reset();
  for (const QString& w : warnings_) ADD_FAILURE() << "QML warning: " << w.toStdString();
  qInstallMessageHandler(previous_);
  current = nullptr;
}

bool QmlView::waitForFrame(int timeoutMs) {
  auto* window = qobject_cast<QQuickWindow*>(root_.get());
  if (window == nullptr) return false;
  bool drawn = false;
  const auto connection =
      QObject::connect(window, &QQuickWindow::frameSwapped, [&drawn] { drawn = true; });
  if (!window->isVisible()) window->show();
  window->requestUpdate();
  const bool ok = QTest::qWaitFor([&drawn] { return drawn; }, timeoutMs);
  QObject::disconnect(connection);
  return ok;
}

QStringList QmlView::takeWarnings() { return std::exchange(warnings_, {}); }

void QmlView::collect(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (current == nullptr) return;
  // Debug output passes through; a fatal message is printed before Qt aborts.
  if (type == QtWarningMsg || type == QtCriticalMsg) {
    current->warnings_.push_back(text);
  } else if (current->previous_ != nullptr) {
    current->previous_(type, context, text);
  }
}

}  // namespace harness
