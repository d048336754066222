// A notifier that records what it was asked to show, and answers as the user would.
#pragma once

#include "mac/notifier.h"

namespace mac::testing {

class FakeNotifier final : public Notifier {
 public:
  void post(const NotificationRequest& request) override { posted.append(request); }
  void setCategories(QList<NotificationCategory> value) override {
    categories = std::move(value);
    ++registrations;
  }
  // The user answers the notification `identifier`.
  void answer(const QString& identifier, const QString& action) {
    Q_EMIT answered(identifier, action);
  }

  QList<NotificationRequest> posted;
  QList<NotificationCategory> categories;
  int registrations = 0;
};

}  // namespace mac::testing
