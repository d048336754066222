// The application's secret store, kept in the daemon's per-user vault behind one in-memory copy.
#pragma once

#include <mutex>
#include <optional>

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include "daemonclient/helper_ipc.h"
#include "shared/secret_store.h"

namespace daemonclient {

// Tokens, keys, identifiers and cached connection answers live in the daemon, not
// on disk here. The first access loads the caller's whole vault with one "vault"
// request; reads after that are map lookups. Writes go to the daemon first and
// reach the copy only when the daemon accepted them. A vault that cannot be loaded
// (daemon unreachable, not root, refusing) reads as empty and is not remembered:
// the next access asks again.
//
// Every member may be called from any thread and blocks it for the exchange (up to
// the 3-second timeout). One non-recursive lock serialises all accesses, held across
// the exchange, so the copy and the daemon never disagree about an accepted write.
// changed() is emitted on the calling thread after the lock is released, so a
// receiver may read the store at once.
class Keychain : public QObject, public shared::SecretStore {
  Q_OBJECT

 public:
  // The name the rest of the application knows the change announcement by.
  static constexpr char16_t kChangedName[] = u"org.tolvo.keychainChanged";

  // The process's one store, on the daemon's system socket, created on first use.
  static Keychain& shared();

  // A store on its own channel; tests name their own socket, or answer in process.
  explicit Keychain(HelperIPC ipc, QObject* parent = nullptr);
  explicit Keychain(Exchange exchange, QObject* parent = nullptr);

  // The bytes under `key`; none when the key is absent or the vault cannot be loaded.
  [[nodiscard]] std::optional<QByteArray> get(const QString& key) override;

  // Stores `value` under `key`, or deletes the key when there is no value. True when
  // the daemon accepted the change. Announces changed() in every case, also after a
  // refused write or when nothing changed.
  bool set(const QString& key, const std::optional<QByteArray>& value) override;

  // The entries of `keys` that the vault holds; none when the vault cannot be loaded.
  // Unlike get(), this tells a vault without those keys (an empty map) from one that
  // could not be read: only the first is a sign-out.
  [[nodiscard]] std::optional<QMap<QString, QByteArray>> entries(const QStringList& keys);

  // Every key the vault holds, in byte order; empty when it cannot be loaded.
  [[nodiscard]] QStringList keys() override;

  // Deletes every key not in `keeping` (exact, case-sensitive) in one request; sends
  // nothing when there is nothing to delete. Announces changed() in every case.
  void removeAll(const QStringList& keeping);

  // The installation id stored under "installation-id", created (a random UUID in
  // upper case) when the vault holds none that reads as UTF-8. None while the vault
  // cannot be loaded or a new id cannot be stored: an id handed out must be the one
  // that later calls give too. Announces changed() whenever it sent a new id.
  [[nodiscard]] std::optional<QString> installationId();

  // Forgets the copy, so that the next access loads the vault again (after a new
  // daemon was installed). Announces nothing.
  void dropCache();

 signals:
  // The vault was written, or a write was tried ("org.tolvo.keychainChanged").
  // No arguments: receivers read what they need.
  void changed();

 private:
  using Map = QMap<QString, QByteArray>;
  using Changes = QMap<QString, std::optional<QByteArray>>;

  // One exchange, with the vault request's timeout.
  Reply call(const Request& request) const;
  // The copy, loading it when there is none. Lock held.
  const Map* load();
  // Sends the changes in one request and applies them to the copy when the daemon
  // accepted them. Lock held.
  bool write(const Changes& changes);

  const Exchange exchange_;
  std::mutex mutex_;          // guards cache_; held across each exchange; never re-entered
  std::optional<Map> cache_;  // the caller's whole vault; none: not loaded
};

}  // namespace daemonclient
