// The logo mark as a view: the tip springs down on a press, or jumps under reduce motion.
#include <gtest/gtest.h>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "app/harness/qml_view.h"
#include "core/l10n.h"
#include "design/fonts.h"
#include "design/logo.h"
#include "design/theme.h"
#include "ui/l10n_binding.h"

namespace {

using namespace Qt::StringLiterals;

// A small QML window is written to a temporary file and loaded, and the mark's pressed property is
// then switched while the tip's position is read from its inner shape, first with the spring and
// then with reduced motion.
TEST(LogoMarkView, TheTipSpringsDownUnlessMotionIsReduced) {
  static const bool once = [] {
    design::Fonts::substituteSystemFonts();
    ui::exposeL10n(core::L10n::shared());
    design::registerQmlTypes();
    return true;
  }();
  (void)once;
  QTemporaryDir dir;
  const QString path = dir.filePath(u"Probe.qml"_s);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"(import QtQuick
import Tolvo.Ui
Window {
  width: 200; height: 200; visible: true
  property alias mark: mark
  LogoMark { id: mark; width: 120; height: 136 }
})");
  // Closing flushes the text to disk before the view loads it by path.
  file.close();
  harness::QmlView view(QUrl::fromLocalFile(path));
  ASSERT_NE(view.root(), nullptr);
  auto* mark = view.root()->property("mark").value<QQuickItem*>();
  ASSERT_NE(mark, nullptr);
  ASSERT_TRUE(view.waitForFrame());
  auto* shape = mark->findChild<QQuickItem*>(u"shape"_s);
  ASSERT_NE(shape, nullptr);
  const auto tip = [&] { return shape->property("tipY").toDouble(); };

  mark->setProperty("pressed", true);
  // This is read before the event loop runs again, so the spring cannot have arrived; the wait
  // below then lets it settle exactly on the travel.
  EXPECT_LT(tip(), design::kLogoTipTravel) << "on its way";
  EXPECT_TRUE(QTest::qWaitFor([&] { return tip() == design::kLogoTipTravel; }, 2000));

  design::SystemTraits::shared().overrideReduceMotion(true);
  mark->setProperty("pressed", false);
  EXPECT_EQ(tip(), 0) << "reduce motion: at once";
  mark->setProperty("pressed", true);
  EXPECT_EQ(tip(), design::kLogoTipTravel);
  // The traits are shared by the whole process, so the override is lifted for later tests.
  design::SystemTraits::shared().overrideReduceMotion(std::nullopt);
}

}  // namespace
