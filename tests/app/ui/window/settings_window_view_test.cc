// The settings window as drawn: the pane list and header follow the route stack, a row click
// and Command-[ act on the model, the toast shows only while the window is key, closing
// clears the stack, a change of language keeps the pane and page, and the rows the panes
// are built from: a switch row's hint and a footer that wraps; the scene's width is fixed.
#include <gtest/gtest.h>
#include <QPointer>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "app/harness/qml_view.h"
#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "app/ui/frame_setup.h"
#include "core/l10n.h"

Q_IMPORT_QML_PLUGIN(Tolvo_UiPlugin)

namespace {

using namespace Qt::StringLiterals;
using model::Route;
using model::testing::ModelBench;
using model::testing::spinFor;
using model::testing::spinUntil;

class SettingsWindowView : public ::testing::Test {
 protected:
  void SetUp() override {
    m->setOnboarded(true);
    m->setAcceptedPrivacy(model::kCurrentPrivacyVersion);
    m->setUser(model::testing::someUser());
    m->setVpnExplained(true);  // at home
    ui::testing::registerWindowTypes(*m);
  }
  void TearDown() override {
    if (root) root->setParentItem(nullptr);
    view.reset();
    core::L10n::shared().setLang(u"en"_s);
  }

  // The view in a window of its own, shown and key.
  void load(const QString& body = u"MacSettingsView { width: 760; height: 580 }"_s) {
    view = std::make_unique<harness::QmlView>(write(body));
    root = qobject_cast<QQuickItem*>(view->root());
    ASSERT_NE(root, nullptr) << view->takeWarnings().join(u'\n').toStdString();
    window.resize(760, 580);
    root->setParentItem(window.contentItem());
    window.show();
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  QUrl write(const QString& body) {
    const QString path = dir.filePath(u"Probe.qml"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write((u"import QtQuick\nimport Tolvo.Ui\n"_s + body).toUtf8()) < 0)
      ADD_FAILURE() << "cannot write " << path.toStdString();
    return QUrl::fromLocalFile(path);
  }

  [[nodiscard]] QObject* settings() const { return root->property("settings").value<QObject*>(); }
  // An item on screen by name: the visual tree, where the rows a repeater made are too.
  [[nodiscard]] QQuickItem* item(const QString& name) const { return find(root, name); }
  static QQuickItem* find(QQuickItem* from, const QString& name) {
    if (from == nullptr) return nullptr;
    if (from->objectName() == name) return from;
    for (QQuickItem* child : from->childItems())
      if (QQuickItem* hit = find(child, name)) return hit;
    return nullptr;
  }
  [[nodiscard]] QString headerTitle() const {
    auto* header = item(u"header"_s);
    auto* title = header ? header->findChild<QQuickItem*>(u"title"_s) : nullptr;
    return title ? title->property("text").toString() : QString();
  }
  [[nodiscard]] QQuickItem* page() const {
    auto* loader = item(u"page"_s);
    return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
  }
  void click(QQuickItem* target) {
    ASSERT_NE(target, nullptr);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    QCoreApplication::processEvents();
  }

  ModelBench bench;
  std::unique_ptr<model::AppModel> m = bench.make();
  QTemporaryDir dir;
  QQuickWindow window;
  std::unique_ptr<harness::QmlView> view;
  QQuickItem* root = nullptr;
};

// The scene's width is the content's and the side edges do not drag; the height only has a
// floor.
TEST_F(SettingsWindowView, TheSceneKeepsItsWidth) {
  harness::QmlView scene(QUrl(u"qrc:/qt/qml/Tolvo/Ui/SettingsScene.qml"_s));
  auto* w = qobject_cast<QQuickWindow*>(scene.root());
  ASSERT_NE(w, nullptr);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  EXPECT_EQ(w->width(), 760);
  EXPECT_EQ(w->minimumWidth(), 760);
  EXPECT_EQ(w->maximumWidth(), 760);
  EXPECT_GE(w->minimumHeight(), 580);
  EXPECT_GT(w->maximumHeight(), w->minimumHeight());
  // A window system that resizes it regardless of its limits leaves the limits at the
  // content's width, so that the next one that honours them brings the window back.
  w->resize(1000, w->height());
  QTest::qWait(20);
  EXPECT_EQ(w->minimumWidth(), 760);
  EXPECT_EQ(w->maximumWidth(), 760);
  w->close();
  // The offscreen platform cannot pass size limits on to a window system, and says so.
  for (const QString& warning : scene.takeWarnings())
    EXPECT_TRUE(warning.contains(u"propagateSizeHints"_s)) << warning.toStdString();
}

TEST_F(SettingsWindowView, APageWithItsBackButtonAndCommandBracket) {
  m->setPath({Route::disclosure});
  ASSERT_NO_FATAL_FAILURE(load());
  EXPECT_EQ(settings()->property("pane").toString(), u"about"_s);
  EXPECT_EQ(headerTitle(), core::L(u"about.disclosure"_s));
  ASSERT_NE(page(), nullptr);
  EXPECT_TRUE(item(u"back"_s)->isVisible());
  EXPECT_FALSE(item(u"stackRoot"_s)->isVisible()) << "the page covers its pane";

  QTest::keyClick(&window, Qt::Key_BracketLeft, Qt::ControlModifier);
  QCoreApplication::processEvents();
  EXPECT_TRUE(m->path().isEmpty());
  EXPECT_EQ(page(), nullptr);
  EXPECT_FALSE(item(u"back"_s)->isVisible());
  EXPECT_EQ(headerTitle(), core::L(u"about.title"_s));
}

TEST_F(SettingsWindowView, TheListShowsEveryPaneAtHomeAndARowClickChoosesIt) {
  ASSERT_NO_FATAL_FAILURE(load());
  QStringList rows;
  for (const char* pane :
       {"general", "connection", "plan", "devices", "shield", "account", "about"}) {
    auto* row = item(u"pane-"_s + QString::fromLatin1(pane));
    ASSERT_NE(row, nullptr) << pane;
    EXPECT_EQ(row->property("selected").toBool(), QByteArray(pane) == "general") << pane;
  }
  // The list has the keyboard: down and up move through it.
  QTest::keyClick(&window, Qt::Key_Down);
  EXPECT_EQ(settings()->property("pane").toString(), u"connection"_s);
  QTest::keyClick(&window, Qt::Key_Up);
  EXPECT_EQ(settings()->property("pane").toString(), u"general"_s);

  click(item(u"pane-devices"_s));
  EXPECT_EQ(settings()->property("pane").toString(), u"devices"_s);
  EXPECT_TRUE(item(u"pane-devices"_s)->property("selected").toBool());
  EXPECT_EQ(headerTitle(), core::L(u"devices.title"_s));
  // The devices page asks for the list as it shows: let that request end before the
  // model goes.
  EXPECT_TRUE(spinUntil([&] { return bench.service.count(u"/v1/me/devices"_s) > 0; }));
  spinFor(std::chrono::milliseconds(200));

  // Before home, two rows.
  m->setUser(std::nullopt);
  EXPECT_TRUE(spinUntil([&] { return item(u"pane-devices"_s) == nullptr; }));
  EXPECT_NE(item(u"pane-about"_s), nullptr);
  EXPECT_TRUE(item(u"pane-general"_s)->property("selected").toBool());
}

TEST_F(SettingsWindowView, TheToastShowsOnlyWhileTheWindowIsKey) {
  ASSERT_NO_FATAL_FAILURE(load());
  auto* toast = item(u"toast"_s);
  ASSERT_NE(toast, nullptr);
  m->setToastText(u"Copied"_s);
  EXPECT_TRUE(toast->property("shown").toBool());

  // Another window becomes key: the toast leaves this one and stays in the model.
  QQuickWindow other;
  other.resize(100, 100);
  other.show();
  other.requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_FALSE(toast->property("shown").toBool());
  EXPECT_EQ(m->toastText(), u"Copied"_s);
  m->setToastText(u"Saved"_s);
  EXPECT_FALSE(toast->property("shown").toBool()) << "set while another window is key";
  spinFor(std::chrono::milliseconds(200));
  EXPECT_EQ(m->toastText(), u"Saved"_s);

  // Key again: shown here, and cleared here when its time ends.
  window.requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_TRUE(toast->property("shown").toBool());
  EXPECT_TRUE(spinUntil([&] { return m->toastText().isEmpty(); }));
}

TEST_F(SettingsWindowView, ClosingClearsTheStackAndTheRequest) {
  m->setPath({Route::licences});
  m->setOpenServerType(true);
  ASSERT_NO_FATAL_FAILURE(load());
  ASSERT_NE(page(), nullptr);
  window.close();
  QCoreApplication::processEvents();
  EXPECT_TRUE(m->path().isEmpty());
  EXPECT_FALSE(m->openServerType());
  EXPECT_EQ(page(), nullptr);
  EXPECT_EQ(settings()->property("pane").toString(), u"about"_s) << "the pane stays";
}

TEST_F(SettingsWindowView, ALanguageChangeKeepsThePaneAndThePage) {
  m->setPath({Route::disclosure});
  ASSERT_NO_FATAL_FAILURE(load());
  QPointer<QQuickItem> before = page();
  ASSERT_NE(before, nullptr);
  core::L10n::shared().setLang(u"ar"_s);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(before.isNull()) << "built anew";
  EXPECT_EQ(settings()->property("pane").toString(), u"about"_s);
  ASSERT_NE(page(), nullptr);
  EXPECT_EQ(headerTitle(), core::L(u"about.disclosure"_s));
  EXPECT_EQ(m->path(), QList<Route>{Route::disclosure});
}

TEST_F(SettingsWindowView, ASwitchRowsHintAndAWrappingFooter) {
  ASSERT_NO_FATAL_FAILURE(
      load(uR"(Column {
    width: 320
    SwitchRow { objectName: "plain"; width: 320; title: "settings.killSwitch" }
    SwitchRow { objectName: "noted"; width: 320; title: "settings.onDemand"; note: "Again" }
    Footer {
        objectName: "footer"
        width: 320
        text: "A long explanation that cannot fit on one line of a narrow settings card, so it wraps onto the next lines instead of being cut."
    }
})"_s));
  auto hint = [&](const char* name) {
    auto* row = item(QString::fromLatin1(name));
    return row ? row->property("hint") : QVariant();
  };
  EXPECT_EQ(hint("plain"), QVariant(QString())) << "an empty hint, not none";
  EXPECT_EQ(hint("noted"), QVariant(u"Again"_s));

  auto* footer = item(u"footer"_s);
  ASSERT_NE(footer, nullptr);
  auto* text = footer->findChild<QQuickItem*>(u"text"_s);
  ASSERT_NE(text, nullptr);
  EXPECT_GT(text->property("lineCount").toInt(), 1);
  EXPECT_EQ(text->width(), 320 - 32);
  EXPECT_EQ(footer->height(), text->height()) << "sized to all its lines";
}

// The server-type screen as drawn: it reads the memory as it appears, the rules block goes
// with "auto", the note follows the kill switch, a menu choice shows at once, and forgetting
// empties the list and disables itself.
TEST_F(SettingsWindowView, TheServerTypeScreenWithItsRulesAndRememberedNetworks) {
  m->setServerType(model::ServerType::automatic);
  m->setKillSwitch(false);
  shared::AutoEntry known;
  known.network = u"wifi|AS1"_s;
  known.kind = u"normal"_s;
  known.since = bench.now;
  known.usedAt = bench.now;
  bench.defaults->setCodable(u"serverType.networks"_s, QList<shared::AutoEntry>{known});
  ASSERT_NO_FATAL_FAILURE(load(u"ServerTypeView { width: 760; height: 1400 }"_s));
  window.resize(760, 1400);  // the whole page on screen
  EXPECT_TRUE(view->takeWarnings().isEmpty());

  auto* row = item(u"network.wifi|AS1"_s);
  ASSERT_NE(row, nullptr) << "read as the screen appeared";
  EXPECT_EQ(row->property("value").toString(), core::L(u"serverType.auto"_s));
  EXPECT_TRUE(item(u"killSwitchOff"_s)->isVisible());
  m->setKillSwitch(true);
  EXPECT_FALSE(item(u"killSwitchOff"_s)->isVisible());

  // The menu offers the three choices; one shows on the row at once.
  click(row->findChild<QQuickItem*>(u"menu"_s));
  QQuickItem* stealth = nullptr;
  ASSERT_TRUE(
      spinUntil([&] { return (stealth = find(window.contentItem(), u"choice.stealth"_s)); }));
  ASSERT_TRUE(spinUntil([&] { return stealth->isVisible() && stealth->height() > 0; }));
  EXPECT_NE(find(window.contentItem(), u"choice.auto"_s), nullptr);
  EXPECT_NE(find(window.contentItem(), u"choice.normal"_s), nullptr);
  click(stealth);
  ASSERT_EQ(m->autoNetworks().size(), 1);
  EXPECT_EQ(m->autoNetworks()[0].pinnedUntil, shared::distantFuture());
  row = item(u"network.wifi|AS1"_s);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->property("value").toString(), core::L(u"home.mode.stealth"_s));

  auto* forget = item(u"forget"_s);
  ASSERT_NE(forget, nullptr);
  EXPECT_TRUE(forget->isEnabled());
  click(forget);
  EXPECT_TRUE(m->autoNetworks().isEmpty());
  EXPECT_FALSE(bench.defaults->contains(u"serverType.networks"_s));
  EXPECT_FALSE(forget->isEnabled());
  EXPECT_TRUE(item(u"empty"_s)->isVisible());
  EXPECT_EQ(item(u"network.wifi|AS1"_s), nullptr);

  // Leaving "auto" takes the block away; coming back brings it again.
  click(item(u"option.normal"_s));
  EXPECT_EQ(m->serverType(), model::ServerType::normal);
  EXPECT_FALSE(item(u"rules"_s)->property("active").toBool());
  EXPECT_EQ(item(u"forget"_s), nullptr);
  click(item(u"option.auto"_s));
  EXPECT_TRUE(item(u"rules"_s)->property("active").toBool());
  EXPECT_TRUE(view->takeWarnings().isEmpty());
  spinFor(std::chrono::milliseconds(200));  // the kind's reload ends before the model goes
}

}  // namespace
