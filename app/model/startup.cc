// Start-up, the foreground refresh, the entitlement and the daily direct-route fetch.
#include <QUuid>

#include "core/keys.h"
#include "model/app_model.h"
#include "model/vault_keys.h"
#include "shared/direct_routes.h"
#include "shared/normal_try.h"

namespace model {
namespace {

// How long a fetched entitlement counts as fresh, and a fetched direct-route list.
constexpr qint64 kEntitlementFreshMs = 10'000;
constexpr qint64 kDirectRoutesDaySecs = 86'400;

}  // namespace

QCoro::Task<> AppModel::start() {
  const QPointer<AppModel> self(this);
  const auto tunnel = tunnel_;
  co_await tunnel->load();
  if (!self) co_return;
  // Nothing below runs before the daemon serves: the vault and the tunnel are its.
  co_await setup_.waitReady();
  if (!self) co_return;

  const auto id = vault_.get(vault::kDeviceId);
  setDeviceID(id ? std::optional(QString::fromUtf8(*id)) : std::nullopt);
  co_await releaseHold();
  if (!self) co_return;
  // A tunnel that runs already is taken over as if it had just said so.
  if (const core::TunnelStatus status = tunnel_->status();
      status != core::TunnelStatus::disconnected) {
    tunnelChanged(status);
  }
  publishNotices();
  const QDateTime now = env_.now();
  later([this, now] { return loadDirectRoutes(now); });
  later([this] { return loadAppUpdate(); });
  if (user_ && acceptedPrivacy_ == kCurrentPrivacyVersion) {
    co_await foreground();
    if (!self) co_return;
  }
  ledger_.started = true;
  if (auto action = std::exchange(ledger_.pendingAction, std::nullopt)) {
    notificationAction(*action);
  }
}

QCoro::Task<> AppModel::foreground() {
  const QPointer<AppModel> self(this);
  co_await releaseHold();
  if (!self) co_return;
  arm();
  presentUpdate(env_.now());
  later([this] { return loadAppUpdate(); });
  if (!user_ || acceptedPrivacy_ != kCurrentPrivacyVersion) co_return;

  takeTunnelNotice();
  takeTryOutcome();
  takeAutoNotice();
  if (!conn_.busy()) {
    if (auto code = takeStopReason()) {
      later([this, code = std::move(*code)] { return handleStopReason(code); });
    }
  }
  // The first offer of a normal server is spread over a week across devices.
  if (stealthOn_ && !tryNormalAfter_) {
    setTryNormalAfter(
        env_.now().addMSecs(qRound64(shared::NormalTry::spread(spreadKey()) * 1000.0)));
  }

  // Each loader handles its own failure; none stops the steps after it.
  co_await sendPrivacyAgain();
  if (!self) co_return;
  co_await refreshEntitlement(false);
  if (!self) co_return;
  co_await loadLocations(false);
  if (!self) co_return;
  co_await loadShield(false);
  if (!self) co_return;
  co_await loadBroadcasts();
  if (!self) co_return;
  co_await loadDirectRoutes(env_.now());
  if (!self) co_return;
  publishTargets();

  if (entitlement_ && entitlement_->serving && !deviceID_) {
    co_await registerDevice(std::nullopt);
    co_return;
  }
  if (deviceID_) {
    const auto token = vault_.get(vault::kConnectToken);
    if (!token || !token->isValidUtf8()) co_await reissueConnectToken(*deviceID_);
  }
}

QString AppModel::spreadKey() {
  if (deviceID_) return *deviceID_;
  // While the vault cannot be read there is no lasting id: any key spreads as well.
  return vault_.installationId().value_or(QUuid::createUuid().toString(QUuid::WithoutBraces));
}

QCoro::Task<> AppModel::refreshEntitlement(bool force) {
  if (!force && entitlementAt_ && entitlementAt_->msecsTo(env_.now()) < kEntitlementFreshMs) {
    co_return;
  }
  const QPointer<AppModel> self(this);
  auto fetched = co_await api_->entitlement();
  if (!self) co_return;
  if (fetched) {
    apply(std::move(*fetched));
    setEntitlementFailed(false);
  } else {
    setEntitlementFailed(!entitlement_);
  }
}

QCoro::Task<AppModel::UsageOutcome> AppModel::usage() { co_return co_await api_->usage(); }

void AppModel::apply(core::Entitlement entitlement) {
  const bool servingChanged = !entitlement_ || entitlement_->serving != entitlement.serving;
  const QDateTime now = env_.now();
  entitlement.fetchedAt = now;
  setEntitlement(std::move(entitlement));
  setEntitlementAt(now);
  migrateServerType(now);
  // Which locations the account may use follows `serving`: the list comes again in
  // full, not as "unchanged".
  if (servingChanged && locationsLoaded_) {
    api_->locationsETag.reset();
    later([this] { return loadLocations(true); });
  }
}

QCoro::Task<> AppModel::loadDirectRoutes(QDateTime now) {
  if (ledger_.directRoutesFetching) co_return;
  const auto last = d_.get(core::keys::directRoutesFetchedAt);
  if (last && last->secsTo(now) < kDirectRoutesDaySecs) co_return;

  ledger_.directRoutesFetching = true;
  const QPointer<AppModel> self(this);
  auto fetched = co_await api_->directRoutes();
  if (!self) co_return;
  ledger_.directRoutesFetching = false;
  if (!fetched) co_return;
  if (*fetched) offerRoutes(**fetched);  // none: 304, nothing newer
  d_.set(core::keys::directRoutesFetchedAt, now);
}

void AppModel::notificationAction(const QString& identifier) {
  if (!ledger_.started) {
    ledger_.pendingAction = identifier;
    return;
  }
  if (!user_ || stage() != Stage::home) return;
  if (identifier == u"keepStealth") {
    keepStealth();
  } else if (identifier == u"reconnect" && !conn_.busy()) {
    connectTo(std::nullopt);
  }
}

bool AppModel::autoOn() const {
  return entitlement_ && entitlement_->features && entitlement_->features->autoServerType == true;
}

}  // namespace model
