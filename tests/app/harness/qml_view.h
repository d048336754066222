// Loads one QML file offscreen and fails the test on any warning it gives.
#pragma once

#include <memory>

#include <QObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

namespace harness {

// While a view lives, every warning or error from the QML engine or from any Qt code
// is collected; the view fails the current test for each one the test did not take.
// One view at a time.
class QmlView {
 public:
  explicit QmlView(const QUrl& url, const QVariantMap& properties = {});
  ~QmlView();
  QmlView(const QmlView&) = delete;
  QmlView& operator=(const QmlView&) = delete;

  // The created root object; null when the file did not load (its errors are then
  // among the warnings).
  [[nodiscard]] QObject* root() const { return root_.get(); }
  [[nodiscard]] QQmlEngine& engine() { return engine_; }

  // Runs the event loop until the root window has drawn a frame; false when the root
  // is no window or no frame came in time.
  bool waitForFrame(int timeoutMs = 5000);

  // The warnings so far, which then no longer fail the test.
  QStringList takeWarnings();

 private:
  static void collect(QtMsgType type, const QMessageLogContext& context, const QString& text);

  QtMessageHandler previous_;
  QStringList warnings_;
  QQmlEngine engine_;
  std::unique_ptr<QQmlComponent> component_;
  std::unique_ptr<QObject> root_;
};

}  // namespace harness
