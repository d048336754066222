// How the device pages name and describe one device: its kind, its readable name and the
// texts of its row.
#pragma once

#include <optional>

#include <QString>
#include <QVariantMap>

#include "core/device.h"

namespace ui {

// The localisation key of the device's kind ("devices.kind.iphone" ...).
[[nodiscard]] QString deviceKindKey(const core::Device& device);

// Whether a reported name is a bare hardware code rather than a name a person gave.
[[nodiscard]] bool isHardwareCode(const QString& name);

// The name shown for the device: its own name, or in place of a hardware code the phone's
// product name or the kind's text.
[[nodiscard]] QString deviceFriendlyName(const core::Device& device);

// "Slot n" in the current language.
[[nodiscard]] QString slotLabel(qint64 slot);

// One device's row, its texts in the current language.
struct DeviceRowFace {
  QString id;
  QString symbol;
  QString name;
  bool thisDevice = false;  // the tag shows
  QString status;           // "<kind> · <last seen>"
  QString slot;             // the slot label; empty for none

  [[nodiscard]] QVariantMap toMap() const;
};

// `thisDeviceID` is the id this Mac is registered as, when it is.
[[nodiscard]] DeviceRowFace deviceRowFace(const core::Device& device, std::optional<qint64> slot,
                                          const std::optional<QString>& thisDeviceID);

}  // namespace ui
