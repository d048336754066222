// The stop code the tunnel side leaves when it ends a tunnel or refuses one: taken once
// and answered by renewing the token, marking the account, showing the plan, moving on
// from a busy server or showing an error.
#include "core/keys.h"
#include "model/app_model.h"

namespace model {
namespace {

using namespace Qt::StringLiterals;

}  // namespace

std::optional<QString> AppModel::takeStopReason() {
  std::optional<QString> reason = d_.get(core::keys::tunnelStopReason);
  if (reason) d_.remove(core::keys::tunnelStopReason);
  return reason;
}

std::optional<core::RowKey> AppModel::rowKey(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  const QStringList pieces = text->split(u'|', Qt::SkipEmptyParts);
  if (pieces.size() != 2) return std::nullopt;
  return core::RowKey{pieces[0], pieces[1]};
}

QCoro::Task<> AppModel::handleStopReason(QString code) {
  const QPointer<AppModel> self(this);
  // Each wait below may outlast the attempt: a disconnect or a new tap meanwhile has
  // the last word, so that a stop handled late never connects on its own.
  const int n = ledger_.attempt;

  std::optional<core::RowKey> row = rowKey(d_.get(core::keys::tunnelStopRow));
  if (!row && result_) row = core::RowKey{result_->locationId, result_->kind};

  if (code == u"SERVER_UNREACHABLE") {
    const QString unreachable = u"local.SERVER_UNREACHABLE"_s;
    fail(unreachable);
    co_await refreshEntitlement(true);
    // The error itself says whether the user moved on meanwhile.
    if (!self || conn_ != Conn::error(unreachable)) co_return;
    if (entitlement_ && !entitlement_->serving) fail(u"PLAN_EXPIRED"_s);
  } else if (code == u"ACCOUNT_BLOCKED") {
    setBlocked(true);
  } else if (code == u"TOKEN_INVALID") {
    if (!deviceID_) {
      fail(u"generic"_s);
      co_return;
    }
    const QString device = *deviceID_;
    const bool renewed = co_await reissueConnectToken(device);
    if (stale(self, n)) co_return;
    if (renewed) {
      connectTo(std::nullopt);
    } else {
      fail(u"generic"_s);
    }
  } else if (code == u"PLAN_EXPIRED") {
    co_await refreshEntitlement(true);
    if (stale(self, n)) co_return;
    fail(code);
  } else if (code == u"STEALTH_ALLOWANCE_USED") {
    co_await stealthUsed();
  } else if (code == u"MACHINE_FULL" || code == u"LOCATION_UNAVAILABLE") {
    // A tunnel that had been up ends its tap; one still connecting goes on with it.
    const bool fromStop = !conn_.is(Conn::Kind::connecting);
    if (fromStop) ledger_.tap = Tap{};
    const core::RowKey failed = row.value_or(core::RowKey{QString(), effectiveKind()});
    co_await busy(code, failed, fromStop);
  } else {
    fail(u"generic"_s);
  }
}

}  // namespace model
