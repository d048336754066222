// Fixture states of the plan and usage dashboard: a serving plan with both meters, on hold, a
// plan-less entitlement with its pill, no entitlement, a plan that no longer serves, many
// devices, and the tiles stacked at an accessibility size; the usage route's view alike.
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>

#include "app/model/fakes.h"
#include "design/system_traits.h"
#include "model/app_model.h"
#include "screenshots/registry.h"
#include "ui/plan/plan_dashboard.h"

namespace screenshots {

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kGB = 1'000'000'000;

// A serving plan on the fixture clock: 12 days left, 2 of 5 devices, normal data against
// its fair use and part of the stealth allowance, the meters resetting before the period
// ends.
core::Entitlement plan(const QDateTime& now) {
  core::Entitlement e = model::testing::servingEntitlement();
  e.serverTime = now;
  e.fetchedAt = now;
  e.plan = core::Plan{.id = u"pro"_s,
                      .name = {.en = u"Pro yearly"_s, .fa = u"حرفه‌ای سالانه"_s},
                      .stealthAllowanceBytes = 20 * kGB};
  e.periodEnd = now.addDays(12).addSecs(-3600);
  e.cycleEnd = now.addDays(5);
  e.autoRenew = true;
  e.deviceLimit = 5;
  e.devicesUsed = 2;
  e.normal.usedBytes = 38'400'000'000;
  e.normal.fairUseBytes = 200 * kGB;
  e.stealth.allowanceBytes = 20 * kGB;
  e.stealth.usedBytes = 6'500'000'000;
  e.stealth.remainingBytes = e.stealth.allowanceBytes - e.stealth.usedBytes;
  return e;
}

// 20 days up to the fixture's today, some with stealth traffic (`stealth`), three devices, one
// of them this computer and one without a name.
core::UsageReport sampleReport(const QDate& today, bool stealth) {
  core::UsageReport r;
  for (int i = 19; i >= 0; --i) {
    const qint64 normal = ((i * 37) % 11 + (i % 3 == 0 ? 0 : 2)) * 180'000'000LL;
    const qint64 hidden = stealth && i % 4 == 1 ? (i % 5 + 1) * 250'000'000LL : 0;
    r.days << core::UsageReport::Day{.day = today.addDays(-i).toString(u"yyyy-MM-dd"_s),
                                     .upBytes = (normal + hidden) / 9,
                                     .downBytes = (normal + hidden) * 8 / 9,
                                     .normalBytes = normal,
                                     .stealthBytes = hidden};
  }
  r.days[17].normalBytes = 0;  // a day without traffic
  r.days[17].upBytes = r.days[17].downBytes = 0;
  r.devices = {{.deviceId = u"mac"_s, .name = u"Studio MacBook"_s, .normalBytes = 9'800'000'000},
               {.deviceId = u"d7f3a9"_s, .normalBytes = 3'100'000'000, .stealthBytes = 900'000'000},
               {.deviceId = u"phone"_s, .name = u"Pixel 8"_s, .normalBytes = 40'000'000}};
  for (const auto& d : r.devices) {
    r.totals.normalBytes += d.normalBytes;
    r.totals.stealthBytes += d.stealthBytes;
  }
  r.totals.downBytes = (r.totals.normalBytes + r.totals.stealthBytes) * 8 / 9;
  r.totals.upBytes = (r.totals.normalBytes + r.totals.stealthBytes) / 9;
  return r;
}

// Puts a usage state on the dashboard's screen `target`, as a load would leave it:
// "failed", "empty", "chart", "chartNoStealth" or "table".
class SampleUsage : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(QObject* target READ target WRITE setTarget)
  Q_PROPERTY(QString which READ which WRITE setWhich)

 public:
  using QObject::QObject;
  [[nodiscard]] QObject* target() const { return target_; }
  void setTarget(QObject* target) { target_ = qobject_cast<ui::PlanDashboardScreen*>(target); }
  [[nodiscard]] QString which() const { return which_; }
  void setWhich(const QString& which) { which_ = which; }

  void classBegin() override {}
  // Once the page and its screen hold their model, whose clock says what today is.
  void componentComplete() override { apply(); }

 private:
  void apply() {
    if (!target_ || which_.isEmpty()) return;
    const model::AppModel* m = target_->model();
    const QDate today = (m ? m->now() : QDateTime::currentDateTime()).toLocalTime().date();
    ui::UsageState state{.loaded = true};
    if (which_ == u"failed"_s) {
      state.failed = true;
    } else if (which_ == u"empty"_s) {
      state.report = core::UsageReport{};
    } else {
      state.report = sampleReport(today, which_ != u"chartNoStealth"_s);
      state.picked = state.report->days[16].day;
    }
    target_->show(state);
    target_->setTable(which_ == u"table"_s);
  }

  QPointer<ui::PlanDashboardScreen> target_;
  QString which_;
};

State page(const QString& view, const QString& name, std::function<void(Fixture&)> setUp) {
  State s{view, name, u"%1 { anchors.fill: parent; loads: false }"_s.arg(view)};
  s.width = 560;
  s.height = 720;
  s.setUp = std::move(setUp);
  return s;
}

void serving(Fixture& f) {
  f.model.setStealthOn(true);
  f.model.setEntitlement(plan(f.model.now()));
}

}  // namespace

void registerPlanSamples() {
  qmlRegisterType<SampleUsage>("Tolvo.Screenshots", 1, 0, "SampleUsage");
}

void addPlanStates(Registry& r) {
  for (const QString& view : {u"PlanView"_s, u"UsageView"_s})
    r.add(page(view, u"serving"_s, serving));
  r.add(page(u"PlanView"_s, u"onHold"_s, [](Fixture& f) {
    core::Entitlement e = plan(f.model.now());
    e.status = u"on_hold"_s;
    e.serving = false;
    e.autoRenew = false;
    f.model.setEntitlement(e);
  }));
  r.add(page(u"PlanView"_s, u"noPlan"_s, [](Fixture& f) {
    core::Entitlement e = model::testing::servingEntitlement(false);
    e.status = u"expired"_s;
    f.model.setEntitlement(e);
  }));
  r.add(page(u"PlanView"_s, u"noEntitlement"_s, [](Fixture&) {}));
  r.add(page(u"PlanView"_s, u"manyDevices"_s, [](Fixture& f) {
    core::Entitlement e = plan(f.model.now());
    e.deviceLimit = 12;
    e.devicesUsed = 3;
    e.cycleEnd = e.periodEnd;
    f.model.setEntitlement(e);
  }));
  // Tall enough to show the stacked tiles under the card.
  State large = page(u"PlanView"_s, u"accessibilitySize"_s, [](Fixture& f) {
    design::SystemTraits::shared().overrideTypeSize(design::TypeSize::accessibility3);
    serving(f);
  });
  large.height = 2000;
  r.add(large);

  // The usage section, below the plan card and the tiles.
  for (const QString& which :
       {u"failed"_s, u"empty"_s, u"chart"_s, u"chartNoStealth"_s, u"table"_s}) {
    State s{u"PlanView"_s, u"usage."_s + which,
            uR"(PlanView {
    id: usagePage
    anchors.fill: parent
    loads: false
    SampleUsage { target: usagePage.screen; which: "%1" }
})"_s.arg(which)};
    s.width = 560;
    s.height = which == u"failed"_s || which == u"empty"_s ? 1000 : 1600;
    s.setUp = [](Fixture& f) {
      serving(f);
      f.model.setDeviceID(u"mac"_s);
    };
    r.add(s);
  }
  State stacked = r.states().last();
  stacked.name = u"usage.accessibilitySize"_s;
  stacked.qml.replace(u"\"table\""_s, u"\"chart\""_s);
  stacked.height = 3200;
  stacked.setUp = [](Fixture& f) {
    design::SystemTraits::shared().overrideTypeSize(design::TypeSize::accessibility3);
    serving(f);
    f.model.setDeviceID(u"mac"_s);
  };
  r.add(stacked);
}

}  // namespace screenshots

#include "plan.moc"
