// The service's answer to an update check: the offer, its release and the release's files.
#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

#include "core/json.h"
#include "core/localized_text.h"

namespace core {

// One downloadable file of a release. Checked only before a download: any value of
// the right type decodes.
struct AppUpdateFile {
  QString arch;    // the Mac takes only "universal"
  QString path;    // on the API hosts
  QString sha256;  // lowercase hexadecimal
  qint64 size = 0;

  bool operator==(const AppUpdateFile&) const = default;
};

struct AppRelease {
  QString version;  // for display
  qint64 build = 0;
  std::optional<QString> minOs;     // lowest system version, dotted decimal
  std::optional<QString> storeUrl;  // kept and compared; nothing reads it
  QList<AppUpdateFile> files;       // may be empty; in the service's order
  LocalizedText notes;

  bool operator==(const AppRelease&) const = default;
};

// The answer of one update check. It counts only while `build` is the running
// build; `status` "required" or "available" offers `latest`, anything else nothing.
struct AppUpdate {
  QString channel;
  qint64 build = 0;
  QString status;
  std::optional<AppRelease> latest;
  bool critical = false;             // cannot be put off
  std::optional<QDateTime> forceAt;  // from then on an "available" update is required

  // Dates compare as instants.
  bool operator==(const AppUpdate&) const = default;
};

size_t qHash(const AppUpdateFile& file, size_t seed = 0) noexcept;
size_t qHash(const AppRelease& release, size_t seed = 0) noexcept;
size_t qHash(const AppUpdate& update, size_t seed = 0) noexcept;

void readJSON(json::Object& o, AppUpdateFile& file);
void writeJSON(json::ObjectWriter& o, const AppUpdateFile& file);
void readJSON(json::Object& o, AppRelease& release);
void writeJSON(json::ObjectWriter& o, const AppRelease& release);
void readJSON(json::Object& o, AppUpdate& update);
void writeJSON(json::ObjectWriter& o, const AppUpdate& update);

}  // namespace core
