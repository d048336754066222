// The menu-bar panel's status block and problem banner as drawn over the application model:
// the resting mark in place of the ring while paused, the readouts only while the tunnel is
// up and their timer's interval, the banner only when there is a notice, its close button
// only with a close action, its taps through the panel, and its two buttons stacked only
// when they do not fit side by side.
#include <gtest/gtest.h>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "app/harness/qml_view.h"
#include "app/model/fakes.h"
#include "app/ui/frame_setup.h"
#include "app/ui/panel/panel_host_fake.h"
#include "core/l10n.h"
#include "ui/panel/panel_controller.h"

Q_IMPORT_QML_PLUGIN(Tolvo_UiPlugin)

namespace {

using namespace Qt::StringLiterals;
using model::Conn;
using model::testing::ModelBench;

// Items a Loader or a Repeater made are found through the visual tree.
QQuickItem* findItem(QQuickItem* under, const QString& name) {
  if (!under) return nullptr;
  if (under->objectName() == name) return under;
  for (QQuickItem* child : under->childItems())
    if (QQuickItem* found = findItem(child, name)) return found;
  return nullptr;
}

class PanelView : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::testing::registerWindowTypes(*m);
    ui::registerPanel();
    core::L10n::shared().setLang(u"en"_s);
    model::testing::pastFirstRun(*m);
    m->setEntitlement(model::testing::servingEntitlement());
    m->setEntitlementAt(bench.now);
    m->setOnline(true);
  }
  void TearDown() override {
    if (root) root->setParentItem(nullptr);
    view.reset();
    // The location list asks the service for the list as it comes on screen: the answer
    // must come back to this model, not to its freed client after the test.
    EXPECT_TRUE(model::testing::spinUntil([&] { return !m->loadingLocations(); }));
  }

  void load() {
    const QString path = dir.filePath(u"Probe.qml"_s);
    QFile file(path);
    const QByteArray text = R"(import QtQuick
import Tolvo.Model
import Tolvo.Panel
import Tolvo.Ui
MenuBarPanel {
    controller: PanelController { model: AppModel }
})";
    if (!file.open(QIODevice::WriteOnly) || file.write(text) < 0)
      ADD_FAILURE() << "cannot write " << path.toStdString();
    file.close();
    view = std::make_unique<harness::QmlView>(QUrl::fromLocalFile(path));
    root = qobject_cast<QQuickItem*>(view->root());
    ASSERT_NE(root, nullptr);
    auto* controller = root->property("controller").value<ui::PanelController*>();
    ASSERT_NE(controller, nullptr);
    actions.setHost(&host);
    controller->setCommands(&actions);
    window.resize(300, 900);
    root->setParentItem(window.contentItem());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  [[nodiscard]] QQuickItem* item(const QString& name) const { return findItem(root, name); }
  [[nodiscard]] bool shown(const QString& name) const {
    QQuickItem* found = item(name);
    return found && found->isVisible();
  }
  void click(QQuickItem* target) {
    ASSERT_NE(target, nullptr);
    const QPointF centre(target->width() / 2, target->height() / 2);
    QTest::mouseClick(&window, Qt::LeftButton, {}, target->mapToScene(centre).toPoint());
  }

  ModelBench bench;
  std::unique_ptr<model::AppModel> m = bench.make();
  ui::testing::PanelHostFake host{true};
  ui::Commands actions;
  QTemporaryDir dir;
  QQuickWindow window;
  std::unique_ptr<harness::QmlView> view;
  QQuickItem* root = nullptr;
};

TEST_F(PanelView, TheRingOrThePausedMarkAndReadoutsOnlyWhileUp) {
  load();
  EXPECT_TRUE(shown(u"ring"_s));
  EXPECT_FALSE(shown(u"pausedMark"_s));
  EXPECT_FALSE(shown(u"readouts"_s));

  m->setConnectedAt(bench.now.addSecs(-75));
  m->setConn(Conn::connected());
  ASSERT_TRUE(shown(u"readouts"_s));
  auto* status = item(u"status"_s);
  ASSERT_NE(status, nullptr);
  auto* readouts = status->property("readouts").value<QObject*>();
  ASSERT_NE(readouts, nullptr);
  EXPECT_EQ(readouts->property("seconds").toLongLong(), 75);
  EXPECT_EQ(readouts->property("interval").toInt(), 1000);
  m->setActive(false);
  EXPECT_EQ(readouts->property("interval").toInt(), 3'600'000);

  m->setConn(Conn::reasserting());
  EXPECT_TRUE(shown(u"readouts"_s));
  m->setConn(Conn::disconnecting());
  EXPECT_FALSE(shown(u"readouts"_s));

  // A plan on hold: the resting mark, which offers no action.
  m->setConn(Conn::disconnected());
  core::Entitlement held = model::testing::servingEntitlement(false);
  held.status = u"on_hold"_s;
  m->setEntitlement(held);
  EXPECT_TRUE(shown(u"pausedMark"_s));
  EXPECT_FALSE(shown(u"ring"_s));
}

TEST_F(PanelView, TheBannerShowsOnlyANoticeAndActsThroughThePanel) {
  load();
  auto* banner = item(u"problem"_s);
  ASSERT_NE(banner, nullptr);
  EXPECT_FALSE(banner->isVisible());

  // Offline: a notice without actions, so neither close button nor buttons.
  m->setOnline(false);
  EXPECT_TRUE(banner->isVisible());
  EXPECT_FALSE(shown(u"close"_s));
  EXPECT_FALSE(shown(u"actions"_s));
  m->setOnline(true);
  EXPECT_FALSE(banner->isVisible());

  // The server-type notice can be closed; closing leaves the panel open.
  m->setServerNotice(model::ServerNotice::toStealth({u"de-fra"_s, u"stealth"_s}));
  ASSERT_TRUE(shown(u"close"_s));
  click(item(u"close"_s));
  EXPECT_FALSE(m->serverNotice().has_value());
  EXPECT_FALSE(banner->isVisible());
  EXPECT_TRUE(host.log.isEmpty());

  // Its button raises the server-type request: the panel takes the user to the settings.
  m->setServerNotice(model::ServerNotice::migrated());
  click(item(u"primary"_s));
  EXPECT_TRUE(m->openServerType());
  EXPECT_EQ(host.log, (QStringList{u"close"_s, u"settings"_s}));
}

TEST_F(PanelView, TwoButtonsStackOnlyWhenTheyDoNotFit) {
  core::Location place;
  place.locationId = u"br-rio"_s;
  place.kind = u"normal"_s;
  place.available = true;
  m->setOffer(model::ConnectOffer::connectTo({u"br-rio"_s, u"normal"_s}));
  m->setConn(Conn::error(u"local.API_UNREACHABLE"_s));
  load();

  const auto stacked = [&] {
    QQuickItem* primary = item(u"primary"_s);
    QQuickItem* secondary = item(u"secondary"_s);
    EXPECT_TRUE(primary && secondary && primary->isVisible() && secondary->isVisible());
    if (!primary || !secondary) return false;
    EXPECT_LE(secondary->mapToScene({}).x() + secondary->width(), root->width() - 12);
    return secondary->mapToScene({}).y() > primary->mapToScene({}).y();
  };
  // The offered row is gone from the list: its button names no city and fits beside the
  // other.
  m->setLocations({});
  EXPECT_FALSE(stacked());
  // A long city: the primary above the secondary.
  place.city = core::LocalizedText{{u"en"_s, u"Rio de Janeiro"_s}};
  m->setLocations({place});
  EXPECT_TRUE(stacked());
}

}  // namespace
