// Checks on the state crossing between the application and a tunnel back end, and its mirror.
#pragma once

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "core/defaults.h"

namespace tunnelstate {

class TunnelState {
 public:
  TunnelState() = delete;

  // The whole text is a location id: 1 to 64 ASCII letters, digits, "_" or "-".
  static bool locationID(const QString& text);

  // The text itself when it is "<location id>|<kind>" with the kind exactly "normal"
  // or "stealth", else nothing. Empty pieces count, so "a||normal" is no row.
  static std::optional<QString> row(const QString& text);

  // Stores the value under the key only when it differs from what is stored there;
  // no value removes the key when one is stored. A repeated report of an unchanged
  // value so causes no write. A value of another type than the stored one differs.
  template <typename T>
  static void mirror(const core::Key<T>& key, const std::optional<core::Stored<T>>& value,
                     core::Defaults& defaults) {
    if (!value) {
      if (defaults.contains(key)) defaults.remove(key);
      return;
    }
    if (defaults.get(key) == value) return;
    defaults.set(key, *value);
  }
};

}  // namespace tunnelstate
