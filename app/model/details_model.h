// What the connection details sheet reads of the application model and the actions it calls.
#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "core/connect_result.h"

namespace model {

// The sheet's view of the model; tests pass a fake. UI thread only.
class DetailsModel {
 public:
  virtual ~DetailsModel() = default;

  // The running connection's configuration.
  [[nodiscard]] virtual const std::optional<core::ConnectResult>& result() const = 0;
  // The protocol the tunnel came up with.
  [[nodiscard]] virtual const std::optional<QString>& upProtocol() const = 0;
  // Bytes received and sent in the current connection, and their rates per second.
  [[nodiscard]] virtual qint64 down() const = 0;
  [[nodiscard]] virtual qint64 up() const = 0;
  [[nodiscard]] virtual double downRate() const = 0;
  [[nodiscard]] virtual double upRate() const = 0;
  [[nodiscard]] virtual const std::optional<QDateTime>& connectedAt() const = 0;
  // The model's clock.
  [[nodiscard]] virtual QDateTime now() const = 0;

  virtual void setToast(std::optional<QString> value) = 0;
  // Dismisses the presented sheet.
  virtual void closeSheet() = 0;
  virtual void disconnect() = 0;

 protected:
  DetailsModel() = default;
  DetailsModel(const DetailsModel&) = default;
  DetailsModel& operator=(const DetailsModel&) = default;
};

}  // namespace model
