#include "mac/status_item.h"

#include <QMetaObject>

#include "core/l10n.h"

namespace mac {

using namespace Qt::StringLiterals;

StatusItem::StatusItem(AppDelegate& delegate, StatusTray& tray, Environment environment,
                       QObject* parent)
    : QObject(parent), delegate_(delegate), tray_(tray), env_(std::move(environment)) {
  model::AppModel& model = delegate_.model();
  connect(&status_, &ui::HomeStatusView::stateChanged, this, &StatusItem::refresh);
  status_.setModel(&model);
  raised_ = model.sheet().has_value() || model.alert().has_value();
  connect(&model, &model::AppModel::sheetChanged, this, &StatusItem::raisedChanged);
  connect(&model, &model::AppModel::alertChanged, this, &StatusItem::raisedChanged);
  connect(&core::L10n::shared(), &core::L10n::langChanged, this, &StatusItem::languageChanged);
  connect(&tray_, &StatusTray::triggered, this, [this] {
    if (env_.togglePanel) {
      env_.togglePanel();
    } else {
      delegate_.showMain();
    }
  });
  setEntries();
  refresh();
}

void StatusItem::launched() {
  if (!tray_.available() && delegate_.hidden()) delegate_.showMain();
}

void StatusItem::refresh() {
  state_ = menuBarState(status_.conn());
  const QColor tint = env_.tint();
  if (state_ != drawnState_ || tint != drawnTint_) {
    tray_.setIcon(tintedIcon(MenuBarImages::of(state_), tint));
    drawnState_ = state_;
    drawnTint_ = tint;
  }
  const QString name = core::L(u"app.name"_s) + u", "_s + status_.headline();
  if (name != name_) {
    name_ = name;
    tray_.setName(name_);
  }
}

void StatusItem::setEntries() {
  // Some hosts never report the primary click: the menu reaches the windows too.
  tray_.setEntries({
      {core::L(u"mac.menu.open"_s), [this] { delegate_.showMain(); }},
      {core::L(u"settings.title"_s), [this] { delegate_.showSettings(); }},
      {core::L(u"mac.menu.quit"_s), [this] { delegate_.quit(); }},
  });
}

void StatusItem::raisedChanged() {
  const model::AppModel& model = delegate_.model();
  const bool raised = model.sheet().has_value() || model.alert().has_value();
  if (raised == raised_) return;
  raised_ = raised;
  // Only the main window presents them: it shows them itself when it is in view, and
  // when it is next shown if another application is in front.
  if (!raised || !delegate_.appActive() || delegate_.mainVisible()) return;
  delegate_.showMain();
}

void StatusItem::languageChanged() {
  if (env_.syncMenuLanguage) env_.syncMenuLanguage();
  setEntries();
  // After everything the change set off, so that no notice text written meanwhile, in
  // either language, stays.
  QMetaObject::invokeMethod(
      this, [this] { delegate_.model().silenceExtension(); }, Qt::QueuedConnection);
}

}  // namespace mac
