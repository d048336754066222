// Every control of the composed windows is wired: the main window at home in both looks
// with its sidebar, the menu-bar panel and each pane of the settings window are loaded as
// the application loads them, every enabled button, link, switch and menu entry on screen
// is clicked in a fresh window, and each click must leave a trace: a call to the windows'
// host, a request to the service, a change of the model, or a change of what is on screen.
// Controls that only show on the way are reached as a person reaches them: a row hovered
// shows its favourite button, a right click opens a row's context menu, and a press that
// opens a menu or a confirmation has its entries pressed too. The fixture's service serves
// a plan, this Mac among the account's devices and a few days of usage, so that the plan
// and devices panes show their controls. The controls pressed are printed; a control that
// does nothing fails by name.
#include <gtest/gtest.h>
#include <QDebug>
#include <QGuiApplication>
#include <QMap>
#include <QMetaProperty>
#include <QPointer>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <string_view>

#include "app/harness/qml_view.h"
#include "app/model/fakes.h"
#include "app/ui/frame_setup.h"
#include "app/ui/scene_setup.h"
#include "app/ui/sidebar/sidebar_fake.h"
#include "core/entitlement.h"
#include "core/json.h"
#include "core/l10n.h"
#include "design/look.h"
#include "ui/panel/panel_controller.h"
#include "ui/window/app_commands.h"

Q_IMPORT_QML_PLUGIN(Tolvo_UiPlugin)

namespace {

using namespace Qt::StringLiterals;
using model::testing::ModelBench;
using model::testing::spinFor;

// What the scenes, the panel's host and the menu commands' host are asked for.
class FakeScenes final : public ui::Host {
 public:
  void openMain() override { log << u"openMain"_s; }
  void openSettings() override { log << u"openSettings"_s; }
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

// Visits the item and every visible item inside it, in order.
void walk(QQuickItem* item, const std::function<void(QQuickItem*)>& visit) {
  if (!item->isVisible()) return;
  visit(item);
  for (QQuickItem* child : item->childItems()) walk(child, visit);
}

// The item has a handler or mouse area of its own that takes clicks of that button.
bool takes(QQuickItem* item, Qt::MouseButton button) {
  for (QObject* child : item->children()) {
    const bool handler = child->inherits("QQuickTapHandler");
    if (!handler && !child->inherits("QQuickMouseArea")) continue;
    if (!child->property("enabled").toBool()) continue;
    if (!handler && !static_cast<QQuickItem*>(child)->isVisible()) continue;
    if (child->property("acceptedButtons").value<Qt::MouseButtons>() & button) return true;
  }
  return false;
}

// The item reacts to the pointer resting on it.
bool hoverable(QQuickItem* item) {
  for (QObject* child : item->children())
    if (child->inherits("QQuickHoverHandler") && child->property("enabled").toBool()) return true;
  return false;
}

// A control, or an item hidden from assistive technology (a named action stands in for it)
// that still takes a click of its own.
bool pressableByPointer(QQuickItem* item) { return isControl(item) || takes(item, Qt::LeftButton); }

bool opensContextMenu(QQuickItem* item) { return takes(item, Qt::RightButton); }

bool insidePopup(QQuickItem* item) {
  for (QQuickItem* at = item; at != nullptr; at = at->parentItem())
    if (at->inherits("QQuickPopupItem")) return true;
  return false;
}

bool inside(QQuickItem* item, const QQuickItem* around) {
  for (QQuickItem* at = item; at != nullptr; at = at->parentItem())
    if (at == around) return true;
  return false;
}

using Kind = bool (*)(QQuickItem*);

void collect(QQuickItem* item, QList<QQuickItem*>& out, Kind kind = isControl) {
  walk(item, [&](QQuickItem* at) {
    if (kind(at) && shown(at)) out << at;
  });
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

// The account the fixture's service serves: a plan with its meters, this Mac and two other
// devices, and three days of usage, so that the plan and devices panes show all they offer.
constexpr char kEntitlement[] = R"({
  "status": "active", "serving": true,
  "plan": {"id": "pro", "name": {"en": "Pro"}, "status": "active", "deviceLimit": 5,
           "fairUseBytes": 214748364800, "throttleMbps": 10,
           "stealthAllowanceBytes": 10737418240, "deviceChangeLimit": 3,
           "deviceChangeWindowDays": 30},
  "periodStart": "2026-11-15T00:00:00Z", "periodEnd": "2027-11-15T00:00:00Z",
  "cycleStart": "2026-11-15T00:00:00Z", "cycleEnd": "2026-12-15T00:00:00Z",
  "autoRenew": true, "deviceLimit": 5, "devicesUsed": 3,
  "serverTime": "2026-12-01T12:00:00Z",
  "normal": {"usedBytes": 53687091200, "fairUseBytes": 214748364800, "throttled": false,
             "throttleMbps": 10},
  "stealth": {"usedBytes": 1073741824, "allowanceBytes": 10737418240,
              "remainingBytes": 9663676416, "exhausted": false},
  "deviceChanges": {"used": 1, "limit": 3, "windowDays": 30},
  "fetchedAt": "2026-12-01T12:00:00Z"
})";
constexpr char kThisMac[] = "d-mac";
constexpr char kDevices[] = R"({
  "results": [
    {"id": "d-mac", "name": "Studio Mac", "platform": "macos", "model": "MacBookPro18,3",
     "lastSeenAt": "2026-12-01T11:00:00Z"},
    {"id": "d-phone", "name": "Pixel 8", "platform": "android",
     "lastSeenAt": "2026-11-30T09:00:00Z"},
    {"id": "d-tablet", "name": "Kitchen tablet", "platform": "ios"}
  ],
  "deviceLimit": 5
})";
constexpr char kUsage[] = R"({
  "from": "2026-11-29", "to": "2026-12-01",
  "totals": {"upBytes": 3221225472, "downBytes": 19327352832, "normalBytes": 20401094656,
             "stealthBytes": 2147483648},
  "days": [
    {"day": "2026-11-29", "upBytes": 1073741824, "downBytes": 8589934592,
     "normalBytes": 8589934592, "stealthBytes": 1073741824},
    {"day": "2026-11-30", "upBytes": 1073741824, "downBytes": 6442450944,
     "normalBytes": 6442450944, "stealthBytes": 1073741824},
    {"day": "2026-12-01", "upBytes": 1073741824, "downBytes": 4294967296,
     "normalBytes": 5368709120, "stealthBytes": 0}
  ],
  "devices": [
    {"deviceId": "d-mac", "name": "Studio Mac", "upBytes": 2147483648,
     "downBytes": 12884901888, "normalBytes": 13958643712, "stealthBytes": 1073741824},
    {"deviceId": "d-phone", "upBytes": 1073741824, "downBytes": 6442450944,
     "normalBytes": 6442450944, "stealthBytes": 1073741824}
  ]
})";

// The service: the account's entitlement, devices (a removal succeeds) and usage; nothing
// new for anything else.
shared::Result serve(const api::fake::Call& call) {
  const auto body = [](const char* json) { return api::fake::answer(200, QByteArray(json)); };
  if (call.method == "GET" && call.path == u"/v1/me/entitlement"_s) return body(kEntitlement);
  if (call.method == "GET" && call.path == u"/v1/me/devices"_s) return body(kDevices);
  if (call.method == "DELETE" && call.path.startsWith(u"/v1/me/devices/"_s))
    return api::fake::answer(204);
  if (call.method == "GET" && call.path.startsWith(u"/v1/me/usage"_s)) return body(kUsage);
  return api::fake::answer(304);
}

enum class Scene { mainPulse, mainSignal, panel, settings };

// One window of the application over a fresh model, with its fakes, shown.
struct Loaded {
  ModelBench bench;
  std::unique_ptr<model::AppModel> m;
  FakeScenes scenes;
  ui::testing::ScopedHost host{scenes};
  std::unique_ptr<harness::QmlView> view;
  QQuickWindow* window = nullptr;

  void settle(std::chrono::milliseconds time = std::chrono::milliseconds(60)) { spinFor(time); }
};

std::unique_ptr<Loaded> load(Scene scene, const QString& pane) {
  auto l = std::make_unique<Loaded>();
  // A press of an earlier window may have chosen another language.
  core::L10n::shared().setLang(u"en"_s);
  l->bench.instantService = true;
  l->bench.service.answer = serve;
  l->m = l->bench.make();
  model::AppModel& m = *l->m;
  ui::testing::registerWindowTypes(m);
  ui::registerPanel();
  model::testing::pastFirstRun(m);
  auto entitlement = core::JSONDecoder::api().decode<core::Entitlement>(kEntitlement);
  if (!entitlement) ADD_FAILURE() << "the fixture's entitlement does not decode";
  m.setEntitlement(entitlement ? std::optional(*entitlement) : std::nullopt);
  m.setEntitlementAt(l->bench.now);
  m.setDeviceID(QString::fromLatin1(kThisMac));
  m.setOnline(true);
  m.setLocations(ui::testing::fixtureRows());
  design::Look::shared().setStyle(scene == Scene::mainSignal ? design::AppStyle::signal
                                                             : design::AppStyle::pulse);

  const char* file = scene == Scene::panel      ? "PanelScene"
                     : scene == Scene::settings ? "SettingsScene"
                                                : "MainScene";
  l->window = ui::testing::showScene(l->view, file, {});
  if (l->window == nullptr) return l;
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

QList<QQuickItem*> itemsOf(const Loaded& l, Kind kind = isControl) {
  QList<QQuickItem*> out;
  if (l.window) collect(l.window->contentItem(), out, kind);
  return out;
}

QList<QQuickItem*> controlsOf(const Loaded& l) { return itemsOf(l); }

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

// The item of that kind, name and place among its namesakes.
QQuickItem* find(const Loaded& l, const QString& name, int occurrence, Kind kind = isControl) {
  int n = 0;
  for (QQuickItem* c : itemsOf(l, kind))
    if (nameOf(c) == name && n++ == occurrence) return c;
  return nullptr;
}

// Which of the items of that kind and of its name the item is.
int occurrenceOf(const Loaded& l, QQuickItem* item, Kind kind = isControl) {
  int n = 0;
  const QString name = nameOf(item);
  for (QQuickItem* c : itemsOf(l, kind)) {
    if (c == item) return n;
    if (nameOf(c) == name) ++n;
  }
  return n;
}

void click(Loaded& l, QQuickItem* control, Qt::MouseButton button = Qt::LeftButton) {
  QTest::mouseClick(l.window, button, {}, centreOf(control).toPoint());
  l.settle();
}

// One step on the way to a control: a click on a control, a right click that opens an
// item's context menu, or the pointer resting on an item.
enum class Way { click, context, hover };

struct Step {
  Way way = Way::click;
  QString name;
  int occurrence = 0;
};

Kind kindOf(Way way) {
  switch (way) {
    case Way::click:
      return isControl;
    case Way::context:
      return opensContextMenu;
    case Way::hover:
      return hoverable;
  }
  return isControl;
}

// A control to press: the steps that bring it on screen, its name, which of the controls
// of that name it is, and whether it is a control only for the pointer.
struct Target {
  QList<Step> steps;
  QString name;
  int occurrence = 0;
  // The list it is a row of; empty outside lists.
  QString list;
  bool pointerOnly = false;

  [[nodiscard]] Kind kind() const { return pointerOnly ? pressableByPointer : isControl; }

  // How the report names it: the way there, then the control.
  [[nodiscard]] QString title() const {
    QString out;
    for (const Step& s : steps)
      out += s.name +
             (s.way == Way::context ? u" (context menu)"_s
              : s.way == Way::hover ? u" (hovered)"_s
                                    : QString()) +
             u" > "_s;
    return out + name;
  }
};

// The rows of a list are alike: the list's place and the row's type, or nothing for a
// control outside lists. A menu's entries all count.
QString listOf(QQuickItem* item) {
  if (insidePopup(item)) return {};
  for (QQuickItem* at = item->parentItem(); at != nullptr; at = at->parentItem())
    if (at->inherits("QQuickItemView"))
      return pathOf(at) + u' ' + QString::fromLatin1(item->metaObject()->className());
  return {};
}

// Takes the steps in a fresh window, as a person would: each item is scrolled into view
// first. False, with a failure, when a step cannot be taken.
bool walkTo(Loaded& l, const QList<Step>& steps) {
  for (const Step& s : steps) {
    QQuickItem* item = find(l, s.name, s.occurrence, kindOf(s.way));
    if (item == nullptr) {
      ADD_FAILURE() << "gone on a second load: " << s.name.toStdString();
      return false;
    }
    scrollTo(item);
    l.settle();
    if (!reachable(item)) {
      ADD_FAILURE() << "out of reach of the pointer: " << s.name.toStdString();
      return false;
    }
    switch (s.way) {
      case Way::click:
        click(l, item);
        break;
      case Way::context:
        click(l, item, Qt::RightButton);
        break;
      case Way::hover:
        QTest::mouseMove(l.window, centreOf(item).toPoint());
        l.settle();
        break;
    }
  }
  return true;
}

// The controls of a fresh window; and the controls that a right click on an item or the
// pointer resting on it brings, each found in a window of its own.
QList<Target> targetsOf(Scene scene, const QString& pane) {
  QList<Target> out;
  QList<Target> openers;
  {
    auto l = load(scene, pane);
    if (!l->window) {
      ADD_FAILURE() << "the scene did not load";
      return {};
    }
    QHash<QString, int> seen;
    for (QQuickItem* c : controlsOf(*l)) {
      const QString name = nameOf(c);
      out.push_back({{}, name, seen[name]++, listOf(c), false});
    }
    for (Way way : {Way::context, Way::hover}) {
      QHash<QString, int> seenHere;
      for (QQuickItem* item : itemsOf(*l, kindOf(way))) {
        const QString name = nameOf(item);
        openers.push_back({{{way, name, seenHere[name]++}}, {}, 0, listOf(item), false});
      }
    }
  }
  // Three rows of a list stand for the rest.
  QHash<QString, int> placed;
  for (const Target& opener : std::as_const(openers)) {
    const Step& step = opener.steps.first();
    const QString list =
        opener.list.isEmpty() ? QString() : opener.list + QString::number(int(step.way));
    if (!list.isEmpty() && placed[list]++ >= 3) continue;
    auto l = load(scene, pane);
    // What was on screen once the opener is in view; scrolling brings rows of its own.
    if (QQuickItem* item = find(*l, step.name, step.occurrence, kindOf(step.way))) {
      scrollTo(item);
      l->settle();
    }
    const QList<QQuickItem*> before = itemsOf(*l, pressableByPointer);
    if (!walkTo(*l, opener.steps)) continue;
    for (QQuickItem* c : itemsOf(*l, pressableByPointer)) {
      // A context menu's entries; a hovered item's buttons.
      if (before.contains(c) || (step.way == Way::context && !insidePopup(c))) continue;
      const bool pointerOnly = !isControl(c);
      out.push_back(
          {opener.steps, nameOf(c), occurrenceOf(*l, c, pressableByPointer), {}, pointerOnly});
      if (!pointerOnly) out.last().occurrence = occurrenceOf(*l, c);
    }
  }
  return out;
}

// What pressing the controls of a scene came to: every control pressed, and those that
// left no trace.
struct Pressed {
  QStringList all;
  QStringList silent;
};

// Presses each control of the scene in a window of its own; a press that brings a menu or
// a confirmation of its own adds their controls, pressed the same way.
Pressed press(Scene scene, const QString& pane = {}) {
  QList<Target> targets = targetsOf(scene, pane);
  EXPECT_FALSE(targets.isEmpty());
  QSet<QString> known;
  for (const Target& t : std::as_const(targets)) known.insert(t.title());
  Pressed out;
  QHash<QString, int> placed;
  for (qsizetype i = 0; i < targets.size(); ++i) {
    const Target t = targets[i];
    const QString name = t.title();
    // Three rows of a list stand for the rest.
    if (!t.list.isEmpty() && placed[t.list]++ >= 3) continue;
    // The pane list is pressed once, with the first pane.
    if (!pane.isEmpty() && pane != u"general"_s && name.startsWith(u"toast/paneList/"_s)) continue;
    auto l = load(scene, pane);
    if (!walkTo(*l, t.steps)) continue;
    l->scenes.log.clear();
    QQuickItem* control = find(*l, t.name, t.occurrence, t.kind());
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
    QSet<QString> namesBefore;
    for (QQuickItem* c : controlsOf(*l)) namesBefore.insert(nameOf(c));
    const QPointer<QQuickItem> around = control->parentItem();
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
    out.all << name;
    if (traces.isEmpty() && idle(name, pane).isEmpty()) out.silent << name;

    // What the press brought beside itself, a menu or a confirmation in its place, is
    // pressed next, reached through this press.
    if (t.steps.isEmpty()) {
      for (QQuickItem* c : controlsOf(*l)) {
        if (namesBefore.contains(nameOf(c)) || !(insidePopup(c) || (around && inside(c, around))))
          continue;
        Target next{
            {{Way::click, t.name, t.occurrence}}, nameOf(c), occurrenceOf(*l, c), listOf(c), false};
        if (known.contains(next.title())) continue;
        known.insert(next.title());
        targets.push_back(next);
      }
    }
    l->view->takeWarnings();
  }
  return out;
}

// The controls pressed that left no trace.
QStringList dead(Scene scene, const QString& pane = {}) { return press(scene, pane).silent; }

// The names among `all` that contain none of `wanted`'s parts; each part must be in one.
QStringList missing(const QStringList& all, const QStringList& wanted) {
  QStringList out;
  for (const QString& part : wanted)
    if (std::none_of(all.begin(), all.end(), [&](const QString& n) { return n.contains(part); }))
      out << part;
  return out;
}

class EveryControl : public ::testing::Test {
 protected:
  void TearDown() override {
    design::Look::shared().setStyle(design::AppStyle::pulse);
    core::L10n::shared().setLang(u"en"_s);
  }
};

// The main window in each look: every control acts, and the ones a person reaches only by
// the pointer (the favourite button of a hovered row, a row's context menu) are among them.
TEST_F(EveryControl, MainWindowPulse) {
  const Pressed p = press(Scene::mainPulse);
  EXPECT_EQ(p.silent, QStringList());
  EXPECT_EQ(missing(p.all, {u"settingsButton"_s, u"(hovered) > "_s, u"(context menu) > "_s}),
            QStringList());
}

TEST_F(EveryControl, MainWindowSignal) {
  const Pressed p = press(Scene::mainSignal);
  EXPECT_EQ(p.silent, QStringList());
  EXPECT_EQ(missing(p.all, {u"settingsButton"_s, u"(hovered) > "_s, u"(context menu) > "_s}),
            QStringList());
}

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

// The item of that object name, shown, anywhere in the window.
QQuickItem* named(const Loaded& l, const QString& objectName) {
  QQuickItem* out = nullptr;
  walk(l.window->contentItem(), [&](QQuickItem* item) {
    if (out == nullptr && item->objectName() == objectName && shown(item)) out = item;
  });
  return out;
}

// Typing in the sidebar's search field narrows the list to what matches; the field's clear
// button, shown only while there is a text, brings the whole list back.
TEST_F(EveryControl, TheSearchFieldFiltersTheListAndItsClearButtonEmptiesIt) {
  auto l = load(Scene::mainPulse, {});
  ASSERT_NE(l->window, nullptr);
  // The rows of the sidebar's list (named by their list, as a row may carry a name of its
  // own), by what they say.
  const auto rows = [&] {
    QStringList out;
    for (QQuickItem* c : controlsOf(*l))
      if (listOf(c).contains(u"sidebarColumn/"_s)) out << nameOf(c);
    return out;
  };
  const auto lists = [](const QStringList& names, const char* city) {
    return std::any_of(names.begin(), names.end(),
                       [&](const QString& n) { return n.contains(QString::fromLatin1(city)); });
  };
  const QStringList all = rows();
  ASSERT_TRUE(lists(all, "Frankfurt") && lists(all, "New York")) << all.join(u'\n').toStdString();
  EXPECT_EQ(named(*l, u"clearButton"_s), nullptr);

  QQuickItem* field = named(*l, u"searchField"_s);
  ASSERT_NE(field, nullptr);
  click(*l, field);
  for (char c : std::string_view("Frank")) QTest::keyClick(l->window, c);
  l->settle();
  EXPECT_EQ(field->property("text").toString(), u"Frank"_s);
  const QStringList found = rows();
  EXPECT_TRUE(lists(found, "Frankfurt")) << found.join(u'\n').toStdString();
  EXPECT_FALSE(lists(found, "New York")) << found.join(u'\n').toStdString();
  EXPECT_FALSE(lists(found, "Amsterdam")) << found.join(u'\n').toStdString();

  QQuickItem* clear = named(*l, u"clearButton"_s);
  ASSERT_NE(clear, nullptr);
  click(*l, clear);
  EXPECT_EQ(field->property("text").toString(), QString());
  // The list's rows are the same again, wherever the view keeps their items.
  QStringList again = rows();
  again.sort();
  QStringList sorted = all;
  sorted.sort();
  EXPECT_EQ(again, sorted);
  EXPECT_EQ(named(*l, u"clearButton"_s), nullptr);
}

// The favourite button that a hovered row shows, and the entry of the row's context menu,
// each add the row's location to the favourites and take it away again.
TEST_F(EveryControl, AHoveredRowsStarAndItsContextMenuToggleTheFavourite) {
  auto l = load(Scene::mainPulse, {});
  ASSERT_NE(l->window, nullptr);
  const core::RowKey frankfurt = ui::testing::normal("de-fra");
  const auto row = [&]() -> QQuickItem* {
    for (QQuickItem* c : controlsOf(*l))
      if (!listOf(c).isEmpty() && nameOf(c).contains(u"[Frankfurt,"_s)) return c;
    return nullptr;
  };
  const auto star = [&] { return named(*l, u"favoriteButton"_s); };
  ASSERT_NE(row(), nullptr);
  EXPECT_EQ(star(), nullptr);

  // The star, for the pointer only.
  for (bool added : {true, false}) {
    QTest::mouseMove(l->window, centreOf(row()).toPoint());
    l->settle();
    ASSERT_NE(star(), nullptr);
    EXPECT_TRUE(inside(star(), row()));
    click(*l, star());
    EXPECT_EQ(l->m->favorites().contains(frankfurt), added);
    EXPECT_NE(l->m->selection(), std::optional(frankfurt)) << "the star's click reached the row";
  }
  // Away from the row, the star goes.
  QTest::mouseMove(l->window, QPoint(l->window->width() - 2, l->window->height() - 2));
  l->settle();
  EXPECT_EQ(star(), nullptr);

  // The context menu, one entry, its title following the state.
  for (bool added : {true, false}) {
    click(*l, row(), Qt::RightButton);
    QList<QQuickItem*> entries;
    for (QQuickItem* c : controlsOf(*l))
      if (insidePopup(c)) entries << c;
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0]->property("text").toString(),
              core::L(added ? u"picker.favorite.add"_s : u"picker.favorite.remove"_s));
    click(*l, entries[0]);
    EXPECT_EQ(l->m->favorites().contains(frankfurt), added);
  }
}

// A pane, and controls that must be among those pressed there: the plan pane's devices
// tile and usage controls, a device's removal with its confirmation's two buttons.
struct PaneCase {
  const char* pane;
  std::vector<const char*> wanted;
};

void PrintTo(const PaneCase& c, std::ostream* os) { *os << c.pane; }

class EveryPaneControl : public ::testing::TestWithParam<PaneCase> {
 protected:
  void TearDown() override { core::L10n::shared().setLang(u"en"_s); }
};

TEST_P(EveryPaneControl, SettingsPane) {
  const Pressed p = press(Scene::settings, QString::fromLatin1(GetParam().pane));
  EXPECT_EQ(p.silent, QStringList());
  QStringList wanted;
  for (const char* w : GetParam().wanted) wanted << QString::fromLatin1(w);
  EXPECT_EQ(missing(p.all, wanted), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Panes, EveryPaneControl,
    ::testing::Values(PaneCase{"general", {}}, PaneCase{"connection", {}}, PaneCase{"account", {}},
                      PaneCase{"plan", {"/devicesTile", "/viewSwitch", "/previous"}},
                      PaneCase{"devices",
                               {"/remove [Remove Pixel 8]", "/confirm/cancel",
                                "/confirm/confirmRemove"}},
                      PaneCase{"shield", {}}, PaneCase{"about", {}}),
    [](const ::testing::TestParamInfo<PaneCase>& c) { return std::string(c.param.pane); });

}  // namespace
