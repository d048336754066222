/*
 * Builds the key names that end in a run-time part such as a location, kind or interface.
 * configAt() and configAtSuffix() take their prefix from one function, so the name written and the
 * name recognised cannot drift apart.
 */
#include "core/keys.h"

namespace core::keys {
namespace {

const QString& configAtPrefix() {
  static const QString prefix = QStringLiteral("configAt.");
  return prefix;
}

}  // namespace

Key<QString> clientNetwork(const QString& interface) {
  return {QStringLiteral("clientNetwork.") + interface};
}

Key<QDateTime> clientNetworkAt(const QString& interface) {
  return {QStringLiteral("clientNetworkAt.") + interface};
}

Key<QString> lastConfig(const QString& kind) { return {QStringLiteral("lastConfig.") + kind}; }

Key<QDateTime> configAt(const QString& locationID, const QString& kind) {
  return {configAtPrefix() + locationID + u'.' + kind};
}

// The name "configAt.de1.stealth" gives "de1.stealth"; the bare prefix gives an empty string, not
// nullopt.
std::optional<QString> configAtSuffix(const QString& name) {
  if (!name.startsWith(configAtPrefix())) return std::nullopt;
  return name.sliced(configAtPrefix().size());
}

Key<QString> tunnelNoticeBody(const QString& code) {
  return {QStringLiteral("tunnel.notice.") + code};
}

}  // namespace core::keys
