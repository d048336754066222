// The user's say in the per-network server-kind memory: pinning a network, and forgetting them all.
#include "model/app_model.h"

namespace model {

void AppModel::setNetworkChoice(const QString& network, const QString& choice) {
  const bool pin = choice == u"stealth" || choice == u"normal";
  // The memory is read by the tunnel side too: an unknown kind must never reach it.
  if (!pin && choice != u"auto") return;
  const QDateTime now = env_.now();
  std::optional<shared::AutoEntry> entry = shared::AutoMemory::entry(network, now, d_);
  if (!entry) return;
  if (pin) {
    entry->pinnedUntil = shared::distantFuture();
    entry->kind = choice;
    entry->since = now;
  } else {
    entry->pinnedUntil.reset();
  }
  shared::AutoMemory::write(*entry, now, d_);
  reloadAuto();
}

void AppModel::forgetNetworks() {
  shared::AutoMemory::forget(d_);
  reloadAuto();
}

}  // namespace model
