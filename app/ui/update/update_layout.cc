/*
 * Decides how the update-required screen and the update sheets look, what they say and when their
 * parts rise. Free functions map a design, a size or a language to fixed values, and UpdateLayout
 * feeds them with the current look, language, model and kind. Its getters compute on each call;
 * what it stores is the kind, the too-old flag, the last design and the illustration's start time.
 * The closing actions at the end pass the user's choice on to the application model.
 */
#include "ui/update/update_layout.h"

#include <algorithm>

#include "core/bundle_info.h"
#include "core/isolate.h"
#include "design/look.h"
#include "model/app_model.h"
#include "ui/update/update_screen.h"

namespace ui {

using namespace Qt::StringLiterals;

RequiredTimings requiredTimings(UpdateDesign design) {
  if (design == UpdateDesign::I)
    return {.title = 0.2,
            .body = 0.3,
            .headDelay = 0.4,
            .firstRow = 0.5,
            .rowStep = 0.08,
            .buttonsBase = 0.7,
            .dur = 0.45};
  return {.title = 0.12,
          .body = 0.2,
          .headDelay = 0.28,
          .firstRow = 0.36,
          .rowStep = 0.08,
          .buttonsBase = 0.6,
          .dur = 0.5};
}

SheetTimings sheetTimings(UpdateDesign design) {
  if (design == UpdateDesign::I)
    return {.illustration = std::nullopt,
            .title = 0.35,
            .body = 0.42,
            .deadline = 0.55,
            .headDelay = 0.65,
            .firstRow = 0.75,
            .rowStep = 0.08,
            .primaryBase = 0.9,
            .secondaryBase = 0.96};
  return {.illustration = 0.3,
          .title = 0.38,
          .body = 0.44,
          .deadline = 0.5,
          .headDelay = 0.56,
          .firstRow = 0.62,
          .rowStep = 0.08,
          .primaryBase = 0.78,
          .secondaryBase = 0.84};
}

// Many notes push the button back; few leave it at its base. With base 0.6, first row 0.36 and
// step 0.08, two lines give 0.52, so the base 0.6 holds, while five give 0.76 and win. With no
// notes there are no rows to wait for.
double buttonDelay(double base, double firstRow, double rowStep, qsizetype noteLines) {
  if (noteLines <= 0) return base;
  return std::max(base, firstRow + rowStep * static_cast<double>(noteLines));
}

// The insets are added back, so the full area is measured: a height of 590 with insets of 30 and
// 10 makes 630 and is short, while exactly 640 is not.
bool requiredIsShort(double height, double topInset, double bottomInset) {
  return height + topInset + bottomInset < 640;
}

RequiredArrangement requiredArrangement(UpdateDesign design, bool isShort) {
  // Design H has a single arrangement, so the height matters only for the other design.
  if (design == UpdateDesign::H) return RequiredArrangement::isometric;
  return isShort ? RequiredArrangement::tile : RequiredArrangement::card;
}

double requiredMark(RequiredArrangement arrangement) {
  switch (arrangement) {
    case RequiredArrangement::tile:
      return 3.5;
    case RequiredArrangement::card:
      return 3.0;
    case RequiredArrangement::isometric:
      return 0.5;
  }
  return 0.5;
}

double requiredNotesSpace(RequiredArrangement arrangement) {
  switch (arrangement) {
    case RequiredArrangement::tile:
      return 18;
    case RequiredArrangement::card:
      return 24;
    case RequiredArrangement::isometric:
      return 22;
  }
  return 22;
}

QString requiredBody(const core::Localizing& l10n, bool osTooOld,
                     const std::optional<core::AppUpdate>& update) {
  if (!osTooOld) return l10n(u"update.required.body"_s);
  // The minimum system is missing when there is no update, when the update has no latest release,
  // or when that release names none; each case ends in an empty string instead of reading an empty
  // optional.
  const QString minOs =
      update && update->latest ? update->latest->minOs.value_or(QString()) : QString();
  return l10n(u"update.required.os"_s, {{u"os"_s, core::ltr(u"macOS "_s + minOs)}});
}

QString sheetTitle(const core::Localizing& l10n, bool whatsNew, bool critical,
                   const QString& running) {
  if (whatsNew) return l10n(u"update.whatsNew.title"_s, {{u"version"_s, core::ltr(running)}});
  return critical ? l10n(u"update.available.critical"_s) : l10n(u"update.available.title"_s);
}

// Design H ignores the language. In the other design Persian and Arabic get a smaller but bolder
// title; the code must be exactly "fa" or "ar".
SheetTitleStyle sheetTitleStyle(UpdateDesign design, const QString& lang) {
  if (design == UpdateDesign::H) return {22, QFont::Bold, 0};
  const bool rightToLeft = lang == u"fa"_s || lang == u"ar"_s;
  return rightToLeft ? SheetTitleStyle{21, QFont::Bold, 30}
                     : SheetTitleStyle{22, QFont::DemiBold, 30};
}

SheetFrameLook sheetFrameLook(UpdateDesign design, bool dark) {
  if (design == UpdateDesign::I) return {12, u"borderStrong"_s};
  return {20, dark ? u"border"_s : QString()};
}

UpdateLayout::UpdateLayout(QObject* parent)
    : UpdateLayout(core::L10n::shared(), &QDateTime::currentDateTime, parent) {}

// now must hold a callable, since it is called here already. start_ calls the member now_, not the
// parameter that was moved from, which relies on now_ being declared before start_. Setting
// lastDesign_ here keeps the first update() from taking the initial design for a change.
UpdateLayout::UpdateLayout(core::L10n& l10n, Now now, QObject* parent)
    : ViewModel(parent), l10n_(l10n), now_(std::move(now)), lastDesign_(design()), start_(now_()) {
  // The base follows the shared language; a layout given its own follows that one too.
  if (&l10n_ != &core::L10n::shared())
    connect(&l10n_, &core::L10n::langChanged, this, &UpdateLayout::refresh);
}

// Only a changed design moves the start time. A new language or a model change leaves the
// illustration running, and the getters pick up the new values themselves.
void UpdateLayout::update() {
  if (design() == lastDesign_) return;
  lastDesign_ = design();
  start_ = now_();
}

void UpdateLayout::setKind(Kind kind) {
  // Setting the same kind again causes no refresh.
  if (kind_ == kind) return;
  kind_ = kind;
  refresh();
}

QString UpdateLayout::kindName() const {
  switch (kind_) {
    case Kind::required:
      return u"required"_s;
    case Kind::update:
      return u"update"_s;
    case Kind::whatsNew:
      return u"whatsNew"_s;
  }
  return u"required"_s;
}

// A name that is not known selects the required screen, the same as the default kind.
void UpdateLayout::setKindName(const QString& name) {
  if (name == u"update"_s)
    setKind(Kind::update);
  else if (name == u"whatsNew"_s)
    setKind(Kind::whatsNew);
  else
    setKind(Kind::required);
}

void UpdateLayout::setOsTooOld(bool osTooOld) {
  if (osTooOld_ == osTooOld) return;
  osTooOld_ = osTooOld;
  refresh();
}

UpdateDesign UpdateLayout::design() const {
  return illustration::updateDesign(design::Look::shared().style());
}

QString UpdateLayout::designName() const { return design() == UpdateDesign::I ? u"I"_s : u"H"_s; }

std::optional<core::AppUpdate> UpdateLayout::appUpdate() const {
  return model() ? model()->appUpdate() : std::nullopt;
}

// What's new is shown for a version already running, so it counts as arrived without comparing
// versions.
bool UpdateLayout::arrived() const {
  return kind_ == Kind::whatsNew || oldVersion() == newVersion();
}

// Builds the info anew from the model, the running version and the language, as newVersion() and
// notes() do. Pass all three the same arguments, or the versions and the notes could describe
// different updates.
QString UpdateLayout::oldVersion() const {
  return UpdateInfo::make(appUpdate(), core::AppInfo::version(), l10n_.lang(),
                          kind_ == Kind::whatsNew)
      .v.oldVersion;
}

QString UpdateLayout::newVersion() const {
  return UpdateInfo::make(appUpdate(), core::AppInfo::version(), l10n_.lang(),
                          kind_ == Kind::whatsNew)
      .v.newVersion;
}

QStringList UpdateLayout::notes() const {
  return UpdateInfo::make(appUpdate(), core::AppInfo::version(), l10n_.lang(),
                          kind_ == Kind::whatsNew)
      .notes;
}

// Only the update sheet can have a deadline, even if the model's update carries a date while
// another kind is shown.
bool UpdateLayout::hasDeadline() const {
  return kind_ == Kind::update && appUpdate() && appUpdate()->forceAt.has_value();
}

// The check proves that both optionals hold a value before they are read; without a deadline the
// result is a null date.
QDateTime UpdateLayout::deadline() const {
  return hasDeadline() ? *appUpdate()->forceAt : QDateTime();
}

QString UpdateLayout::title() const {
  if (kind_ == Kind::required) return l10n_(u"update.required.title"_s);
  // The critical mark is read for the update sheet only, so it never reaches the what's new title.
  const bool critical = kind_ == Kind::update && appUpdate() && appUpdate()->critical;
  return sheetTitle(l10n_, kind_ == Kind::whatsNew, critical, core::AppInfo::version());
}

QString UpdateLayout::body() const {
  return kind_ == Kind::required ? requiredBody(l10n_, osTooOld_, appUpdate()) : QString();
}

QVariantMap UpdateLayout::timings() const {
  if (kind_ == Kind::required) {
    const RequiredTimings t = requiredTimings(design());
    // The buttons' base is left out because it is not the final delay: primaryDelay() and
    // secondaryDelay() first adjust it to the number of notes.
    return {{u"title"_s, t.title},       {u"body"_s, t.body},       {u"headDelay"_s, t.headDelay},
            {u"firstRow"_s, t.firstRow}, {u"rowStep"_s, t.rowStep}, {u"dur"_s, t.dur}};
  }
  const SheetTimings t = sheetTimings(design());
  // The map holds plain numbers, so a missing illustration rise becomes -1, which no real delay
  // can be.
  return {{u"illustration"_s, t.illustration.value_or(-1)},
          {u"title"_s, t.title},
          {u"body"_s, t.body},
          {u"deadline"_s, t.deadline},
          {u"headDelay"_s, t.headDelay},
          {u"firstRow"_s, t.firstRow},
          {u"rowStep"_s, t.rowStep},
          {u"dur"_s, SheetTimings::kDur}};
}

// For the required screen in design I, two notes give 0.5 + 0.16 = 0.66, so the base 0.7 stays;
// four give 0.82, which replaces it.
double UpdateLayout::primaryDelay() const {
  const qsizetype lines = notes().size();
  if (kind_ == Kind::required) {
    const RequiredTimings t = requiredTimings(design());
    return buttonDelay(t.buttonsBase, t.firstRow, t.rowStep, lines);
  }
  const SheetTimings t = sheetTimings(design());
  return buttonDelay(t.primaryBase, t.firstRow, t.rowStep, lines);
}

// On the required screen both buttons rise together. On a sheet the secondary follows the primary
// until the notes outrun both bases: in design H one note gives 0.78 and 0.84, while four give
// 0.62 + 0.32 = 0.94 for both.
double UpdateLayout::secondaryDelay() const {
  if (kind_ == Kind::required) return primaryDelay();
  const SheetTimings t = sheetTimings(design());
  return buttonDelay(t.secondaryBase, t.firstRow, t.rowStep, notes().size());
}

QVariantMap UpdateLayout::titleStyle() const {
  const SheetTitleStyle s = sheetTitleStyle(design(), l10n_.lang());
  return {{u"size"_s, s.size}, {u"weight"_s, int(s.weight)}, {u"rtlLine"_s, s.rtlLine}};
}

// Progress blocks closing only for the update sheet; without a model there is no download to wait
// for.
bool UpdateLayout::dismissible() const {
  return kind_ != Kind::update || !model() || !model()->updateProgress().has_value();
}

bool UpdateLayout::isShort(double height, double topInset, double bottomInset) const {
  return requiredIsShort(height, topInset, bottomInset);
}

QString UpdateLayout::arrangement(bool isShort) const {
  switch (requiredArrangement(design(), isShort)) {
    case RequiredArrangement::tile:
      return u"tile"_s;
    case RequiredArrangement::card:
      return u"card"_s;
    case RequiredArrangement::isometric:
      return u"isometric"_s;
  }
  return u"isometric"_s;
}

double UpdateLayout::mark(bool isShort) const {
  return requiredMark(requiredArrangement(design(), isShort));
}

double UpdateLayout::notesSpace(bool isShort) const {
  return requiredNotesSpace(requiredArrangement(design(), isShort));
}

QVariantMap UpdateLayout::frameLook(bool dark) const {
  const SheetFrameLook look = sheetFrameLook(design(), dark);
  return {{u"radius"_s, look.radius}, {u"border"_s, look.border}};
}

void UpdateLayout::appeared() { restart(); }

// Only an update sheet that left no sheet behind it in the model counts as closed by the user, so
// the model's sheet has to be read before putting the update off.
void UpdateLayout::disappeared() {
  // Replaced by another sheet, or the window's content rebuilt, the sheet is still wanted.
  if (kind_ != Kind::update || !model() || model()->sheet().has_value()) return;
  model()->snoozeUpdate();
}

void UpdateLayout::later() {
  if (model()) model()->snoozeUpdate();
}

// Clears the model's sheet without putting the update off.
void UpdateLayout::ok() {
  if (model()) model()->setSheet(std::nullopt);
}

void UpdateLayout::contactSupport() {
  if (model()) model()->openSupport();
}

// The new time is set before refresh(), so whatever reads the layout again there gets the new
// start.
void UpdateLayout::restart() {
  start_ = now_();
  refresh();
}


}  // namespace ui
