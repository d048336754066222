// Direction isolates: text whose own direction must hold inside text of the other direction.
#pragma once

#include <QString>

namespace core {

// `text` inside a left-to-right isolate (U+2066 … U+2069): addresses, versions, codes and
// figures read left to right in right-to-left text too. Text that one such isolate already
// encloses whole comes back as it is: wrapping is done once. Empty text gets the two marks,
// like any other (an absent address is still an isolated one).
[[nodiscard]] QString ltr(const QString& text);

// `text` inside a first-strong isolate (U+2068 … U+2069): names from the service take the
// direction of their own first strong letter. Empty and already enclosed text as for ltr().
[[nodiscard]] QString firstStrong(const QString& text);

}  // namespace core
