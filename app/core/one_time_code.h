// One-time codes as the user enters or pastes them: the one cleaning rule every code field uses.
#pragma once

#include <QString>

namespace core {

// How many characters a one-time code has.
inline constexpr qsizetype kOneTimeCodeLength = 6;

// Arabic-Indic and Extended Arabic-Indic digits become ASCII digits; then only the
// characters of a Unicode numeric type are kept (digits of any script and other numeric
// characters), in order, and the first six of them are the code.
[[nodiscard]] QString cleanOneTimeCode(const QString& text);

}  // namespace core
