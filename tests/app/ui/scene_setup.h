// Opens one of the application's scene files in a shown window, as the application does, for
// the tests that look at whole windows.
#pragma once

#include <gtest/gtest.h>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <memory>

#include "app/harness/qml_view.h"
#include "app/model/fakes.h"
#include "ui/common/commands.h"

namespace ui::testing {

// Fails the test on each warning the view printed since the last look, but the one the
// offscreen platform gives because it cannot pass a window's size limits on.
inline void failOnWarnings(harness::QmlView& view) {
  for (const QString& warning : view.takeWarnings())
    if (!warning.contains(QStringLiteral("propagateSizeHints")))
      ADD_FAILURE() << warning.toStdString();
}

// A host that notes each action it is asked for, by name; the main window counts as in view.
class RecordingHost final : public Host {
 public:
  void reveal() override { log << QStringLiteral("reveal"); }
  [[nodiscard]] bool mainVisible() const override { return true; }
  void openMain() override { log << QStringLiteral("openMain"); }
  void openSettings() override { log << QStringLiteral("openSettings"); }
  void showSettings() override { log << QStringLiteral("showSettings"); }
  void showAbout() override { log << QStringLiteral("showAbout"); }
  void closePanel() override { log << QStringLiteral("closePanel"); }
  void quit() override { log << QStringLiteral("quit"); }

  QStringList log;
};

// Makes `host` the host of the shared commands for as long as it lives: the views' actions
// that leave them reach it.
class ScopedHost {
 public:
  explicit ScopedHost(Host& host) { Commands::shared().setHost(&host); }
  ~ScopedHost() { Commands::shared().setHost(nullptr); }
  ScopedHost(const ScopedHost&) = delete;
  ScopedHost& operator=(const ScopedHost&) = delete;
};

// The scene `file` of the interface module over `properties`, shown, exposed and settled into
// `view`; null if it did not load.
inline QQuickWindow* showScene(std::unique_ptr<harness::QmlView>& view, const char* file,
                               const QVariantMap& properties) {
  view = std::make_unique<harness::QmlView>(
      QUrl(QStringLiteral("qrc:/qt/qml/Tolvo/Ui/%1.qml").arg(QString::fromLatin1(file))),
      properties);
  auto* window = qobject_cast<QQuickWindow*>(view->root());
  if (window == nullptr) return nullptr;
  window->show();
  window->requestActivate();
  if (!QTest::qWaitForWindowExposed(window)) ADD_FAILURE() << "not exposed";
  model::testing::spinFor(std::chrono::milliseconds(100));
  failOnWarnings(*view);
  return window;
}

}  // namespace ui::testing
