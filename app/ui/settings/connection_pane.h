// The settings window's connection pane: which switch rows show and which closes the card,
// the server-type value, the notes, the protocol options, and what each control writes.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include "model/app_model.h"
#include "ui/common/view_model.h"

namespace ui {

enum class ConnectionRow { serverType, stealth, killSwitch, onDemand, directSites };

struct ShownRow {
  ConnectionRow row = ConnectionRow::killSwitch;
  bool last = false;
  bool operator==(const ShownRow&) const = default;
};

// The switch card's rows in order. The direct route is offered only when the service
// reports the country "IR" exactly.
[[nodiscard]] QList<ShownRow> connectionRows(bool autoOn, QStringView clientCountry);

// One protocol the user may prefer: the stored id and the suffix of its text keys.
struct ProtocolOption {
  QString id;
  QString suffix;
};
[[nodiscard]] const QList<ProtocolOption>& protocolOptions();

// The pane over the model ("ConnectionPaneState" in QML). It holds nothing of its own and
// follows the model and the language. UI thread.
class ConnectionPane : public ViewModel {
  Q_OBJECT
  Q_PROPERTY(bool showsServerType READ showsServerType NOTIFY changed)
  Q_PROPERTY(bool showsStealth READ showsStealth NOTIFY changed)
  Q_PROPERTY(bool showsOnDemand READ showsOnDemand NOTIFY changed)
  Q_PROPERTY(bool showsDirectSites READ showsDirectSites NOTIFY changed)
  Q_PROPERTY(bool killSwitchLast READ killSwitchLast NOTIFY changed)
  Q_PROPERTY(bool onDemandLast READ onDemandLast NOTIFY changed)
  Q_PROPERTY(QString serverTypeValue READ serverTypeValue NOTIFY changed)
  Q_PROPERTY(QString stealthNote READ stealthNote NOTIFY changed)
  Q_PROPERTY(QString directSitesNote READ directSitesNote NOTIFY changed)
  // [{id, title, body, selected}] in display order.
  Q_PROPERTY(QVariantList protocols READ protocols NOTIFY changed)

 public:
  explicit ConnectionPane(QObject* parent = nullptr) : ViewModel(parent) {}

  [[nodiscard]] QList<ShownRow> rows() const;
  [[nodiscard]] bool showsServerType() const { return shows(ConnectionRow::serverType); }
  [[nodiscard]] bool showsStealth() const { return shows(ConnectionRow::stealth); }
  [[nodiscard]] bool showsOnDemand() const { return shows(ConnectionRow::onDemand); }
  [[nodiscard]] bool showsDirectSites() const { return shows(ConnectionRow::directSites); }
  [[nodiscard]] bool killSwitchLast() const { return isLast(ConnectionRow::killSwitch); }
  [[nodiscard]] bool onDemandLast() const { return isLast(ConnectionRow::onDemand); }
  [[nodiscard]] QString serverTypeValue() const;
  [[nodiscard]] QString stealthNote() const;
  [[nodiscard]] QString directSitesNote() const;
  [[nodiscard]] QVariantList protocols() const;

  // The stealth switch: the kind in force before the write is handed to the connection
  // logic, so that a running tunnel follows the change.
  Q_INVOKABLE void setStealth(bool on);
  // The server-type row: asks the settings window for the server-type screen.
  Q_INVOKABLE void openServerType();
  // A protocol option; assigned even when it is the current one.
  Q_INVOKABLE void chooseProtocol(const QString& id);

 Q_SIGNALS:
  void changed();

 private:
  [[nodiscard]] bool shows(ConnectionRow row) const;
  [[nodiscard]] bool isLast(ConnectionRow row) const;
};

}  // namespace ui
