// The bundle values the application reads (its Info.plist on the Mac), fixed at build time here.
#pragma once

#include <optional>

#include <QString>

namespace core {

// Each value is absent when the bundle lacks it or holds something other than a text.
struct BundleInfo {
  std::optional<QString> shortVersion;    // "CFBundleShortVersionString"
  std::optional<QString> version;         // "CFBundleVersion", the build number
  std::optional<QString> helperBuild;     // "TolvoHelperBuild", the daemon it ships
  std::optional<QString> webURL;          // "TolvoWebURL", the service's web address
  std::optional<QString> tunnelBundleID;  // "TolvoTunnelBundleID"

  // This build's values (set in the top-level CMakeLists.txt).
  static const BundleInfo& main();
};

// What the application tells the service about itself.
struct AppInfo {
  // This build's short version string, or the empty text when the bundle has none.
  static const QString& version();
};

}  // namespace core
