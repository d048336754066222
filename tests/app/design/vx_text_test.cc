// The QML side: the text primitive shows markup literally and takes the type rule and
// the palette; P follows the look and the appearance without being rebuilt.
#include <gtest/gtest.h>
#include <QFontInfo>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QTemporaryDir>

#include "app/harness/qml_view.h"
#include "app/harness/qt_printers.h"
#include "design/fonts.h"
#include "design/theme.h"
#include "ui/common/l10n_binding.h"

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
  // The style's 15 points are 15 logical pixels on the screen.
  EXPECT_EQ(QFontInfo(view.root()->property("font").value<QFont>()).pixelSize(), 15);
  EXPECT_EQ(view.root()->property("color").value<QColor>(),
            Palette::shared().color(u"text"_s, AppStyle::pulse, SystemTraits::shared().traits()));
}

// Persian and Arabic add line spacing to a text set with a colour, never to one set with the
// font alone.
TEST_F(Theme, OnlyTheColouredTextTakesTheScriptsLineSpacing) {
  core::L10n::shared().setLang(u"fa"_s);
  QTemporaryDir dir;
  harness::QmlView view(writeQml(dir, R"(import QtQuick
import Tolvo.Ui
Column {
  property alias spaced: spaced
  property alias plain: plain
  VxText { id: spaced; typeStyle: "callout"; text: "\u0633\u0644\u0627\u0645" }
  VxFontText { id: plain; typeStyle: "callout"; text: "\u0633\u0644\u0627\u0645" }
})"));
  ASSERT_NE(view.root(), nullptr);
  auto* spaced = view.root()->property("spaced").value<QQuickItem*>();
  auto* plain = view.root()->property("plain").value<QQuickItem*>();
  const double spacing = spaced->property("lineSpacing").toDouble();
  const double spacedHeight = spaced->implicitHeight();
  const double plainHeight = plain->implicitHeight();
  const double plainSpacing = plain->property("lineSpacing").toDouble();
  core::L10n::shared().setLang(u"en"_s);
  EXPECT_DOUBLE_EQ(spacing, 2.25);
  EXPECT_EQ(plainSpacing, 0);
  // Fixed line heights round differently from the face's own: about the spacing apart.
  EXPECT_GT(spacedHeight - plainHeight, 1);
}

TEST_F(Theme, PaletteFollowsTheAppearanceAndTheLook) {
  QTemporaryDir dir;
  harness::QmlView view(writeQml(dir, R"(import QtQuick
import Tolvo.Design
Item {
  property string token: "surface"
  property color text: P.text
  property color named: P[token]
})"));
  ASSERT_NE(view.root(), nullptr);
  const Palette& palette = Palette::shared();
  // A token read by its own name, and one a view-model names.
  const auto shown = [&] { return view.root()->property("text").value<QColor>(); };
  const auto named = [&] { return view.root()->property("named").value<QColor>(); };

  SystemTraits::shared().overrideAppearance(MacTraits::Style::light);
  EXPECT_EQ(shown(), palette.light().value(u"text"_s));
  EXPECT_EQ(named(), palette.light().value(u"surface"_s));
  SystemTraits::shared().overrideAppearance(MacTraits::Style::dark);
  EXPECT_EQ(shown(), palette.dark().value(u"text"_s));
  EXPECT_EQ(named(), palette.dark().value(u"surface"_s));

  Look::shared().setStyle(AppStyle::signal);
  EXPECT_EQ(shown(), palette.signal().value(u"text"_s));
  EXPECT_EQ(named(), palette.signal().value(u"surface"_s));
  SystemTraits::shared().overrideAppearance(MacTraits::Style::light);
  EXPECT_EQ(shown(), palette.signal().value(u"text"_s)) << "the signal look keeps one colour";
  view.root()->setProperty("token", u"accent"_s);
  EXPECT_EQ(named(), palette.signal().value(u"accent"_s));
  EXPECT_EQ(PaletteMap(palette, Look::shared(), SystemTraits::shared()).color(u"nowhere"_s),
            Palette::kMissing);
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
