#include "mac/freedesktop_notifier.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

namespace mac {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// The service's default expiry.
constexpr int kDefaultTimeout = -1;

}  // namespace

FreedesktopNotifier::FreedesktopNotifier(BusOpener openBus, QString appName, QObject* parent)
    : Notifier(parent), openBus_(std::move(openBus)), appName_(std::move(appName)) {}

QDBusConnection& FreedesktopNotifier::bus() {
  if (!bus_) {
    bus_ = openBus_();
    // Before the first notification goes out, so no answer to it is missed. From any
    // sender: the handler checks it against the service that took the id.
    bus_->connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(actionInvoked(uint, QString, QDBusMessage)));
  }
  return *bus_;
}

void FreedesktopNotifier::setCategories(QList<NotificationCategory> categories) {
  categories_.clear();
  for (auto& category : categories)
    categories_.insert(category.identifier, std::move(category.actions));
}

void FreedesktopNotifier::post(const NotificationRequest& request) {
  if (const auto waiting = pending_.find(request.identifier); waiting != pending_.end()) {
    *waiting = request;
    withdrawing_.remove(request.identifier);
    return;
  }
  send(request);
}

void FreedesktopNotifier::withdraw(const QString& identifier) {
  if (const auto waiting = pending_.find(identifier); waiting != pending_.end()) {
    // A request waiting for the id is never shown; the one in flight closes on its answer.
    waiting->reset();
    withdrawing_.insert(identifier);
    return;
  }
  // Nothing posted, or no service took it: nothing stands in the list.
  if (const auto shown = posted_.find(identifier); shown != posted_.end()) {
    close(*shown);
    posted_.erase(shown);
  }
}

void FreedesktopNotifier::close(const Posted& posted) {
  QDBusMessage call = QDBusMessage::createMethodCall(posted.service, kPath, kInterface,
                                                     QStringLiteral("CloseNotification"));
  call << posted.id;
  // The answer says nothing of use: a notification already gone is no fault.
  bus().asyncCall(call);
}

void FreedesktopNotifier::send(const NotificationRequest& request) {
  // A plain tap answers "default"; the category adds its actions after it.
  QStringList actions{QString::fromUtf16(kPlainTap), QString()};
  if (request.category) {
    for (const auto& action : categories_.value(*request.category))
      actions << action.identifier << action.title;
  }
  QVariantMap hints;
  if (request.sound)
    hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
  else
    hints.insert(QStringLiteral("suppress-sound"), true);

  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
  call << appName_ << posted_.value(request.identifier).id << QString() << request.title
       << request.body << actions << hints << kDefaultTimeout;
  pending_.insert(request.identifier, std::nullopt);
  auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, identifier = request.identifier](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            const QDBusPendingReply<uint> reply = *finished;
            if (reply.isValid()) {
              const Posted now{reply.value(), reply.reply().service()};
              // A service that did not replace the earlier one leaves two: the older goes.
              if (const auto earlier = posted_.find(identifier);
                  earlier != posted_.end() &&
                  !(earlier->id == now.id && earlier->service == now.service)) {
                close(*earlier);
              }
              posted_.insert(identifier, now);
            }
            // No service: the notification is lost, as the platform would drop it.
            const auto next = pending_.take(identifier);
            if (next) {
              send(*next);
            } else if (withdrawing_.remove(identifier)) {
              withdraw(identifier);
            }
          });
}

void FreedesktopNotifier::actionInvoked(uint id, const QString& action,
                                        const QDBusMessage& message) {
  for (auto it = posted_.cbegin(); it != posted_.cend(); ++it) {
    if (it->id != id || it->service != message.service()) continue;
    // Copies: a receiver may post again, which changes posted_.
    const QString identifier = it.key();
    const QString answer = action;
    Q_EMIT answered(identifier, answer);
    return;
  }
}

}  // namespace mac
