// What the application's menu commands read of the model and call, beside the home reads.
#pragma once

#include <QCoroTask>

#include "model/values.h"

namespace model {

// AppModel implements it; tests pass a fake. UI thread.
class CommandsModel {
 public:
  virtual ~CommandsModel() = default;

  [[nodiscard]] virtual Stage stage() const = 0;
  [[nodiscard]] virtual UpdateState updateState() const = 0;
  // Asks the main window for the location search.
  virtual void setShowPicker(bool value) = 0;
  virtual QCoro::Task<> loadLocations(bool force) = 0;
  virtual QCoro::Task<> probeLatency() = 0;
  virtual void openSupport() = 0;

 protected:
  CommandsModel() = default;
  CommandsModel(const CommandsModel&) = default;
  CommandsModel& operator=(const CommandsModel&) = default;
};

}  // namespace model
