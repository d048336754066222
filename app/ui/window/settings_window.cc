/*
 * Derives what the settings window shows from the model's stage, route stack and server-type
 * request, plus the one pane kept here. The free functions hold the rules: settingsShown computes
 * panes, page, title and back button, and followPath computes the next chosen pane. SettingsWindow
 * gathers their inputs and computes the result afresh on a read, so nothing shown is cached. Model
 * signals arrive through connectModel; the handlers either move the chosen pane and refresh, or
 * ask for the main window when something turns present.
 */
#include "ui/window/settings_window.h"

#include <array>

#include <QMetaEnum>
#include <QVariantMap>

#include "core/l10n.h"
#include "design/look.h"
#include "model/app_model.h"
#include "ui/window/window_frame.h"

namespace ui {

using namespace Qt::StringLiterals;
using model::Route;

namespace {

struct PaneRow {
  MacPane pane;
  const char16_t* raw;
  const char16_t* titleKey;
  const char16_t* icon;
};

// Rows must stand in MacPane's order, because row() indexes by the enumerator's value; this is
// also the order allPanes() lists them in.
constexpr PaneRow kPanes[] = {
    {.pane = MacPane::general,
     .raw = u"general",
     .titleKey = u"settings.section.app",
     .icon = u"gearshape"},
    {.pane = MacPane::connection,
     .raw = u"connection",
     .titleKey = u"settings.section.connection",
     .icon = u"network"},
    {.pane = MacPane::plan, .raw = u"plan", .titleKey = u"plan.usageTitle", .icon = u"chart.bar"},
    {.pane = MacPane::devices,
     .raw = u"devices",
     .titleKey = u"devices.title",
     .icon = u"laptopcomputer.and.iphone"},
    {.pane = MacPane::shield,
     .raw = u"shield",
     .titleKey = u"shield.title",
     .icon = u"checkmark.shield"},
    {.pane = MacPane::account,
     .raw = u"account",
     .titleKey = u"settings.section.account",
     .icon = u"person.crop.circle"},
    {.pane = MacPane::about, .raw = u"about", .titleKey = u"about.title", .icon = u"info.circle"},
};

// No range check: MacPane::shield is 4 and takes the fifth row, so a new pane needs its row at the
// matching position.
const PaneRow& row(MacPane pane) { return kPanes[static_cast<int>(pane)]; }

// The pane of each route, by the route's position in its enumeration.
constexpr std::array<MacPane, 16> kRoutePanes = {
    MacPane::general,     // settings
    MacPane::plan,        // plan
    MacPane::plan,        // usage
    MacPane::devices,     // devices
    MacPane::connection,  // protocolChoice
    MacPane::general,     // language
    MacPane::general,     // theme
    MacPane::general,     // style
    MacPane::about,       // about
    MacPane::about,       // licences
    MacPane::about,       // disclosure
    MacPane::account,     // deleteAccount
    MacPane::account,     // deviceCode
    MacPane::account,     // password
    MacPane::shield,      // shield
    MacPane::shield,      // shieldReport
};

}  // namespace

QString rawValue(MacPane pane) { return QString::fromUtf16(row(pane).raw); }

// The comparison is case-sensitive, and an empty string matches no row.
std::optional<MacPane> macPaneFrom(QStringView raw) {
  for (const PaneRow& r : kPanes)
    if (raw == QStringView(r.raw)) return r.pane;
  return std::nullopt;
}

const QList<MacPane>& allPanes() {
  // Built on the first call and kept for the rest of the program, so the returned reference stays
  // valid.
  static const QList<MacPane> panes = [] {
    QList<MacPane> all;
    for (const PaneRow& r : kPanes) all.push_back(r.pane);
    return all;
  }();
  return panes;
}

QString titleKey(MacPane pane) { return QString::fromUtf16(row(pane).titleKey); }

QString paneIcon(MacPane pane) { return QString::fromUtf16(row(pane).icon); }

QString rawValue(Route route) {
  // valueToKey gives a null pointer for a value the enumeration lacks, and fromLatin1 turns that
  // into a null string.
  return QString::fromLatin1(QMetaEnum::fromType<Route>().valueToKey(static_cast<int>(route)));
}

MacPane routePane(Route route) {
  // The unsigned cast turns a negative value into a huge index, so one comparison guards both
  // ends. The table follows Route's order; reordering Route alone would still compile but select
  // wrong panes.
  const auto index = static_cast<std::size_t>(route);
  return index < kRoutePanes.size() ? kRoutePanes[index] : MacPane::general;
}

// A new page route needs a case here and in pageTitle, or it gets no page or the account deletion
// title.
bool isPage(Route route) {
  switch (route) {
    case Route::licences:
    case Route::disclosure:
    case Route::deleteAccount:
    case Route::deviceCode:
    case Route::password:
    case Route::shieldReport:
      return true;
    default:
      return false;
  }
}

QString pageTitle(Route route, const std::optional<core::User>& user) {
  switch (route) {
    case Route::licences:
      return u"about.licenses"_s;
    case Route::disclosure:
      return u"about.disclosure"_s;
    case Route::deviceCode:
      return u"settings.deviceCode"_s;
    case Route::password:
      return user && user->hasPassword == true ? u"settings.password.change"_s
                                               : u"settings.password.set"_s;
    case Route::shieldReport:
      return u"shield.report.link"_s;
    // settingsShown passes only routes that isPage accepts, so from there this branch means
    // deleteAccount.
    default:
      return u"settings.deleteAccount"_s;
  }
}

SettingsShown settingsShown(const SettingsInputs& in) {
  SettingsShown out;
  out.panes = in.stage == model::Stage::home ? allPanes()
                                             : QList<MacPane>{MacPane::general, MacPane::about};
  // The choice itself is not overwritten: with plan chosen before home, general is shown, and plan
  // returns once the stage is home.
  out.pane = out.panes.contains(in.chosen) ? in.chosen : MacPane::general;
  out.serverType = out.pane == MacPane::connection && in.request && in.autoOn;
  if (!in.path.isEmpty()) {
    const Route last = in.path.last();
    // Only the last route counts, and only on its own pane: a stack ending in password shows its
    // page on account, but none while general is current.
    if (isPage(last) && routePane(last) == out.pane) out.page = last;
  }
  // A page and the server-type screen cannot both be set, since no page route belongs to the
  // connection pane.
  out.titleKey = out.page         ? pageTitle(*out.page, in.user)
                 : out.serverType ? u"serverType.title"_s
                                  : titleKey(out.pane);
  out.back = out.page.has_value() || out.serverType;
  return out;
}

Followed followPath(const QList<Route>& path, bool request, MacPane chosen) {
  if (path.isEmpty()) return {chosen, request};
  const Route last = path.last();
  if (last != Route::settings) request = false;
  // With the request standing, a stack ending in settings gives connection; one ending in
  // deviceCode has just dropped the request and gives account.
  return {request ? MacPane::connection : routePane(last), request};
}

// ---- SettingsWindow ----

QString SettingsWindow::identity() const {
  return contentIdentity(core::L10n::shared().lang(), design::Look::shared().style());
}

// The scope object is the context of each connection, so destroying it disconnects these lambdas.
void SettingsWindow::connectModel(model::AppModel& model, QObject& scope) {
  using M = model::AppModel;
  // What is up when the window is made does not count as a turn to present.
  sheetOrAlert_ = model.sheet().has_value() || model.alert().has_value();
  deleted_ = model.deletion().has_value();
  // Events: a pushed route or a server-type request moves the chosen pane (which is kept
  // here, not in the model).
  connect(&model, &M::pathChanged, &scope, [this] { pathChanged(); });
  connect(&model, &M::openServerTypeChanged, &scope, [this] { requestChanged(); });
  // Events: a sheet, an alert or the deleted account's screen turning up brings the main
  // window forward.
  connect(&model, &M::sheetChanged, &scope, [this] { sheetOrAlertChanged(); });
  connect(&model, &M::alertChanged, &scope, [this] { sheetOrAlertChanged(); });
  connect(&model, &M::deletionChanged, &scope, [this] { deletionChanged(); });
}

void SettingsWindow::setKey(bool key) {
  if (key_ == key) return;
  key_ = key;
  refresh();
}

// Without a model the defaults of SettingsInputs apply: the stage is onboarding, so only general
// and about are listed.
SettingsShown SettingsWindow::shown() const {
  SettingsInputs in;
  in.chosen = chosen_;
  if (model()) {
    in.stage = model()->stage();
    in.path = model()->path();
    in.request = model()->openServerType();
    in.autoOn = model()->autoOn();
    in.user = model()->user();
  }
  return settingsShown(in);
}

QVariantList SettingsWindow::panes() const {
  QVariantList list;
  // The loop binds to a member of the temporary, which keeps the whole SettingsShown alive until
  // the loop ends.
  for (MacPane p : shown().panes)
    list.push_back(QVariantMap{
        {u"pane"_s, rawValue(p)}, {u"titleKey"_s, titleKey(p)}, {u"icon"_s, paneIcon(p)}});
  return list;
}

QString SettingsWindow::pageName() const {
  const auto page = shown().page;
  return page ? rawValue(*page) : QString();
}

void SettingsWindow::appeared() {
  // With an empty stack this leaves the pane alone, and requestChanged then moves a standing
  // request to connection.
  pathChanged();
  requestChanged();
}

void SettingsWindow::choose(const QString& pane) {
  if (const auto p = macPaneFrom(pane)) choose(*p);
}

void SettingsWindow::choose(MacPane pane) {
  const SettingsShown now = shown();
  // Compares with the pane shown, not chosen_, which can differ while the chosen one is unlisted.
  if (pane == now.pane && !now.page && !now.serverType) return;
  // Set before the model is touched: clearing the stack can run pathChanged, which keeps chosen_
  // for an empty stack and so must find the new pane there.
  chosen_ = pane;
  if (model()) {
    model()->setPath({});
    model()->setOpenServerType(false);
  }
  refresh();
}

// Steps through the listed panes, not the enumeration: before home, one step down from general
// reaches about.
void SettingsWindow::move(int step) {
  const SettingsShown now = shown();
  const qsizetype at = now.panes.indexOf(now.pane);
  if (at < 0) return;
  const qsizetype to = at + step;
  if (to < 0 || to >= now.panes.size()) return;
  choose(now.panes[to]);
}

void SettingsWindow::goBack() {
  if (!model()) return;
  // The chosen pane survives this, as followPath returns it unchanged for an empty stack.
  model()->setPath({});
  model()->setOpenServerType(false);
}

void SettingsWindow::closed() { goBack(); }

void SettingsWindow::pathChanged() {
  if (!model()) return;
  const Followed f = followPath(model()->path(), model()->openServerType(), chosen_);
  chosen_ = f.chosen;
  // followPath can only withdraw a request, never raise one, so a requestChanged triggered from
  // here does not move the pane just stored.
  if (f.request != model()->openServerType()) model()->setOpenServerType(f.request);
  refresh();
}

void SettingsWindow::requestChanged() {
  // Withdrawing the request leaves the pane where it is.
  if (model() && model()->openServerType()) chosen_ = MacPane::connection;
  refresh();
}

bool SettingsWindow::sheetOrAlert() const {
  return model() && (model()->sheet().has_value() || model()->alert().has_value());
}

void SettingsWindow::sheetOrAlertChanged() {
  const bool now = sheetOrAlert();
  const bool turnedOn = now && !sheetOrAlert_;
  // Recorded even when the window is not key, so gaining key status later does not announce an old
  // sheet. Sheet and alert share the flag: an alert joining an open sheet is no new turn.
  sheetOrAlert_ = now;
  if (turnedOn && key_) Q_EMIT openMain();
}

void SettingsWindow::deletionChanged() {
  const bool now = model() && model()->deletion().has_value();
  const bool turnedOn = now && !deleted_;
  deleted_ = now;
  // Unlike sheets and alerts, this does not depend on key_.
  if (turnedOn) Q_EMIT openMain();
}

}  // namespace ui
