// The composed windows as the application loads them: every colour on screen follows a
// switch of the appearance made while the window is open, coming out as in a window opened
// in that appearance; Edit ▸ Search countries and cities, taken from the menu by clicks,
// leaves the keyboard focus in the location search field.
#include <gtest/gtest.h>
#include <QColor>
#include <QMetaProperty>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>
#include <memory>

#include "app/harness/qml_view.h"
#include "app/model/fakes.h"
#include "app/ui/frame_setup.h"
#include "app/ui/scene_setup.h"
#include "app/ui/sidebar/sidebar_fake.h"
#include "core/l10n.h"
#include "design/look.h"
#include "design/system_traits.h"
#include "ui/panel/panel_controller.h"
#include "ui/window/app_commands.h"

Q_IMPORT_QML_PLUGIN(Tolvo_UiPlugin)

namespace {

using namespace Qt::StringLiterals;
using core::MacTraits;
using model::testing::ModelBench;
using model::testing::spinFor;

// The scenes' host: nothing to do but say the main window is in view.
class QuietScenes final : public ui::Host {
 public:
  void openMain() override {}
  void openSettings() override {}
  void closePanel() override {}
  void reveal() override {}
  void showSettings() override {}
  void showAbout() override {}
  void quit() override {}
  [[nodiscard]] bool mainVisible() const override { return true; }
};

enum class Scene { mainPulse, mainSignal, mainOffline, panel, panelOffline, settings };

struct Case {
  const char* name;
  Scene scene;
  // The settings pane shown; empty for the first.
  const char* pane = "";
};

// One window of the application over a fresh model, shown.
struct Loaded {
  ModelBench bench;
  std::unique_ptr<model::AppModel> m;
  QuietScenes scenes;
  ui::testing::ScopedHost host{scenes};
  std::unique_ptr<harness::QmlView> view;
  QQuickWindow* window = nullptr;
};

QQuickItem* findItem(QQuickItem* under, const QString& name) {
  if (under->objectName() == name) return under;
  for (QQuickItem* child : under->childItems())
    if (QQuickItem* found = findItem(child, name)) return found;
  return nullptr;
}

std::unique_ptr<Loaded> load(const Case& c) {
  auto l = std::make_unique<Loaded>();
  l->bench.instantService = true;
  l->bench.service.answer = [](const api::fake::Call&) { return api::fake::answer(304); };
  l->m = l->bench.make();
  model::AppModel& m = *l->m;
  ui::testing::registerWindowTypes(m);
  ui::registerPanel();
  model::testing::pastFirstRun(m);
  m.setEntitlement(model::testing::servingEntitlement());
  m.setEntitlementAt(l->bench.now);
  m.setOnline(c.scene != Scene::mainOffline && c.scene != Scene::panelOffline);
  m.setLocations(ui::testing::fixtureRows());
  design::Look::shared().setStyle(c.scene == Scene::mainSignal ? design::AppStyle::signal
                                                               : design::AppStyle::pulse);

  const bool panel = c.scene == Scene::panel || c.scene == Scene::panelOffline;
  const char* file = panel                        ? "PanelScene"
                     : c.scene == Scene::settings ? "SettingsScene"
                                                  : "MainScene";
  l->window = ui::testing::showScene(l->view, file, {});
  if (l->window == nullptr) return l;
  if (*c.pane != '\0') {
    QObject* settings = nullptr;
    std::function<void(QQuickItem*)> look = [&](QQuickItem* item) {
      for (QObject* o : item->findChildren<QObject*>(u"settings"_s, Qt::FindDirectChildrenOnly))
        if (o->metaObject()->indexOfMethod("choose(QString)") >= 0) settings = o;
      for (QQuickItem* child : item->childItems()) look(child);
    };
    look(l->window->contentItem());
    if (settings == nullptr ||
        !QMetaObject::invokeMethod(settings, "choose", Q_ARG(QString, QLatin1String(c.pane))))
      ADD_FAILURE() << "no pane " << c.pane;
  }
  // Long enough for every colour animation to end.
  spinFor(std::chrono::milliseconds(700));
  return l;
}

// Every colour drawn, by the item's place in the tree: each item's colour properties and
// those of its border.
QMap<QString, QColor> coloursOf(QQuickWindow* window) {
  QMap<QString, QColor> out;
  const auto read = [&](const QObject* o, const QString& at) {
    const QMetaObject* meta = o->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
      const QMetaProperty p = meta->property(i);
      if (p.metaType().id() == QMetaType::QColor)
        out.insert(at + u'.' + QString::fromLatin1(p.name()), p.read(o).value<QColor>());
    }
  };
  std::function<void(QQuickItem*, const QString&)> walk = [&](QQuickItem* item, const QString& at) {
    if (!item->isVisible()) return;
    const QString here = at + u'/' +
                         QString::fromLatin1(item->metaObject()->className()).section(u'_', 0, 0) +
                         (item->objectName().isEmpty() ? QString() : u'#' + item->objectName());
    read(item, here);
    if (auto* border = item->property("border").value<QObject*>())
      read(border, here + u".border"_s);
    int n = 0;
    for (QQuickItem* child : item->childItems())
      walk(child, here + u'[' + QString::number(n++) + u']');
  };
  walk(window->contentItem(), {});
  return out;
}

class AppearanceSwitch : public ::testing::TestWithParam<Case> {
 protected:
  void TearDown() override {
    design::SystemTraits::shared().overrideAppearance(std::nullopt);
    design::Look::shared().setStyle(design::AppStyle::pulse);
  }
};

// A window open in light switched to dark shows every colour as a window opened in dark,
// and back; a colour that fades is given the time to arrive.
TEST_P(AppearanceSwitch, EveryColourFollowsTheSwitch) {
  auto& traits = design::SystemTraits::shared();
  QMap<QString, QColor> dark;
  {
    traits.overrideAppearance(MacTraits::Style::dark);
    const auto fresh = load(GetParam());
    ASSERT_NE(fresh->window, nullptr);
    dark = coloursOf(fresh->window);
  }
  traits.overrideAppearance(MacTraits::Style::light);
  const auto l = load(GetParam());
  ASSERT_NE(l->window, nullptr);
  QMap<QString, QColor> light = coloursOf(l->window);

  for (const auto& [appearance, expected] :
       {std::pair{MacTraits::Style::dark, &dark}, std::pair{MacTraits::Style::light, &light}}) {
    traits.overrideAppearance(appearance);
    int compared = 0;
    QStringList wrong;
    const auto check = [&] {
      const QMap<QString, QColor> shown = coloursOf(l->window);
      compared = 0;
      wrong.clear();
      for (auto it = expected->begin(); it != expected->end(); ++it) {
        if (!shown.contains(it.key())) continue;
        ++compared;
        if (shown.value(it.key()) != it.value())
          wrong << it.key() + u": "_s + shown.value(it.key()).name(QColor::HexArgb) +
                       u" instead of "_s + it.value().name(QColor::HexArgb);
      }
      return wrong.isEmpty();
    };
    EXPECT_TRUE(QTest::qWaitFor(check, 4000))
        << "after the switch to " << (appearance == MacTraits::Style::dark ? "dark" : "light")
        << ":\n"
        << wrong.join(u'\n').toStdString();
    EXPECT_GT(compared, 20) << "the windows should have the same items";
  }
  ui::testing::failOnWarnings(*l->view);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, AppearanceSwitch,
    ::testing::Values(Case{"mainPulse", Scene::mainPulse}, Case{"mainSignal", Scene::mainSignal},
                      Case{"mainOffline", Scene::mainOffline}, Case{"panel", Scene::panel},
                      Case{"panelOffline", Scene::panelOffline},
                      Case{"settingsGeneral", Scene::settings, "general"},
                      Case{"settingsConnection", Scene::settings, "connection"},
                      Case{"settingsAccount", Scene::settings, "account"}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// Edit ▸ Search countries and cities from the menu, clicked as a person would: the menu
// closes and the search field keeps the keyboard focus, as after the same command's key.
TEST(EditMenu, SearchFromTheMenuFocusesTheSearchField) {
  const auto l = load({"mainPulse", Scene::mainPulse});
  ASSERT_NE(l->window, nullptr);
  QQuickItem* content = l->window->contentItem();
  QQuickItem* field = findItem(content, u"searchField"_s);
  ASSERT_NE(field, nullptr);
  EXPECT_FALSE(field->hasActiveFocus());

  const auto clickOn = [&](QQuickItem* item) {
    QTest::mouseClick(l->window, Qt::LeftButton, {},
                      item->mapToScene({item->width() / 2, item->height() / 2}).toPoint());
    spinFor(std::chrono::milliseconds(300));
  };
  // The menu bar's second title, then its entry.
  QList<QQuickItem*> titles;
  std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
    if (item->inherits("QQuickMenuBarItem") && item->isVisible()) titles << item;
    for (QQuickItem* child : item->childItems()) collect(child);
  };
  collect(content);
  ASSERT_EQ(titles.size(), 4);
  clickOn(titles[1]);
  QQuickItem* entry = nullptr;
  std::function<void(QQuickItem*)> look = [&](QQuickItem* item) {
    if (item->inherits("QQuickMenuItem") && item->isVisible() &&
        item->property("text").toString() == core::L10n::shared()(u"picker.search.placeholder"_s))
      entry = item;
    for (QQuickItem* child : item->childItems()) look(child);
  };
  look(content);
  ASSERT_NE(entry, nullptr) << "the Edit menu is open";
  clickOn(entry);

  EXPECT_TRUE(QTest::qWaitFor([&] { return field->hasActiveFocus(); }, 1000));
  spinFor(std::chrono::milliseconds(300));
  EXPECT_TRUE(field->hasActiveFocus()) << "and keeps it once the menu has gone";
  EXPECT_FALSE(entry->isVisible());
}

}  // namespace
