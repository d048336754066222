#include "daemonclient/keychain.h"

#include <QCoreApplication>
#include <QUuid>

namespace daemonclient {
namespace {

const QString kInstallationIdKey = QStringLiteral("installation-id");

Request vaultRequest(Vault vault) {
  Request request;
  request.op = QStringLiteral("vault");
  request.vault = std::move(vault);
  return request;
}

// A reply that names any error did not do what was asked: the vault request knows
// no error that still carries a result. Without this, a stray word such as "busy"
// would read as an empty vault and be cached.
bool accepted(const Reply& reply) { return reply.has_value() && !reply->error; }

}  // namespace

Keychain& Keychain::shared() {
  static Keychain& store = []() -> Keychain& {
    static Keychain created{HelperIPC()};
    // The first caller may be a pool thread that ends; the store belongs with the
    // application object's thread like every other long-lived object.
    if (const auto* app = QCoreApplication::instance()) created.moveToThread(app->thread());
    return created;
  }();
  return store;
}

Keychain::Keychain(HelperIPC ipc, QObject* parent) : Keychain(ipc.exchange(), parent) {}

Keychain::Keychain(Exchange exchange, QObject* parent)
    : QObject(parent), exchange_(std::move(exchange)) {}

Reply Keychain::call(const Request& request) const {
  return exchange_(request, HelperIPC::timeoutFor(request));
}

const Keychain::Map* Keychain::load() {
  if (cache_) return &*cache_;
  Vault vault;
  vault.all = true;
  Reply reply = call(vaultRequest(std::move(vault)));
  if (!accepted(reply)) return nullptr;  // not remembered: the next access asks again
  cache_ = std::move(reply->vault).value_or(Map{});
  return &*cache_;
}

bool Keychain::write(const Changes& changes) {
  if (load() == nullptr) return false;
  Vault vault;
  vault.set = changes;
  if (!accepted(call(vaultRequest(std::move(vault))))) return false;
  for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
    if (it.value()) {
      cache_->insert(it.key(), *it.value());
    } else {
      cache_->remove(it.key());
    }
  }
  return true;
}

std::optional<QByteArray> Keychain::get(const QString& key) {
  std::lock_guard lock(mutex_);
  const Map* vault = load();
  if (vault == nullptr) return std::nullopt;
  const auto found = vault->constFind(key);
  if (found == vault->cend()) return std::nullopt;
  return *found;
}

std::optional<QMap<QString, QByteArray>> Keychain::entries(const QStringList& keys) {
  std::lock_guard lock(mutex_);
  const Map* vault = load();
  if (vault == nullptr) return std::nullopt;
  Map found;
  for (const QString& key : keys) {
    if (const auto it = vault->constFind(key); it != vault->cend()) found.insert(key, *it);
  }
  return found;
}

QStringList Keychain::keys() {
  std::lock_guard lock(mutex_);
  const Map* vault = load();
  return vault == nullptr ? QStringList() : vault->keys();
}

bool Keychain::set(const QString& key, const std::optional<QByteArray>& value) {
  bool written = false;
  {
    std::lock_guard lock(mutex_);
    written = write(Changes{{key, value}});
  }
  emit changed();
  return written;
}

void Keychain::removeAll(const QStringList& keeping) {
  {
    std::lock_guard lock(mutex_);
    if (const Map* vault = load()) {
      Changes deletions;
      for (auto it = vault->cbegin(); it != vault->cend(); ++it) {
        if (!keeping.contains(it.key(), Qt::CaseSensitive))
          deletions.insert(it.key(), std::nullopt);
      }
      if (!deletions.isEmpty()) write(deletions);
    }
  }
  emit changed();
}

std::optional<QString> Keychain::installationId() {
  std::optional<QString> id;
  {
    // Read and create under one hold of the lock: two first callers on two threads
    // must not each hand out an id of their own.
    std::lock_guard lock(mutex_);
    const Map* vault = load();
    // A vault that cannot be loaded may well hold an id already: hand out none
    // rather than one that later calls would not give.
    if (vault == nullptr) return std::nullopt;
    const auto found = vault->constFind(kInstallationIdKey);
    if (found != vault->cend() && found->isValidUtf8()) return QString::fromUtf8(*found);
    const QString created = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (write(Changes{{kInstallationIdKey, created.toUtf8()}})) id = created;
  }
  emit changed();
  return id;
}

void Keychain::dropCache() {
  std::lock_guard lock(mutex_);
  cache_.reset();
}

}  // namespace daemonclient
