// The snapshot of application state that the tunnel extension needs, and its assembly.
#pragma once

#include <map>
#include <optional>

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include "core/defaults.h"
#include "extension/property_list.h"
#include "extension/state_value.h"
#include "shared/direct_routes.h"
#include "shared/secret_store.h"

namespace extension {

// The extension cannot read the application's vault or defaults, so it is handed the
// items and values it needs, filtered through the hand-over checks.
struct TunnelSnapshot {
  qint64 v = 1;
  std::map<QString, QByteArray> items;   // vault key to the item's bytes
  std::map<QString, StateValue> values;  // defaults key to its value
  std::optional<QByteArray> routes;      // the direct-route file, for "IR" only

  // The defaults keys a snapshot may carry, in the order they are read.
  static const QStringList& valueKeys();
  // Values the tunnel side writes itself and reports back: a difference in them alone
  // is no reason to send a new snapshot.
  static const QSet<QString>& extensionOwned();

  // The snapshot for a tunnel that uses the configuration under `configRef`. Whatever
  // cannot be read, or is refused by the checks, is left out. May block on the
  // vault's first load.
  static TunnelSnapshot current(const QString& configRef, shared::SecretStore& vault,
                                const core::Defaults& defaults,
                                const QString& routesFile = shared::DirectRoutes::fileURL());

  // Whether the other snapshot gives the extension the same state: items and routes
  // equal, values equal apart from those the extension owns. The version is not compared.
  [[nodiscard]] bool sameForExtension(const std::optional<TunnelSnapshot>& other) const;

  // Its own binary property list, and back.
  [[nodiscard]] std::expected<QByteArray, QString> encoded() const;
  static std::expected<TunnelSnapshot, QString> decoded(QByteArrayView bytes);

  bool operator==(const TunnelSnapshot&) const = default;
};

void toPlist(plist::DictWriter& w, const TunnelSnapshot& s);
void fromPlist(plist::DictReader& r, TunnelSnapshot& s);

}  // namespace extension
