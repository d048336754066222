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
#include "ui/l10n_binding.h"

Q_IMPORT_QML_PLUGIN(Tolvo_UiPlugin)

namespace design {
namespace {

using namespace Qt::StringLiterals;
using core::MacTraits;

// A QML file of the test's own, in the folder.
QUrl writeQml(const QTemporaryDir& dir, const char* text) {
  const QString path = dir.filePath(u"Probe.qml"_s);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) < 0)
    ADD_FAILURE() << "cannot write " << path.toStdString();
  return QUrl::fromLocalFile(path);
}

class Theme : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static const bool once = [] {
      Fonts::substituteSystemFonts();
      ui::exposeL10n(core::L10n::shared());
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
  harness::QmlView view(writeQml(dir, R"(import QtQuick
import Tolvo.Ui
VxText { typeStyle: "callout"; text: probe; property string probe })"),
                        {{u"probe"_s, markup}});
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
  harness::QmlView view(writeQml(dir, R"(import QtQuick
import Tolvo.Design
Item { property color text: P.text; property color missing: P.color("nowhere") })"));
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

TEST_F(Theme, TokensThresholdsPresetsAndRingFromQml) {
  QTemporaryDir dir;
  harness::QmlView view(writeQml(dir, R"(import QtQuick
import Tolvo.Design
Item {
  property real stillTrying: Tokens.stillTrying
  property int fast: Tokens.vxFast.duration
  property int press: Tokens.vxPress.duration
  property real loadHigh: Sz.loadHigh
  property int level: Sz.loadLevel(0.7)
  property real halo: RingSize.halo
  property bool signalLook: Look.signal
})"));
  ASSERT_NE(view.root(), nullptr);
  const auto number = [&](const char* name) { return view.root()->property(name).toDouble(); };
  EXPECT_EQ(number("stillTrying"), 8);
  EXPECT_EQ(number("fast"), 180);
  EXPECT_EQ(number("press"), 250);
  EXPECT_EQ(number("loadHigh"), 0.8);
  EXPECT_EQ(number("level"), 2);
  EXPECT_EQ(number("halo"), 280);
  EXPECT_FALSE(view.root()->property("signalLook").toBool());
  Look::shared().setStyle(AppStyle::signal);
  EXPECT_TRUE(view.root()->property("signalLook").toBool());
}

}  // namespace
}  // namespace design
