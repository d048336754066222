// What an update answer means for this system: the update state, version order and release notes.
#pragma once

#include <optional>

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "core/app_update.h"
#include "model/values.h"

namespace model {

// Pure functions over update answers and version texts; no instances.
class Updates {
 public:
  Updates() = delete;

  // The running macOS version as "major.minor.patch"; none on a system that has no
  // macOS version, which then never counts as too old for a release.
  [[nodiscard]] static std::optional<QString> osVersion();

  // Whether `first` is an older dotted version than `second`. Empty pieces are dropped;
  // a piece that is no signed decimal number, or overflows 64 bits, counts as 0, and so
  // does a missing one.
  [[nodiscard]] static bool older(QStringView first, QStringView second);

  // The lines of release notes to show: trimmed of spaces and tabs, a leading bullet
  // dropped when it stands alone or before white space, empty lines left out.
  [[nodiscard]] static QStringList noteLines(const std::optional<QString>& text);

  // The state of `update` for the running `build` at `now` on a system of version
  // `system` (none: not too old for anything). Only "required" and "available",
  // exactly so written, offer anything; an answer for another build offers nothing.
  [[nodiscard]] static UpdateState state(const std::optional<core::AppUpdate>& update, qint64 build,
                                         const QDateTime& now,
                                         const std::optional<QString>& system);
};

}  // namespace model
