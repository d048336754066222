// The account's devices as the service reports them, and the device credentials it issues.
#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

#include "core/json.h"

namespace core {

// The platform word this application goes by with the service: in its registrations and
// sign-ins, and in the notices meant for it.
inline const QString kPlatform = QStringLiteral("macos");

// One device registered to the account; identified by `id`.
struct Device {
  QString id;
  std::optional<QString> installationId;
  QString name;
  // "ios", "android", "macos", "windows" or whatever else the service sends.
  QString platform;
  std::optional<QString> model;
  std::optional<QString> status;
  std::optional<QString> revokedReason;
  std::optional<QDateTime> lastSeenAt;  // none: never seen

  // The icon shown for the device: "laptopcomputer", "smartphone", "ipad" or "iphone".
  [[nodiscard]] QString symbol() const;

  bool operator==(const Device&) const = default;
};

// The account's devices in the service's order, with how many it may have.
struct DeviceList {
  QList<Device> results;
  qint64 deviceLimit = 0;
  bool operator==(const DeviceList&) const = default;
};

// The answer of registering this device, or of swapping another one out for it.
struct RegisteredDevice {
  QString id;
  QString connectToken;
  bool operator==(const RegisteredDevice&) const = default;
};

// The answer of reissuing a device's connect token.
struct ConnectToken {
  QString connectToken;
  bool operator==(const ConnectToken&) const = default;
};

void readJSON(json::Object& o, Device& device);
void writeJSON(json::ObjectWriter& o, const Device& device);
void readJSON(json::Object& o, DeviceList& list);
void writeJSON(json::ObjectWriter& o, const DeviceList& list);
void readJSON(json::Object& o, RegisteredDevice& device);
void writeJSON(json::ObjectWriter& o, const RegisteredDevice& device);
void readJSON(json::Object& o, ConnectToken& token);
void writeJSON(json::ObjectWriter& o, const ConnectToken& token);

}  // namespace core
