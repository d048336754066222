// Leaving the account: the user's sign-out and the session wipe behind it (which a revoked
// session runs too), and the deletion of the account that returns this computer to its
// first run.
#include <QPointer>

#include "core/keys.h"
#include "model/app_model.h"
#include "model/vault_keys.h"
#include "shared/config_store.h"

namespace model {

using namespace Qt::StringLiterals;

QCoro::Task<> AppModel::signOut(bool alsoRemove) {
  const QPointer<AppModel> self(this);
  if (alsoRemove && deviceID_) {
    const QString id = *deviceID_;
    (void)co_await api_->deleteDevice(id);
    if (!self) co_return;
  }
  (void)co_await api_->logout();
  if (!self) co_return;
  tunnel_->stop();
  clearSession();
}

void AppModel::clearSession() {
  namespace keys = core::keys;
  // An attempt still waiting for the service or the tunnel drops what it gets.
  ++ledger_.attempt;
  shared::ConfigStore::dropAll(vault_, d_);
  d_.remove(keys::reportQueue);
  vault_.removeAll({vault::kPrivateKey, vault::kInstallationId});
  d_.remove(keys::islandSent);
  d_.remove(keys::islandSentAt);
  d_.remove(keys::islandUpdateSent);

  // Each through its setter, so that stored fields drop their keys and screens hear of it.
  setDeviceID(std::nullopt);
  setUser(std::nullopt);
  setEntitlement(std::nullopt);
  setEntitlementAt(std::nullopt);
  setDevices(std::nullopt);
  setSheet(std::nullopt);
  setBlocked(false);
  setShield(std::nullopt);
  setConn(Conn::disconnected());
  setOffer(std::nullopt);
  setPath({});
  setResult(std::nullopt);
  setAlert(std::nullopt);
  setTarget(std::nullopt);
  setTryNormalAfter(std::nullopt);
  setTrying(false);
  setNormalTry(std::nullopt);
  assignServerType(ServerType::automatic);
  setServerNotice(std::nullopt);
  setBusyMovedFrom(std::nullopt);
  setTryingStealth(false);
  ledger_.fixTapAt.reset();
  setLocations({});
  setLocationsLoaded(false);
  setSelections({});
  setFavorites({});
  setRecents({});
  setChangeBlockedUntil(std::nullopt);
  setLatency({});
  // With the times the latencies were measured: the next account's rows are due at once.
  ledger_.latencyAt.clear();

  for (const QString& key : {keys::widgetUsage.name, keys::widgetUsageAt.name,
                             keys::widgetPlan.name, keys::widgetPlanAt.name, keys::tunnelRow.name,
                             keys::tunnelTryOutcome.name, keys::tunnelTrying.name}) {
    d_.remove(key);
  }
}

void AppModel::wipeLocal(core::Defaults& defaults, shared::SecretVault& vault, bool keepKey) {
  namespace keys = core::keys;
  const QStringList kept{keys::lang.name, keys::onDemandArmed.name, keys::onDemandHold.name};
  for (const QString& key : defaults.keys()) {
    if (!kept.contains(key)) defaults.remove(key);
  }
  // The removal announces the change once, whatever it removed.
  vault.removeAll(keepKey ? QStringList{vault::kPrivateKey} : QStringList{});
}

QCoro::Task<api::API::Done> AppModel::deleteAccount(QString code) {
  const QPointer<AppModel> self(this);
  auto answer = co_await api_->deleteMe(std::move(code));
  if (!answer) co_return std::unexpected(std::move(answer.error()));
  if (!self) co_return {};

  const auto tunnel = tunnel_;  // the back end may outlive the model
  tunnel->stop();
  co_await tunnel->remove();
  if (!self) co_return {};

  clearSession();
  wipeLocal(d_, vault_, false);
  // After the wipe, so that these values are what the store holds for them.
  setOnboarded(false);
  setAcceptedPrivacy(std::nullopt);
  setVpnExplained(false);
  setPlans(std::nullopt);
  setStealthOn(false);
  setOnDemand(false);
  setBroadcasts({});
  setDismissedBroadcasts({});
  // The settings the session wipe keeps are gone from the store now: every other field
  // follows it, or a new account here would start tunnels with the old choices.
  load();
  setDeletion(std::move(*answer));
  co_return {};
}

}  // namespace model
