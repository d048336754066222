// The few property-list texts the installer deals with: the launchd job it writes and
// the bundle's Info.plist it reads.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sys/paths.h"

namespace cmd {

// The launchd job of the installed daemon, byte for byte.
std::string LaunchdJob(const sys::Paths& paths);

// The string value of a top-level key of an XML property list's dict; none when the
// key is missing, is not followed by a string, or the text is not such a list.
std::optional<std::string> PlistString(std::string_view xml, std::string_view key);

}  // namespace cmd
