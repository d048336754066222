// The home state as a view reads it: the headline, the sub text and the ring's phase,
// rebuilt from the model whenever what it reads changes.
#pragma once

#include <optional>

#include <QString>

#include "design/enums.h"
#include "model/home_model.h"
#include "ui/common/view_model.h"

namespace ui {

class HomeStatusView : public ViewModel {
  Q_OBJECT
  Q_PROPERTY(QString headline READ headline NOTIFY stateChanged)
  Q_PROPERTY(QString sub READ sub NOTIFY stateChanged)
  Q_PROPERTY(bool hasSub READ hasSub NOTIFY stateChanged)
  Q_PROPERTY(design::HomeMarkPhase phase READ phase NOTIFY stateChanged)
  // A normal-server try during a stealth connection reads as reasserting.
  Q_PROPERTY(model::Conn conn READ conn NOTIFY stateChanged)
  Q_PROPERTY(bool paused READ paused NOTIFY stateChanged)
  Q_PROPERTY(bool hasProblem READ hasProblem NOTIFY stateChanged)
  Q_PROPERTY(QString ringLabel READ ringLabel NOTIFY stateChanged)
  Q_PROPERTY(QString ringValue READ ringValue NOTIFY stateChanged)
  // The header as one element: the headline, then the sub text.
  Q_PROPERTY(QString heading READ heading NOTIFY stateChanged)
  // The headline and the problem's title, as spoken.
  Q_PROPERTY(QString announcement READ announcement NOTIFY stateChanged)

 public:
  explicit HomeStatusView(QObject* parent = nullptr);

  // A fixture's home model, read while no application model is set; it must outlive the
  // view or be replaced first. Nothing watches it: refresh() reads it again.
  void setHomeModel(model::HomeModel* home);

  [[nodiscard]] QString headline() const { return headline_; }
  [[nodiscard]] QString sub() const { return sub_.value_or(QString()); }
  [[nodiscard]] bool hasSub() const { return sub_.has_value(); }
  [[nodiscard]] design::HomeMarkPhase phase() const { return phase_; }
  [[nodiscard]] const model::Conn& conn() const { return conn_; }
  [[nodiscard]] bool paused() const { return paused_; }
  [[nodiscard]] bool hasProblem() const { return hasProblem_; }
  [[nodiscard]] const QString& ringLabel() const { return ringLabel_; }
  [[nodiscard]] const QString& ringValue() const { return ringValue_; }
  [[nodiscard]] const QString& announcement() const { return announcement_; }
  [[nodiscard]] const QString& heading() const { return heading_; }

 Q_SIGNALS:
  void stateChanged();

 protected:
  void update() override;

 private:
  model::HomeModel* home_ = nullptr;
  QString headline_;
  std::optional<QString> sub_;
  design::HomeMarkPhase phase_ = design::HomeMarkPhase::off;
  model::Conn conn_;
  bool paused_ = false;
  bool hasProblem_ = false;
  QString ringLabel_;
  QString ringValue_;
  QString announcement_;
  QString heading_;
};

}  // namespace ui
