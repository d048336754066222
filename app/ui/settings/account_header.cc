/*
 * Reduces the settings model to one plain value, the account header's face, and serves it to QML.
 * accountHeader() has three outcomes: no plan, which returns early with a link to the plan page; a
 * plan that is serving, with its lead and meters; and a plan that is not, with a reason instead.
 * SettingsHeader keeps the last face built by update(), and its getters read from that copy, not
 * from the model.
 */
#include "ui/settings/account_header.h"

#include <QTextBoundaryFinder>

#include "core/isolate.h"
#include "core/l10n.h"
#include "design/plan_meter_views.h"
#include "design/typography.h"
#include "model/app_model.h"

using namespace Qt::StringLiterals;

namespace ui {
namespace {

QList<HeaderFact> factsOf(const core::Entitlement& e) {
  const core::L10n& l10n = core::L10n::shared();
  QList<HeaderFact> facts;
  // The date row appears only when a period end is set, so the list has one or two entries; the
  // device row is always last.
  if (e.periodEnd)
    facts.push_back({core::L(e.autoRenew ? u"settings.header.renews"_s : u"settings.header.ends"_s),
                     l10n.date(e.periodEnd, false)});
  facts.push_back({core::L(u"settings.header.devices"_s),
                   core::L(u"settings.header.devicesValue"_s,
                           {{u"used"_s, l10n.num(double(e.devicesUsed), 0, false)},
                            {u"limit"_s, l10n.num(double(e.deviceLimit), 0, false)}})});
  return facts;
}

}  // namespace

QString initialOf(const QString& text) {
  // Cuts at a grapheme boundary, not a QChar, so a letter with a combining accent or a surrogate
  // pair stays whole. Empty text has no next boundary: the finder returns -1 and the result is
  // empty.
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  const qsizetype end = finder.toNextBoundary();
  return end > 0 ? text.left(end).toUpper() : QString();
}

bool headerFactsColumn(design::TypeSize size) { return design::isAccessibilitySize(size); }

AccountHeaderFace accountHeader(const model::SettingsModel& m) {
  AccountHeaderFace face;
  const auto& user = m.user();
  face.initial = user ? initialOf(user->email) : u"?"_s;
  face.email = core::ltr(user ? user->email : QString());

  const auto& e = m.entitlement();
  // True only with both an entitlement and a plan in it; the code after the early return relies on
  // this when it dereferences them.
  face.planState = e && e->plan;
  if (!face.planState) {
    face.planName = core::L(u"plan.status.none"_s);
    face.noPlan = core::L(u"settings.header.noPlan"_s);
    face.link = core::L(u"settings.plan"_s);
    return face;
  }
  face.planName = e->plan->name.displayName(core::L10n::shared().lang());
  face.pill = e->status;
  face.serving = e->serving;
  // Read once, so that the plan line and both meters are worked out for the same moment.
  const QDateTime now = m.now();
  if (e->serving) {
    const design::PlanMeters::PlanLine line = design::PlanMeters::planLine(*e, now);
    face.lead = line.lead;
    face.segments = line.segments;
    face.fair = design::PlanMeters::fairUse(*e, m.effectiveKind(), now);
    face.stealth = design::PlanMeters::stealth(*e, m.stealthSetting(), now);
  } else {
    // Only on_hold has its own message; any other status that is not serving reads as ended.
    face.notServing =
        core::L(e->status == u"on_hold" ? u"error.PLAN_EXPIRED.onHold"_s : u"home.plan.ended"_s);
  }
  face.facts = factsOf(*e);
  face.link = core::L(u"plan.usageTitle"_s);
  return face;
}

// ---- SettingsHeader ----

void SettingsHeader::update() {
  const model::SettingsModel* m = port();
  // Without a model the face is reset to blank, so the previous account's details do not linger.
  face_ = m ? accountHeader(*m) : AccountHeaderFace{};
}

QVariant SettingsHeader::fair() const { return design::meterValue(face_.fair); }

QVariant SettingsHeader::stealth() const { return design::meterValue(face_.stealth); }

QVariantList SettingsHeader::facts() const {
  QVariantList out;
  for (const HeaderFact& f : face_.facts)
    out.push_back(QVariantMap{{u"label"_s, f.label}, {u"value"_s, f.value}});
  return out;
}

void SettingsHeader::openPlan() {
  model::SettingsModel* m = port();
  if (!m) return;
  // Appends to a copy of the current path, so going back from the plan page returns to where the
  // user was.
  QList<model::Route> path = m->path();
  path.append(model::Route::plan);
  m->setPath(std::move(path));
}

}  // namespace ui
