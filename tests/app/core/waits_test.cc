// An owner's waits: a pause and a background call end on their own, and every one still
// pending ends at once when the owner closes them or goes.
#include "core/waits.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QTest>

namespace core {
namespace {

using namespace std::chrono_literals;

// What a waiting task saw; `ended` only once its frame is gone.
struct Seen {
  bool resumed = false;
  std::optional<int> value;
  bool ended = false;
};

// Marks the end of the frame that holds it, however the frame ends.
struct EndMark {
  Seen* seen;
  ~EndMark() { seen->ended = true; }
};

QCoro::Task<> pause(Waits& waits, std::chrono::milliseconds length, Seen& seen) {
  const EndMark mark{&seen};
  co_await waits.sleep(length);
  seen.resumed = true;
}

QCoro::Task<> call(Waits& waits, std::shared_ptr<QSemaphore> gate, Seen& seen) {
  const EndMark mark{&seen};
  std::function<int()> work = [gate] {
    // Bounded: a test that fails never leaves the thread behind.
    (void)gate->tryAcquire(1, 5000);
    return 7;
  };
  auto running = waits.run<int>(std::move(work), -1);
  seen.value = co_await running;
  seen.resumed = true;
}

TEST(Waits, APauseAndACallEndOnTheirOwn) {
  Waits waits;
  Seen slept;
  Seen called;
  const auto gate = std::make_shared<QSemaphore>();
  pause(waits, 20ms, slept);
  call(waits, gate, called);
  EXPECT_EQ(waits.pending(), 2u);
  EXPECT_FALSE(slept.resumed);
  ASSERT_TRUE(QTest::qWaitFor([&] { return slept.ended; }, 2000));
  EXPECT_FALSE(called.resumed);
  gate->release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return called.ended; }, 2000));
  EXPECT_EQ(called.value, 7);
  EXPECT_EQ(waits.pending(), 0u);
}

// Closed, or gone with its owner: both end every pending wait before returning, and a
// call's late result is dropped.
TEST(Waits, ClosingOrGoingEndsEveryPendingWaitAtOnce) {
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "closed");
    auto waits = std::make_unique<Waits>();
    Seen slept;
    Seen called;
    const auto gate = std::make_shared<QSemaphore>();
    pause(*waits, 1h, slept);
    call(*waits, gate, called);
    ASSERT_EQ(waits->pending(), 2u);
    if (destroy) {
      waits.reset();
    } else {
      waits->close();
      EXPECT_EQ(waits->pending(), 0u);
    }
    EXPECT_TRUE(slept.ended);
    EXPECT_TRUE(called.ended);
    EXPECT_EQ(called.value, -1);
    gate->release();
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(10);  // the finished call's signal, had it stayed connected
    EXPECT_EQ(called.value, -1);
  }
}

TEST(Waits, AfterACloseNothingWaits) {
  Waits waits;
  waits.close();
  Seen slept;
  Seen called;
  const auto gate = std::make_shared<QSemaphore>(1);
  pause(waits, 1h, slept);
  call(waits, gate, called);
  EXPECT_TRUE(slept.ended);
  EXPECT_TRUE(called.ended);
  EXPECT_EQ(called.value, -1);  // the work did not run: the gate is still open
  EXPECT_EQ(gate->available(), 1);
  EXPECT_EQ(waits.pending(), 0u);
}

}  // namespace
}  // namespace core
