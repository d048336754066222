// Coroutines build with the application's settings and resume on the test's event loop.
#include <chrono>

#include <gtest/gtest.h>
#include <QCoroTask>
#include <QCoroTimer>
#include <QTimer>

namespace {

using namespace std::chrono_literals;

QCoro::Task<int> doubledLater(int value) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(1ms);
  co_await timer;
  co_return value * 2;
}

QCoro::Task<int> chained() {
  const int first = co_await doubledLater(5);
  const int second = co_await doubledLater(first);
  co_return second + 2;
}

TEST(QCoro, TasksResumeOnTheEventLoop) {
  EXPECT_EQ(QCoro::waitFor(doubledLater(21)), 42);
  EXPECT_EQ(QCoro::waitFor(chained()), 22);
}

}  // namespace
