// Root-owned files written safely: beside the target with ".new", then renamed over it.
#pragma once

#include <sys/types.h>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"

namespace sys {

// Writes `data` to path + ".new" (created afresh, never through a link), gives it
// `mode` (and owner root when running as root), syncs it and renames it over `path`.
base::Result<void> WriteFile(const std::filesystem::path& path, std::string_view data, mode_t mode);

// Reads a whole regular file without following a link in its last component.
base::Result<std::string> ReadFile(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace sys
