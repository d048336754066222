/*
 * Turns the error a stopped tunnel leaves behind into a known cause, and that cause into the words
 * shown and stored for it. from() filters by domain, code and time and relies on fromRawValue() to
 * vet the code. reason() and hold() then look only at the cause, while row() reads the error by
 * itself, whatever its domain or code.
 */
#include "extension/stop.h"

#include <QMetaType>

#include "tunnelstate/tunnel_state.h"

namespace extension {

std::optional<TunnelStop> TunnelStop::fromRawValue(qint64 raw) {
  // The full 64-bit code is compared before the cast narrows it. Gaps count as unknown, so 12
  // gives none.
  switch (raw) {
    case User:
    case Plain:
    case Held:
    case ServerUnreachable:
    case PlanExpired:
    case AccountBlocked:
    case TokenInvalid:
    case StealthAllowanceUsed:
    case MachineFull:
    case LocationUnavailable:
      return TunnelStop(static_cast<Cause>(raw));
    default:
      return std::nullopt;
  }
}

std::optional<TunnelStop> TunnelStop::from(const std::optional<ProviderError>& error,
                                           const QDateTime& since) {
  if (!error || error->domain != QLatin1StringView(kDomain)) return std::nullopt;
  const auto stop = fromRawValue(error->code);
  if (!stop) return std::nullopt;
  const QVariant at = error->userInfo.value(QStringLiteral("at"));
  // Only a valid date strictly before `since` rejects the stop. With "at" absent, of another type
  // or equal to `since`, the cause still counts.
  if (at.metaType().id() == QMetaType::QDateTime && at.toDateTime().isValid() &&
      at.toDateTime() < since) {
    return std::nullopt;
  }
  return stop;
}

std::optional<QString> TunnelStop::row(const std::optional<ProviderError>& error) {
  if (!error) return std::nullopt;
  const QVariant row = error->userInfo.value(QStringLiteral("row"));
  if (row.metaType().id() != QMetaType::QString) return std::nullopt;
  return tunnelstate::TunnelState::row(row.toString());
}

std::optional<QString> TunnelStop::reason() const {
  switch (cause_) {
    case User:
    case Plain:
    case Held:
      return std::nullopt;
    case ServerUnreachable:
      return QStringLiteral("SERVER_UNREACHABLE");
    case PlanExpired:
      return QStringLiteral("PLAN_EXPIRED");
    case AccountBlocked:
      return QStringLiteral("ACCOUNT_BLOCKED");
    case TokenInvalid:
      return QStringLiteral("TOKEN_INVALID");
    case StealthAllowanceUsed:
      return QStringLiteral("STEALTH_ALLOWANCE_USED");
    case MachineFull:
      return QStringLiteral("MACHINE_FULL");
    case LocationUnavailable:
      return QStringLiteral("LOCATION_UNAVAILABLE");
  }
  return std::nullopt;
}

std::optional<QString> TunnelStop::hold() const {
  // Held has no reason to show but still stores a hold, so it is caught before reason(); Plain
  // passes through and gives none.
  if (cause_ == User || cause_ == Held) return QStringLiteral("USER");
  return reason();
}

}  // namespace extension
