// The plan card of the pulse look and the plan row of the signal look, as their views read
// them: the plan's kind, its meters, the gauge and the facts, rebuilt from the model.
#pragma once

#include <optional>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include "design/plan_meters.h"
#include "model/home_model.h"
#include "ui/common/view_model.h"
#include "ui/home/home_plan.h"

namespace ui {

// The pulse card's fair-use gauge: an arc from the top, clockwise, that never shrinks
// below a 1% dot.
struct PlanGauge {
  double arc = 0.01;
  bool warning = false;  // drawn in `warning`, else `ringConnected`
  bool operator==(const PlanGauge&) const = default;
};
[[nodiscard]] PlanGauge planGauge(const std::optional<design::PlanMeters::Meter>& fair);

// Everything the two plan views draw, decided at one moment.
struct PlanFace {
  HomePlan::Kind kind = HomePlan::Kind::loading;
  QString blockedText;
  std::optional<QString> stale;
  QString a11y;
  // While serving:
  QString lead;
  QStringList segments;
  // The end date under the lead of a plan that does not renew; empty otherwise.
  QString endLine;
  std::optional<design::PlanMeters::Meter> fair;
  std::optional<design::PlanMeters::Meter> stealth;
  PlanGauge gauge;
  QString daysValue;
  QString daysLabel;
  QString devicesValue;
  QString devicesLabel;
};
[[nodiscard]] PlanFace planFace(const model::HomeModel& model);

// The face for QML, following the application model (or a fixture's home model), the
// language, and the moment the account data turns stale.
class HomePlanView : public ViewModel {
  Q_OBJECT
  Q_PROPERTY(QString kind READ kind NOTIFY faceChanged)
  Q_PROPERTY(bool serving READ serving NOTIFY faceChanged)
  Q_PROPERTY(QString blockedText READ blockedText NOTIFY faceChanged)
  Q_PROPERTY(QString stale READ stale NOTIFY faceChanged)
  Q_PROPERTY(QString a11y READ a11y NOTIFY faceChanged)
  Q_PROPERTY(QString lead READ lead NOTIFY faceChanged)
  Q_PROPERTY(QStringList segments READ segments NOTIFY faceChanged)
  Q_PROPERTY(QString endLine READ endLine NOTIFY faceChanged)
  Q_PROPERTY(QVariant fair READ fair NOTIFY faceChanged)
  // The fair-use meter sits in the lead column unless it warns; then in its own row.
  Q_PROPERTY(bool fairInLead READ fairInLead NOTIFY faceChanged)
  Q_PROPERTY(bool fairWarns READ fairWarns NOTIFY faceChanged)
  Q_PROPERTY(QVariant stealth READ stealth NOTIFY faceChanged)
  Q_PROPERTY(double gaugeArc READ gaugeArc NOTIFY faceChanged)
  Q_PROPERTY(bool gaugeWarning READ gaugeWarning NOTIFY faceChanged)
  Q_PROPERTY(QString daysValue READ daysValue NOTIFY faceChanged)
  Q_PROPERTY(QString daysLabel READ daysLabel NOTIFY faceChanged)
  Q_PROPERTY(QString devicesValue READ devicesValue NOTIFY faceChanged)
  Q_PROPERTY(QString devicesLabel READ devicesLabel NOTIFY faceChanged)

 public:
  explicit HomePlanView(QObject* parent = nullptr);

  // A fixture's home model, read while no application model is set; it must outlive the
  // view or be replaced first. Nothing watches it: refresh() reads it again.
  void setHomeModel(model::HomeModel* home);

  [[nodiscard]] const PlanFace& face() const { return face_; }
  [[nodiscard]] QString kind() const;
  [[nodiscard]] bool serving() const { return face_.kind == HomePlan::Kind::serving; }
  [[nodiscard]] QString blockedText() const { return face_.blockedText; }
  [[nodiscard]] QString stale() const { return face_.stale.value_or(QString()); }
  [[nodiscard]] QString a11y() const { return face_.a11y; }
  [[nodiscard]] QString lead() const { return face_.lead; }
  [[nodiscard]] QStringList segments() const { return face_.segments; }
  [[nodiscard]] QString endLine() const { return face_.endLine; }
  [[nodiscard]] QVariant fair() const;
  [[nodiscard]] bool fairWarns() const { return face_.fair && face_.fair->warning; }
  [[nodiscard]] bool fairInLead() const { return face_.fair && !face_.fair->warning; }
  [[nodiscard]] QVariant stealth() const;
  [[nodiscard]] double gaugeArc() const { return face_.gauge.arc; }
  [[nodiscard]] bool gaugeWarning() const { return face_.gauge.warning; }
  [[nodiscard]] QString daysValue() const { return face_.daysValue; }
  [[nodiscard]] QString daysLabel() const { return face_.daysLabel; }
  [[nodiscard]] QString devicesValue() const { return face_.devicesValue; }
  [[nodiscard]] QString devicesLabel() const { return face_.devicesLabel; }

  // The card's or row's tap: `HomePlan.tap` on the model as it is now.
  Q_INVOKABLE void tap();

 Q_SIGNALS:
  void faceChanged();

 protected:
  // Builds the face again from the model.
  void update() override;

 private:
  [[nodiscard]] model::HomeModel* home() const;

  model::HomeModel* home_ = nullptr;
  // Fires when the account data turns stale, so the stale line appears without a change.
  QTimer staleTimer_;
  PlanFace face_;
};

}  // namespace ui
