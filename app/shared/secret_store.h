// The secret store as the shared stores and the model see it: reads and writes of the vault.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace shared {

// The daemon-backed store implements this; the stores of this folder take it as an
// argument so that they need not know how the vault is reached.
class SecretStore {
 public:
  virtual ~SecretStore() = default;

  // The bytes under `key`; none when absent or unreadable.
  [[nodiscard]] virtual std::optional<QByteArray> get(const QString& key) = 0;
  // Stores `value`, or deletes the key when there is none; true when the vault took it.
  virtual bool set(const QString& key, const std::optional<QByteArray>& value) = 0;
  // Every key the vault holds; empty when it cannot be read.
  [[nodiscard]] virtual QStringList keys() = 0;

 protected:
  SecretStore() = default;
  SecretStore(const SecretStore&) = default;
  SecretStore& operator=(const SecretStore&) = default;
};

// The whole vault as the application model uses it. Every write and every removal
// announces a vault change once it is done (also a refused one), so that the tunnel
// side hands the daemon the account as it now stands.
class SecretVault : public SecretStore {
 public:
  // Deletes every key not in `keeping` (exact, case-sensitive); nothing when the
  // vault cannot be read.
  virtual void removeAll(const QStringList& keeping) = 0;
  // The installation's identifier, created and stored on first use; none while the
  // vault cannot be read or written.
  [[nodiscard]] virtual std::optional<QString> installationId() = 0;

 protected:
  SecretVault() = default;
  SecretVault(const SecretVault&) = default;
  SecretVault& operator=(const SecretVault&) = default;
};

}  // namespace shared
