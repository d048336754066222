// The settings window's decisions: its seven panes, the pane and page that the model's route
// stack and server-type request show, the header's title and back button, keyboard paging of
// the pane list, and when the window asks for the main window.
#pragma once

#include <optional>

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include "core/account.h"
#include "model/app_model.h"
#include "model/values.h"
#include "ui/common/view_model.h"

namespace ui {

// The panes in list order. A pane's raw value is its case name.
enum class MacPane { general, connection, plan, devices, shield, account, about };

[[nodiscard]] QString rawValue(MacPane pane);
// The pane named by `raw` exactly; none for any other text.
[[nodiscard]] std::optional<MacPane> macPaneFrom(QStringView raw);
// All seven, in list order.
[[nodiscard]] const QList<MacPane>& allPanes();
[[nodiscard]] QString titleKey(MacPane pane);
// The pane's symbol name.
[[nodiscard]] QString paneIcon(MacPane pane);

// The route's name as the model's enumeration spells it ("deviceCode").
[[nodiscard]] QString rawValue(model::Route route);
// The pane a route selects.
[[nodiscard]] MacPane routePane(model::Route route);
// Whether the route is pushed as a page on top of its pane (six routes are).
[[nodiscard]] bool isPage(model::Route route);
// The header title of a page: the password page offers a change only to a user known to
// have a password. Any route that is not one of the other five pages answers
// "settings.deleteAccount".
[[nodiscard]] QString pageTitle(model::Route route, const std::optional<core::User>& user);

// What the window is shown from: the model's values and the pane last chosen.
struct SettingsInputs {
  model::Stage stage = model::Stage::onboarding;
  QList<model::Route> path;
  bool request = false;  // the model's server-type request
  bool autoOn = false;
  MacPane chosen = MacPane::general;
  std::optional<core::User> user;
};

// What the window shows.
struct SettingsShown {
  // All panes at home; only general and about before it.
  QList<MacPane> panes;
  // The chosen pane while it is listed, else general.
  MacPane pane = MacPane::general;
  // The server-type screen stands in for the connection pane.
  bool serverType = false;
  // The last route, when it is a page of the current pane.
  std::optional<model::Route> page;
  QString titleKey;
  // The header's back button.
  bool back = false;
  bool operator==(const SettingsShown&) const = default;
};
[[nodiscard]] SettingsShown settingsShown(const SettingsInputs& in);

// The window's state after the route stack changed to `path`: an empty stack changes
// nothing; a last route other than `settings` withdraws the server-type request; the
// request, while it stands, chooses the connection pane, else the last route's pane.
struct Followed {
  MacPane chosen = MacPane::general;
  bool request = false;
  bool operator==(const Followed&) const = default;
};
[[nodiscard]] Followed followPath(const QList<model::Route>& path, bool request, MacPane chosen);

// The settings window's state over the model ("MacSettings" in QML). It holds the chosen
// pane, which outlives a rebuild of the window's content; everything else it reads from
// the model. `key` is the window's key state, set by the view. UI thread.
class SettingsWindow : public ViewModel {
  Q_OBJECT
  Q_PROPERTY(bool key READ key WRITE setKey NOTIFY keyChanged)
  // One map per listed pane: "pane" (its raw value), "titleKey", "icon".
  Q_PROPERTY(QVariantList panes READ panes NOTIFY changed)
  Q_PROPERTY(QString pane READ paneName NOTIFY changed)
  Q_PROPERTY(QString chosen READ chosenName NOTIFY changed)
  Q_PROPERTY(bool serverType READ serverType NOTIFY changed)
  // The page's route name; empty while none is shown.
  Q_PROPERTY(QString page READ pageName NOTIFY changed)
  Q_PROPERTY(QString titleKey READ titleKeyText NOTIFY changed)
  Q_PROPERTY(bool back READ back NOTIFY changed)
  // The language and the look: a new identity rebuilds the content, not this object.
  Q_PROPERTY(QString identity READ identity NOTIFY identityChanged)

 public:
  explicit SettingsWindow(QObject* parent = nullptr) : ViewModel(parent) {}

  [[nodiscard]] bool key() const { return key_; }
  void setKey(bool key);

  [[nodiscard]] SettingsShown shown() const;
  [[nodiscard]] MacPane chosenPane() const { return chosen_; }
  [[nodiscard]] QVariantList panes() const;
  [[nodiscard]] QString paneName() const { return rawValue(shown().pane); }
  [[nodiscard]] QString chosenName() const { return rawValue(chosen_); }
  [[nodiscard]] bool serverType() const { return shown().serverType; }
  [[nodiscard]] QString pageName() const;
  [[nodiscard]] QString titleKeyText() const { return shown().titleKey; }
  [[nodiscard]] bool back() const { return shown().back; }
  [[nodiscard]] QString identity() const;

  // The content is on screen for the first time: the route stack and then the request
  // are followed once as they stand.
  Q_INVOKABLE void appeared();
  // A row click or a move of the list: a different pane, or any click while a page or
  // the server-type screen is up, chooses the pane and clears both requests; the current
  // pane with nothing pushed changes nothing.
  Q_INVOKABLE void choose(const QString& pane);
  void choose(MacPane pane);
  // Up and down in the pane list, without wrapping.
  Q_INVOKABLE void moveUp() { move(-1); }
  Q_INVOKABLE void moveDown() { move(+1); }
  // The header's back button: clears the route stack and the server-type request.
  Q_INVOKABLE void goBack();
  // The window closes: the route stack and the request are cleared; the pane stays.
  Q_INVOKABLE void closed();

 Q_SIGNALS:
  void keyChanged();
  void changed();
  void identityChanged();
  // The main window must come forward: it alone presents sheets, alerts and the deleted
  // account's screen.
  void openMain();

 private:
  void move(int step);
  void pathChanged();
  void requestChanged();
  void sheetOrAlertChanged();
  void deletionChanged();
  [[nodiscard]] bool sheetOrAlert() const;

 protected:
  void connectModel(model::AppModel& model, QObject& scope) override;

 private:
  bool key_ = false;
  MacPane chosen_ = MacPane::general;
  // The watched values as last seen, so that only a turn to present counts.
  bool sheetOrAlert_ = false;
  bool deleted_ = false;
};

}  // namespace ui
