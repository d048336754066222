// Local notifications as the application posts them, behind a seam of its own.
#pragma once

#include <optional>

#include <QList>
#include <QObject>
#include <QString>

namespace mac {

// One notification. A later one with the same identifier replaces it.
struct NotificationRequest {
  QString identifier;  // "stopped" or "serverType"
  QString title;
  QString body;
  bool sound = false;
  // The category whose actions the notification offers; none offers only the plain tap.
  std::optional<QString> category;

  bool operator==(const NotificationRequest&) const = default;
};

struct NotificationAction {
  QString identifier;
  QString title;

  bool operator==(const NotificationAction&) const = default;
};

struct NotificationCategory {
  QString identifier;
  QList<NotificationAction> actions;

  bool operator==(const NotificationCategory&) const = default;
};

// The desktop's notification service. Everything happens on the UI thread.
class Notifier : public QObject {
  Q_OBJECT

 public:
  // The action of a plain tap on a notification.
  static constexpr char16_t kPlainTap[] = u"default";

  ~Notifier() override = default;

  // Shows the notification; a failure (no service, no permission) is not reported.
  virtual void post(const NotificationRequest& request) = 0;
  // Takes the identifier's notification off the desktop's list, when one is there: a
  // newer one that is not shown must not leave the older one standing.
  virtual void withdraw(const QString& identifier) = 0;
  // Asks the user for permission to post notifications with alert and sound; the answer
  // is not used. Desktops that need no permission (freedesktop) do nothing.
  virtual void askPermission() {}
  // The categories later notifications name; the set replaces the earlier one, and the
  // action titles are taken as they are now.
  virtual void setCategories(QList<NotificationCategory> categories) = 0;

 Q_SIGNALS:
  // The user answered the notification `identifier` with `action` (kPlainTap for a tap).
  void answered(const QString& identifier, const QString& action);

 protected:
  explicit Notifier(QObject* parent = nullptr) : QObject(parent) {}
};

}  // namespace mac
