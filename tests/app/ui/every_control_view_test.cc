// Every control of the composed windows is wired: the main window at home in both looks
// with its sidebar, the menu-bar panel and each pane of the settings window are loaded as
// the application loads them, every enabled button, link, switch and menu entry on screen
// is clicked in a fresh window, and each click must leave a trace: a call to the windows'
// host, a request to the service, a change of the model, or a change of what is on screen.
// The controls pressed are printed; a control that does nothing fails by name.
#include <gtest/gtest.h>
#include <QDebug>
#include <QGuiApplication>
#include <QMap>
#include <QMetaProperty>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>

#include "app/harness/qml_view.h"
#include "app/model/fakes.h"
#include "app/ui/frame_setup.h"
#include "app/ui/sidebar_fake.h"
#include "core/l10n.h"
#include "design/look.h"
#include "ui/app_commands.h"
#include "ui/panel_controller.h"

Q_IMPORT_QML_PLUGIN(Tolvo_UiPlugin)

namespace {

using namespace Qt::StringLiterals;
using model::testing::ModelBench;
using model::testing::spinFor;

// What the scenes, the panel's host and the menu commands' host are asked for.
class FakeScenes final : public QObject, public ui::PanelHost, public ui::CommandHost {
  Q_OBJECT

 public:
  Q_INVOKABLE void openMain() { log << u"openMain"_s; }
  Q_INVOKABLE void openSettings() override { log << u"openSettings"_s; }
  void closePanel() override { log << u"closePanel"_s; }
  void reveal() override { log << u"reveal"_s; }
  void showSettings() override { log << u"showSettings"_s; }
  void showAbout() override { log << u"showAbout"_s; }
  void quit() override { log << u"quit"_s; }
  [[nodiscard]] bool mainVisible() const override { return true; }

  QStringList log;
};

// The roles a person presses; everything else is read, not pressed.
bool pressable(int role) {
  switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::Link:
    case QAccessible::MenuItem:
    case QAccessible::PageTab:
    case QAccessible::ComboBox:
      return true;
    default:
      return false;
  }
}

QObject* accessibleOf(QQuickItem* item) {
  for (QObject* child : item->children())
    if (child->inherits("QQuickAccessibleAttached")) return child;
  return nullptr;
}

// Shown, enabled, opaque and with an area.
bool shown(QQuickItem* item) {
  if (!item->isVisible() || !item->isEnabled() || item->width() < 1 || item->height() < 1)
    return false;
  for (QQuickItem* at = item; at != nullptr; at = at->parentItem())
    if (at->opacity() <= 0) return false;
  return true;
}

// Where a click on the item lands, in the window.
QPointF centreOf(QQuickItem* item) {
  return item->mapToScene({item->width() / 2, item->height() / 2});
}

// The click would reach it: its centre inside the window and inside every clipping item
// around it.
bool reachable(QQuickItem* item) {
  const QPointF centre = centreOf(item);
  const QQuickWindow* window = item->window();
  if (!window || centre.x() < 0 || centre.y() < 0 || centre.x() >= window->width() ||
      centre.y() >= window->height())
    return false;
  for (QQuickItem* at = item->parentItem(); at != nullptr; at = at->parentItem())
    if (at->clip() && !at->mapRectToScene(at->boundingRect()).contains(centre)) return false;
  return true;
}

// Scrolls the lists and pages around the item until it is in view, as a person would.
void scrollTo(QQuickItem* item) {
  for (QQuickItem* at = item->parentItem(); at != nullptr; at = at->parentItem()) {
    if (!at->inherits("QQuickFlickable")) continue;
    const qreal y = item->mapToItem(at, QPointF(0, item->height() / 2)).y();
    if (y >= 0 && y < at->height()) continue;
    const qreal top = at->property("originY").toReal();
    const qreal most = top + at->property("contentHeight").toReal() - at->height();
    const qreal wanted = at->property("contentY").toReal() + y - at->height() / 2;
    at->setProperty("contentY", std::max(top, std::min(most, wanted)));
  }
}

bool isControl(QQuickItem* item) {
  if (item->inherits("QQuickAbstractButton")) return true;
  QObject* a = accessibleOf(item);
  return a && !a->property("ignored").toBool() && pressable(a->property("role").toInt());
}

// Where the control sits: the object names above it, nearest last.
QString pathOf(QQuickItem* item) {
  QStringList names;
  for (QQuickItem* at = item; at != nullptr && names.size() < 3; at = at->parentItem())
    if (!at->objectName().isEmpty()) names.prepend(at->objectName());
  return names.join(u'/');
}

// The control's name: where it sits and what it says.
QString nameOf(QQuickItem* item) {
  QString said;
  if (QObject* a = accessibleOf(item)) said = a->property("name").toString();
  if (said.isEmpty()) said = item->property("text").toString();
  if (said.isEmpty()) said = item->property("title").toString();
  return pathOf(item) + u" ["_s + said + u']';
}

void collect(QQuickItem* item, QList<QQuickItem*>& out) {
  if (!item->isVisible()) return;
  if (isControl(item) && shown(item)) out << item;
  for (QQuickItem* child : item->childItems()) collect(child, out);
}

// What is on screen, item by item: shown or not, and the values a press changes.
QStringList screenOf(QQuickWindow* window) {
  QStringList out;
  std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
    if (!item->isVisible()) return;
    QString line = QString::number(quintptr(item), 16);
    for (const char* name : {"text", "checked", "currentIndex", "source", "contentY", "width"}) {
      const QVariant v = item->property(name);
      if (v.isValid()) line += u' ' + v.toString();
    }
    out << line;
    for (QQuickItem* child : item->childItems()) walk(child);
  };
  walk(window->contentItem());
  out << u"focus "_s + QString::number(quintptr(window->activeFocusItem()), 16);
  for (QWindow* w : QGuiApplication::topLevelWindows())
    if (w->isVisible()) out << u"window "_s + QString::number(quintptr(w), 16);
  return out;
}

// The model's readable values, by name.
QMap<QString, QString> modelOf(QObject* m) {
  QMap<QString, QString> out;
  const QMetaObject* meta = m->metaObject();
  for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
    const QMetaProperty p = meta->property(i);
    const QVariant v = p.read(m);
    QString text = v.toString();
    if (text.isEmpty() && v.isValid()) QDebug(&text) << v;
    out.insert(QString::fromLatin1(p.name()), v.isNull() ? u"null"_s : text);
  }
  return out;
}

// The names whose values differ between two readings.
QSet<QString> restless(const QMap<QString, QString>& a, const QMap<QString, QString>& b) {
  QSet<QString> out;
  for (auto it = a.begin(); it != a.end(); ++it)
    if (b.value(it.key()) != it.value()) out.insert(it.key());
  return out;
}

enum class Scene { mainPulse, mainSignal, panel, settings };

// One window of the application over a fresh model, with its fakes, shown.
struct Loaded {
  ModelBench bench;
  std::unique_ptr<model::AppModel> m;
  FakeScenes scenes;
  ui::AppCommands commands;
  std::unique_ptr<harness::QmlView> view;
  QQuickWindow* window = nullptr;

  void settle(std::chrono::milliseconds time = std::chrono::milliseconds(60)) { spinFor(time); }
};

std::unique_ptr<Loaded> load(Scene scene, const QString& pane) {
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
  m.setOnline(true);
  m.setLocations(ui::testing::fixtureRows());
  design::Look::shared().setStyle(scene == Scene::mainSignal ? design::AppStyle::signal
                                                             : design::AppStyle::pulse);
  l->commands.setModel(l->m.get());
  l->commands.setHost(&l->scenes);

  const char* file = scene == Scene::panel      ? "PanelScene"
                     : scene == Scene::settings ? "SettingsScene"
                                                : "MainScene";
  QVariantMap properties{{u"scenes"_s, QVariant::fromValue<QObject*>(&l->scenes)}};
  if (scene == Scene::mainPulse || scene == Scene::mainSignal)
    properties.insert(u"commands"_s, QVariant::fromValue<QObject*>(&l->commands));
  l->view = std::make_unique<harness::QmlView>(
      QUrl(u"qrc:/qt/qml/Tolvo/Ui/%1.qml"_s.arg(QString::fromLatin1(file))), properties);
  l->window = qobject_cast<QQuickWindow*>(l->view->root());
  if (l->window == nullptr) return l;
  l->window->show();
  l->window->requestActivate();
  if (!QTest::qWaitForWindowExposed(l->window)) ADD_FAILURE() << "not exposed";
  l->settle(std::chrono::milliseconds(100));
  // The offscreen platform cannot pass the settings window's size limits on, and says so.
  for (const QString& warning : l->view->takeWarnings())
    if (!warning.contains(u"propagateSizeHints"_s)) ADD_FAILURE() << warning.toStdString();
  if (scene == Scene::settings) {
    QObject* settings = nullptr;
    std::function<void(QQuickItem*)> look = [&](QQuickItem* item) {
      for (QObject* o : item->findChildren<QObject*>(u"settings"_s, Qt::FindDirectChildrenOnly))
        if (o->metaObject()->indexOfMethod("choose(QString)") >= 0) settings = o;
      for (QQuickItem* child : item->childItems()) look(child);
    };
    look(l->window->contentItem());
    if (settings == nullptr) {
      ADD_FAILURE() << "no settings view";
      return l;
    }
    QMetaObject::invokeMethod(settings, "choose", Q_ARG(QString, pane));
    l->settle(std::chrono::milliseconds(100));
  }
  return l;
}

QList<QQuickItem*> controlsOf(const Loaded& l) {
  QList<QQuickItem*> out;
  if (l.window) collect(l.window->contentItem(), out);
  return out;
}

// Why a control does nothing in the fixture's state; empty for a control that must act.
QString idle(const QString& name, const QString& pane) {
  // What is chosen already: choosing it again changes nothing.
  static const QStringList chosen = {
      u"content/locationsScroll [Fastest location, New York]"_s,
      u"sidebarColumn/list/entryLoader [Fastest location, Now: New York, United States]"_s,
      u"trailing/stylePicker/segment.pulse [Pulse]"_s,
      u"trailing/themePicker/segment.system [System]"_s,
  };
  if (chosen.contains(name)) return u"chosen already"_s;
  if (!pane.isEmpty() && name.startsWith(u"toast/paneList/pane-"_s + pane + u' '))
    return u"the pane shown"_s;
  return {};
}

QQuickItem* find(const Loaded& l, const QString& name, int occurrence) {
  int n = 0;
  for (QQuickItem* c : controlsOf(l))
    if (nameOf(c) == name && n++ == occurrence) return c;
  return nullptr;
}

void click(Loaded& l, QQuickItem* control) {
  QTest::mouseClick(l.window, Qt::LeftButton, {}, centreOf(control).toPoint());
  l.settle();
}

// A control to press: its name, which of the controls of that name, and the menu that
// must be opened first, if any.
struct Target {
  QString name;
  int occurrence = 0;
  QString menu;
  // The list it is a row of; empty outside lists.
  QString list;
};

// The rows of a list are alike: the list's place and the row's type, or nothing for a
// control outside lists.
QString listOf(QQuickItem* item) {
  for (QQuickItem* at = item->parentItem(); at != nullptr; at = at->parentItem())
    if (at->inherits("QQuickItemView"))
      return pathOf(at) + u' ' + QString::fromLatin1(item->metaObject()->className());
  return {};
}

// The controls of a fresh window, and the entries of each menu of its menu bar.
QList<Target> targetsOf(Scene scene, const QString& pane) {
  QList<Target> out;
  QList<Target> menus;
  {
    auto l = load(scene, pane);
    if (!l->window) {
      ADD_FAILURE() << "the scene did not load";
      return {};
    }
    QHash<QString, int> seen;
    for (QQuickItem* c : controlsOf(*l)) {
      const QString name = nameOf(c);
      out.push_back({name, seen[name]++, {}, listOf(c)});
      if (c->inherits("QQuickMenuBarItem")) menus.push_back(out.last());
    }
  }
  // A menu's entries show once it is open; each menu in a window of its own.
  for (const Target& menu : std::as_const(menus)) {
    auto l = load(scene, pane);
    QQuickItem* opener = find(*l, menu.name, menu.occurrence);
    if (!opener) continue;
    const QList<QQuickItem*> before = controlsOf(*l);
    click(*l, opener);
    QHash<QString, int> seen;
    for (QQuickItem* c : controlsOf(*l))
      if (!before.contains(c)) out.push_back({nameOf(c), seen[nameOf(c)]++, menu.name, {}});
  }
  return out;
}

// Presses each control of the scene in a window of its own; returns the names of the
// controls that left no trace.
QStringList dead(Scene scene, const QString& pane = {}) {
  const QList<Target> targets = targetsOf(scene, pane);
  EXPECT_FALSE(targets.isEmpty());
  QStringList silent;
  QHash<QString, int> placed;
  for (const Target& t : targets) {
    const QString name = t.menu.isEmpty() ? t.name : t.menu + u" > "_s + t.name;
    // Three rows of a list stand for the rest.
    if (!t.list.isEmpty() && placed[t.list]++ >= 3) continue;
    // The pane list is pressed once, with the first pane.
    if (!pane.isEmpty() && pane != u"general"_s && name.startsWith(u"toast/paneList/"_s)) continue;
    auto l = load(scene, pane);
    if (!t.menu.isEmpty()) {
      QQuickItem* opener = find(*l, t.menu, 0);
      if (opener) click(*l, opener);
    }
    QQuickItem* control = find(*l, t.name, t.occurrence);
    if (control == nullptr) {
      ADD_FAILURE() << "gone on a second load: " << name.toStdString();
      continue;
    }
    scrollTo(control);
    l->settle();
    if (!reachable(control)) {
      ADD_FAILURE() << "out of reach of the pointer: " << name.toStdString();
      continue;
    }
    // A quiet moment first: what changes in it is no trace.
    const auto modelBefore = modelOf(l->m.get());
    const QStringList screenBefore = screenOf(l->window);
    l->settle();
    const auto modelQuiet = modelOf(l->m.get());
    const QStringList screenQuiet = screenOf(l->window);
    const QSet<QString> restlessModel = restless(modelBefore, modelQuiet);
    QSet<QString> restlessScreen;
    for (const QString& line : screenBefore)
      if (!screenQuiet.contains(line)) restlessScreen.insert(line.section(u' ', 0, 0));

    const qsizetype calls = l->bench.service.calls.size();
    click(*l, control);

    QStringList traces;
    if (!l->scenes.log.isEmpty()) traces << l->scenes.log.join(u',');
    if (l->bench.service.calls.size() > calls) traces << u"service"_s;
    const auto modelAfter = modelOf(l->m.get());
    for (const QString& key : restless(modelQuiet, modelAfter))
      if (!restlessModel.contains(key)) traces << u"model."_s + key;
    const QStringList screenAfter = screenOf(l->window);
    if (screenAfter.size() != screenQuiet.size()) {
      traces << u"screen"_s;
    } else {
      for (const QString& line : screenAfter)
        if (!screenQuiet.contains(line) && !restlessScreen.contains(line.section(u' ', 0, 0))) {
          traces << u"screen"_s;
          break;
        }
    }
    std::cout << "pressed " << name.toStdString() << " -> "
              << (traces.isEmpty() ? std::string("nothing") : traces.join(u' ').toStdString())
              << '\n';
    if (traces.isEmpty() && idle(name, pane).isEmpty()) silent << name;
    l->view->takeWarnings();
  }
  return silent;
}

class EveryControl : public ::testing::Test {
 protected:
  void TearDown() override {
    design::Look::shared().setStyle(design::AppStyle::pulse);
    core::L10n::shared().setLang(u"en"_s);
  }
};

TEST_F(EveryControl, MainWindowPulse) { EXPECT_EQ(dead(Scene::mainPulse), QStringList()); }

TEST_F(EveryControl, MainWindowSignal) { EXPECT_EQ(dead(Scene::mainSignal), QStringList()); }

TEST_F(EveryControl, MenuBarPanel) { EXPECT_EQ(dead(Scene::panel), QStringList()); }

// For an account offered the automatic server type the sidebar's row opens the settings
// window at once, asking for the server-type choice.
TEST_F(EveryControl, TheServerTypeRowOpensTheSettingsAtTheChoice) {
  auto l = load(Scene::mainPulse, {});
  ASSERT_NE(l->window, nullptr);
  core::Entitlement e = model::testing::servingEntitlement();
  e.features = core::Features{true};
  l->m->setEntitlement(e);
  l->settle();
  ASSERT_TRUE(l->m->autoOn());
  QQuickItem* row = nullptr;
  for (QQuickItem* c : controlsOf(*l))
    if (c->objectName() == u"serverTypeRow"_s) row = c;
  ASSERT_NE(row, nullptr);
  QTest::mouseClick(l->window, Qt::LeftButton, {}, centreOf(row).toPoint());
  l->settle();
  EXPECT_EQ(l->scenes.log, QStringList{u"openSettings"_s});
  EXPECT_TRUE(l->m->openServerType());
}

class EveryPaneControl : public ::testing::TestWithParam<const char*> {
 protected:
  void TearDown() override { core::L10n::shared().setLang(u"en"_s); }
};

TEST_P(EveryPaneControl, SettingsPane) {
  EXPECT_EQ(dead(Scene::settings, QString::fromLatin1(GetParam())), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Panes, EveryPaneControl,
                         ::testing::Values("general", "connection", "account", "plan", "devices",
                                           "shield", "about"));

}  // namespace

#include "every_control_view_test.moc"
