// Direct routes: the newest valid list of local-country prefixes kept in a file, and the
// preference.
#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

#include "core/defaults.h"
#include "core/json.h"

namespace shared {

// The service's list of prefixes that bypass the tunnel. The application keeps it
// whole and never parses the prefix texts; the daemon does.
struct DirectRoutes {
  static constexpr qsizetype kMaxIPv4 = 4000;
  static constexpr qsizetype kMaxIPv6 = 1000;

  qint64 version = 0;  // a higher version replaces a lower one
  QString countryCode;
  QDateTime builtAt;
  QList<QString> ipv4;  // "address/length"
  QList<QString> ipv6;

  bool operator==(const DirectRoutes&) const = default;

  // The daemon applies the same rule: for "IR" only, a version above 0, at most
  // 4,000 IPv4 and 1,000 IPv6 prefixes.
  [[nodiscard]] bool valid() const;

  // "direct-routes.json" directly inside the group container, or else directly
  // inside the user's application-support folder; computed on every use.
  static QString fileURL();
  static QString fileURL(const std::optional<QString>& groupContainer, const QString& appSupport);

  // The list in the file; none when the file is missing, unreadable or not a list.
  static std::optional<DirectRoutes> stored(const QString& file = fileURL());

  // Stores `routes` when it is valid and its version is above the stored one's (a
  // file that does not read as a list blocks nothing). The file is replaced whole
  // or not at all. True when the file was written.
  static bool offer(const DirectRoutes& routes, const QString& file = fileURL());
};

void readJSON(core::json::Object& o, DirectRoutes& r);
void writeJSON(core::json::ObjectWriter& o, const DirectRoutes& r);

// The direct-sites preference (keys::directSites).
class DirectSites {
 public:
  DirectSites() = delete;

  // On unless the key holds the Boolean false.
  static bool on(const core::Defaults& defaults);
};

}  // namespace shared
