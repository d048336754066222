// The worker threads: reuse while waiting, a new thread whenever none waits, the end of
// waiting, and stopping.
#include "base/workers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace base {
namespace {

using namespace std::chrono_literals;

// Polls `done` until it holds or `limit` passes.
template <typename F>
bool Eventually(F done, std::chrono::milliseconds limit = 10s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Runs a task and returns the id of the thread that ran it.
std::thread::id RunOn(Workers& workers) {
  // Shared with the task: setting a promise may still touch it after the waiter woke.
  auto ran = std::make_shared<std::promise<std::thread::id>>();
  auto id = ran->get_future();
  EXPECT_TRUE(workers.Run([ran] { ran->set_value(std::this_thread::get_id()); }));
  return id.get();
}

TEST(Workers, AWaitingWorkerTakesTheNextTask) {
  Workers workers(10s, 4);
  const auto first = RunOn(workers);
  ASSERT_TRUE(Eventually([&] { return workers.Idle() == 1; }));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(RunOn(workers), first);
    ASSERT_TRUE(Eventually([&] { return workers.Idle() == 1; }));
  }
  EXPECT_EQ(workers.Alive(), 1U);
}

TEST(Workers, TasksThatWaitForEachOtherEachGetAThread) {
  Workers workers(10s, 2);
  // Each task waits until all of them run: they finish only if none waits for a thread.
  constexpr int kTasks = 6;
  std::mutex mu;
  std::condition_variable cv;
  int running = 0;
  std::vector<std::thread::id> ids;
  std::atomic<int> done = 0;
  for (int i = 0; i < kTasks; ++i) {
    ASSERT_TRUE(workers.Run([&] {
      std::unique_lock lock(mu);
      ++running;
      ids.push_back(std::this_thread::get_id());
      cv.notify_all();
      cv.wait(lock, [&] { return running == kTasks; });
      lock.unlock();
      ++done;  // the last the task touches of this test
    }));
  }
  ASSERT_TRUE(Eventually([&] { return done == kTasks; }));
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "one thread each";
  // Only `keep` of them stay to wait; the others end.
  ASSERT_TRUE(Eventually([&] { return workers.Alive() == 2; }));
  EXPECT_EQ(workers.Idle(), 2U);
}

TEST(Workers, AWorkerEndsAfterWaitingInVainAndStoppingEndsTheRest) {
  {
    Workers workers(20ms, 4);
    RunOn(workers);
    ASSERT_TRUE(Eventually([&] { return workers.Alive() == 0; }));
    EXPECT_EQ(workers.Idle(), 0U);
    EXPECT_NE(RunOn(workers), std::thread::id{}) << "a new worker after the old one ended";
  }
  Workers workers(1h, 4);
  RunOn(workers);
  ASSERT_TRUE(Eventually([&] { return workers.Idle() == 1; }));
  workers.Stop();
  EXPECT_TRUE(Eventually([&] { return workers.Alive() == 0; }));
  bool ran = false;
  EXPECT_FALSE(workers.Run([&ran] { ran = true; }));
  EXPECT_FALSE(ran);
}

TEST(Workers, ABusyWorkerFinishesItsTaskAfterAStop) {
  Workers workers(1h, 4);
  std::promise<void> release;
  auto finished = std::make_shared<std::promise<void>>();
  auto result = finished->get_future();
  ASSERT_TRUE(workers.Run([finished, go = release.get_future()]() mutable {
    go.wait();
    finished->set_value();
  }));
  workers.Stop();
  release.set_value();
  EXPECT_EQ(result.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(Eventually([&] { return workers.Alive() == 0; }));
}

}  // namespace
}  // namespace base
