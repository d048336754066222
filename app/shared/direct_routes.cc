#include "shared/direct_routes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "core/keys.h"
#include "core/shared.h"

namespace shared {
namespace {

const QString kFileName = QStringLiteral("direct-routes.json");

}  // namespace

bool DirectRoutes::valid() const {
  return countryCode == u"IR" && version > 0 && ipv4.size() <= kMaxIPv4 && ipv6.size() <= kMaxIPv6;
}

QString DirectRoutes::fileURL() {
  // The platform's generic data folder is the user's application-support folder
  // itself, not one of the application's own below it.
  return fileURL(core::Shared::groupContainer(),
                 QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString DirectRoutes::fileURL(const std::optional<QString>& groupContainer,
                              const QString& appSupport) {
  return QDir(groupContainer.value_or(appSupport)).filePath(kFileName);
}

std::optional<DirectRoutes> DirectRoutes::stored(const QString& file) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return std::nullopt;
  auto routes = core::JSONDecoder::api().decode<DirectRoutes>(in.readAll());
  if (!routes) return std::nullopt;
  return std::move(*routes);
}

bool DirectRoutes::offer(const DirectRoutes& routes, const QString& file) {
  if (!routes.valid()) return false;
  // Only the version decides: the same version with other prefixes, or a lower one
  // built later, never replaces what is kept.
  if (const auto current = stored(file); current && current->version >= routes.version) {
    return false;
  }
  const core::Encoded text = core::JSONEncoder::api().encode(routes);
  if (!text) return false;
  (void)QDir().mkpath(QFileInfo(file).absolutePath());  // the write below decides
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return false;
  if (out.write(*text) != text->size()) {
    out.cancelWriting();
    return false;
  }
  return out.commit();
}

void readJSON(core::json::Object& o, DirectRoutes& r) {
  o.field("version", r.version)
      .field("countryCode", r.countryCode)
      .field("builtAt", r.builtAt)
      .field("ipv4", r.ipv4)
      .field("ipv6", r.ipv6);
}

void writeJSON(core::json::ObjectWriter& o, const DirectRoutes& r) {
  o.field("version", r.version)
      .field("countryCode", r.countryCode)
      .field("builtAt", r.builtAt)
      .field("ipv4", r.ipv4)
      .field("ipv6", r.ipv6);
}

bool DirectSites::on(const core::Defaults& defaults) {
  return defaults.value(core::keys::directSites);
}

}  // namespace shared
