#include "core/tunnel.h"

#include <array>
#include <utility>

namespace core {

namespace {

constexpr std::array kWords = {
    std::pair{TunnelStatus::disconnected, "disconnected"},
    std::pair{TunnelStatus::connecting, "connecting"},
    std::pair{TunnelStatus::connected, "connected"},
    std::pair{TunnelStatus::reasserting, "reasserting"},
    std::pair{TunnelStatus::disconnecting, "disconnecting"},
};

}  // namespace

TunnelStatus tunnelStatusFromWord(const std::optional<QString>& word) {
  if (!word) return TunnelStatus::disconnected;
  for (const auto& [status, text] : kWords) {
    if (*word == QLatin1StringView(text)) return status;
  }
  return TunnelStatus::disconnected;
}

QString tunnelStatusWord(TunnelStatus status) {
  if (status == TunnelStatus::invalid) return QStringLiteral("invalid");
  for (const auto& [value, text] : kWords) {
    if (value == status) return QString::fromLatin1(text);
  }
  return QStringLiteral("disconnected");
}

}  // namespace core
