/*
 * Builds what the plan page shows and holds the state of its usage section. Two flows meet in the
 * screen: update() derives the face from the model's entitlement, while load() runs a coroutine
 * whose outcome goes through afterLoad() into the usage state. The chart, stepper, table and
 * device card are not stored; each getter computes them from that state when read. Setters change
 * the state first and then call refresh().
 */
#include "ui/plan/plan_dashboard.h"

#include <algorithm>

#include <QTime>

#include "core/l10n.h"
#include "design/paywall.h"
#include "design/plan_meter_views.h"
#include "model/app_model.h"

namespace ui {

using namespace Qt::StringLiterals;
using core::L;
using design::PlanMeters;

namespace {

// The count passes through a double, which is exact for whole numbers up to 2^53.
QString whole(qint64 n) { return L->num(static_cast<double>(n), 0, false); }

PlanCardFace planCard(const core::Entitlement& e, const core::Plan& plan, const QString& kind,
                      bool stealthOn, const QDateTime& now, const QString& lang) {
  PlanCardFace card;
  card.name = plan.displayName(lang);
  card.status = e.status;
  card.serving = e.serving;
  // For a plan that is not serving, the line and its spoken text stay empty and both meters stay
  // absent; the period and reset lines below are filled either way.
  if (e.serving) {
    card.line = PlanMeters::planLine(e, now);
    card.lineA11y = PlanMeters::planA11y(e, now);
    card.fair = PlanMeters::fairUse(e, kind, now);
    card.stealth = PlanMeters::stealth(e, stealthOn, now);
  }
  card.period = L(e.autoRenew ? u"plan.renewsOn"_s : u"plan.expiresOn"_s,
                  {{u"date"_s, L->date(e.periodEnd, true)}});
  if (const std::optional<QDateTime> resets = e.resets())
    card.resets = L(u"plan.resetsOn"_s, {{u"date"_s, L->date(resets, true)}});
  return card;
}

TilesFace tiles(const core::Entitlement& e, const QDateTime& now) {
  TilesFace face;
  face.days = L->plural(u"unit.days"_s, e.daysLeft(now));
  face.daysCaption = L(e.autoRenew ? u"plan.tile.daysCaption"_s : u"plan.tile.daysCaptionEnds"_s,
                       {{u"date"_s, L->date(e.periodEnd, false)}});
  // The number of marks comes from paywallSlotMarks(), not straight from the limit, so the marks
  // need not equal the limit printed in the text.
  const int marks = design::paywallSlotMarks(e.deviceLimit);
  for (int i = 0; i < marks; ++i) face.marks << design::paywallSlotUsed(i, e.devicesUsed);
  const qint64 free = design::paywallFreeSlots(e.deviceLimit, e.devicesUsed);
  const core::L10nArgs args{{u"used"_s, whole(e.devicesUsed)},
                            {u"limit"_s, whole(e.deviceLimit)},
                            {u"free"_s, whole(free)}};
  face.devices = L(u"plan.tile.devicesValue"_s, args);
  face.devicesFree = L->plural(u"plan.tile.devicesFree"_s, free);
  // The device limit picks the plural form here, while the used, limit and free numbers reach the
  // text through the arguments.
  face.devicesA11y = L->plural(u"plan.tile.devicesA11y"_s, e.deviceLimit, args);
  return face;
}

}  // namespace

// Midnight is in local time so that the result's date() can be compared with today(), which is a
// local date too.
std::optional<QDateTime> usageDate(const QString& day) {
  const std::optional<QDate> date = core::UsageReport::Day{.day = day}.date();
  if (!date) return std::nullopt;
  return QDateTime(*date, QTime(0, 0), Qt::LocalTime);
}

QList<core::UsageReport::Day> shownDays(const std::optional<core::UsageReport>& report) {
  if (!report) return {};
  const QList<core::UsageReport::Day>& all = report->days;
  // With 20 days the copy starts at index 6 and holds 14; with 10 the difference is -4, and the
  // lower bound of 0 keeps them all.
  return all.mid(std::max<qsizetype>(0, all.size() - kShownDays));
}

// Works on its own copy of the state and returns it, so finish() can compare the result with the
// state still held.
UsageState afterLoad(UsageState state, const model::PlanModel::UsageOutcome& outcome) {
  if (outcome) {
    state.report = *outcome;
    state.failed = false;
  } else {
    // A failed reload over a held report leaves the flag false, so the old figures stay on show
    // without an error.
    state.failed = !state.report.has_value();
  }
  state.loaded = true;
  // Must come after the report is replaced: the picked day is checked against the new days. If 14
  // days were shown and the new report has moved on by one, a pick on the oldest day is no longer
  // found and the last day takes its place.
  const QList<core::UsageReport::Day> days = shownDays(state.report);
  const bool shown = state.picked && std::any_of(days.begin(), days.end(), [&](const auto& d) {
                       return d.day == *state.picked;
                     });
  if (!shown) state.picked = days.isEmpty() ? std::nullopt : std::optional(days.last().day);
  return state;
}

DashboardFace dashboardFace(const std::optional<core::Entitlement>& entitlement,
                            const QString& kind, bool stealthOn, const QDateTime& now,
                            const QString& lang) {
  DashboardFace face;
  if (!entitlement) return face;
  const core::Entitlement& e = *entitlement;
  // Set before the plan is looked at, so a held entitlement raises the banner with or without a
  // plan.
  face.onHold = e.status == u"on_hold";
  if (e.plan) {
    face.plan = planCard(e, *e.plan, kind, stealthOn, now, lang);
    face.tiles = tiles(e, now);
  } else if (e.status != u"none") {
    face.noPlanStatus = e.status;
  }
  return face;
}

model::PlanModel* PlanDashboardScreen::port() const { return model(); }

// Rebuilds only the face; the usage state and the table switch are left alone. Without a model the
// face returns to its defaults, so no old plan stays visible.
void PlanDashboardScreen::update() {
  const model::PlanModel* m = port();
  face_ = m ? dashboardFace(m->entitlement(), m->effectiveKind(), m->stealthSetting(), m->now(),
                            core::L10n::shared().lang())
            : DashboardFace{};
}

QVariant PlanDashboardScreen::fair() const {
  return design::meterValue(face_.plan ? face_.plan->fair : std::nullopt);
}

QVariant PlanDashboardScreen::stealth() const {
  return design::meterValue(face_.plan ? face_.plan->stealth : std::nullopt);
}

QVariantList PlanDashboardScreen::slotMarks() const {
  QVariantList out;
  for (const bool used : face_.tiles.marks) out << used;
  return out;
}

void PlanDashboardScreen::setTable(bool table) {
  if (table == table_) return;
  table_ = table;
  refresh();
}

void PlanDashboardScreen::load() {
  // The callable holds a QPointer instead of a bare pointer, because the screen may be destroyed
  // before the model runs it.
  if (model::PlanModel* m = port()) m->later([self = QPointer(this)] { return run(self); });
}

// Static, with the guarded pointer taken by value: the coroutine's frame owns its copy, which
// turns null if the screen dies during a wait. A member coroutine would resume on a dangling this.
// After each wait the pointer has to be tested again before use.
QCoro::Task<> PlanDashboardScreen::run(QPointer<PlanDashboardScreen> self) {
  model::PlanModel* m = self ? self->port() : nullptr;
  if (m == nullptr) co_return;
  // The entitlement's outcome does not hold up the usage request.
  co_await m->refreshEntitlement(false);
  // The screen or its model may have gone meanwhile.
  m = self ? self->port() : nullptr;
  if (m == nullptr) co_return;
  const model::PlanModel::UsageOutcome outcome = co_await m->usage();
  // Only the screen is needed from here on, so the model is not fetched again.
  if (!self) co_return;
  self->finish(outcome);
}

void PlanDashboardScreen::finish(const model::PlanModel::UsageOutcome& outcome) {
  // Starts from the state as it is when the request ends, not when it began, so a day picked
  // during the wait is kept if the new report still shows it.
  const UsageState next = afterLoad(usage_, outcome);
  // A first load that fails still gets past this, since loaded goes from false to true; a reload
  // that brings an equal report changes nothing and stops here.
  if (next == usage_) return;
  usage_ = next;
  refresh();
}

void PlanDashboardScreen::openDevices() {
  model::PlanModel* m = port();
  if (m == nullptr) return;
  // Appends to a copy and hands the whole path back, so the routes already there stay beneath the
  // device list.
  QList<model::Route> path = m->path();
  path << model::Route::devices;
  m->setPath(std::move(path));
}

}  // namespace ui

namespace ui {

namespace {

QVariantMap toneValue(const Tone& tone) {
  return {{u"token"_s, tone.token}, {u"opacity"_s, tone.opacity}};
}

}  // namespace

// Bypasses afterLoad(), so the picked day is taken as given; if it is not among the days,
// pickedIndex() falls back to the last one.
void PlanDashboardScreen::show(UsageState state) {
  usage_ = std::move(state);
  refresh();
}

void PlanDashboardScreen::setPicked(const std::optional<QString>& day) {
  // step() relies on the empty case being ignored: stepping past either end yields no day and so
  // leaves the pick unchanged.
  if (!day || day == usage_.picked) return;
  usage_.picked = day;
  refresh();
}

// Follows the model's clock when there is one, so "today" agrees with the rest of the page. The
// conversion comes before date() because the day depends on the zone: 23:30 UTC is already
// tomorrow at UTC+2.
QDate PlanDashboardScreen::today() const {
  const model::PlanModel* m = port();
  return (m ? m->now() : QDateTime::currentDateTime()).toLocalTime().date();
}

QVariantMap PlanDashboardScreen::chart() const {
  // Positions and heights in the face are fractions of the plot, so this map does not depend on
  // the view's size.
  const ChartFace face = chartFace(days(), usage_.picked, today());
  QVariantList bars;
  for (const ChartBar& b : face.bars)
    bars << QVariantMap{{u"day"_s, b.day},
                        {u"x"_s, b.x},
                        {u"width"_s, b.width},
                        {u"normal"_s, b.normal},
                        {u"stealth"_s, b.stealth},
                        {u"picked"_s, b.picked},
                        {u"normalA11y"_s, b.normalA11y},
                        {u"normalValue"_s, b.normalValue},
                        {u"stealthA11y"_s, b.stealthA11y},
                        {u"stealthValue"_s, b.stealthValue}};
  QVariantList axis;
  for (const AxisLabel& a : face.axis)
    axis << QVariantMap{{u"text"_s, a.text},
                        {u"today"_s, a.today},
                        {u"at"_s, a.at},
                        {u"anchor"_s, static_cast<int>(a.anchor)}};
  return {{u"bars"_s, bars},
          {u"average"_s, face.average},
          {u"averageText"_s, face.averageText},
          {u"axis"_s, axis},
          {u"legend"_s, face.legend}};
}

double PlanDashboardScreen::averageLabelTop(double labelWidth, double labelHeight, double plotWidth,
                                            double plotHeight) const {
  const ChartFace face = chartFace(days(), usage_.picked, today());
  // The ui:: prefix is required: inside the class the member of the same name hides the free
  // function. The same holds for barTone(), deviceTone() and deviceBarWidths() below.
  return ui::averageLabelTop(face.bars, face.average, QSizeF(labelWidth, labelHeight),
                             QSizeF(plotWidth, plotHeight));
}

QVariantMap PlanDashboardScreen::stepper() const {
  const StepperFace face = stepperFace(days(), usage_.picked);
  return {{u"date"_s, face.date}, {u"total"_s, face.total},       {u"traffic"_s, face.traffic},
          {u"a11y"_s, face.a11y}, {u"previous"_s, face.previous}, {u"next"_s, face.next}};
}

QVariantList PlanDashboardScreen::dayRows() const {
  QVariantList rows;
  for (const DayRow& r : dayTable(days(), today()))
    rows << QVariantMap{{u"day"_s, r.day}, {u"date"_s, r.date}, {u"total"_s, r.total}};
  return rows;
}

QVariantMap PlanDashboardScreen::deviceCard() const {
  if (!usage_.report) return {};
  const model::PlanModel* m = port();
  // Without a model there is no device id to compare, so no row is marked as this device.
  const DeviceCardFace face =
      deviceCardFace(*usage_.report, m ? m->deviceID() : std::optional<QString>());
  QVariantList rows;
  for (const DeviceUsageRow& r : face.rows)
    rows << QVariantMap{{u"id"_s, r.id},
                        {u"name"_s, r.name},
                        {u"thisDevice"_s, r.thisDevice},
                        {u"bytes"_s, r.bytes}};
  QVariantList readouts;
  for (const UsageReadout& r : face.readouts)
    readouts << QVariantMap{{u"label"_s, r.label}, {u"value"_s, r.value}};
  return {{u"total"_s, face.total}, {u"rows"_s, rows}, {u"readouts"_s, readouts}};
}

void PlanDashboardScreen::step(int by) { setPicked(stepped(days(), usage_.picked, by)); }

void PlanDashboardScreen::pickAt(double x, double width) {
  // One copy serves both the count and the lookup, so the index always fits the list it is used
  // on.
  const QList<core::UsageReport::Day> shown = days();
  if (const std::optional<qsizetype> i = dayAt(x, width, shown.size())) setPicked(shown[*i].day);
}

QVariantMap PlanDashboardScreen::barTone(design::AppStyle look, bool picked, bool stealth) {
  return toneValue(ui::barTone(look, picked, stealth));
}

QVariantMap PlanDashboardScreen::deviceTone(design::AppStyle look, int index) {
  return toneValue(ui::deviceTone(look, index));
}

QVariantList PlanDashboardScreen::deviceBarWidths(double width) const {
  QList<qint64> counts;
  if (usage_.report)
    for (const auto& d : usage_.report->devices) counts << deviceTotal(d);
  QVariantList out;
  for (const double w : ui::deviceBarWidths(counts, width)) out << w;
  return out;
}


}  // namespace ui
