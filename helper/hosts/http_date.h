// HTTP dates as servers write them in the "Date" header.
#pragma once

#include <optional>
#include <string_view>

#include "base/time.h"

namespace hosts {

// Reads the three forms HTTP allows: "Sun, 06 Nov 1994 08:49:37 GMT" (IMF-fixdate),
// "Sunday, 06-Nov-94 08:49:37 GMT" (the obsolete RFC 850 form) and
// "Sun Nov  6 08:49:37 1994" (asctime). A two-digit year is the latest year with those
// digits that lies no more than 50 years after `now`. None for anything else, an
// impossible date included; the weekday is checked for its spelling only.
std::optional<base::Time> ParseHTTPDate(std::string_view text, const base::Time& now);

}  // namespace hosts
