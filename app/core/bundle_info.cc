#include "core/bundle_info.h"

#include "tolvo_build.h"

namespace core {

const BundleInfo& BundleInfo::main() {
  static const BundleInfo info{
      .shortVersion = QString::fromUtf8(tolvo::kAppVersion),
      .version = QString::fromUtf8(tolvo::kAppBuild),
      .helperBuild = QString::fromUtf8(tolvo::kHelperBuild),
      .webURL = QString::fromUtf8(tolvo::kWebURL),
      .tunnelBundleID = QString::fromUtf8(tolvo::kTunnelBundleID),
  };
  return info;
}

const QString& AppInfo::version() {
  static const QString version = BundleInfo::main().shortVersion.value_or(QString());
  return version;
}

}  // namespace core
