// The settings list: its rows, values and footers as the model has them, the app section's
// form, and what each row does.
#pragma once

#include <optional>

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include "design/enums.h"
#include "model/app_model.h"
#include "model/settings_model.h"
#include "ui/common/view_model.h"

namespace model {
class AppModel;
}

namespace ui {

// One row of a settings card.
struct SettingsListRow {
  enum class Kind {
    link,    // pushes `route`
    toggle,  // a switch showing `on`
    button,  // an action of its own (server type, support)
  };
  QString id;  // names the row for toggle() and activate()
  Kind kind = Kind::link;
  QString icon;
  QString title;
  std::optional<QString> subtitle;
  std::optional<QString> value;
  bool valueNumeric = false;
  bool on = false;
  // The switch's spoken hint; none for none.
  std::optional<QString> hint;
  std::optional<model::Route> route;
  bool last = false;
  bool operator==(const SettingsListRow&) const = default;
};

struct SettingsListSection {
  QString title;
  QList<SettingsListRow> rows;
  std::optional<QString> footer;
  bool operator==(const SettingsListSection&) const = default;
};

// The app section's three values.
struct SettingsAppValues {
  QString language;
  QString style;
  QString theme;
  // The theme cannot be picked under the signal look.
  bool themeLocked = false;
  bool operator==(const SettingsAppValues&) const = default;
};

// The connection, advanced, account and support sections, in this order, in the current
// language.
[[nodiscard]] QList<SettingsListSection> settingsSections(const model::SettingsModel& model);
[[nodiscard]] SettingsAppValues settingsAppValues(const model::SettingsModel& model,
                                                  design::AppStyle look);
// Tiles up to `xLarge`, rows from the next size up.
[[nodiscard]] bool settingsAppTiles(design::TypeSize size);

// The stealth switch written by the user: the kind in force is noted first, so that the
// model can move a running tunnel to the kind that follows.
void writeStealth(model::SettingsModel& model, bool on);
// A toggle row's switch turned to `on`; an unknown id changes nothing.
void toggleSetting(model::SettingsModel& model, QStringView id, bool on);
// A link or button row activated: a link pushes its route, the server-type row asks for
// its screen, the support row opens the support mail.
void activateSetting(model::SettingsModel& model, QStringView id);

// The settings list over the model ("SettingsList" in QML). It follows the model, the
// language and the look; it keeps nothing of its own. UI thread.
class SettingsList : public PortedViewModel<model::SettingsModel> {
  Q_OBJECT
  // [{title, footer (undefined for none), rows: [{id, kind, icon, title, subtitle, value,
  // valueNumeric, on, hint, last}]}]; absent texts are undefined.
  Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
  Q_PROPERTY(QString languageValue READ languageValue NOTIFY changed)
  Q_PROPERTY(QString styleValue READ styleValue NOTIFY changed)
  Q_PROPERTY(QString themeValue READ themeValue NOTIFY changed)
  Q_PROPERTY(bool themeLocked READ themeLocked NOTIFY changed)
  // The server-type screen stands over the list.
  Q_PROPERTY(bool serverTypeShown READ serverTypeShown NOTIFY changed)

 public:
  explicit SettingsList(QObject* parent = nullptr) : PortedViewModel(parent) {}

  [[nodiscard]] QVariantList sections() const;
  [[nodiscard]] SettingsAppValues appValues() const;
  [[nodiscard]] QString languageValue() const { return appValues().language; }
  [[nodiscard]] QString styleValue() const { return appValues().style; }
  [[nodiscard]] QString themeValue() const { return appValues().theme; }
  [[nodiscard]] bool themeLocked() const { return appValues().themeLocked; }
  [[nodiscard]] bool serverTypeShown() const;

  Q_INVOKABLE [[nodiscard]] static bool appTiles(design::TypeSize size) {
    return settingsAppTiles(size);
  }
  Q_INVOKABLE void toggle(const QString& id, bool on);
  Q_INVOKABLE void activate(const QString& id);
  // Pushes `route` ("language", "style", "theme", ...), as the app section's tiles do.
  Q_INVOKABLE void push(const QString& route);
  // Back from the server-type screen.
  Q_INVOKABLE void back();

 Q_SIGNALS:
  void changed();

 private:
};

}  // namespace ui
