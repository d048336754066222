#include "model/stop_notices.h"

#include <array>

#include "core/l10n.h"

namespace model {
namespace {

const QString kTokenInvalid = QStringLiteral("TOKEN_INVALID");
const QString kAllowanceUsed = QStringLiteral("STEALTH_ALLOWANCE_USED");
const QString kLocationUnavailable = QStringLiteral("LOCATION_UNAVAILABLE");
const QString kMachineFull = QStringLiteral("MACHINE_FULL");

QString stoppedKey(const QString& code) { return QStringLiteral("notification.stopped.") + code; }

}  // namespace

std::span<const QString> stopReasons() {
  static const std::array<QString, 7> codes{QStringLiteral("PLAN_EXPIRED"),
                                            QStringLiteral("SERVER_UNREACHABLE"),
                                            QStringLiteral("ACCOUNT_BLOCKED"),
                                            kTokenInvalid,
                                            kAllowanceUsed,
                                            kMachineFull,
                                            kLocationUnavailable};
  return codes;
}

bool reconnectable(const QString& code) {
  return code == u"SERVER_UNREACHABLE" || code == kMachineFull || code == kLocationUnavailable;
}

std::optional<QString> stopText(const QString& code) {
  if (code == kTokenInvalid) return std::nullopt;
  if (code == kAllowanceUsed) return core::L(QStringLiteral("error.STEALTH_ALLOWANCE_USED.title"));
  if (code == kLocationUnavailable) return core::L(stoppedKey(kMachineFull));
  return core::L(stoppedKey(code));
}

QString publishedStopText(const QString& code) {
  // An unavailable location reads to the user like a full server: connect again.
  return core::L(stoppedKey(code == kLocationUnavailable ? kMachineFull : code));
}

std::optional<QString> StopNotices::next(const std::optional<QString>& reason, const Conn& old,
                                         bool armed) {
  if (!reason) {
    told.reset();
    return std::nullopt;
  }
  if (reason == told) return std::nullopt;
  const bool wasUp = old.runs() || (old.is(Conn::Kind::connecting) && armed);
  if (!wasUp) return std::nullopt;
  told = reason;
  return reason;
}

}  // namespace model
