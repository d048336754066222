// The main window loads from the application's resources and draws without warnings.
#include <gtest/gtest.h>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>

#include "app/harness/qml_view.h"

Q_IMPORT_QML_PLUGIN(Tolvo_UiPlugin)

namespace {

TEST(MainWindow, OpensAndDrawsOffscreen) {
  harness::QmlView view(QUrl(QStringLiteral("qrc:/qt/qml/Tolvo/Ui/MainWindow.qml")));
  auto* window = qobject_cast<QQuickWindow*>(view.root());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(view.waitForFrame());
}

}  // namespace
