// The launch-at-login switch over a scripted service: what a failure, a registration
// waiting for approval and a plain success leave in `on` and `failed`.
#include "core/login_item.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

namespace core {
namespace {

using Status = LoginService::Status;

// Answers as told and records what it was asked.
class FakeLoginService final : public LoginService {
 public:
  // Read at the moment of each call, so a test can let one attempt fail and the next succeed on
  // the same service.
  bool registerFails = false;
  bool unregisterFails = false;
  // The status after each call (the last one stays).
  Status statusAfter = Status::notRegistered;
  // Calls are counted before the outcome is decided, so a refused registration counts as well.
  int registers = 0;
  int unregisters = 0;
  int settingsOpened = 0;

  std::expected<void, Error> registerApp() override {
    ++registers;
    if (registerFails) return std::unexpected(Error{QStringLiteral("refused")});
    return {};
  }
  std::expected<void, Error> unregisterApp() override {
    ++unregisters;
    if (unregisterFails) return std::unexpected(Error{QStringLiteral("not registered")});
    return {};
  }
  // The status does not follow from the calls. The test sets it separately, which allows mixtures
  // such as a failed registration that is nevertheless enabled.
  [[nodiscard]] Status status() const override { return statusAfter; }
  void openSystemSettingsLoginItems() override { ++settingsOpened; }
};

TEST(LoginItem, SetLeavesFlagsAndOpensSettingsOnlyForApproval) {
  struct Case {
    const char* name;
    bool on;
    bool fails;
    Status status;
    bool wantOn;
    bool wantFailed;
    int wantSettings;
  };
  // The switch follows the status, not the result of the call: a failed registration with status
  // enabled leaves both `on` and `failed` true. Waiting for approval after a registration opens
  // the settings once and does not count as a failure, even if the call itself failed.
  const Case cases[] = {
      {"registered", true, false, Status::enabled, true, false, 0},
      {"approval needed", true, false, Status::requiresApproval, false, false, 1},
      {"approval needed after a throw", true, true, Status::requiresApproval, false, false, 1},
      {"registration throws", true, true, Status::notRegistered, false, true, 0},
      {"registration throws yet enabled", true, true, Status::enabled, true, true, 0},
      {"unregistered", false, false, Status::notRegistered, false, false, 0},
      {"unregistering throws", false, true, Status::notRegistered, false, true, 0},
      // Approval is looked at only after a registration.
      {"unregistered awaiting approval", false, false, Status::requiresApproval, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto service = std::make_shared<FakeLoginService>();
    // Setting both flags is enough for either direction, because each case reaches only one of the
    // two calls.
    service->registerFails = service->unregisterFails = c.fails;
    service->statusAfter = c.status;
    LoginItem item(service);
    item.set(c.on);
    EXPECT_EQ(item.on(), c.wantOn);
    EXPECT_EQ(item.failed(), c.wantFailed);
    EXPECT_EQ(service->settingsOpened, c.wantSettings);
    // Exactly one call in the direction asked for, with no retry after a failure and no call the
    // other way.
    EXPECT_EQ(service->registers, c.on ? 1 : 0);
    EXPECT_EQ(service->unregisters, c.on ? 0 : 1);
  }
}

TEST(LoginItem, ANewAttemptClearsTheLastFailureAndSignalsOnlyChanges) {
  auto service = std::make_shared<FakeLoginService>();
  LoginItem item(service);
  // The spies watch the item from before the first attempt, and their counts add up over the whole
  // test.
  QSignalSpy onSpy(&item, &LoginItem::onChanged);
  QSignalSpy failedSpy(&item, &LoginItem::failedChanged);

  service->registerFails = true;
  item.set(true);
  EXPECT_TRUE(item.failed());
  EXPECT_EQ(failedSpy.count(), 1);
  EXPECT_EQ(onSpy.count(), 0);  // `on` stayed false

  service->registerFails = false;
  service->statusAfter = Status::enabled;
  // The second attempt succeeds: `failed` goes back to false, its second change, and `on` turns
  // true, its first.
  item.set(true);
  EXPECT_FALSE(item.failed());
  EXPECT_TRUE(item.on());
  EXPECT_EQ(failedSpy.count(), 2);
  EXPECT_EQ(onSpy.count(), 1);

  item.set(true);  // nothing changes, nothing is announced
  EXPECT_EQ(failedSpy.count(), 2);
  EXPECT_EQ(onSpy.count(), 1);

  // The status now changes behind the item's back. A refresh picks it up without another set(),
  // and the switch goes off with one more signal.
  service->statusAfter = Status::notRegistered;
  item.refresh();
  EXPECT_FALSE(item.on());
  EXPECT_EQ(onSpy.count(), 2);
}

}  // namespace
}  // namespace core
