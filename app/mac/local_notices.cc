#include "mac/local_notices.h"

#include "core/connect_result.h"
#include "core/json.h"
#include "core/keys.h"
#include "core/l10n.h"
#include "shared/config_store.h"

namespace mac {
namespace {

// The city of the stored normal answer for the location; empty when there is none.
QString cityOf(const QString& locationID, const core::Defaults& defaults,
               shared::SecretStore& vault, const QDateTime& now) {
  const auto answer =
      shared::ConfigStore::load(vault, locationID, QStringLiteral("normal"), now, defaults);
  if (!answer) return {};
  const auto result = core::JSONDecoder::api().decode<core::ConnectResult>(*answer);
  if (!result) return {};
  return result->city.resolved(core::L->lang());
}

}  // namespace

NotificationRequest stopNotification(const QString& text, std::optional<QString> category) {
  return {.identifier = QStringLiteral("stopped"),
          .title = core::L(QStringLiteral("app.name")),
          .body = text,
          .sound = true,
          .category = std::move(category)};
}

QList<NotificationCategory> notificationCategories() {
  const QString keep = QStringLiteral("keepStealth");
  const QString reconnect = QStringLiteral("reconnect");
  return {
      {QString::fromUtf16(kKeepStealthCategory),
       {{keep, core::L(QStringLiteral("serverType.keepStealth"))}}},
      {QString::fromUtf16(kReconnectCategory),
       {{reconnect, core::L(QStringLiteral("serverType.reconnect"))}}},
  };
}

std::optional<NotificationRequest> MoveNotification::request(const shared::AutoNotice& notice,
                                                             const core::Defaults& defaults,
                                                             shared::SecretStore& vault,
                                                             const QDateTime& now) {
  if (notice.move != u"toNormal" || !shared::AutoMemory::notify(defaults)) return std::nullopt;
  const auto title = defaults.get(core::keys::tunnelNoticeMoveTitle);
  const auto body = defaults.get(core::keys::tunnelNoticeMoveBody);
  if (!title || !body) return std::nullopt;
  QString filled = *title;
  filled.replace(QStringLiteral("{city}"), cityOf(notice.locationId, defaults, vault, now));
  return NotificationRequest{.identifier = QStringLiteral("serverType"),
                             .title = filled,
                             .body = *body,
                             .sound = false,
                             .category = QString::fromUtf16(kKeepStealthCategory)};
}

}  // namespace mac
