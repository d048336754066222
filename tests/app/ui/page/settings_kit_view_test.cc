// The settings kit as drawn: texts always plain, row separators and their mirroring, the value
// under the title when the line is narrow, hidden row texts, button widths and pressed faces,
// the two forms of the choice list with its picks and marks, the meter's label and slots, the
// pill's text and the backdrop's dots.
#include <gtest/gtest.h>
#include <QFile>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/harness/qml_view.h"
#include "app/harness/qt_printers.h"
#include "app/ui/view_setup.h"
#include "core/l10n.h"
#include "design/look.h"
#include "design/palette.h"
#include "design/settings_frame.h"
#include "design/system_traits.h"

// Keeps the statically linked module in this test program, so that the probes can import it.
Q_IMPORT_QML_PLUGIN(Tolvo_UiPlugin)

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using design::AppStyle;
using design::Look;
using design::SystemTraits;

class SettingsKitView : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::registerViewTypes(); }
  // Text widths depend on the language and colours on the appearance, so both are fixed before
  // each view is loaded, whatever the machine is set to.
  void SetUp() override {
    core::L10n::shared().setLang(u"en"_s);
    SystemTraits::shared().overrideAppearance(core::MacTraits::Style::light);
  }
  // Language, look and both overrides are shared by the whole process. All are reset here,
  // whichever of them a test changed; `nullopt` removes an override and lets the system's value
  // apply again.
  void TearDown() override {
    core::L10n::shared().setLang(u"en"_s);
    Look::shared().setStyle(AppStyle::pulse);
    SystemTraits::shared().overrideAppearance(std::nullopt);
    SystemTraits::shared().overrideReduceMotion(std::nullopt);
  }

  // `body` inside a mirrored-when-needed root of a 400 × 600 window, with `a11y(item)`
  // giving an item's accessibility flags and name.
  QUrl write(const QString& body) {
    // A new file name for each call, so a loop that loads several probes never reuses one.
    const QString path = dir_.filePath(u"Probe%1.qml"_s.arg(++files_));
    QFile file(path);
    // The body is the only thing filled in here, so bodies with placeholders of their own must
    // have them filled by the caller first.
    const QString text =
        uR"(import QtQuick
import QtQuick.Layouts
import Tolvo.Design
import Tolvo.Ui
Window {
    width: 400; height: 600; visible: true
    function a11y(item) {
        return {ignored: item.Accessible.ignored, name: item.Accessible.name,
                selected: item.Accessible.selected};
    }
    Localized {
        anchors.fill: parent
%1
    }
})"_s.arg(body);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
      ADD_FAILURE() << "cannot write " << path.toStdString();
    return QUrl::fromLocalFile(path);
  }

  // Every item under `root` by the visual tree, which also holds a repeater's delegates.
  static QList<QQuickItem*> items(QObject* root) {
    // Goes through the tree breadth first, with a queue: an item comes before its children, and
    // shallow items before deep ones. The root is included. A window is not an item itself, so the
    // walk starts at its content item; any other kind of object gives an empty list.
    QList<QQuickItem*> out;
    QList<QQuickItem*> todo;
    if (auto* window = qobject_cast<QQuickWindow*>(root))
      todo.push_back(window->contentItem());
    else if (auto* item = qobject_cast<QQuickItem*>(root))
      todo.push_back(item);
    while (!todo.isEmpty()) {
      QQuickItem* item = todo.takeFirst();
      out.push_back(item);
      todo.append(item->childItems());
    }
    return out;
  }
  static QQuickItem* find(QObject* root, const QString& name) {
    // Returns the shallowest match. Names such as "title" and "separator" occur once in every row,
    // so tests first find the row and then search inside it. A missing name gives null without a
    // failure, which suits checks that something is absent.
    for (QQuickItem* item : items(root))
      if (item->objectName() == name) return item;
    return nullptr;
  }
  static QQuickItem* child(QObject* root, const QString& name) {
    // Like `find`, but a missing item is reported by name. The test carries on with null, so
    // callers that go on to use the item need it to be there.
    QQuickItem* found = find(root, name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
  }
  static QVariantMap a11y(QObject* root, QObject* item) {
    // `Accessible` is an attached object that is awkward to reach from C++, so the probe's own
    // function reads it. Arguments and results of an untyped QML function are QVariant, and the
    // call fails if other types are named here.
    QVariant out;
    QMetaObject::invokeMethod(root, "a11y", Q_RETURN_ARG(QVariant, out),
                              Q_ARG(QVariant, QVariant::fromValue(item)));
    return out.toMap();
  }
  static QRectF sceneRect(QQuickItem* item) {
    // Maps through every parent, so positions of items in different containers can be compared and
    // a mirrored layout shows up as it is drawn.
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  }
  static QColor token(const char* name) {
    // Reads the look and the traits at the time of the call, so it must be called after the test
    // has set them.
    return design::Palette::shared().color(QString::fromLatin1(name), Look::shared().style(),
                                           SystemTraits::shared().traits());
  }

  QTemporaryDir dir_;
  int files_ = 0;
};

TEST_F(SettingsKitView, EveryTextHandedToAPieceIsPlainText) {
  harness::QmlView view(
      write(uR"(
        Column {
            width: 400
            SettingsRow { icon: "globe"; title: "<b>x</b>"; subtitle: "<b>x</b>"; value: "<b>x</b>"
                          valueNumeric: false; last: false; textHidden: false }
            SettingsSectionTitle { width: 400; text: "<b>x</b>" }
            SettingsAppTile { width: 200; icon: "globe"; title: "<b>x</b>"; value: "<b>x</b>"; locked: false }
            SettingsButton { width: 200; kind: SettingsButtonStyle.Kind.outline; compact: false; text: "<b>x</b>" }
            ChoiceList { width: 400; height: 300; selected: "a"; footer: "<b>x</b>"
                         options: [{id: "a", title: "<b>x</b>", body: "<b>x</b>"}] }
        })"_s));
  ASSERT_NE(view.root(), nullptr);
  ASSERT_TRUE(view.waitForFrame());
  // Counting the texts keeps the test from passing when nothing was shown: row 3, caption 1, tile
  // 2, button 1, option 2 and footer 1 make 10.
  int shown = 0;
  for (QQuickItem* item : items(view.root())) {
    if (!item->inherits("QQuickText") || !item->property("text").toString().contains(u"<b>"_s))
      continue;
    ++shown;
    // The search above accepts any text containing the tag; this one demands the exact string, so
    // escaping it or wrapping it in other markup would fail.
    EXPECT_EQ(item->property("text").toString(), u"<b>x</b>"_s);
    EXPECT_EQ(item->property("textFormat").toInt(), int(Qt::PlainText));
  }
  EXPECT_EQ(shown, 10) << "row ×3, caption, tile ×2, button, option ×2, footer";
}

TEST_F(SettingsKitView, SeparatorsStartUnderTheTitleOnTheLeadingSide) {
  // One file serves both languages: the language is switched before each load, and the same rows
  // are then laid out from the other side.
  const QUrl url = write(
      uR"(
        Column {
            width: 400
            SettingsRow { objectName: "withIcon"; width: 400; icon: "globe"; title: "A"; last: false }
            SettingsRow { objectName: "plain"; width: 400; icon: ""; title: "B"; last: false }
            SettingsRow { objectName: "last"; width: 400; icon: "globe"; title: "C"; last: true }
        })"_s);
  for (const QString& lang : {u"en"_s, u"ar"_s}) {
    core::L10n::shared().setLang(lang);
    harness::QmlView view(url);
    ASSERT_NE(view.root(), nullptr);
    const bool rtl = lang == u"ar"_s;
    // A row with an icon starts its line at 52, one without at 16, and the line runs to the
    // opposite edge: 400 - 52 = 348 and 400 - 16 = 384 wide.
    for (const auto& [row, inset] : {std::pair{u"withIcon"_s, 52.0}, {u"plain"_s, 16.0}}) {
      QQuickItem* separator = child(child(view.root(), row), u"separator"_s);
      ASSERT_TRUE(separator && separator->isVisible()) << row.toStdString();
      const QRectF r = sceneRect(separator);
      EXPECT_EQ(r.height(), 1);
      EXPECT_EQ(r.width(), 400 - inset) << row.toStdString();
      // Measured from the leading side: in English that is the distance from the left, in Arabic
      // the distance of the right end from the 400 wide edge.
      EXPECT_EQ(rtl ? 400 - r.right() : r.left(), inset) << row.toStdString() << " " << rtl;
    }
    EXPECT_FALSE(child(child(view.root(), u"last"_s), u"separator"_s)->isVisible());
    EXPECT_GE(child(view.root(), u"last"_s)->height(), 40) << "at least 40 tall";
  }
}

TEST_F(SettingsKitView, AValueThatDoesNotFitGoesUnderTheTitle) {
  harness::QmlView view(
      write(uR"(
        Column {
            SettingsRow { objectName: "wide"; width: 400; icon: ""; title: "Language"; value: "English" }
            SettingsRow { objectName: "narrow"; width: 160; icon: ""; title: "Language"
                          value: "Direct sites stay blocked while the kill switch is on." }
        })"_s));
  ASSERT_NE(view.root(), nullptr);
  QQuickItem* wide = child(view.root(), u"wide"_s);
  QQuickItem* narrow = child(view.root(), u"narrow"_s);
  EXPECT_TRUE(wide->property("textInLine").toBool());
  const QRectF wideTitle = sceneRect(child(wide, u"title"_s));
  const QRectF wideValue = sceneRect(child(wide, u"value"_s));
  // The row is 400 wide with a padding of 16, so the value ends at 384.
  EXPECT_EQ(wideValue.right(), 400 - 16) << "the value ends at the trailing padding";
  EXPECT_NEAR(wideValue.center().y(), wideTitle.center().y(), 1);

  EXPECT_FALSE(narrow->property("textInLine").toBool());
  const QRectF title = sceneRect(child(narrow, u"title"_s));
  const QRectF value = sceneRect(child(narrow, u"value"_s));
  EXPECT_EQ(value.left(), title.left()) << "both at the leading edge";
  // Stacked, the value starts 2 below the title's lower edge.
  EXPECT_EQ(value.top(), title.bottom() + 2);
  EXPECT_GT(child(narrow, u"value"_s)->property("lineCount").toInt(), 1) << "it wraps";
  // The parts from top to bottom: 8 above, the title, the gap of 2, the wrapped value, 8 below and
  // 1 more, the height of a separator. A row that kept its one-line height would cut the value
  // off.
  EXPECT_GE(narrow->height(), 8 + title.height() + 2 + value.height() + 8 + 1);
}

TEST_F(SettingsKitView, HiddenRowTextsLeaveOnlyTheTrailingControl) {
  // The visible case runs as well, so the test also fails if the texts were hidden from assistive
  // technology all the time.
  for (const bool hidden : {false, true}) {
    harness::QmlView view(
        write(uR"(
        SettingsRow { objectName: "row"; width: 400; icon: "globe"; title: "Kill switch"
                      subtitle: "Blocks traffic"; value: "On"; textHidden: %1
                      Item { objectName: "control"; width: 40; height: 20 } })"_s.arg(
            hidden ? u"true"_s : u"false"_s)));
    ASSERT_NE(view.root(), nullptr);
    QQuickItem* row = child(view.root(), u"row"_s);
    for (const QString& name : {u"title"_s, u"subtitle"_s, u"value"_s}) {
      QQuickItem* text = child(row, name);
      EXPECT_EQ(a11y(view.root(), text).value(u"ignored"_s).toBool(), hidden) << name.toStdString();
      // The named item wraps the real Text. Both carry accessibility data of their own, so hiding
      // only the wrapper would still let the inner text be read out.
      for (QQuickItem* inner : text->childItems())
        if (inner->inherits("QQuickText")) {
          EXPECT_EQ(a11y(view.root(), inner).value(u"ignored"_s).toBool(), hidden);
        }
    }
    // `textHidden` concerns the row's texts alone; the control placed in the row must stay
    // reachable in both cases.
    EXPECT_FALSE(a11y(view.root(), child(row, u"control"_s)).value(u"ignored"_s).toBool());
  }
}

// Rows in a layout, as the panes hold them, settle their widths at every language and look
// change without a loop the engine has to break (the view fails on any warning), and keep
// the value at the trailing edge.
TEST_F(SettingsKitView, RowsSettleAtEveryLanguageAndLookChange) {
  harness::QmlView view(
      write(uR"(
        ColumnLayout {
            width: 400
            spacing: 0
            SettingsRow { objectName: "valued"; icon: "globe"; title: L.t("settings.language")
                          value: L.t("settings.theme.system") }
            SettingsRow { objectName: "switched"; icon: "lock"; title: L.t("settings.killSwitch")
                          subtitle: L.t("settings.killSwitch.body.ios")
                          Item { width: 40; height: 20 } }
            SettingsRow { objectName: "plain"; icon: ""; title: L.t("settings.protocol")
                          value: L.t("settings.protocol.auto"); last: true }
        })"_s));
  ASSERT_NE(view.root(), nullptr);
  ASSERT_TRUE(view.waitForFrame());
  // The steps change the look alone, the language alone and both together, and cross between the
  // two directions both ways, all on one living view.
  const struct {
    const char* lang;
    AppStyle look;
  } steps[] = {{"fa", AppStyle::pulse}, {"fa", AppStyle::signal}, {"ru", AppStyle::signal},
               {"ar", AppStyle::pulse}, {"en", AppStyle::signal}, {"en", AppStyle::pulse}};
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(step.lang) + (step.look == AppStyle::signal ? " signal" : " pulse"));
    core::L10n::shared().setLang(QString::fromLatin1(step.lang));
    Look::shared().setStyle(step.look);
    // Bindings and layouts settle in the event loop, so it has to run before warnings and
    // positions are read.
    QTest::qWait(20);
    // Checked after each step, so a binding loop is reported under the language and look that
    // caused it.
    EXPECT_EQ(view.takeWarnings(), QStringList());
    const bool rtl = core::L10n::shared().rightToLeft();
    for (const QString& name : {u"valued"_s, u"plain"_s}) {
      QQuickItem* row = child(view.root(), name);
      EXPECT_EQ(row->width(), 400) << name.toStdString();
      // When the value has moved under the title there is no trailing position to check, so only
      // the row's width counts for that step.
      if (!row->property("textInLine").toBool()) continue;
      const QRectF value = sceneRect(child(row, u"value"_s));
      const QRectF title = sceneRect(child(row, u"title"_s));
      // The trailing padding is 16, on the right in a left-to-right language and on the left
      // otherwise. Half a point is allowed for fractional text widths.
      EXPECT_NEAR(rtl ? value.left() : 400 - value.right(), 16, 0.5) << name.toStdString();
      // The amount by which the two texts overlap, taken from the side where they meet. It is
      // negative when there is a gap, so up to 0.5 allows touching but no real overlap.
      EXPECT_LE(rtl ? value.right() - title.left() : title.right() - value.left(), 0.5)
          << name.toStdString() << ": title and value apart";
    }
  }
}

// A text across a wider box stands at the layout's leading edge whatever its own script: a
// Latin name in a Persian view lines up at the right with the texts around it.
TEST_F(SettingsKitView, TextsStandAtTheLayoutsLeadingEdge) {
  const QUrl url = write(
      uR"(
        Column {
            width: 400
            VxText { objectName: "latin"; width: 400; text: "Frankfurt" }
            VxText { objectName: "persian"; width: 400; text: "فرانکفورت" }
            VxText { objectName: "centred"; width: 400; text: "Frankfurt"
                     horizontalAlignment: Text.AlignHCenter }
            LeftToRightOnly {
                width: 400; height: 20
                VxText { objectName: "kept"; width: 400; text: "Frankfurt" }
            }
        })"_s);
  // The layout direction decides and the script does not: Persian text stands left in an English
  // view and Latin text right in a Persian one. Centred text stays centred, and `LeftToRightOnly`
  // keeps its content at the left even in Persian.
  const struct {
    const char* lang;
    const char* name;
    Qt::Alignment alignment;
  } cases[] = {
      {"en", "latin", Qt::AlignLeft},      {"en", "persian", Qt::AlignLeft},
      {"en", "centred", Qt::AlignHCenter}, {"en", "kept", Qt::AlignLeft},
      {"fa", "latin", Qt::AlignRight},     {"fa", "persian", Qt::AlignRight},
      {"fa", "centred", Qt::AlignHCenter}, {"fa", "kept", Qt::AlignLeft},
      {"ar", "latin", Qt::AlignRight},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lang) + " " + c.name);
    core::L10n::shared().setLang(QString::fromLatin1(c.lang));
    harness::QmlView view(url);
    ASSERT_NE(view.root(), nullptr);
    QQuickItem* text = nullptr;
    // The visible text is a Text inside the named item, and that inner one does the aligning.
    for (QQuickItem* inner : child(view.root(), QString::fromLatin1(c.name))->childItems())
      if (inner->inherits("QQuickText")) text = inner;
    ASSERT_NE(text, nullptr);
    // `horizontalAlignment` keeps the value that was set, while the effective one has mirroring
    // applied, so only the latter shows where the text stands.
    EXPECT_EQ(text->property("effectiveHorizontalAlignment").toInt(), int(c.alignment));
  }
}

TEST_F(SettingsKitView, CompactButtonsHugTheirLabelOthersTakeTheWidth) {
  harness::QmlView view(
      write(uR"(
        ColumnLayout {
            width: 300
            SettingsButton { objectName: "compact"; kind: SettingsButtonStyle.Kind.secondary; compact: true; text: "Remove" }
            SettingsButton { objectName: "full"; kind: SettingsButtonStyle.Kind.secondary; compact: false; text: "Remove" }
        })"_s));
  ASSERT_NE(view.root(), nullptr);
  QQuickItem* compact = child(view.root(), u"compact"_s);
  const double label = child(compact, u"label"_s)->implicitWidth();
  // An empty or unmeasured label would make the width comparisons below pass without meaning.
  EXPECT_GT(label, 20);
  // A layout rounds a fractional width up to the next whole point.
  EXPECT_GE(compact->width(), label + 32 - 0.01);
  // 32 is the padding of both sides together. With a label of 50.4 the exact width is 82.4 and the
  // layout rounds it to 83, still under the limit of 83.4.
  EXPECT_LT(compact->width(), label + 32 + 1);
  EXPECT_EQ(child(view.root(), u"full"_s)->width(), 300);
  EXPECT_GE(compact->height(), 30);
}

TEST_F(SettingsKitView, PressedButtonsByKindAndMotion) {
  struct Case {
    const char* kind;
    bool down;
    bool enabled;
    bool reduceMotion;
    const char* fill;
    double opacity;
    double scale;
  };
  // Kinds show a press differently: primary changes its fill, while outline keeps its fill and
  // fades to 0.7. Both shrink to 0.98, and reduced motion removes only the shrinking, so the press
  // can still be seen.
  const Case cases[] = {
      {"primary", true, true, false, "accentPressed", 1, 0.98},
      {"primary", true, true, true, "accentPressed", 1, 1},
      {"outline", true, true, false, "surface", 0.7, 0.98},
      {"outline", true, true, true, "surface", 0.7, 1},
      {"outline", false, true, false, "surface", 1, 1},
      {"danger", false, false, false, "danger", 1, 1},  // disabled: drawn as it is
  };
  for (const Case& c : cases) {
    SystemTraits::shared().overrideReduceMotion(c.reduceMotion);
    // The three values are filled in by one `arg` call, which replaces all the markers in a single
    // pass.
    harness::QmlView view(write(
        uR"(SettingsButton { objectName: "button"; width: 200; kind: SettingsButtonStyle.Kind.%1
                              compact: false; down: %2; enabled: %3; text: "Go" })"_s.arg(
            QString::fromLatin1(c.kind), c.down ? u"true"_s : u"false"_s,
            c.enabled ? u"true"_s : u"false"_s)));
    ASSERT_NE(view.root(), nullptr);
    QQuickItem* button = child(view.root(), u"button"_s);
    const auto what =
        std::string(c.kind) + (c.down ? " down" : "") + (c.reduceMotion ? " reduced" : "");
    EXPECT_EQ(button->opacity(), c.opacity) << what;
    EXPECT_EQ(button->scale(), c.scale) << what;
    // The expected colour is looked up by name in the current palette, so the test holds when a
    // colour value changes but not when the button uses another token.
    EXPECT_EQ(child(button, u"background"_s)->property("color").value<QColor>(), token(c.fill))
        << what;
  }
}

// A pressed row at the top or bottom of a card rounds its fill into the card's corners; a row
// between them fills its whole rectangle.
TEST_F(SettingsKitView, RowFillsStayInsideTheCardsRoundedCorners) {
  for (const AppStyle look : {AppStyle::pulse, AppStyle::signal}) {
    Look::shared().setStyle(look);
    harness::QmlView view(
        write(uR"(
        SettingsCard {
            objectName: "card"
            x: 20; y: 20; width: 300
            SettingsPressButton { objectName: "first"; Layout.preferredHeight: 44 }
            SettingsPressButton { objectName: "middle"; Layout.preferredHeight: 44 }
            SettingsPressButton { objectName: "last"; Layout.preferredHeight: 44 }
        })"_s));
    ASSERT_NE(view.root(), nullptr);
    auto* window = qobject_cast<QQuickWindow*>(view.root());
    ASSERT_NE(window, nullptr);
    // The picture is taken further down, and a window has contents to grab only once it is
    // exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    for (const char* name : {"first", "middle", "last"})
      child(view.root(), QString::fromLatin1(name))->setProperty("down", true);
    QQuickItem* card = child(view.root(), u"card"_s);
    const double radius = card->property("settingsCardRadius").toDouble();
    // The sampled pixels lie one in from the corner, which is outside the arc only if the radius
    // is large enough. With 6, the centre of such a pixel is 4.5 away from the arc's centre on
    // each axis, about 6.36 in all, so it is still just outside.
    ASSERT_GE(radius, 6);
    struct Row {
      const char* name;
      int corners;
    };
    // A bit for each rounded corner, placed by the value of `Qt::Corner`: the top pair gives 1 + 2
    // = 3 and the bottom pair 4 + 8 = 12. The middle row has none and keeps square corners.
    const Row rows[] = {{"first", 1 << Qt::TopLeftCorner | 1 << Qt::TopRightCorner},
                        {"middle", 0},
                        {"last", 1 << Qt::BottomLeftCorner | 1 << Qt::BottomRightCorner}};
    for (const Row& row : rows) {
      QQuickItem* fill = child(child(view.root(), QString::fromLatin1(row.name)), u"pressFill"_s);
      EXPECT_EQ(fill->property("corners").toInt(), row.corners) << row.name;
      EXPECT_EQ(fill->property("radius").toDouble(), radius) << row.name;
    }

    // As drawn: the corners of the card stay clear, the edges between them are filled.
    QTest::qWait(50);
    const QImage image = window->grabWindow();
    const QRectF box = sceneRect(card);
    const QColor pressed = token("surfaceAlt");
    // The right and bottom edges of the box lie just past the last pixel, so -2 there matches +1
    // at the left and top: each point is the second pixel in from its edge.
    for (const QPointF corner : {box.topLeft() + QPointF(1, 1), box.topRight() + QPointF(-2, 1),
                                 box.bottomLeft() + QPointF(1, -2)}) {
      EXPECT_NE(image.pixelColor(corner.toPoint()), pressed)
          << int(look) << " " << corner.x() << "," << corner.y();
    }
    // The counterpart of the corner checks: without a filled pixel at the middle of the top edge,
    // a press that drew nothing would pass them all.
    EXPECT_EQ(image.pixelColor(QPoint(int(box.center().x()), int(box.top()) + 2)), pressed)
        << int(look);
  }
}

// The list shared by the choice tests. %1 adds fields to the first option, %2 is the selected id
// and %3 takes further properties of the list, such as a footer. Tests pass an empty string for
// what they do not need.
constexpr auto kChoices =
    uR"(
        ChoiceList {
            objectName: "list"
            anchors.fill: parent
            title: "Theme"
            options: [{id: "system", title: "System"%1}, {id: "light", title: "Light"},
                      {id: "dark", title: "Dark"}]
            selected: "%2"
            %3
        })";

TEST_F(SettingsKitView, ChoiceRowsMarkTrailingCardsMarkLeading) {
  // Only the first option is given a body, and that is enough to turn the whole list from rows
  // into cards.
  for (const bool body : {false, true}) {
    harness::QmlView view(write(QString::fromUtf16(kChoices).arg(
        body ? u", body: \"Follows the desktop\""_s : QString(), u"light"_s, QString())));
    ASSERT_NE(view.root(), nullptr);
    ASSERT_TRUE(view.waitForFrame());
    EXPECT_EQ(child(view.root(), u"rows"_s)->isVisible(), !body);
    EXPECT_EQ(child(view.root(), u"cards"_s)->isVisible(), body);
    int options = 0;
    for (QQuickItem* option : items(view.root())) {
      // `items` also returns hidden items, so the total of 3 below shows that the form not in use
      // holds no options of its own; otherwise there would be 6.
      if (!option->objectName().startsWith(u"option."_s)) continue;
      ++options;
      const QRectF radio = sceneRect(child(option, u"radio"_s));
      const QRectF whole = sceneRect(option);
      if (body) {
        // The radio keeps 16 from the option's edge in both forms: from the left in a card, from
        // the right in a row.
        EXPECT_EQ(radio.left(), whole.left() + 16) << "leading in a card";
      } else {
        EXPECT_EQ(radio.right(), whole.right() - 16) << "trailing in a row";
      }
    }
    EXPECT_EQ(options, 3);
  }
}

TEST_F(SettingsKitView, ChoiceListPicksEvenTheSelectedOptionAndMarksOnlyAnExactId) {
  harness::QmlView view(write(QString::fromUtf16(kChoices).arg(QString(), u"light"_s, QString())));
  ASSERT_NE(view.root(), nullptr);
  ASSERT_TRUE(view.waitForFrame());
  QObject* list = child(view.root(), u"list"_s);
  // The list is a QML type without a C++ class to name, so the signal is given by its signature as
  // text.
  QSignalSpy picks(list, SIGNAL(pick(QString)));
  auto* window = qobject_cast<QQuickWindow*>(view.root());
  const auto click = [&](const QString& id) {
    QQuickItem* option = child(view.root(), u"option."_s + id);
    QTest::mouseClick(window, Qt::LeftButton, {}, sceneRect(option).center().toPoint());
  };
  // "light" is the option already selected, so this click would be lost if the list reported only
  // changes.
  click(u"light"_s);
  click(u"dark"_s);
  ASSERT_EQ(picks.count(), 2);
  EXPECT_EQ(picks[0][0].toString(), u"light"_s) << "the selected option reports its pick too";
  EXPECT_EQ(picks[1][0].toString(), u"dark"_s);

  // Collects the ids whose dot is drawn and checks on the way that the accessible `selected` state
  // agrees, so what is seen and what is read out cannot differ.
  const auto marked = [&] {
    QStringList ids;
    for (const QString& id : {u"system"_s, u"light"_s, u"dark"_s}) {
      QQuickItem* option = child(view.root(), u"option."_s + id);
      const bool dot = child(child(option, u"radio"_s), u"dot"_s)->isVisible();
      EXPECT_EQ(dot, a11y(view.root(), option).value(u"selected"_s).toBool()) << id.toStdString();
      if (dot) ids.push_back(id);
    }
    return ids;
  };
  // "dark" was clicked last, yet "light" is still marked: the list only reports a pick, and the
  // mark follows `selected`, which its user sets.
  EXPECT_EQ(marked(), QStringList{u"light"_s});
  // A different case, an unknown id and an empty one all mark nothing. There is no fallback to the
  // first option.
  for (const QString& selected : {u"Light"_s, u"nothing"_s, QString()}) {
    list->setProperty("selected", selected);
    EXPECT_EQ(marked(), QStringList()) << selected.toStdString();
  }
}

TEST_F(SettingsKitView, TheFooterStands12UnderTheListAndNothingFollowsWithoutIt) {
  {
    harness::QmlView view(
        write(QString::fromUtf16(kChoices).arg(QString(), u"dark"_s, u"footer: \"A note\""_s)));
    ASSERT_NE(view.root(), nullptr);
    ASSERT_TRUE(view.waitForFrame());
    const QRectF rows = sceneRect(child(view.root(), u"rows"_s));
    const QRectF footer = sceneRect(child(view.root(), u"footer"_s));
    EXPECT_EQ(footer.top(), rows.bottom() + 12);
    // The footer is indented by 16 from the edge of the rows.
    EXPECT_EQ(footer.left(), rows.left() + 16);
    EXPECT_FALSE(child(view.root(), u"more"_s)->isVisible());
  }
  {
    harness::QmlView view(write(QString::fromUtf16(kChoices).arg(QString(), u"dark"_s, QString())));
    ASSERT_NE(view.root(), nullptr);
    EXPECT_FALSE(child(view.root(), u"footer"_s)->isVisible());
    EXPECT_FALSE(child(view.root(), u"more"_s)->isVisible());
    QQuickItem* column = child(view.root(), u"column"_s);
    // Hidden footer items must take no height and no spacing either, so the column is exactly as
    // high as the rows.
    EXPECT_EQ(column->implicitHeight(), child(view.root(), u"rows"_s)->height())
        << "the page holds the list alone";
  }
}

// More is used than the limit allows, 5 of 3, and the meter grows to five slots instead of
// stopping at the limit.
TEST_F(SettingsKitView, MeterSlotsConnectorsAndLabel) {
  Look::shared().setStyle(AppStyle::signal);
  harness::QmlView view(
      write(uR"(
        SettingsSlotMeter { objectName: "meter"; width: 300; used: 5; limit: 3 })"_s));
  ASSERT_NE(view.root(), nullptr);
  QQuickItem* meter = child(view.root(), u"meter"_s);
  EXPECT_EQ(a11y(view.root(), meter).value(u"name"_s).toString(),
            design::slotMeterLabel(core::L10n::shared(), design::slotMeter(5, 3)));
  // Uses `find`, since `child` would report the missing slot as a failure although its absence is
  // what is wanted.
  EXPECT_EQ(find(meter, u"slot5"_s), nullptr) << "five slots";
  for (int i = 0; i < 5; ++i) {
    QQuickItem* slot = child(meter, u"slot%1"_s.arg(i));
    QQuickItem* connector = child(slot, u"connector"_s);
    // A connector belongs to the slot it leads to, so the first slot shows none.
    EXPECT_EQ(connector->isVisible(), i > 0) << i;
    if (i > 0) {
      EXPECT_EQ(connector->property("color").value<QColor>(), token("accentLine"));
    }
  }
  const QRectF first = sceneRect(child(child(meter, u"slot0"_s), u"square"_s));
  const QRectF last = sceneRect(child(child(meter, u"slot4"_s), u"square"_s));
  EXPECT_EQ(first.size(), QSizeF(12, 12));
  EXPECT_EQ(first.left(), 0);
  // The five squares take 5 × 12 = 60 of the 300; the remaining 240 goes between them, so the
  // first square touches the left edge and the last one the right.
  EXPECT_EQ(last.right(), 300) << "the connectors take the free width";
}

// The row is 40 wide, too narrow for its pills, to show that they keep their natural width and are
// not cut down to fit.
TEST_F(SettingsKitView, PillKeepsItsSizeAndLooksUpTheStatusAsItArrives) {
  harness::QmlView view(
      write(uR"(
        Row {
            width: 40
            SettingsStatusPill { objectName: "hold"; status: "on_hold" }
            SettingsStatusPill { objectName: "capital"; status: "Active" }
        })"_s));
  ASSERT_NE(view.root(), nullptr);
  QQuickItem* hold = child(view.root(), u"hold"_s);
  EXPECT_EQ(child(hold, u"label"_s)->property("text").toString(),
            core::L10n::shared()(u"plan.status.on_hold"_s));
  EXPECT_EQ(hold->width(), hold->implicitWidth()) << "never squeezed by a narrow row";
  // The label with 8 on either side is only the lower limit, as the pill also holds a glyph.
  EXPECT_GE(hold->width(), 8 + child(hold, u"label"_s)->implicitWidth() + 8);
  // The status is not changed to lower case: "Active" is looked up as `plan.status.Active` and
  // gets the exclamation mark glyph.
  QQuickItem* capital = child(view.root(), u"capital"_s);
  EXPECT_EQ(child(capital, u"glyph"_s)->property("symbol").toString(),
            u"exclamationmark.octagon.fill"_s);
  EXPECT_EQ(child(capital, u"label"_s)->property("text").toString(),
            core::L10n::shared()(u"plan.status.Active"_s));
}

// Switches the look to signal and back on one view, so the dots have to disappear again as well as
// appear.
TEST_F(SettingsKitView, TheBackdropDotsFollowTheLook) {
  harness::QmlView view(write(uR"(SettingsScreen { anchors.fill: parent })"_s));
  ASSERT_NE(view.root(), nullptr);
  QQuickItem* dots = child(view.root(), u"dots"_s);
  EXPECT_FALSE(dots->isVisible());
  Look::shared().setStyle(AppStyle::signal);
  EXPECT_TRUE(dots->isVisible());
  EXPECT_EQ(dots->property("color").value<QColor>(), token("surfaceAlt"));
  Look::shared().setStyle(AppStyle::pulse);
  EXPECT_FALSE(dots->isVisible());
}

}  // namespace
}  // namespace ui
