// What one location row and the fastest entry of the sidebar show, read from the application
// model: the chosen mark, the favourite, the latency and its pause, the texts a reader hears.
#pragma once

#include <optional>

#include <QObject>
#include <QString>
#include <QVariant>

#include "core/location.h"
#include "core/region_names.h"
#include "ui/common/view_model.h"

namespace ui {

// What the two kinds of row share: the model, the language and the country names.
class SidebarRowWatch : public ViewModel {
  Q_OBJECT

 public:
  explicit SidebarRowWatch(QObject* parent = nullptr);

  // Where country names come from; the platform's unless a test gives its own, which must
  // outlive the row.
  void setRegionNames(const core::RegionNames& names);

 Q_SIGNALS:
  void changed();

 protected:
  [[nodiscard]] model::AppModel* app() const { return model(); }
  [[nodiscard]] const core::RegionNames& names() const { return *names_; }

 private:
  const core::RegionNames* names_ = &core::RegionNames::platform();
};

// One location row, `SidebarLocationState` for views; the row is named by its key.
class SidebarLocationState : public SidebarRowWatch {
  Q_OBJECT
  Q_PROPERTY(QString locationId READ locationId WRITE setLocationId NOTIFY changed)
  Q_PROPERTY(QString locationKind READ locationKind WRITE setLocationKind NOTIFY changed)
  // The key names a listed location; a row without one draws nothing.
  Q_PROPERTY(bool found READ found NOTIFY changed)
  Q_PROPERTY(QString countryCode READ countryCode NOTIFY changed)
  Q_PROPERTY(QString city READ city NOTIFY changed)
  Q_PROPERTY(QString country READ country NOTIFY changed)
  // The row's location is the selection of the kind in force.
  Q_PROPERTY(bool chosen READ chosen NOTIFY changed)
  Q_PROPERTY(bool favorite READ favorite NOTIFY changed)
  Q_PROPERTY(bool available READ available NOTIFY changed)
  Q_PROPERTY(bool p2p READ p2p NOTIFY changed)
  // Whole milliseconds, or undefined before a measurement.
  Q_PROPERTY(QVariant latency READ latency NOTIFY changed)
  // Latencies are not measured while the tunnel is up.
  Q_PROPERTY(bool paused READ paused NOTIFY changed)
  Q_PROPERTY(int level READ level NOTIFY changed)
  // The favourite action's title: add or remove.
  Q_PROPERTY(QString favoriteText READ favoriteText NOTIFY changed)
  Q_PROPERTY(QString tooltip READ tooltip NOTIFY changed)
  Q_PROPERTY(QString label READ label NOTIFY changed)
  Q_PROPERTY(QString value READ value NOTIFY changed)

 public:
  using SidebarRowWatch::SidebarRowWatch;

  [[nodiscard]] const QString& locationId() const { return key_.id; }
  void setLocationId(const QString& id);
  [[nodiscard]] const QString& locationKind() const { return key_.kind; }
  void setLocationKind(const QString& kind);

  [[nodiscard]] std::optional<core::Location> location() const;
  [[nodiscard]] bool found() const { return location().has_value(); }
  [[nodiscard]] QString countryCode() const;
  [[nodiscard]] QString city() const;
  [[nodiscard]] QString country() const;
  [[nodiscard]] bool chosen() const;
  [[nodiscard]] bool favorite() const;
  [[nodiscard]] bool available() const;
  [[nodiscard]] bool p2p() const;
  [[nodiscard]] std::optional<int> latencyMs() const;
  [[nodiscard]] QVariant latency() const;
  [[nodiscard]] bool paused() const;
  [[nodiscard]] int level() const;
  [[nodiscard]] QString favoriteText() const;
  [[nodiscard]] QString tooltip() const;
  [[nodiscard]] QString label() const;
  [[nodiscard]] QString value() const;

  // The star, the context menu and the named spoken action.
  Q_INVOKABLE void toggleFavorite();

 private:
  core::RowKey key_;
};

// The fastest entry, `SidebarFastestState` for views.
class SidebarFastestState : public SidebarRowWatch {
  Q_OBJECT
  // No location is chosen for the kind in force, so connecting takes the fastest.
  Q_PROPERTY(bool selected READ selected NOTIFY changed)
  // The location the automatic choice would take now, or what the entry does.
  Q_PROPERTY(QString line READ line NOTIFY changed)
  // The pick's latency in whole milliseconds, or undefined; never shown paused.
  Q_PROPERTY(QVariant latency READ latency NOTIFY changed)

 public:
  using SidebarRowWatch::SidebarRowWatch;

  [[nodiscard]] std::optional<core::Location> pick() const;
  [[nodiscard]] bool selected() const;
  [[nodiscard]] QString line() const;
  [[nodiscard]] QVariant latency() const;
};

}  // namespace ui
