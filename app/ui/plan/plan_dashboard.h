// The plan and usage dashboard's decisions: its usage loading and view state, the shown days
// and the picked one, and what the banner, the plan card, the no-plan card and the two tiles
// say, from the entitlement.
#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include "core/entitlement.h"
#include "core/usage_report.h"
#include "design/enums.h"
#include "design/plan_meters.h"
#include "model/app_model.h"
#include "model/plan_model.h"
#include "ui/common/view_model.h"
#include "ui/plan/usage_chart.h"

namespace ui {

// The day a usage report names by its text, as local midnight of that day in the
// Gregorian calendar; none unless the text is "yyyy-MM-dd" of a real day.
[[nodiscard]] std::optional<QDateTime> usageDate(const QString& day);

// The dashboard shows at most this many days: the report's most recent ones.
inline constexpr qsizetype kShownDays = 14;

// The report's last 14 days in the report's order (the last is the most recent); all of
// them when there are fewer; none without a report.
[[nodiscard]] QList<core::UsageReport::Day> shownDays(
    const std::optional<core::UsageReport>& report);

// The view state that loading writes.
struct UsageState {
  std::optional<core::UsageReport> report;  // the last report that loaded
  bool loaded = false;                      // a load has finished, well or not
  bool failed = false;                      // the last load failed while no report is held
  std::optional<QString> picked;            // the `day` of the picked day
  bool operator==(const UsageState&) const = default;
};

// The state after one load ended with `outcome`: a report replaces the one held; a
// failure keeps it and counts as failed only without one. Either way the picked day
// stays while it is still shown, else becomes the last shown day, or none.
[[nodiscard]] UsageState afterLoad(UsageState state, const model::PlanModel::UsageOutcome& outcome);

// The plan card.
struct PlanCardFace {
  QString name;    // Persian in "fa" when the plan has a Persian name
  QString status;  // the entitlement's, for the pill
  // While the plan serves: the plan line and the meters.
  bool serving = false;
  design::PlanMeters::PlanLine line;
  QString lineA11y;
  std::optional<design::PlanMeters::Meter> fair;
  std::optional<design::PlanMeters::Meter> stealth;
  QString period;                 // renews or ends on, with the year
  std::optional<QString> resets;  // when the meters reset before the period ends
};

// The days tile and the devices tile.
struct TilesFace {
  QString days;         // the plural of "unit.days"
  QString daysCaption;  // the period's end without the year
  QList<bool> marks;    // one per slot mark, left to right: whether it stands for a used slot
  QString devices;      // "{used}/{limit}"
  QString devicesFree;  // the plural of the free slots
  QString devicesA11y;
};

// Everything the page shows above the usage section.
struct DashboardFace {
  bool onHold = false;  // the danger banner
  // With a plan, the card and the tiles; without, the no-plan card.
  std::optional<PlanCardFace> plan;
  TilesFace tiles;
  // The no-plan card's pill: the status of an entitlement whose status is not "none".
  std::optional<QString> noPlanStatus;
};

// The page as the entitlement stands at `now`, in the current language `lang`, for the
// kind in force and the stealth setting.
[[nodiscard]] DashboardFace dashboardFace(const std::optional<core::Entitlement>& entitlement,
                                          const QString& kind, bool stealthOn, const QDateTime& now,
                                          const QString& lang);

// `PlanDashboard`'s state over the model. Its view state lives as long as the view; each
// showing loads the usage again. UI thread.
class PlanDashboardScreen : public ViewModel {
  Q_OBJECT
  Q_PROPERTY(bool onHold READ onHold NOTIFY faceChanged)
  Q_PROPERTY(bool hasPlan READ hasPlan NOTIFY faceChanged)
  // The no-plan card's pill status; empty for no pill.
  Q_PROPERTY(QString noPlanStatus READ noPlanStatus NOTIFY faceChanged)
  Q_PROPERTY(QString planName READ planName NOTIFY faceChanged)
  Q_PROPERTY(QString status READ status NOTIFY faceChanged)
  Q_PROPERTY(bool serving READ serving NOTIFY faceChanged)
  Q_PROPERTY(QString lead READ lead NOTIFY faceChanged)
  Q_PROPERTY(QStringList segments READ segments NOTIFY faceChanged)
  Q_PROPERTY(QString lineA11y READ lineA11y NOTIFY faceChanged)
  // Meters as the plan views take them; null for none.
  Q_PROPERTY(QVariant fair READ fair NOTIFY faceChanged)
  Q_PROPERTY(QVariant stealth READ stealth NOTIFY faceChanged)
  Q_PROPERTY(QString period READ period NOTIFY faceChanged)
  // Empty for no reset line.
  Q_PROPERTY(QString resets READ resets NOTIFY faceChanged)
  Q_PROPERTY(QString daysLeft READ daysLeft NOTIFY faceChanged)
  Q_PROPERTY(QString daysCaption READ daysCaption NOTIFY faceChanged)
  // [bool], one per slot mark, left to right.
  Q_PROPERTY(QVariantList slotMarks READ slotMarks NOTIFY faceChanged)
  Q_PROPERTY(QString devices READ devices NOTIFY faceChanged)
  Q_PROPERTY(QString devicesFree READ devicesFree NOTIFY faceChanged)
  Q_PROPERTY(QString devicesA11y READ devicesA11y NOTIFY faceChanged)
  Q_PROPERTY(bool loaded READ loaded NOTIFY usageChanged)
  Q_PROPERTY(bool failed READ failed NOTIFY usageChanged)
  Q_PROPERTY(bool table READ table WRITE setTable NOTIFY usageChanged)
  // The usage section: the report has days to show.
  Q_PROPERTY(bool hasDays READ hasDays NOTIFY usageChanged)
  // {bars: [{day, x, width, normal, stealth, picked, normalA11y, normalValue, stealthA11y,
  // stealthValue}], average, averageText, axis: [{text, today, at, anchor}], legend}
  Q_PROPERTY(QVariantMap chart READ chart NOTIFY usageChanged)
  // {date, total, traffic, a11y, previous, next}
  Q_PROPERTY(QVariantMap stepper READ stepper NOTIFY usageChanged)
  // [{day, date, total}], newest first
  Q_PROPERTY(QVariantList dayRows READ dayRows NOTIFY usageChanged)
  // {total, rows: [{id, name, thisDevice, bytes, count}], readouts: [{label, value}]}
  Q_PROPERTY(QVariantMap deviceCard READ deviceCard NOTIFY usageChanged)

 public:
  explicit PlanDashboardScreen(QObject* parent = nullptr) : ViewModel(parent) {}

  [[nodiscard]] const DashboardFace& face() const { return face_; }
  [[nodiscard]] bool onHold() const { return face_.onHold; }
  [[nodiscard]] bool hasPlan() const { return face_.plan.has_value(); }
  [[nodiscard]] QString noPlanStatus() const { return face_.noPlanStatus.value_or(QString()); }
  [[nodiscard]] QString planName() const { return face_.plan ? face_.plan->name : QString(); }
  [[nodiscard]] QString status() const { return face_.plan ? face_.plan->status : QString(); }
  [[nodiscard]] bool serving() const { return face_.plan && face_.plan->serving; }
  [[nodiscard]] QString lead() const { return face_.plan ? face_.plan->line.lead : QString(); }
  [[nodiscard]] QStringList segments() const {
    return face_.plan ? face_.plan->line.segments : QStringList();
  }
  [[nodiscard]] QString lineA11y() const { return face_.plan ? face_.plan->lineA11y : QString(); }
  [[nodiscard]] QVariant fair() const;
  [[nodiscard]] QVariant stealth() const;
  [[nodiscard]] QString period() const { return face_.plan ? face_.plan->period : QString(); }
  [[nodiscard]] QString resets() const {
    return face_.plan ? face_.plan->resets.value_or(QString()) : QString();
  }
  [[nodiscard]] QString daysLeft() const { return face_.tiles.days; }
  [[nodiscard]] QString daysCaption() const { return face_.tiles.daysCaption; }
  [[nodiscard]] QVariantList slotMarks() const;
  [[nodiscard]] QString devices() const { return face_.tiles.devices; }
  [[nodiscard]] QString devicesFree() const { return face_.tiles.devicesFree; }
  [[nodiscard]] QString devicesA11y() const { return face_.tiles.devicesA11y; }

  [[nodiscard]] const UsageState& usage() const { return usage_; }
  [[nodiscard]] const std::optional<core::UsageReport>& report() const { return usage_.report; }
  [[nodiscard]] bool loaded() const { return usage_.loaded; }
  [[nodiscard]] bool failed() const { return usage_.failed; }
  [[nodiscard]] const std::optional<QString>& picked() const { return usage_.picked; }
  // The days shown, derived afresh from the report.
  [[nodiscard]] QList<core::UsageReport::Day> days() const { return shownDays(usage_.report); }
  [[nodiscard]] bool table() const { return table_; }
  void setTable(bool table);
  // Puts the usage state as a load would leave it, for a picture of the page.
  void show(UsageState state);
  // A present day only: the end of a selection, which names none, keeps the day.
  void setPicked(const std::optional<QString>& day);
  [[nodiscard]] bool hasDays() const { return usage_.report && !usage_.report->days.isEmpty(); }
  [[nodiscard]] QDate today() const;
  [[nodiscard]] QVariantMap chart() const;
  [[nodiscard]] QVariantMap stepper() const;
  [[nodiscard]] QVariantList dayRows() const;
  [[nodiscard]] QVariantMap deviceCard() const;

  // The view switch: the table in place of the chart, or back.
  Q_INVOKABLE void toggleTable() { setTable(!table_); }
  // The stepper: -1 the day before the picked one, +1 the day after; nothing past the ends.
  Q_INVOKABLE void step(int by);
  // A pointer at `x` across the plot `width` wide picks the day under it.
  Q_INVOKABLE void pickAt(double x, double width);
  // The top of the average's label over a plot of that size, clear of the bars.
  Q_INVOKABLE [[nodiscard]] double averageLabelTop(double labelWidth, double labelHeight,
                                                   double plotWidth, double plotHeight) const;
  // Colours by look, as {token, opacity}.
  Q_INVOKABLE [[nodiscard]] static QVariantMap barTone(design::AppStyle look, bool picked,
                                                       bool stealth);
  Q_INVOKABLE [[nodiscard]] static QVariantMap deviceTone(design::AppStyle look, int index);
  // The device bar's segment widths in a bar `width` wide.
  Q_INVOKABLE [[nodiscard]] QVariantList deviceBarWidths(double width) const;

  // Refreshes the entitlement when it is not fresh, then asks the service for the usage
  // report; runs on every showing and on the refresh action. Runs may overlap; each writes
  // its own outcome when it ends, and nothing once the screen has gone.
  Q_INVOKABLE void load();
  // The devices tile: the device list goes on top of the settings navigation.
  Q_INVOKABLE void openDevices();

 Q_SIGNALS:
  void faceChanged();
  void usageChanged();

 private:
  static QCoro::Task<> run(QPointer<PlanDashboardScreen> self);
  [[nodiscard]] model::PlanModel* port() const;
  void finish(const model::PlanModel::UsageOutcome& outcome);

 protected:
  // Builds the face again from the model.
  void update() override;

 private:
  DashboardFace face_;
  UsageState usage_;
  bool table_ = false;
};

}  // namespace ui
