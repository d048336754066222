// The main window as drawn: the scene opens at its size and draws; the content follows
// the stage with a cross-fade; the sheets come at their sizes with the close bar on the
// device-limit sheet only and close on Escape unless an update downloads; an alert over
// a sheet shows once, on the sheet, and the replace confirmation covers its close bar; a toast
// over a sheet shows once, on the sheet, and keeps its own 4 seconds; a switch to Arabic mirrors at
// once and builds the content anew; the update-required screen pauses its motion while the
// application is inactive.
#include <gtest/gtest.h>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "app/harness/qml_view.h"
#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "app/ui/frame_setup.h"
#include "core/l10n.h"
#include "design/tokens.h"
#include "design/view_environment.h"

Q_IMPORT_QML_PLUGIN(Tolvo_UiPlugin)

namespace {

using namespace Qt::StringLiterals;
using model::SheetKind;
using model::testing::ModelBench;
using model::testing::spinFor;
using model::testing::spinUntil;

TEST(MainScene, OpensAtItsSizeAndDraws) {
  ModelBench bench;
  auto m = bench.make();
  ui::testing::registerWindowTypes(*m);
  harness::QmlView view(QUrl(u"qrc:/qt/qml/Tolvo/Ui/MainScene.qml"_s));
  auto* window = qobject_cast<QQuickWindow*>(view.root());
  ASSERT_NE(window, nullptr);
  window->show();
  // The menu bar sits over the content, which has the window's own size.
  auto* content = window->findChild<QQuickItem*>(u"content"_s);
  ASSERT_NE(content, nullptr);
  const int bar = qRound(content->y());
  EXPECT_GT(bar, 0) << "the menu bar is there";
  EXPECT_EQ(window->size(), QSize(940, 680 + bar));
  EXPECT_EQ(window->minimumSize(), QSize(820, 600 + bar));
  EXPECT_TRUE(view.waitForFrame());
  EXPECT_EQ(content->size(), QSizeF(940, 680));
}

// The content loads the view its frame names. The update-required screen stops its motion
// while the application is inactive and follows the frame's reason; content after it does
// not keep that pause.
TEST(MainContent, TheGatePausesWhileInactiveAndLaterContentDoesNot) {
  ModelBench bench;
  auto m = bench.make();
  ui::testing::registerWindowTypes(*m);
  QTemporaryDir dir;
  QFile file(dir.filePath(u"Probe.qml"_s));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"(import QtQuick
import Tolvo.Ui
Item {
    width: 940
    height: 680
    property QtObject frame: QtObject {
        property string content: "updateRequired"
        property int stage: 0
        property bool osTooOld: false
    }
    MainContent { anchors.fill: parent; frame: parent.frame }
})");
  file.close();
  harness::QmlView view(QUrl::fromLocalFile(file.fileName()));
  auto* root = qobject_cast<QQuickItem*>(view.root());
  ASSERT_NE(root, nullptr);
  QObject* frame = root->property("frame").value<QObject*>();
  const auto shown = [&]() -> QQuickItem* {
    for (const char* name : {"contentA", "contentB"})
      if (auto* item = root->findChild<QQuickItem*>(QString::fromLatin1(name))
                           ->property("item")
                           .value<QQuickItem*>())
        return item;
    return nullptr;
  };
  const auto paused = [&] { return design::ViewEnvironment::of(shown(), true)->motionPaused(); };

  QQuickItem* gate = shown();
  ASSERT_NE(gate, nullptr);
  EXPECT_TRUE(
      QString::fromLatin1(gate->metaObject()->className()).startsWith(u"UpdateRequiredView"));
  EXPECT_FALSE(gate->property("osTooOld").toBool());
  frame->setProperty("osTooOld", true);
  EXPECT_TRUE(gate->property("osTooOld").toBool());
  EXPECT_FALSE(paused());
  m->setActive(false);
  EXPECT_TRUE(paused());
  m->setActive(true);
  EXPECT_FALSE(paused());

  // The same stage: no cross-fade, the stage view alone at once.
  frame->setProperty("content", u"stage"_s);
  ASSERT_NE(shown(), nullptr);
  EXPECT_TRUE(QString::fromLatin1(shown()->metaObject()->className()).startsWith(u"MacStageView"));
  m->setActive(false);
  EXPECT_FALSE(paused());
  m->setActive(true);
}

class MainWindowView : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::testing::registerWindowTypes(*m);
    view = std::make_unique<harness::QmlView>(write(u"MainWindow { width: 940; height: 680 }"_s));
    root = qobject_cast<QQuickItem*>(view->root());
    ASSERT_NE(root, nullptr);
    window.resize(940, 680);
    root->setParentItem(window.contentItem());
    window.show();
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  void TearDown() override {
    if (root) root->setParentItem(nullptr);
    view.reset();
    core::L10n::shared().setLang(u"en"_s);
  }

  QUrl write(const QString& body) {
    const QString path = dir.filePath(u"Probe.qml"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write((u"import QtQuick\nimport Tolvo.Ui\n"_s + body).toUtf8()) < 0)
      ADD_FAILURE() << "cannot write " << path.toStdString();
    return QUrl::fromLocalFile(path);
  }

  [[nodiscard]] QObject* sheet() const { return root->findChild<QObject*>(u"sheet"_s); }
  [[nodiscard]] QQuickItem* sheetRoot() const {
    QObject* popup = sheet();
    return popup ? popup->property("contentItem").value<QQuickItem*>() : nullptr;
  }
  [[nodiscard]] bool sheetUp() const { return sheet() && sheet()->property("visible").toBool(); }
  [[nodiscard]] QQuickItem* identityItem() const {
    auto* loader = root->findChild<QQuickItem*>(u"identity"_s);
    return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
  }
  // The content loaders' items, by class name.
  [[nodiscard]] QStringList contents() const {
    QStringList names;
    for (const char* name : {"contentA", "contentB"}) {
      auto* loader = root->findChild<QQuickItem*>(QString::fromLatin1(name));
      if (auto* item = loader ? loader->property("item").value<QQuickItem*>() : nullptr)
        names.push_back(QString::fromLatin1(item->metaObject()->className()).section(u'_', 0, 0));
    }
    return names;
  }
  void escape() {
    QTest::keyClick(&window, Qt::Key_Escape);
    QCoreApplication::processEvents();
  }

  ModelBench bench;
  std::unique_ptr<model::AppModel> m = bench.make();
  QTemporaryDir dir;
  QQuickWindow window;
  std::unique_ptr<harness::QmlView> view;
  QQuickItem* root = nullptr;
};

TEST_F(MainWindowView, AStageChangeCrossFades) {
  EXPECT_EQ(contents(), QStringList{u"MacStageView"_s});
  m->setOnboarded(true);  // to the privacy stage
  // Both for the length of the fade, then the new one alone.
  EXPECT_EQ(contents().size(), 2);
  EXPECT_TRUE(spinUntil([&] { return contents().size() == 1; }));
  QQuickItem* shown = nullptr;
  for (const char* name : {"contentA", "contentB"})
    if (auto* item = root->findChild<QQuickItem*>(QString::fromLatin1(name))
                         ->property("item")
                         .value<QQuickItem*>())
      shown = item;
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->property("stage").toInt(), int(model::Stage::privacy));
  EXPECT_EQ(shown->opacity(), 1);
}

TEST_F(MainWindowView, SheetsComeAtTheirSizesAndEscapeClosesThem) {
  struct Case {
    SheetKind kind;
    QSize size;
    bool bar;
    bool edge;  // the update sheets draw their own border
  };
  const Case cases[] = {
      {SheetKind::details, {480, 640}, false, true},
      {SheetKind::deviceLimit, {480, 640}, true, true},
      {SheetKind::update, {420, 560}, false, false},
      {SheetKind::whatsNew, {420, 480}, false, false},
  };
  for (const Case& c : cases) {
    m->setSheet(c.kind);
    ASSERT_TRUE(spinUntil([&] { return sheetUp(); })) << int(c.kind);
    EXPECT_EQ(sheet()->property("width").toInt(), c.size.width());
    EXPECT_EQ(sheet()->property("height").toInt(), c.size.height());
    auto* bar = sheetRoot()->findChild<QQuickItem*>(u"closeBar"_s);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->isVisible(), c.bar) << int(c.kind);
    auto* edge = sheetRoot()->findChild<QQuickItem*>(u"sheetEdge"_s);
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->isVisible(), c.edge) << int(c.kind);

    // Not while an update downloads.
    m->setUpdateProgress(0.5);
    escape();
    EXPECT_EQ(m->sheet(), c.kind);
    m->setUpdateProgress(std::nullopt);
    escape();
    EXPECT_EQ(m->sheet(), std::nullopt) << int(c.kind);
    EXPECT_TRUE(spinUntil([&] { return !sheetUp(); }));
  }
}

TEST_F(MainWindowView, AnAlertOverASheetShowsOnceOnTheSheet) {
  auto shownAlerts = [&](QObject* under) {
    int shown = 0;
    for (auto* alert : under->findChildren<QQuickItem*>(u"alert"_s)) shown += alert->isVisible();
    return shown;
  };
  m->setAlert(model::AlertInfo(u"Signed out"_s, std::nullopt, {}));
  EXPECT_EQ(shownAlerts(root), 1) << "no sheet: on the window";
  m->setSheet(SheetKind::details);
  ASSERT_TRUE(spinUntil([&] { return sheetUp(); }));
  EXPECT_EQ(shownAlerts(sheetRoot()), 1);
  EXPECT_EQ(shownAlerts(root) - shownAlerts(sheetRoot()), 0) << "and not on the window";

  // Escape dismisses the alert, not the sheet under it.
  escape();
  EXPECT_EQ(m->alert(), std::nullopt);
  EXPECT_EQ(m->sheet(), SheetKind::details);
}

// The device-limit sheet's replace confirmation is modal over the whole sheet: its close
// bar takes no click, and Escape closes the confirmation before the sheet.
TEST_F(MainWindowView, TheReplaceConfirmationCoversTheWholeSheet) {
  m->setSheet(SheetKind::deviceLimit);
  ASSERT_TRUE(spinUntil([&] { return sheetUp(); }));
  auto* content = sheetRoot()->findChild<QQuickItem*>(u"sheetContent"_s);
  ASSERT_NE(content, nullptr);
  QObject* limitSheet = content->property("item").value<QObject*>();
  ASSERT_NE(limitSheet, nullptr);
  QObject* screen = limitSheet->property("screen").value<QObject*>();
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(QMetaObject::invokeMethod(screen, "pick", Q_ARG(QString, u"d1"_s)));
  auto* alert = sheetRoot()->findChild<QQuickItem*>(u"alert"_s);
  ASSERT_NE(alert, nullptr);
  ASSERT_TRUE(alert->isVisible());

  auto* close = sheetRoot()->findChild<QQuickItem*>(u"closeButton"_s);
  ASSERT_NE(close, nullptr);
  QTest::mouseClick(&window, Qt::LeftButton, {},
                    close->mapToScene({close->width() / 2, close->height() / 2}).toPoint());
  QCoreApplication::processEvents();
  EXPECT_EQ(m->sheet(), SheetKind::deviceLimit) << "the close button lies under the confirmation";
  EXPECT_TRUE(alert->isVisible());

  escape();
  EXPECT_EQ(m->alert(), std::nullopt);
  EXPECT_EQ(m->sheet(), SheetKind::deviceLimit);
  EXPECT_TRUE(screen->property("replacing").toString().isEmpty());
  escape();
  EXPECT_EQ(m->sheet(), std::nullopt);
}

// "Copied" from a sheet shows once, on the sheet, not a second time behind it.
TEST_F(MainWindowView, AToastOverASheetShowsOnceOnTheSheet) {
  const auto shownToasts = [&] {
    QList<QQuickItem*> out;
    for (auto* capsule : root->findChildren<QQuickItem*>(u"capsule"_s))
      if (capsule->isVisible()) out << capsule;
    return out;
  };
  m->setToastText(u"Copied"_s);
  ASSERT_TRUE(spinUntil([&] { return shownToasts().size() == 1; }));
  EXPECT_FALSE(sheetRoot()->isAncestorOf(shownToasts().first())) << "no sheet: the window's";

  m->setSheet(SheetKind::details);
  ASSERT_TRUE(spinUntil([&] { return sheetUp(); }));
  spinFor(std::chrono::milliseconds(600));
  const QList<QQuickItem*> shown = shownToasts();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(sheetRoot()->isAncestorOf(shown.first()));
  EXPECT_EQ(m->toastText(), u"Copied"_s);
}

TEST_F(MainWindowView, AToastOnASheetKeepsItsOwnFourSeconds) {
  m->setSheet(SheetKind::whatsNew);
  ASSERT_TRUE(spinUntil([&] { return sheetUp(); }));
  m->setToastText(u"Copied"_s);
  spinFor(std::chrono::milliseconds(3000));
  m->setToastText(u"Saved"_s);
  // The first toast's time ends at 4 s and takes nothing with it.
  spinFor(std::chrono::milliseconds(3300));
  EXPECT_EQ(m->toastText(), u"Saved"_s);
  EXPECT_TRUE(spinUntil([&] { return m->toastText().isEmpty(); }));
}

TEST_F(MainWindowView, ArabicMirrorsAtOnceAndStartsTheContentAgain) {
  QQuickItem* before = identityItem();
  ASSERT_NE(before, nullptr);
  m->setSheet(SheetKind::deviceLimit);
  ASSERT_TRUE(spinUntil([&] { return sheetUp(); }));
  auto closeX = [&] {
    auto* button = sheetRoot()->findChild<QQuickItem*>(u"closeButton"_s);
    return button ? button->mapToItem(sheetRoot(), QPointF()).x() : -1;
  };
  EXPECT_EQ(closeX(), 480 - 12 - 26) << "at the trailing end";

  core::L10n::shared().setLang(u"ar"_s);
  QQuickItem* after = identityItem();
  ASSERT_NE(after, nullptr);
  EXPECT_NE(after, before) << "built anew";
  ASSERT_TRUE(spinUntil([&] { return sheetUp(); }));
  EXPECT_EQ(closeX(), 12) << "the trailing end is on the left";
}

}  // namespace
