// The QML side: the text primitive shows markup literally and takes the type rule and
// the palette; P follows the look and the appearance without being rebuilt.
#include <gtest/gtest.h>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QTemporaryDir>

#include "app/harness/qml_view.h"
#include "app/harness/qt_printers.h"
#include "design/fonts.h"
#include "design/theme.h"

Q_IMPORT_QML_PLUGIN(Tolvo_UiPlugin)

namespace design {
namespace {

using namespace Qt::StringLiterals;
using core::MacTraits;

class Theme : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static const bool once = [] {
      Fonts::substituteSystemFonts();
      registerQmlTypes();
      return true;
    }();
    (void)once;
  }
  void TearDown() override {
    SystemTraits::shared().overrideAppearance(std::nullopt);
    Look::shared().setStyle(AppStyle::pulse);
  }
};

TEST_F(Theme, TextPrimitiveShowsMarkupLiterally) {
  const QString markup = u"<b>x</b><img src=\"file:///etc/hostname\">"_s;
  QTemporaryDir dir;
  const QString path = dir.filePath(u"Probe.qml"_s);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"(import QtQuick
import Tolvo.Ui
VxText { typeStyle: "callout"; text: probe; property string probe })");
  file.close();
  harness::QmlView view(QUrl::fromLocalFile(path), {{u"probe"_s, markup}});
  ASSERT_NE(view.root(), nullptr);
  QObject* label = nullptr;
  for (QObject* child : view.root()->findChildren<QObject*>())
    if (child->property("textFormat").isValid()) label = child;
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->property("textFormat").toInt(), 0 /* Text.PlainText */);
  EXPECT_EQ(label->property("text").toString(), markup);
  // Shown as written: the width is that of every character, not of one bold "x".
  EXPECT_GT(view.root()->property("implicitWidth").toDouble(), 100);
  EXPECT_EQ(view.root()->property("font").value<QFont>().pointSizeF(), 15);
  EXPECT_EQ(view.root()->property("color").value<QColor>(),
            Palette::shared().color(u"text"_s, AppStyle::pulse, SystemTraits::shared().traits()));
}

TEST_F(Theme, PaletteFollowsTheAppearanceAndTheLook) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"Probe.qml"_s);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"(import QtQuick
import Tolvo.Design
Item { property color text: P.text; property color missing: P.color("nowhere") })");
  file.close();
  harness::QmlView view(QUrl::fromLocalFile(path));
  ASSERT_NE(view.root(), nullptr);
  const Palette& palette = Palette::shared();
  const auto shown = [&] { return view.root()->property("text").value<QColor>(); };

  SystemTraits::shared().overrideAppearance(MacTraits::Style::light);
  EXPECT_EQ(shown(), palette.light().value(u"text"_s));
  SystemTraits::shared().overrideAppearance(MacTraits::Style::dark);
  EXPECT_EQ(shown(), palette.dark().value(u"text"_s));

  Look::shared().setStyle(AppStyle::signal);
  EXPECT_EQ(shown(), palette.signal().value(u"text"_s));
  SystemTraits::shared().overrideAppearance(MacTraits::Style::light);
  EXPECT_EQ(shown(), palette.signal().value(u"text"_s)) << "the signal look keeps one colour";
  EXPECT_EQ(view.root()->property("missing").value<QColor>(), Palette::kMissing);
}

}  // namespace
}  // namespace design
