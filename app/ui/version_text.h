// The application's version as the settings and About pages show it.
#pragma once

#include <QString>

#include "core/bundle_info.h"

namespace ui {

// The short version, a space and the build number in parentheses ("1.4.2 (812)"); a
// missing value leaves its part empty.
[[nodiscard]] QString versionText(const core::BundleInfo& bundle);

}  // namespace ui
