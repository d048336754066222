// Local notifications through the desktop's notification service on the session bus.
#pragma once

#include <functional>
#include <optional>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QMap>
#include <QSet>

#include "mac/notifier.h"

namespace mac {

// Speaks org.freedesktop.Notifications. Each identifier keeps the id the service gave
// its last notification, so a new one replaces it; a service that gives a new id
// instead has the older one closed, and a withdrawal closes it. Answers count only for an id posted
// here, from the bus name of the service that took it. Without a service nothing
// shows and nothing is reported. The bus is opened at the first post: most runs post
// nothing, and a bus connection costs a thread and memory from the start.
class FreedesktopNotifier final : public Notifier {
  Q_OBJECT

 public:
  using BusOpener = std::function<QDBusConnection()>;

  FreedesktopNotifier(BusOpener openBus, QString appName, QObject* parent = nullptr);

  void post(const NotificationRequest& request) override;
  void withdraw(const QString& identifier) override;
  void setCategories(QList<NotificationCategory> categories) override;

 private Q_SLOTS:
  void actionInvoked(uint id, const QString& action, const QDBusMessage& message);

 private:
  // What the service answered for an identifier's last notification.
  struct Posted {
    uint id = 0;
    QString service;  // the unique bus name that answered
  };

  void send(const NotificationRequest& request);
  // Asks the service that took `posted` to close it.
  void close(const Posted& posted);
  // The bus, opened and listened to for answers on the first call.
  QDBusConnection& bus();

  BusOpener openBus_;
  std::optional<QDBusConnection> bus_;
  QString appName_;
  QMap<QString, QList<NotificationAction>> categories_;
  QHash<QString, Posted> posted_;
  // Identifiers whose notification awaits the service's id; a request made meanwhile
  // waits for it, so that it replaces the notification instead of adding one.
  QHash<QString, std::optional<NotificationRequest>> pending_;
  // Identifiers withdrawn while their notification awaited its id: closed once it comes.
  QSet<QString> withdrawing_;
};

}  // namespace mac
