// What the user is told when a connection stops: the stop codes with texts of their own,
// which of them offer a reconnect, their texts, and the memory that tells each stop once.
#pragma once

#include <optional>
#include <span>

#include <QString>

#include "model/values.h"

namespace model {

// The stop codes that have texts of their own, in the order they are published for the
// tunnel side.
std::span<const QString> stopReasons();

// The stops after which a reconnect is offered (to accounts with the automatic server type).
[[nodiscard]] bool reconnectable(const QString& code);

// The text of a stop notification; nothing for "TOKEN_INVALID", which is retried first.
[[nodiscard]] std::optional<QString> stopText(const QString& code);

// The text the tunnel side shows itself for a stop, while the application is not running.
[[nodiscard]] QString publishedStopText(const QString& code);

// Remembers the stop reason last told, so that one recorded reason gives one notice.
struct StopNotices {
  std::optional<QString> told;

  // The code to tell now, given the recorded reason, the state the connection is leaving
  // and whether connect-on-demand is armed. Only a change away from a running tunnel (or
  // from an on-demand connect) tells; no reason forgets the last one.
  std::optional<QString> next(const std::optional<QString>& reason, const Conn& old, bool armed);
};

}  // namespace model
