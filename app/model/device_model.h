// What this computer calls itself, and the product names of the phones a device list shows.
#pragma once

#include <QString>

namespace model {

// The computer the application runs on, as its firmware's DMI table describes it.
class MacModel {
 public:
  MacModel() = delete;

  // Where the kernel publishes the DMI table.
  static inline const QString kDmiRoot = QStringLiteral("/sys/class/dmi/id");

  // The product's identifier ("product_name"); empty when it cannot be read.
  [[nodiscard]] static QString identifier(const QString& root = kDmiRoot);
  // The product's family name ("product_family"); "Mac" when there is none.
  [[nodiscard]] static QString name(const QString& root = kDmiRoot);
};

class DeviceModel {
 public:
  DeviceModel() = delete;

  // "iPhone " and the product's name for a known phone identifier; for any other
  // identifier the name of this computer.
  [[nodiscard]] static QString name(const QString& identifier);
  // The product name after "iPhone " for a known identifier; empty otherwise.
  [[nodiscard]] static QString phone(const QString& identifier);
};

}  // namespace model
