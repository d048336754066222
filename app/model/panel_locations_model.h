// What the menu-bar panel's location list reads of the application model and the refresh it
// asks for when it comes on screen.
#pragma once

#include <optional>

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>

#include "core/location.h"

namespace model {

// Tests pass a fake; the list adapts the application model itself. UI thread only.
class PanelLocationsModel {
 public:
  virtual ~PanelLocationsModel() = default;

  // Every known location, of both kinds, in the service's order.
  [[nodiscard]] virtual const QList<core::Location>& locations() const = 0;
  // The locations of the kind in force, in list order.
  [[nodiscard]] virtual QList<core::Location> rows() const = 0;
  // Measured latencies in whole milliseconds.
  [[nodiscard]] virtual const QMap<core::RowKey, int>& latency() const = 0;
  // Oldest favourite first.
  [[nodiscard]] virtual const QList<core::RowKey>& favorites() const = 0;
  // Newest first.
  [[nodiscard]] virtual const QList<core::RowKey>& recents() const = 0;
  [[nodiscard]] virtual bool showRecents() const = 0;
  // "normal" or "stealth".
  [[nodiscard]] virtual QString effectiveKind() const = 0;
  // The selected row of the kind in force; none means the fastest location.
  [[nodiscard]] virtual std::optional<core::RowKey> selection() const = 0;

  // Fetches the locations (`force`: whatever the age of the last fetch).
  virtual QCoro::Task<> loadLocations(bool force) = 0;
  // Measures the latencies that are due; returns when all have answered.
  virtual QCoro::Task<> probeLatency() = 0;

 protected:
  PanelLocationsModel() = default;
  PanelLocationsModel(const PanelLocationsModel&) = default;
  PanelLocationsModel& operator=(const PanelLocationsModel&) = default;
};

}  // namespace model
