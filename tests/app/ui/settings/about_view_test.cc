// The About and licences pages as drawn: the About header read as one element and its rows
// acting on the model; the licence texts opening under their headers, plain, selectable and
// left to right while the rest of the page follows a right-to-left language.
#include <gtest/gtest.h>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "app/harness/qml_view.h"
#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "app/ui/frame_setup.h"
#include "core/compat.h"
#include "core/l10n.h"

// Draws the About and licences pages in a window and checks them item by item. load() writes a
// small QML file around the page's type name, opens it and waits for a frame, so that a test reads
// items already laid out. The tests then find items by objectName, click them at their centre and
// compare their properties, their accessibility values and the model's path. The import stands
// outside the namespace because its macro declares a global symbol of the static plugin behind
// `import Tolvo.Ui`.
Q_IMPORT_QML_PLUGIN(Tolvo_UiPlugin)

namespace {

using namespace Qt::StringLiterals;
using model::testing::ModelBench;

class AboutViews : public ::testing::Test {
 protected:
  void SetUp() override { ui::testing::registerWindowTypes(*m); }
  // The view goes first, so that no live page has to follow the switch back to English, and the
  // next test starts from a known language.
  void TearDown() override {
    view.reset();
    core::L10n::shared().setLang(u"en"_s);
  }

  // `page` alone in a window tall enough to show all of it.
  void load(const QString& page) {
    // Each load gets a file name of its own, Probe1.qml, then Probe2.qml, so no path is used twice
    // in the directory.
    const QString path = dir.filePath(u"Probe%1.qml"_s.arg(++files));
    QFile file(path);
    const QString text =
        uR"(import QtQuick
import Tolvo.Ui
Window {
    width: 560; height: 3200; visible: true
    function a11y(item) {
        return {name: item.Accessible.name, selected: item.Accessible.selected,
                ignored: item.Accessible.ignored};
    }
    Localized {
        anchors.fill: parent
        %1 { objectName: "page"; anchors.fill: parent }
    }
})"_s.arg(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) > 0);
    // Closing writes out the buffered text; the view opens the same path next and needs the whole
    // file.
    file.close();
    view = std::make_unique<harness::QmlView>(QUrl::fromLocalFile(path));
    ASSERT_NE(view->root(), nullptr);
    ASSERT_TRUE(view->waitForFrame());
  }

  [[nodiscard]] QQuickWindow* window() const { return qobject_cast<QQuickWindow*>(view->root()); }
  // With a null `from` the search covers the whole window. Pass a section or row to reach names
  // that repeat, such as "header" or "chevron".
  [[nodiscard]] QQuickItem* item(const QString& name, QQuickItem* from = nullptr) const {
    return find(from ? from : window()->contentItem(), name);
  }
  // Depth first, the item itself before its children, and the first match wins. It walks
  // childItems(), the visual tree, because items made by a delegate need not be QObject children
  // of the item that shows them.
  static QQuickItem* find(QQuickItem* from, const QString& name) {
    if (from->objectName() == name) return from;
    for (QQuickItem* child : from->childItems())
      if (QQuickItem* hit = find(child, name)) return hit;
    return nullptr;
  }
  static QRectF sceneRect(QQuickItem* item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  }
  // Accessible is a QML attached type, so its values are read by the function a11y() in the probe
  // file. QML functions take and return QVariant, hence the wrapping on both sides.
  [[nodiscard]] QVariantMap a11y(QQuickItem* target) const {
    QVariant out;
    QMetaObject::invokeMethod(view->root(), "a11y", Q_RETURN_ARG(QVariant, out),
                              Q_ARG(QVariant, QVariant::fromValue(target)));
    return out.toMap();
  }
  // The centre in scene coordinates is also the place in the window that mouseClick() expects. The
  // probe window is made very tall so that rows far down can be hit without scrolling.
  void click(QQuickItem* target) {
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(window(), Qt::LeftButton, {}, sceneRect(target).center().toPoint());
  }

  // The order counts: `m` is made from `bench` in its initializer, and members are destroyed from
  // the last to the first, so the view goes before the model and the model before the bench.
  ModelBench bench;
  std::unique_ptr<model::AppModel> m = bench.make();
  QTemporaryDir dir;
  int files = 0;
  std::unique_ptr<harness::QmlView> view;
};

TEST_F(AboutViews, TheHeaderIsOneElementAndRowsActOnTheModel) {
  m->setAcceptedPrivacy(u"7"_s);
  load(u"AboutView"_s);
  QQuickItem* header = item(u"header"_s);
  ASSERT_NE(header, nullptr);
  QQuickItem* name = item(u"name"_s, header);
  QQuickItem* version = item(u"version"_s, header);
  ASSERT_TRUE(name && version);
  // A screen reader gets the name and the version as one text, joined by a line break. The two
  // inner items must then be ignored, or they would be read a second time.
  EXPECT_EQ(a11y(header).value(u"name"_s),
            name->property("text").toString() + u'\n' + version->property("text").toString());
  EXPECT_TRUE(a11y(name).value(u"ignored"_s).toBool());
  EXPECT_TRUE(a11y(version).value(u"ignored"_s).toBool());
  EXPECT_TRUE(version->property("text").toString().contains(u'\u2066'));

  QQuickItem* disclosure = item(u"row.disclosure"_s);
  ASSERT_NE(disclosure, nullptr);
  QQuickItem* subtitle = item(u"subtitle"_s, disclosure);
  ASSERT_TRUE(subtitle && subtitle->isVisible());
  EXPECT_TRUE(subtitle->property("text").toString().contains(u"\u20667\u2069"_s));
  m->setAcceptedPrivacy(std::nullopt);
  // The subtitle item stays in the row and is only hidden. The row is looked up again, as the
  // change of the model may have built its rows anew.
  EXPECT_FALSE(item(u"subtitle"_s, item(u"row.disclosure"_s))->isVisible());

  click(item(u"row.licences"_s));
  EXPECT_EQ(m->path(), QList<model::Route>{model::Route::licences});
}

TEST_F(AboutViews, LicenceTextsOpenPlainAndLeftToRightInPersian) {
  core::L10n::shared().setLang(u"fa"_s);
  load(u"LicencesView"_s);
  QQuickItem* texts = item(u"texts"_s);
  QQuickItem* section = item(u"section.0"_s);
  QQuickItem* component = item(u"component.0"_s);
  ASSERT_TRUE(texts && section && component);
  const QRectF card = sceneRect(texts);

  // The texts' header keeps its chevron on the right; the components follow the language.
  QQuickItem* chevron = item(u"chevron"_s, section);
  ASSERT_NE(chevron, nullptr);
  // A row mirrored for Persian would have its chevron on the left, so a place right of the card's
  // centre shows that the licence headers are not mirrored.
  EXPECT_GT(sceneRect(chevron).left(), card.center().x());
  QQuickItem* source = item(u"source"_s, component);
  ASSERT_NE(source, nullptr);
  QQuickItem* label = nullptr;
  // The text class is private to Qt Quick, so it is matched by its class name. The first visible
  // text that is not empty serves as the label.
  for (QQuickItem* i : source->findChildren<QQuickItem*>())
    if (i->inherits("QQuickText") && i->isVisible() && !i->property("text").toString().isEmpty()) {
      label = i;
      break;
    }
  ASSERT_NE(label, nullptr);
  // The effective alignment is the one after mirroring, so it tells where the text really stands
  // in a right-to-left page.
  EXPECT_EQ(label->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignRight));

  QQuickItem* header = item(u"header"_s, section);
  // The loader is inactive while the section is closed, so the text item does not exist until the
  // header is clicked.
  EXPECT_EQ(item(u"text"_s, section)->property("active").toBool(), false);
  click(header);
  QQuickItem* loader = item(u"text"_s, item(u"section.0"_s));
  ASSERT_TRUE(loader->property("active").toBool());
  auto* text = loader->property("item").value<QQuickItem*>();
  ASSERT_NE(text, nullptr);
  // Plain text matters here: a licence may hold angle brackets, which a rich-text format would
  // take for markup and swallow.
  EXPECT_EQ(text->property("textFormat").toInt(), int(Qt::PlainText));
  EXPECT_TRUE(text->property("readOnly").toBool());
  EXPECT_TRUE(text->property("selectByMouse").toBool());
  EXPECT_FALSE(text->property("text").toString().isEmpty());
  EXPECT_EQ(text->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignLeft));
  // No wait stands between the click and these reads, so the chevron and the selected state have
  // to change with the click itself.
  EXPECT_EQ(item(u"chevron"_s, item(u"section.0"_s))->rotation(), 180);
  EXPECT_TRUE(a11y(item(u"header"_s, item(u"section.0"_s))).value(u"selected"_s).toBool());

  // A second click on the same header closes the section: the loader drops the text item and the
  // chevron turns back.
  click(item(u"header"_s, item(u"section.0"_s)));
  EXPECT_FALSE(item(u"text"_s, item(u"section.0"_s))->property("active").toBool());
  EXPECT_EQ(item(u"chevron"_s, item(u"section.0"_s))->rotation(), 0);
}

}  // namespace
