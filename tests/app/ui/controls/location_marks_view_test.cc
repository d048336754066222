// The marks beside a location as drawn: a flag with its image or its upper-case code, the
// protocol chips in their fixed order and nothing for an empty list, both in the look's own
// face at fixed sizes, and the load meter's fill at each level in both forms.
#include <gtest/gtest.h>
#include <QFontInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include "app/harness/qml_view.h"
#include "app/ui/view_setup.h"
#include "core/l10n.h"
#include "design/look.h"
#include "design/palette.h"
#include "design/system_traits.h"

namespace {

using namespace Qt::StringLiterals;

// Loads flags, protocol chips and load meters into one QML window, made afresh for each test, and
// checks what they draw. The aliases on the window are how the tests reach an item by name; the
// parts inside it are then found by object name through the visual tree. Language, text size, look
// and palette are shared objects, so a test that changes one has to put it back. The chips are
// listed here in another order than they are drawn in, which is what lets the order test tell
// sorting from copying.
const char* const kMarks = R"(import QtQuick
import Tolvo.Ui
Window {
  width: 400; height: 200; visible: true
  property alias de: de
  property alias zz: zz
  property alias dotted: dotted
  property alias chips: chips
  property alias none: none
  property alias meter: meter
  property alias bars: bars
  Localized {
    anchors.fill: parent
    Column {
      Row {
        FlagView { id: de; code: "de"; size: 40 }
        FlagView { id: zz; code: "zz"; size: 40 }
        FlagView { id: dotted; code: "../de"; size: 40 }
      }
      ProtocolChips { id: chips; protocols: ["vless-reality", "openvpn", "wireguard"] }
      ProtocolChips { id: none; protocols: [] }
      PickerLoadMeter { id: meter; signal: false }
      PickerLoadMeter { id: bars; signal: true }
    }
  }
})";

// Items made by a repeater hang only in the visual tree.
void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& out) {
  // Depth first, in child order; the starting item itself is not tested, and a match is still
  // searched for further matches inside it.
  for (QQuickItem* child : item->childItems()) {
    if (child->objectName() == name) out << child;
    collect(child, name, out);
  }
}
QQuickItem* named(QQuickItem* root, const QString& name) {
  QList<QQuickItem*> out;
  collect(root, name, out);
  // An empty list yields a null pointer here, not an out-of-range read.
  return out.value(0);
}

// Registers the QML types before loading the window that imports them. The directory is declared
// before the view, so the view is destroyed first and its file outlasts it. A fatal failure in the
// set-up keeps the test body from running.
class LocationMarks : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::testing::registerViewTypes();
    view = std::make_unique<harness::QmlView>(ui::testing::writeQml(dir, kMarks));
    ASSERT_NE(view->root(), nullptr);
    ASSERT_TRUE(view->waitForFrame());
  }
  // Reads the window's alias property; a name without an alias gives an invalid variant and so
  // null.
  [[nodiscard]] QQuickItem* item(const char* name) const {
    return view->root()->property(name).value<QQuickItem*>();
  }
  QTemporaryDir dir;
  std::unique_ptr<harness::QmlView> view;
};

TEST_F(LocationMarks, AFlagShowsItsImageOrItsCodeInUpperCase) {
  struct Case {
    const char* flag;
    bool image;
    QString text;
  };
  // "../de" holds a known code behind a path prefix: it must not reach the image of "de", but is
  // shown as letters like an unknown code.
  for (const Case& c :
       {Case{"de", true, {}}, Case{"zz", false, u"ZZ"_s}, Case{"dotted", false, u"../DE"_s}}) {
    QQuickItem* flag = item(c.flag);
    ASSERT_NE(flag, nullptr) << c.flag;
    EXPECT_EQ(named(flag, u"image"_s)->property("found").toBool(), c.image) << c.flag;
    QQuickItem* fallback = named(flag, u"fallback"_s);
    EXPECT_EQ(fallback->isVisible(), !c.image) << c.flag;
    if (!c.image) {
      EXPECT_EQ(fallback->property("text").toString(), c.text) << c.flag;
    }
    // The circle keeps its size whether it holds an image or letters.
    EXPECT_EQ(flag->width(), 40);
  }
  // A code without an image is a normal case and must not leave a QML warning.
  EXPECT_TRUE(view->takeWarnings().isEmpty());
}

TEST_F(LocationMarks, ChipsComeInTheirFixedOrderAndAnEmptyListDrawsNothing) {
  QList<QQuickItem*> chips;
  collect(item("chips"), u"chip"_s, chips);
  // Three protocols give two chips: "openvpn" has none, and "wireguard", listed last, comes before
  // "vless-reality".
  ASSERT_EQ(chips.size(), 2);
  EXPECT_LT(chips[0]->x(), chips[1]->x());
  // The label is the chip's first child item, so adding another item in front of it would break
  // these lookups.
  auto text = [](QQuickItem* chip) { return chip->childItems().value(0)->property("text"); };
  EXPECT_EQ(text(chips[0]).toString(), u"\u2066"_s + core::L(u"protocol.chip.wg"_s) + u"\u2069"_s);
  EXPECT_EQ(text(chips[1]).toString(),
            u"\u2066"_s + core::L(u"protocol.chip.vless"_s) + u"\u2069"_s);
  EXPECT_EQ(chips[0]->height(), 20);

  QList<QQuickItem*> none;
  collect(item("none"), u"chip"_s, none);
  EXPECT_TRUE(none.isEmpty());
  // With no implicit size either, an empty list takes up no room of its own in a layout.
  EXPECT_EQ(item("none")->implicitHeight(), 0);
  EXPECT_EQ(item("none")->implicitWidth(), 0);
}

// A flag's letters and the chips are marks, not words: the look's face (not the language's)
// at a size of their own that the text size does not change.
TEST_F(LocationMarks, FlagLettersAndChipsKeepTheLooksFaceAndTheirSize) {
  core::L10n::shared().setLang(u"fa"_s);
  design::SystemTraits::shared().overrideTypeSize(design::TypeSize::accessibility2);
  QList<QQuickItem*> chips;
  collect(item("chips"), u"chip"_s, chips);
  ASSERT_FALSE(chips.isEmpty());
  // The fonts are copied out while Persian and the large text size are in force, so both settings
  // can go back before the expectations run.
  const QFont letters = named(item("zz"), u"fallback"_s)->property("font").value<QFont>();
  const QFont chip = chips[0]->childItems().value(0)->property("font").value<QFont>();
  design::SystemTraits::shared().overrideTypeSize(std::nullopt);
  core::L10n::shared().setLang(u"en"_s);

  // QFontInfo tells which font was really matched, not which was asked for, so a face that failed
  // to load fails here too. For the size, 0.36 of 40 is 14.4, which comes out as 14 whole pixels.
  EXPECT_EQ(QFontInfo(letters).family(), u"Geist"_s);
  EXPECT_EQ(QFontInfo(letters).pixelSize(), 14);  // 0.36 of the 40-wide circle
  EXPECT_EQ(QFontInfo(chip).family(), u"Geist Mono"_s);
  EXPECT_EQ(QFontInfo(chip).pixelSize(), 11);
}

TEST_F(LocationMarks, TheLoadMeterFillsByLevelInBothForms) {
  const auto colour = [](const QString& token) {
    // Looked up with the look and traits in force at the call, so the expected colour follows the
    // current theme instead of fixed values.
    return design::Palette::shared().color(token, design::Look::shared().style(),
                                           design::SystemTraits::shared().traits());
  };
  QQuickItem* meter = item("meter");
  QQuickItem* bars = item("bars");
  struct Case {
    int level;
    QString tone;
  };
  for (const Case& c :
       {Case{1, u"textSecondary"_s}, Case{2, u"loadMid"_s}, Case{3, u"loadHigh"_s}}) {
    meter->setProperty("level", c.level);
    bars->setProperty("level", c.level);
    QQuickItem* arc = named(meter, u"arc"_s);
    // The arc is drawn in thirds: level 1 trims it to a third, level 3 closes it.
    EXPECT_DOUBLE_EQ(arc->property("trim").toDouble(), c.level / 3.0) << c.level;
    EXPECT_EQ(arc->property("color").value<QColor>(), colour(c.tone)) << c.level;
    for (int i = 0; i < 3; ++i) {
      const QColor fill = named(bars, u"bar%1"_s.arg(i))->property("color").value<QColor>();
      // Bars below the level take its tone and the others the empty colour: at level 2, bars 0 and
      // 1 are "loadMid" and bar 2 is "borderStrong".
      EXPECT_EQ(fill, colour(i < c.level ? c.tone : u"borderStrong"_s)) << c.level << " bar " << i;
    }
  }
  EXPECT_TRUE(view->takeWarnings().isEmpty());
}

}  // namespace
