// What the application's local notifications say: the stop notification, the notice of a
// move back to a normal server, and the two answers a notification can offer.
#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

#include "core/defaults.h"
#include "mac/notifier.h"
#include "shared/auto_mode.h"
#include "shared/secret_store.h"

namespace mac {

// The category whose notification offers a reconnect, and the one that offers to keep stealth.
inline constexpr char16_t kReconnectCategory[] = u"serverType.reconnect";
inline constexpr char16_t kKeepStealthCategory[] = u"serverType.keepStealth";

// The stop notification: the application's name over `text`, with the default sound.
NotificationRequest stopNotification(const QString& text, std::optional<QString> category);

// The two categories with their actions, titled in the current language.
QList<NotificationCategory> notificationCategories();

class MoveNotification {
 public:
  MoveNotification() = delete;

  // The notification of a move back to a normal server, from the texts published for the
  // tunnel side, with the city of the location's stored normal answer (in the current
  // language, else English, else none). Nothing for another move, with move notices
  // turned off, or while the texts are not published.
  static std::optional<NotificationRequest> request(const shared::AutoNotice& notice,
                                                    const core::Defaults& defaults,
                                                    shared::SecretStore& vault,
                                                    const QDateTime& now);
};

}  // namespace mac
