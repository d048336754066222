// What the menu-bar panel decides: which view it shows, what the start view and the plan
// block say, and where each of its actions takes the user (the main window for a sheet or an
// alert, the settings window for the server-type request). The panel's QML binds to it.
#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include "design/plan_meters.h"
#include "model/values.h"
#include "ui/common/commands.h"
#include "ui/common/view_model.h"
#include "ui/status/home_banner.h"
#include "ui/status/home_status_view.h"

namespace ui {

class PanelController : public ViewModel {
  Q_OBJECT
  Q_PROPERTY(ui::PanelController::Content content READ content NOTIFY changed)
  Q_PROPERTY(QString startTitle READ startTitle NOTIFY changed)
  Q_PROPERTY(QString startButton READ startButton NOTIFY changed)
  Q_PROPERTY(ui::PanelController::PlanBlock planBlock READ planBlock NOTIFY changed)
  // The server-type row (accounts with "auto") or the stealth switch.
  Q_PROPERTY(bool autoOn READ autoOn NOTIFY changed)
  Q_PROPERTY(bool stealthOn READ stealthOn NOTIFY changed)
  Q_PROPERTY(QString serverTypeValue READ serverTypeValue NOTIFY changed)
  // The first line of the stealth meter, empty for none, and whether it warns.
  Q_PROPERTY(QString meterLine READ meterLine NOTIFY changed)
  Q_PROPERTY(bool meterWarning READ meterWarning NOTIFY changed)
  // The plan line: its lead and its segments, and the line spoken.
  Q_PROPERTY(QString planLead READ planLead NOTIFY changed)
  Q_PROPERTY(QStringList planSegments READ planSegments NOTIFY changed)
  Q_PROPERTY(QString planA11y READ planA11y NOTIFY changed)
  // The home state the status block shows.
  Q_PROPERTY(ui::HomeStatusView* status READ status CONSTANT)
  // The problem banner: the home state's problem, else the server-type notice.
  Q_PROPERTY(ui::HomeNoticeCard* problem READ problem CONSTANT)

 public:
  enum class Content { updateRequired, osTooOld, start, home };
  Q_ENUM(Content)
  // What the plan block shows.
  enum class PlanBlock { none, line, loading, failedLink, onHold, ended };
  Q_ENUM(PlanBlock)

  // The gate's fixed height.
  static constexpr int kGateHeight = 520;
  static constexpr int kWidth = 300;

  explicit PanelController(QObject* parent = nullptr);

  // Where the panel's actions that leave it go; the shared commands unless told.
  void setCommands(Commands* commands) { commands_ = commands; }

  [[nodiscard]] static Content contentFor(model::UpdateState update, model::Stage stage);
  // The start view's title key (empty for none) and button key, by stage.
  [[nodiscard]] static QString startTitleKey(model::Stage stage);
  [[nodiscard]] static QString startButtonKey(model::Stage stage);
  [[nodiscard]] static PlanBlock planBlockFor(const model::PlanCard& card, bool hasEntitlement);

  [[nodiscard]] Content content() const;
  [[nodiscard]] QString startTitle() const;
  [[nodiscard]] QString startButton() const;
  [[nodiscard]] PlanBlock planBlock() const;
  [[nodiscard]] bool autoOn() const;
  [[nodiscard]] bool stealthOn() const;
  [[nodiscard]] QString serverTypeValue() const;
  [[nodiscard]] QString meterLine() const;
  [[nodiscard]] bool meterWarning() const;
  [[nodiscard]] QString planLead() const;
  [[nodiscard]] QStringList planSegments() const;
  [[nodiscard]] QString planA11y() const;
  [[nodiscard]] HomeStatusView* status() { return &status_; }
  [[nodiscard]] HomeNoticeCard* problem() { return &problem_; }

  // Runs `action` on the model, then takes the user to the main window when it raised a
  // sheet or an alert, or to the settings window when it turned the server-type request on.
  void run(const std::function<void()>& action);

  Q_INVOKABLE void openMain();
  Q_INVOKABLE void openSettingsPage();
  // The menu's settings row: the main window while a sheet or an alert waits there.
  Q_INVOKABLE void settingsRow();
  // The server-type row: always the settings window, at the server-type choice.
  Q_INVOKABLE void serverTypeRow();
  Q_INVOKABLE void quit();
  // The ring.
  Q_INVOKABLE void toggle();
  // The stealth switch of accounts without the automatic server type.
  Q_INVOKABLE void setStealth(bool on);
  // A location of the list; the fastest without one.
  void pick(std::optional<core::RowKey> row);
  // The plan block's link after a failed fetch: fetches the entitlement afresh.
  Q_INVOKABLE void retryPlan();
  // A button of the problem banner, its close button included.
  Q_INVOKABLE void runProblem(ui::HomeNoticeCard::Action action);

 Q_SIGNALS:
  void changed();

 protected:
  // The model's sheet and alert are heard from now on, not their values at this moment.
  void connectModel(model::AppModel& model, QObject& scope) override;

 private:
  // A new home status is spoken here while the main window, which would speak it, is not
  // in view.
  void statusChanged();
  // The stealth meter the row or the switch shows: with the setting under "auto", with
  // the switch otherwise.
  [[nodiscard]] std::optional<design::PlanMeters::Meter> meter() const;
  void sheetChanged();
  void alertChanged();

  [[nodiscard]] Commands& commands() const { return commands_ ? *commands_ : Commands::shared(); }

  QPointer<Commands> commands_;
  std::optional<QUuid> alertId_;
  HomeStatusView status_;
  HomeNoticeCard problem_;
  QString announcement_;
};

// Registers PanelController and the types of the panel's views for QML under
// "Tolvo.Panel"; once per process.
void registerPanel();

}  // namespace ui
