// Activation of the system extension: the system's answers mapped to states, one
// request for overlapping callers, and the bounded wait.
#include "systemtunnel/system_extension.h"

#include <QCoroTimer>
#include <QSignalSpy>

#include "app/systemtunnel/fakes.h"

namespace systemtunnel {
namespace {

using State = SystemExtension::State;
using testing::FakeExtensionManager;
using testing::fastSleep;

// The fake manager records the identifiers it was asked for, so the tests compare its submitted
// list with this value.
const QString kId = QStringLiteral("org.tolvo.tunnel");

// The second call returns true while the submitted list keeps one entry, so an active extension is
// answered from the stored state without another request.
TEST(SystemExtension, ActiveAfterACompletedRequestAndThenAtOnce) {
  FakeExtensionManager manager;
  SystemExtension ext(manager, kId, fastSleep());
  // The spy has to be attached before the first call, because the change to activating happens
  // during it and both transitions are counted.
  QSignalSpy changes(&ext, &SystemExtension::stateChanged);
  EXPECT_TRUE(QCoro::waitFor(ext.activate()));
  EXPECT_EQ(ext.state(), State::active);
  EXPECT_EQ(manager.submitted, QStringList{kId});
  EXPECT_EQ(changes.count(), 2);  // activating, active
  EXPECT_TRUE(QCoro::waitFor(ext.activate()));
  EXPECT_EQ(manager.submitted.size(), 1);
}

// The error domain matters as much as the code: 3 in the extension's own domain means
// notInApplications, while 3 in another domain, or 4 in the right one, ends as plain failed.
TEST(SystemExtension, AnswersMapToStates) {
  struct Case {
    std::function<void(ActivationDelegate&)> answer;
    State state;
  };
  const Case cases[] = {
      {[](ActivationDelegate& d) {
         d.finished(ActivationDelegate::Result::willCompleteAfterReboot);
       },
       State::needsRestart},
      {[](ActivationDelegate& d) {
         d.failed({QString::fromLatin1(kExtensionErrorDomain), 3});
       },
       State::notInApplications},
      {[](ActivationDelegate& d) {
         d.failed({QString::fromLatin1(kExtensionErrorDomain), 4});
       },
       State::failed},
      {[](ActivationDelegate& d) {
         d.failed({QStringLiteral("NSCocoaErrorDomain"), 3});
       },
       State::failed},
  };
  for (const Case& c : cases) {
    // A fresh manager and object for each row keep one outcome from carrying over; needsRestart in
    // particular would block the next request.
    FakeExtensionManager manager;
    manager.answer = c.answer;
    SystemExtension ext(manager, kId, fastSleep());
    EXPECT_EQ(QCoro::waitFor(ext.activate()), std::unexpected(SystemExtension::NotActive{}));
    EXPECT_EQ(ext.state(), c.state);
    // All the outcomes in the table are final for this request, so nothing may still count as
    // pending.
    EXPECT_FALSE(ext.pending());
  }
}

TEST(SystemExtension, AfterARestartIsNeededNothingIsAskedAgain) {
  FakeExtensionManager manager;
  manager.answer = [](ActivationDelegate& d) {
    d.finished(ActivationDelegate::Result::willCompleteAfterReboot);
  };
  int sleeps = 0;
  SystemExtension ext(manager, kId, [&sleeps](std::chrono::milliseconds) -> QCoro::Task<void> {
    ++sleeps;
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
  });
  EXPECT_FALSE(QCoro::waitFor(ext.activate()));
  EXPECT_EQ(ext.state(), State::needsRestart);
  // Rounds slept by the first call do not matter here. From zero, the count shows that the second
  // call returns without entering the wait.
  sleeps = 0;
  EXPECT_FALSE(QCoro::waitFor(ext.activate()));
  EXPECT_EQ(manager.submitted.size(), 1);
  EXPECT_EQ(sleeps, 0);

  // A failed activation, by contrast, asks again on the next call.
  FakeExtensionManager other;
  other.answer = [](ActivationDelegate& d) { d.failed({QStringLiteral("x"), 1}); };
  SystemExtension retried(other, kId, fastSleep());
  EXPECT_FALSE(QCoro::waitFor(retried.activate()));
  // The answer is swapped on the same manager, so the second submission succeeds where the first
  // failed, which leaves two entries.
  other.answer = [](ActivationDelegate& d) { d.finished(ActivationDelegate::Result::completed); };
  EXPECT_TRUE(QCoro::waitFor(retried.activate()));
  EXPECT_EQ(other.submitted.size(), 2);
}

TEST(SystemExtension, OverlappingCallersShareOneRequest) {
  FakeExtensionManager manager;
  // With no answer set, submitting leaves the request open, and the test answers later through the
  // stored delegate.
  manager.answer = nullptr;  // the system answers later
  SystemExtension ext(manager, kId, fastSleep());
  // A coroutine lambda keeps its captures in the closure, not in its frame, so the closure is a
  // named variable that outlives the wait.
  auto both = [&]() -> QCoro::Task<int> {
    // QCoro tasks start running when they are called, so the second call begins while the first
    // request is still unanswered. Awaiting the first before making the second would remove the
    // overlap.
    auto first = ext.activate();
    auto second = ext.activate();
    QTimer::singleShot(20, [&] {
      manager.delegate->needsUserApproval();
      manager.delegate->finished(ActivationDelegate::Result::completed);
    });
    const bool a = (co_await std::move(first)).has_value();
    const bool b = (co_await std::move(second)).has_value();
    co_return int(a) + int(b);
  };
  EXPECT_EQ(QCoro::waitFor(both()), 2);
  EXPECT_EQ(manager.submitted.size(), 1);
}

// 600 rounds of 100 ms are a one-minute limit. The injected sleep checks the requested pause but
// waits just 100 microseconds, which keeps the test short.
TEST(SystemExtension, WaitingForApprovalEndsAfter600Rounds) {
  FakeExtensionManager manager;
  manager.answer = [](ActivationDelegate& d) { d.needsUserApproval(); };
  int sleeps = 0;
  SystemExtension ext(manager, kId,
                      [&sleeps](std::chrono::milliseconds pause) -> QCoro::Task<void> {
                        EXPECT_EQ(pause, std::chrono::milliseconds(100));
                        ++sleeps;
                        co_await QCoro::sleepFor(std::chrono::microseconds(100));
                      });
  EXPECT_FALSE(QCoro::waitFor(ext.activate()));
  EXPECT_EQ(sleeps, 600);
  EXPECT_EQ(ext.state(), State::needsApproval);
  // Giving up the wait does not give up the request: the caller gets an error, yet the object
  // keeps listening for the system's answer.
  EXPECT_TRUE(ext.pending());
  // A late approval still completes the activation.
  manager.delegate->finished(ActivationDelegate::Result::completed);
  // The delegate call changes the state directly, with no further activate and no wait in between.
  EXPECT_EQ(ext.state(), State::active);
}

TEST(SystemExtension, AnInstalledExtensionIsAlwaysReplaced) {
  FakeExtensionManager manager;
  SystemExtension ext(manager, kId, fastSleep());
  // The decision is asked for directly, before any activation has been started.
  EXPECT_EQ(ext.replacingExtension(QStringLiteral("2"), QStringLiteral("1")),
            ActivationDelegate::Replacement::replace);
}

}  // namespace
}  // namespace systemtunnel
