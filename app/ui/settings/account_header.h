// The settings list's account header: who is signed in, the plan with its status, usage and
// facts, or the short no-plan message; everything read from the model as it stands.
#pragma once

#include <optional>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "design/enums.h"
#include "design/plan_meters.h"
#include "model/app_model.h"
#include "model/settings_model.h"
#include "ui/common/view_model.h"

namespace ui {

// A fact under the plan: a label over its value.
struct HeaderFact {
  QString label;
  QString value;
  bool operator==(const HeaderFact&) const = default;
};

struct AccountHeaderFace {
  // The e-mail's first character as a reader sees it, upper-cased; "?" without a user.
  QString initial;
  // The e-mail kept left to right in any language; empty inside the marks without a user.
  QString email;
  QString planName;
  // The pill's status word; none without a plan.
  std::optional<QString> pill;
  // An entitlement with a plan: usage, facts and the dashboard link. Otherwise the
  // no-plan message and its link.
  bool planState = false;
  bool serving = false;
  // While serving:
  QString lead;
  QStringList segments;
  std::optional<design::PlanMeters::Meter> fair;
  std::optional<design::PlanMeters::Meter> stealth;
  // While not serving: why.
  QString notServing;
  QList<HeaderFact> facts;
  QString noPlan;
  QString link;
  bool operator==(const AccountHeaderFace&) const = default;
};

// The header from the model, in the current language and at the model's clock.
[[nodiscard]] AccountHeaderFace accountHeader(const model::SettingsModel& model);
// The first user-perceived character of `text`, upper-cased.
[[nodiscard]] QString initialOf(const QString& text);
// The facts stand in a column at the accessibility sizes, else in a row.
[[nodiscard]] bool headerFactsColumn(design::TypeSize size);

// The header over the model ("SettingsHeader" in QML), following the model and the language.
class SettingsHeader : public PortedViewModel<model::SettingsModel> {
  Q_OBJECT
  Q_PROPERTY(QString initial READ initial NOTIFY changed)
  Q_PROPERTY(QString email READ email NOTIFY changed)
  Q_PROPERTY(QString planName READ planName NOTIFY changed)
  // The status word, or empty for no pill.
  Q_PROPERTY(QString pill READ pill NOTIFY changed)
  Q_PROPERTY(bool planState READ planState NOTIFY changed)
  Q_PROPERTY(bool serving READ serving NOTIFY changed)
  Q_PROPERTY(QString lead READ lead NOTIFY changed)
  Q_PROPERTY(QStringList segments READ segments NOTIFY changed)
  // A meter as PlanMeterView takes it, or undefined for none.
  Q_PROPERTY(QVariant fair READ fair NOTIFY changed)
  Q_PROPERTY(QVariant stealth READ stealth NOTIFY changed)
  Q_PROPERTY(QString notServing READ notServing NOTIFY changed)
  // [{label, value}]
  Q_PROPERTY(QVariantList facts READ facts NOTIFY changed)
  Q_PROPERTY(QString noPlan READ noPlan NOTIFY changed)
  Q_PROPERTY(QString link READ link NOTIFY changed)

 public:
  explicit SettingsHeader(QObject* parent = nullptr) : PortedViewModel(parent) {}

  [[nodiscard]] const AccountHeaderFace& face() const { return face_; }
  [[nodiscard]] QString initial() const { return face_.initial; }
  [[nodiscard]] QString email() const { return face_.email; }
  [[nodiscard]] QString planName() const { return face_.planName; }
  [[nodiscard]] QString pill() const { return face_.pill.value_or(QString()); }
  [[nodiscard]] bool planState() const { return face_.planState; }
  [[nodiscard]] bool serving() const { return face_.serving; }
  [[nodiscard]] QString lead() const { return face_.lead; }
  [[nodiscard]] QStringList segments() const { return face_.segments; }
  [[nodiscard]] QVariant fair() const;
  [[nodiscard]] QVariant stealth() const;
  [[nodiscard]] QString notServing() const { return face_.notServing; }
  [[nodiscard]] QVariantList facts() const;
  [[nodiscard]] QString noPlan() const { return face_.noPlan; }
  [[nodiscard]] QString link() const { return face_.link; }

  Q_INVOKABLE [[nodiscard]] static bool factsColumn(design::TypeSize size) {
    return headerFactsColumn(size);
  }
  // The link: the plan and usage dashboard.
  Q_INVOKABLE void openPlan();

 Q_SIGNALS:
  void changed();

 protected:
  void update() override;

 private:
  AccountHeaderFace face_;
};

}  // namespace ui
