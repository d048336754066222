// The sign-out sheet's state: the option to remove this device too, and the sign-out that
// closes the sheet when it has finished.
#pragma once

#include <QCoroTask>
#include <QObject>

#include "model/app_model.h"
#include "model/settings_model.h"
#include "ui/common/view_model.h"

namespace ui {

// One presentation of the sheet ("SignOutFlow" in QML): both flags start false. Once the
// sign-out has begun it stays busy, and it runs to its end even when the sheet goes first.
// UI thread.
class SignOutFlow : public PortedViewModel<model::SettingsModel> {
  Q_OBJECT
  Q_PROPERTY(bool alsoRemove READ alsoRemove NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)

 public:
  explicit SignOutFlow(QObject* parent = nullptr) : PortedViewModel(parent) {}

  [[nodiscard]] bool alsoRemove() const { return alsoRemove_; }
  [[nodiscard]] bool busy() const { return busy_; }

  // The option's row.
  Q_INVOKABLE void flip();
  // Signs out with the option as it stands now; a second press does nothing.
  Q_INVOKABLE void signOut();
  // Cancel or Escape: the sheet closes; a sign-out under way goes on.
  Q_INVOKABLE void cancel();

 Q_SIGNALS:
  void changed();
  // The sheet should close.
  void dismissed();

 private:
  static QCoro::Task<> run(QPointer<SignOutFlow> self, model::SettingsModel* port, bool alsoRemove);

  bool alsoRemove_ = false;
  bool busy_ = false;
};

}  // namespace ui
