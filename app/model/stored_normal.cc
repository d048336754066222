// The stored normal configuration: credentials of one normal server kept while stealth
// runs, and their start without the service after a stealth start failed offline.
#include <chrono>

#include "core/json.h"
#include "model/app_model.h"
#include "shared/config_store.h"

namespace model {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

const QString kNormal = u"normal"_s;

// A kept configuration is renewed once it is older than this.
constexpr double kRenewAfter = 86'400;
// A start from a kept configuration that has not come up by then is given up.
constexpr std::chrono::milliseconds kGiveUp = 20s;

}  // namespace

QCoro::Task<> AppModel::prefetchNormal() {
  if (!result_ || result_->kind != u"stealth" || !deviceID_) co_return;
  const auto age = shared::ConfigStore::prefetchAge(env_.now(), d_);
  if (age && *age <= kRenewAfter) co_return;
  const auto place = fastest(locations_, kNormal, latency_);
  if (!place) co_return;

  const QPointer<AppModel> self(this);
  const auto answer = co_await api_->connect(*deviceID_, place->locationId, kNormal);
  // Kept whatever happened meanwhile: it serves a later start, not this connection.
  if (!self || !answer) co_return;
  const VaultWork<bool> keep = [body = answer->body, now = env_.now()](shared::SecretVault& vault,
                                                                       core::Defaults& d) {
    return shared::ConfigStore::storePrefetch(vault, body, now, d).has_value();
  };
  co_await inVault(keep, false);
}

void AppModel::connectStoredNormal() {
  const QDateTime now = env_.now();
  std::optional<QByteArray> data = shared::ConfigStore::prefetched(vault_, now, d_);
  if (!data) data = shared::ConfigStore::latest(vault_, kNormal, now, d_);
  if (!data) {
    fail(u"local.API_UNREACHABLE"_s);
    return;
  }
  auto decoded = core::JSONDecoder::api().decode<core::ConnectResult>(*data);
  if (!decoded) {
    fail(u"local.API_UNREACHABLE"_s);
    return;
  }
  const core::ConnectResult result = std::move(*decoded);

  const int n = ++ledger_.attempt;
  setConn(Conn::connecting());
  setOffer(std::nullopt);
  setStillTrying(false);
  setResult(result);
  ledger_.offlineAttempt = n;
  ledger_.attemptKind = kNormal;
  setTarget(core::RowKey{result.locationId, result.kind});
  setTargetIsFastest(false);
  later([this, n, result, data = *data, now] { return startStoredNormal(n, result, data, now); });
}

QCoro::Task<> AppModel::startStoredNormal(int attempt, core::ConnectResult result, QByteArray data,
                                          QDateTime now) {
  const QPointer<AppModel> self(this);
  const auto tunnel = tunnel_;
  const auto sleep = env_.sleep;
  // Kept where the tunnel side reads it, dated like any answer of the connect road.
  const VaultWork<bool> keep = [id = result.locationId, data = std::move(data), now](
                                   shared::SecretVault& vault, core::Defaults& defaults) {
    return shared::ConfigStore::store(vault, id, kNormal, data, now, defaults).has_value();
  };
  const bool stored = co_await inVault(keep, false);
  if (stale(self, attempt)) co_return;
  if (!stored) {
    fail(u"local.API_UNREACHABLE"_s);
    co_return;
  }
  const QString ref = shared::ConfigStore::vaultKey(result.locationId, kNormal);
  if (!tunnel->installed()) {
    const auto installed = co_await tunnel->install();
    if (!installed) {
      if (!stale(self, attempt)) fail(u"local.VPN_PERMISSION"_s);
      co_return;
    }
  }
  if (stale(self, attempt)) co_return;
  const auto started = co_await tunnel->start(result, ref, killSwitch_);
  if (!started) {
    if (!stale(self, attempt)) fail(u"local.VPN_PERMISSION"_s);
    co_return;
  }
  co_await sleep(kGiveUp);
  if (stale(self, attempt) || !conn_.is(Conn::Kind::connecting)) co_return;
  tunnel->stop();
  tunnelFailed();
}

}  // namespace model
