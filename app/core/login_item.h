// The application as a login item: how a launch by the session's autostart entry is told apart.
#pragma once

namespace core {

// The argument the session's autostart entry starts the application with. Such a launch
// keeps the application out of sight until the user reveals it.
inline constexpr char16_t kAutostartArgument[] = u"--autostart";

}  // namespace core
