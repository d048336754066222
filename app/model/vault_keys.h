// The vault entries the application model reads and writes itself.
#pragma once

#include <QString>

namespace model::vault {

// This device's id at the service, as UTF-8 text.
inline const QString kDeviceId = QStringLiteral("device-id");
// The credential the daemon makes its own service calls with, as UTF-8 text.
inline const QString kConnectToken = QStringLiteral("connect-token");
// The device's WireGuard private key, 32 raw bytes.
inline const QString kPrivateKey = QStringLiteral("wg-private-key");
// This installation's identifier; outlives sign-outs, gone with the account.
inline const QString kInstallationId = QStringLiteral("installation-id");

}  // namespace model::vault
