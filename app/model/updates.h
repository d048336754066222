// What an update answer means for this system: the update state, version order and release notes.
#pragma once

#include <expected>
#include <functional>
#include <optional>

#include <QFileDevice>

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

  // Whether a release file may be downloaded: a name of 1 to 128 characters directly
  // under "/dl/" that begins with a letter or digit, a digest of 64 lowercase hex
  // digits, and a size from 1 byte to 300 MiB.
  [[nodiscard]] static bool valid(const core::AppUpdateFile& file);
  // The largest image there is, and the piece of a file hashed at a time.
  static constexpr qint64 kMaxImageBytes = 314'572'800;
  static constexpr qint64 kHashChunkBytes = 1'048'576;

  // The SHA-256 digest of the file at `path` in lowercase hex, read a chunk at a time so
  // that memory stays flat; `chunk` hears the length of each chunk read.
  [[nodiscard]] static std::expected<QString, QFileDevice::FileError> sha256(
      const QString& path, const std::function<void(qint64)>& chunk = {});

  // The state of `update` for the running `build` at `now` on a system of version
  // `system` (none: not too old for anything). Only "required" and "available",
  // exactly so written, offer anything; an answer for another build offers nothing.
  [[nodiscard]] static UpdateState state(const std::optional<core::AppUpdate>& update, qint64 build,
                                         const QDateTime& now,
                                         const std::optional<QString>& system);
};

}  // namespace model
