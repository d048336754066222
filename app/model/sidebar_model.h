// What the location sidebar's logic reads of the application model and the actions it calls.
#pragma once

#include <optional>

#include <QCoroTask>
#include <QList>
#include <QString>

#include "core/connect_result.h"
#include "core/location.h"
#include "model/values.h"

namespace model {

// AppModel implements it; tests pass a fake. Everything runs on the UI thread.
class SidebarModel {
 public:
  virtual ~SidebarModel() = default;

  // ---- Reads ----
  // The locations of the kind in force, in list order.
  [[nodiscard]] virtual QList<core::Location> rows() const = 0;
  // Every known location, of both kinds.
  [[nodiscard]] virtual const QList<core::Location>& locations() const = 0;
  // A fetch of the locations is under way; one has ended, well or not.
  [[nodiscard]] virtual bool loadingLocations() const = 0;
  [[nodiscard]] virtual bool locationsLoaded() const = 0;
  [[nodiscard]] virtual bool showRecents() const = 0;
  [[nodiscard]] virtual const QList<core::RowKey>& recents() const = 0;
  [[nodiscard]] virtual const QList<core::RowKey>& favorites() const = 0;
  // The selected row of the kind in force; none means the fastest location.
  [[nodiscard]] virtual std::optional<core::RowKey> selection() const = 0;
  // "normal" or "stealth".
  [[nodiscard]] virtual QString effectiveKind() const = 0;
  [[nodiscard]] virtual const Conn& conn() const = 0;
  // The running or starting connection's configuration.
  [[nodiscard]] virtual const std::optional<core::ConnectResult>& result() const = 0;
  // The row being connected or connected, and whether it was picked as the fastest.
  [[nodiscard]] virtual const std::optional<core::RowKey>& target() const = 0;
  [[nodiscard]] virtual bool targetIsFastest() const = 0;

  // ---- Actions ----
  // Makes the row the selection of its kind (none: the fastest location), moving a
  // running connection to it.
  virtual void select(std::optional<core::RowKey> row) = 0;
  // The connect ring's tap: connects, or disconnects a connection that runs.
  virtual void tapRing() = 0;
  virtual void setRecents(QList<core::RowKey> value) = 0;
  // Fetches the locations (`force`: whatever the age of the last fetch).
  virtual QCoro::Task<> loadLocations(bool force) = 0;
  // Measures the latencies that are due; returns when all have answered.
  virtual QCoro::Task<> probeLatency() = 0;

 protected:
  SidebarModel() = default;
  SidebarModel(const SidebarModel&) = default;
  SidebarModel& operator=(const SidebarModel&) = default;
};

}  // namespace model
