// Process-wide values that the whole application reads, each computed once on first use.
#pragma once

#include <optional>

#include <QString>
#include <QVariant>

#include "core/bundle_info.h"
#include "core/defaults.h"

namespace core {

class Shared {
 public:
  Shared() = delete;

  // The shared defaults: the application group's store when the process belongs to
  // a group, else the application's own store in its configuration folder. The
  // folder follows the application's name: read this first after main() set it.
  static Defaults& defaults();
  // The application group's container folder; absent without a group, or where the
  // platform keeps no container for it (always, on Linux).
  static const std::optional<QString>& groupContainer();
  // The packet-tunnel extension's bundle identifier.
  static const QString& tunnelBundleID();
  // The application's build number; 0 when it cannot be read.
  static qint64 build();
  // The value of the request header "X-Tolvo-App"; absent when the version or the
  // build is not well formed, and then no such header is sent.
  static const std::optional<QString>& appHeader();

  // The rules behind the values above, for any bundle and entitlement.

  // The first element of the application-groups entitlement; only a non-empty list
  // of texts names a group.
  static std::optional<QString> groupFromEntitlement(const std::optional<QVariant>& value);
  // The group's folder when there is a group, else the application's configuration folder.
  static QString defaultsFolder(const std::optional<QString>& group);
  // The bundle's text unchanged (an empty one too), else "org.tolvo.tunnel".
  static QString tunnelBundleIDFrom(const BundleInfo& info);
  // The build number: an optional sign and decimal digits within 64 signed bits; 0
  // for anything else.
  static qint64 buildFrom(const BundleInfo& info);
  // "macos-unsigned/<version>/<build>" when the build is above 0 and the short
  // version is two to four dot-separated groups of one to four digits.
  static std::optional<QString> appHeaderFrom(const BundleInfo& info);
};

}  // namespace core
