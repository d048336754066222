// The sidebar footer's state over the application model: the server-type row or the stealth
// switch, the line under it, the explanation of stealth servers, and what the two controls do.
#pragma once

#include <QObject>
#include <QString>

#include "ui/common/view_model.h"

namespace ui {

// Redrawn from the model on every change of what it reads; it keeps nothing of its own.
class SidebarFooterState : public ViewModel {
  Q_OBJECT
  // The account is offered the automatic server type: the row, not the switch.
  Q_PROPERTY(bool autoOn READ autoOn NOTIFY changed)
  Q_PROPERTY(QString serverTypeText READ serverTypeText NOTIFY changed)
  Q_PROPERTY(bool stealthOn READ stealthOn NOTIFY changed)
  Q_PROPERTY(qint64 allowance READ allowance NOTIFY changed)
  // The stealth block's tooltip and the switch's spoken hint.
  Q_PROPERTY(QString stealthBody READ stealthBody NOTIFY changed)
  Q_PROPERTY(QString lineText READ lineText NOTIFY changed)
  Q_PROPERTY(bool lineWarning READ lineWarning NOTIFY changed)
  Q_PROPERTY(bool lineShown READ lineShown NOTIFY changed)

 public:
  explicit SidebarFooterState(QObject* parent = nullptr);

  [[nodiscard]] bool autoOn() const;
  [[nodiscard]] QString serverTypeText() const;
  [[nodiscard]] bool stealthOn() const;
  [[nodiscard]] qint64 allowance() const;
  [[nodiscard]] QString stealthBody() const;
  [[nodiscard]] QString lineText() const;
  [[nodiscard]] bool lineWarning() const;
  [[nodiscard]] bool lineShown() const;

  // The switch flipped to `on`: the model moves to the kind that follows.
  Q_INVOKABLE void flip(bool on);
  // The server-type row: the settings are asked for the server-type choice, then opened.
  Q_INVOKABLE void openServerType();

 Q_SIGNALS:
  void changed();
  // The settings window should open.
  void openSettingsRequested();
};

}  // namespace ui
