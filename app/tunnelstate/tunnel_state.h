// Checks on the state crossing between the application and a tunnel back end, and its mirror.
#pragma once

#include <optional>
#include <type_traits>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "core/defaults.h"
#include "core/shared.h"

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
  static void mirror(const QString& key, const std::optional<T>& value,
                     core::Defaults& defaults = core::Shared::defaults()) {
    if (!value) {
      if (defaults.contains(key)) defaults.remove(key);
      return;
    }
    if (stored<T>(defaults, key) == value) return;
    store(defaults, key, *value);
  }

 private:
  template <typename T>
  static std::optional<T> stored(const core::Defaults& defaults, const QString& key) {
    if constexpr (std::is_same_v<T, bool>) {
      return defaults.boolean(key);
    } else if constexpr (std::is_same_v<T, qint64>) {
      return defaults.integer(key);
    } else if constexpr (std::is_same_v<T, double>) {
      return defaults.number(key);
    } else if constexpr (std::is_same_v<T, QString>) {
      return defaults.text(key);
    } else if constexpr (std::is_same_v<T, QDateTime>) {
      return defaults.date(key);
    } else {
      static_assert(std::is_same_v<T, QByteArray>, "no such type in the shared defaults");
      return defaults.data(key);
    }
  }
  static void store(core::Defaults& d, const QString& key, bool v) { d.setBoolean(key, v); }
  static void store(core::Defaults& d, const QString& key, qint64 v) { d.setInteger(key, v); }
  static void store(core::Defaults& d, const QString& key, double v) { d.setNumber(key, v); }
  static void store(core::Defaults& d, const QString& key, const QString& v) { d.setText(key, v); }
  static void store(core::Defaults& d, const QString& key, const QDateTime& v) {
    d.setDate(key, v);
  }
  static void store(core::Defaults& d, const QString& key, const QByteArray& v) {
    d.setData(key, v);
  }
};

}  // namespace tunnelstate
