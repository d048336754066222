/*
 * Checks two kinds of timers that share After and Cancel: one whose clock is moved by hand with
 * Advance, and one that runs functions on a thread of its own in real time. With the first, due
 * functions run inside Advance, so results can be compared right after it returns. With the
 * second, tests wait on a promise and guard shared data with a mutex.
 */
#include "base/timers.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

namespace base {
namespace {

using namespace std::chrono_literals;

TEST(ManualTimers, RunsWhatFallsDueInDeadlineOrder) {
  ManualTimers timers;
  std::vector<std::string> ran;
  const auto start = timers.Now();
  // Scheduled out of order, so that the order of running can come only from the deadlines.
  timers.After(300ms, [&] { ran.push_back("c"); });
  timers.After(100ms, [&] { ran.push_back("a"); });
  const auto dropped = timers.After(200ms, [&] { ran.push_back("dropped"); });
  timers.After(200ms, [&] {
    ran.push_back("b");
    // Scheduled while running and due within the same advance: it runs in it too.
    timers.After(50ms, [&] { ran.push_back("b+50"); });
  });
  timers.Cancel(dropped);
  timers.Cancel(12345);  // unknown: ignored

  timers.Advance(99ms);
  EXPECT_TRUE(ran.empty());
  timers.Advance(1ms);
  EXPECT_EQ(ran, (std::vector<std::string>{"a"}));
  // The clock goes from 100 to 300 ms. "b" runs at 200 and its own timer counts from that moment,
  // so it falls due at 250, before "c" at 300. Counted from the end of the advance it would be due
  // at 350 and not run.
  timers.Advance(200ms);
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "b+50", "c"}));
  EXPECT_EQ(timers.Now() - start, 300ms);
  EXPECT_EQ(timers.Pending(), 0u);
}

TEST(ManualTimers, AFunctionMayCancelOthersAndItself) {
  ManualTimers timers;
  int later = 0;
  const auto victim = timers.After(20ms, [&] { ++later; });
  Timers::Id self = 0;
  // The function captures self by reference, as its id is known only once After has returned. It
  // runs in Advance, when self is already set.
  self = timers.After(10ms, [&] {
    timers.Cancel(victim);
    timers.Cancel(self);
  });
  timers.Advance(1s);
  EXPECT_EQ(later, 0);
}

TEST(ManualTimers, WaitForPendingSeesWorkOfOtherThreads) {
  ManualTimers timers;
  EXPECT_FALSE(timers.WaitForPending(1, 10ms));
  // Declared after the timers, so the thread is joined before they are destroyed.
  std::jthread other([&] { timers.After(1s, [] {}); });
  EXPECT_TRUE(timers.WaitForPending(1, 5s));
}

TEST(ThreadTimers, RunsOnItsOwnThreadInDeadlineOrder) {
  ThreadTimers timers;
  std::mutex mu;
  std::vector<std::string> ran;
  std::promise<void> done;
  const auto caller = std::this_thread::get_id();
  std::thread::id runner;
  timers.After(60ms, [&] {
    std::lock_guard lock(mu);
    ran.push_back("late");
    done.set_value();
  });
  timers.After(10ms, [&] {
    std::lock_guard lock(mu);
    ran.push_back("early");
    runner = std::this_thread::get_id();
  });
  const auto cancelled = timers.After(20ms, [&] {
    std::lock_guard lock(mu);
    ran.push_back("cancelled");
  });
  timers.Cancel(cancelled);
  ASSERT_EQ(done.get_future().wait_for(10s), std::future_status::ready);
  // The late function sets the promise while it holds the lock, so taking the lock here also waits
  // until it has let go.
  std::lock_guard lock(mu);
  EXPECT_EQ(ran, (std::vector<std::string>{"early", "late"}));
  EXPECT_NE(runner, caller);
}

TEST(ThreadTimers, AFunctionMayScheduleAndCancelWithoutDeadlock) {
  ThreadTimers timers;
  std::promise<int> done;
  Timers::Id self = 0;
  std::mutex mu;
  {
    // The timer may fire before self is assigned. Holding the lock makes the function wait for the
    // id.
    std::lock_guard lock(mu);
    self = timers.After(1ms, [&] {
      std::lock_guard inner(mu);
      // A Cancel that waited for the running function to end would here wait for itself.
      timers.Cancel(self);  // its own, already running
      timers.After(1ms, [&] { done.set_value(2); });
    });
  }
  auto f = done.get_future();
  ASSERT_EQ(f.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(f.get(), 2);
}

TEST(ThreadTimers, DestroyingDropsWhatIsPending) {
  bool ran = false;
  {
    ThreadTimers timers;
    timers.After(1h, [&] { ran = true; });
  }  // must not wait for the hour
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace base
