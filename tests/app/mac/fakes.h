// Stand-ins for the delegate's desktop: a shell that logs its requests, a notifier that
// records what it was asked to show, and a model signed in at home.
#pragma once

#include <memory>

#include "app/model/fakes.h"
#include "mac/app_delegate.h"
#include "mac/notifier.h"

namespace mac::testing {

// Records the delegate's requests, and (through the test's opener) the main window's
// opening, in one log.
class FakeShell final : public Shell {
 public:
  void setPolicy(Policy policy) override {
    log.append(policy == Policy::regular ? QStringLiteral("regular") : QStringLiteral("accessory"));
  }
  void activate() override { log.append(QStringLiteral("activate")); }
  [[nodiscard]] bool isActive() const override { return active; }
  QStringList log;
  bool active = true;
};

class FakeNotifier final : public Notifier {
 public:
  void post(const NotificationRequest& request) override { posted.append(request); }
  void withdraw(const QString& identifier) override { withdrawn.append(identifier); }
  void setCategories(QList<NotificationCategory> value) override {
    categories = std::move(value);
    ++registrations;
  }
  // The user answers the notification `identifier`.
  void answer(const QString& identifier, const QString& action) {
    Q_EMIT answered(identifier, action);
  }

  QList<NotificationRequest> posted;
  QStringList withdrawn;
  QList<NotificationCategory> categories;
  int registrations = 0;
};

// A model over the bench with a user at home who accepted the terms, with the automatic
// server type or without; the daemon is ready and the service answers 304.
inline std::unique_ptr<model::AppModel> homeModel(model::testing::ModelBench& bench, bool autoOn) {
  bench.service.answer = [](const api::fake::Call&) { return api::fake::answer(304); };
  bench.daemonReady = true;
  auto m = bench.make();
  m->setOnboarded(true);
  m->setAcceptedPrivacy(model::kCurrentPrivacyVersion);
  auto user = model::testing::someUser();
  user.privacyAcceptedVersion = model::kCurrentPrivacyVersion;
  m->setUser(user);
  m->setVpnExplained(true);
  auto entitlement = model::testing::servingEntitlement();
  if (autoOn) entitlement.features = core::Features{.autoServerType = true};
  m->setEntitlement(entitlement);
  m->setEntitlementAt(bench.now);
  return m;
}

}  // namespace mac::testing
