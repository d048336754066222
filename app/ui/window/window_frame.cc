/*
 * Decides what the main and settings windows display and when one asks for the other. Free
 * functions map update state, stage, sheet kind and look to plain values. FrameBase supplies the
 * update state, and MainFrame and SettingsFrame read it and the model on demand, turning model
 * signals into openSettings or openMain. Registration makes both frames and the settings window's
 * state available to QML.
 */
#include "ui/window/window_frame.h"

#include <QtQml/qqml.h>
#include <QMetaProperty>

#include "core/l10n.h"
#include "design/look.h"
#include "model/app_model.h"
#include "ui/window/settings_window.h"

namespace ui {

using namespace Qt::StringLiterals;
using model::SheetKind;
using model::Stage;
using model::UpdateState;

bool updateBlocks(UpdateState update) {
  return update == UpdateState::required || update == UpdateState::osTooOld;
}

MainContent mainContent(UpdateState update, Stage stage) {
  if (updateBlocks(update)) return MainContent::updateRequired;
  return stage == Stage::home ? MainContent::home : MainContent::stage;
}

SheetFrame sheetFrame(SheetKind kind) {
  switch (kind) {
    case SheetKind::details:
      return {QSize(480, 640), false};
    case SheetKind::deviceLimit:
      return {QSize(480, 640), true};
    case SheetKind::update:
      // The second false switches off the window's outline, which SheetFrame otherwise leaves on.
      return {QSize(420, 560), false, false};
    case SheetKind::whatsNew:
      return {QSize(420, 480), false, false};
  }
  // Reached only by a value outside the listed kinds; it yields a sheet of size 0 by 0.
  return {};
}

double sheetRadius(SheetKind kind, design::AppStyle look) {
  const bool signal = look == design::AppStyle::signal;
  if (kind == SheetKind::details) return signal ? 12 : 28;
  // The update sheets draw their own frame with these corners.
  if (kind == SheetKind::update || kind == SheetKind::whatsNew) return signal ? 12 : 20;
  return signal ? 8 : 14;
}

QString contentIdentity(const QString& lang, design::AppStyle look) {
  return lang + u'-' + design::styleText(look);
}

std::optional<core::MacTraits::Style> preferredAppearance(design::AppStyle look,
                                                          const QString& theme) {
  using Style = core::MacTraits::Style;
  if (look == design::AppStyle::signal) return Style::dark;
  if (theme == u"dark"_s) return Style::dark;
  if (theme == u"light"_s) return Style::light;
  return std::nullopt;
}

// ---- FrameBase ----

void FrameBase::setUpdateSource(UpdateSource source) {
  // Passing an empty function returns to the model's state, since updateState tests the source
  // first.
  source_ = std::move(source);
  refresh();
}

UpdateState FrameBase::updateState() const {
  if (source_) return source_();
  // With neither source nor model the state is none, so the frame is not gated.
  return model() ? model()->updateState() : UpdateState::none;
}

// ---- MainFrame ----

MainFrame::MainFrame(QObject* parent) : FrameBase(parent) {}

// Routes pushed before this connection raise no signal here; appeared() covers them.
void MainFrame::connectModel(model::AppModel& model, QObject& scope) {
  // A request, not a value: every new settings route asks for the settings window.
  connect(&model, &model::AppModel::pathChanged, &scope, [this] { routesChanged(); });
}

MainContent MainFrame::content() const {
  return mainContent(updateState(), model() ? model()->stage() : Stage::onboarding);
}

QString MainFrame::contentName() const {
  switch (content()) {
    case MainContent::updateRequired:
      return u"updateRequired"_s;
    case MainContent::home:
      return u"home"_s;
    case MainContent::stage:
      return u"stage"_s;
  }
  return {};
}

int MainFrame::stage() const {
  // QML receives the enumerator's number, so reordering Stage changes what it sees.
  return static_cast<int>(model() ? model()->stage() : Stage::onboarding);
}

QString MainFrame::sheet() const {
  if (!model() || !model()->sheet()) return {};
  return model::rawValue(*model()->sheet());
}

SheetFrame MainFrame::frame() const {
  // No sheet gives the defaults: zero size, no close bar, outline on.
  if (!model() || !model()->sheet()) return {};
  return sheetFrame(*model()->sheet());
}

double MainFrame::sheetRadius(design::AppStyle look) const {
  // The ui:: prefix is needed because the member of the same name hides the free function. With no
  // sheet up, the update sheet's radius answers: 12 for signal, else 20.
  return ui::sheetRadius(model() && model()->sheet() ? *model()->sheet() : SheetKind::update, look);
}

QString MainFrame::identity() const {
  return contentIdentity(core::L10n::shared().lang(), design::Look::shared().style());
}

void MainFrame::closeSheet() {
  // The progress check ignores the sheet's kind, so it holds back closing a details sheet too.
  if (!model() || model()->updateProgress()) return;
  model()->setSheet(std::nullopt);
}

void MainFrame::appeared() { routesChanged(); }

void MainFrame::routesChanged() {
  // Clearing the stack closes nothing: the settings window clears it itself.
  if (model() && !model()->path().isEmpty()) Q_EMIT openSettings();
}

// ---- SettingsFrame ----

SettingsFrame::SettingsFrame(QObject* parent) : FrameBase(parent) {}

void SettingsFrame::connectModel(model::AppModel& model, QObject& scope) {
  // Read before connecting, so an alert already up does not count as a turn.
  alertShown_ = model.alert().has_value();
  // An event: an alert that appears while the update gate is up brings the main window.
  connect(&model, &model::AppModel::alertChanged, &scope, [this] { alertChanged(); });
}

void SettingsFrame::alertChanged() {
  // Only a change from none to present counts: the model re-announces an alert on every
  // assignment.
  const bool shown = model() && model()->alert().has_value();
  const bool turnedOn = shown && !alertShown_;
  // Kept up to date outside the gate as well: an alert raised earlier sends nothing when the gate
  // appears later. Without the gate, SettingsWindow makes the request for alerts.
  alertShown_ = shown;
  if (turnedOn && gated()) Q_EMIT openMain();
}

void registerFrames() {
  constexpr const char* kUri = "Tolvo.Frame";
  // QML creates these objects itself, which works because each constructor's parent argument
  // defaults to null.
  qmlRegisterType<MainFrame>(kUri, 1, 0, "MainFrame");
  qmlRegisterType<SettingsFrame>(kUri, 1, 0, "SettingsFrame");
  qmlRegisterType<SettingsWindow>(kUri, 1, 0, "MacSettings");
}

}  // namespace ui
