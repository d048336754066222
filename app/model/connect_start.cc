// The second half of a connect attempt: the service's credentials (or a stored answer
// while the service is out of reach), keeping them for the tunnel side, the start, the
// still-trying hint and the give-up.
#include <algorithm>
#include <chrono>

#include <QSet>

#include "core/json.h"
#include "core/keys.h"
#include "model/app_model.h"
#include "model/vault_keys.h"
#include "shared/auto_mode.h"
#include "shared/config_store.h"

namespace model {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

const QString kRevoked = u"DEVICE_REVOKED"_s;
const QString kProvisionTimeout = u"PROVISION_TIMEOUT"_s;
const QString kNeedsUser = u"local.NEEDS_USER"_s;

// A stored answer may start without the service this long after the last exchange.
constexpr qint64 kOfflineWindow = 604'800;
// A start that has not come up this long after it was handed over is given up.
constexpr std::chrono::milliseconds kGiveUp = 20s;
// The give-up never comes sooner than this after the hint.
constexpr std::chrono::milliseconds kLeastAfterHint = 1s;

}  // namespace

bool AppModel::offlineAllowed(const core::Entitlement& entitlement,
                              const std::optional<QDateTime>& lastSyncAt, const QDateTime& now) {
  if (!entitlement.serving) return false;
  if (!lastSyncAt || !(now < lastSyncAt->addSecs(kOfflineWindow))) return false;
  if (entitlement.status == u"active" && entitlement.autoRenew) return true;
  return entitlement.periodEnd && now < *entitlement.periodEnd;
}

QCoro::Task<api::API::Outcome<api::API::Connection>> AppModel::requestConfig(int attempt,
                                                                             QString locationId,
                                                                             QString kind) {
  const QPointer<AppModel> self(this);
  const auto tunnel = tunnel_;
  QSet<QString> handled;  // each of the two codes is answered once per call
  for (;;) {
    auto answer = co_await api_->connect(deviceID_.value_or(QString()), locationId, kind);
    if (answer || stale(self, attempt)) co_return answer;
    const QString code = answer.error().code;
    if ((code != kRevoked && code != kProvisionTimeout) || handled.contains(code)) co_return answer;
    handled.insert(code);
    if (code == kProvisionTimeout) continue;

    // The service has forgotten this device: nothing of it may be used again.
    co_await tunnel->disarm();
    if (!self) co_return answer;
    if (!co_await forgetDevice()) co_return answer;
    const bool registered = co_await registerDevice(std::nullopt);
    if (!self) co_return answer;
    if (!registered) co_return std::unexpected(api::APIError{kNeedsUser, std::nullopt});
    if (stale(self, attempt)) co_return answer;
  }
}

QCoro::Task<> AppModel::fetchAndStart(int attempt, core::Location place, QString kind,
                                      bool chosen) {
  const QPointer<AppModel> self(this);
  auto answer = co_await requestConfig(attempt, place.locationId, kind);
  if (stale(self, attempt)) co_return;
  const QDateTime now = env_.now();

  if (!answer) {
    const api::APIError error = answer.error();
    if (error.code != api::APICode::Network || error.retryAfter) {
      // Named: a temporary in the awaited call's arguments would be destroyed twice by
      // this compiler once the call suspends.
      const core::RowKey failed{place.locationId, place.kind};
      co_await connectFailed(error, failed);
      co_return;
    }
    // Out of reach: an answer kept by an earlier attempt, while the plan allows it.
    std::optional<QDateTime> lastSync = d_.get(core::keys::lastSyncAt);
    if (!lastSync) lastSync = entitlementAt_;
    if (entitlement_ && offlineAllowed(*entitlement_, lastSync, now)) {
      const std::optional<QByteArray> stored =
          chosen ? shared::ConfigStore::load(vault_, place.locationId, kind, now, d_)
                 : shared::ConfigStore::latest(vault_, kind, now, d_);
      if (stored) {
        if (auto result = core::JSONDecoder::api().decode<core::ConnectResult>(*stored)) {
          ledger_.offlineAttempt = attempt;
          setResult(std::move(*result));
          co_await startTunnel(attempt);
          co_return;
        }
      }
    }
    fail(u"local.API_UNREACHABLE"_s);
    co_return;
  }

  // Kept under the answer's own location and kind, byte for byte: the tunnel side reads
  // it from there, and so do later starts without the service.
  const core::ConnectResult result = answer->result;
  const VaultWork<bool> keep = [id = result.locationId, kind = result.kind, body = answer->body,
                                now](shared::SecretVault& vault, core::Defaults& defaults) {
    return shared::ConfigStore::store(vault, id, kind, body, now, defaults).has_value();
  };
  const bool stored = co_await inVault(keep, false);
  if (stale(self, attempt)) co_return;
  if (!stored) {
    // The daemon could not read what it is asked to start.
    fail(u"connect.generic"_s);
    co_return;
  }
  setResult(result);
  co_await startTunnel(attempt);
}

QCoro::Task<> AppModel::startTunnel(int attempt) {
  const QPointer<AppModel> self(this);
  const auto tunnel = tunnel_;
  const auto sleep = env_.sleep;
  const std::chrono::milliseconds hint = env_.stillTrying;

  publishTargets();
  d_.setCodable(core::keys::startPlan, shared::StartPlan{ledger_.tap.automatic, ledger_.tap.cut});
  const core::ConnectResult result = *result_;
  const QString ref = shared::ConfigStore::vaultKey(result.locationId, result.kind);
  const auto started = co_await tunnel->start(result, ref, killSwitch_);
  if (stale(self, attempt)) co_return;
  if (!started) {
    fail(u"local.VPN_PERMISSION"_s);
    co_return;
  }

  // Both delays count from the hand-over; the status handling settles the attempt
  // before them when the tunnel comes up or fails.
  co_await sleep(hint);
  if (stale(self, attempt) || !conn_.is(Conn::Kind::connecting)) co_return;
  setStillTrying(true);
  co_await sleep(std::max(kGiveUp - hint, kLeastAfterHint));
  if (stale(self, attempt) || !conn_.is(Conn::Kind::connecting)) co_return;
  tunnel->stop();
  tunnelFailed();
}

}  // namespace model
