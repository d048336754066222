// Cancellation and deadlines.
#include "base/context.h"

#include <gtest/gtest.h>

#include <thread>

namespace base {
namespace {

using namespace std::chrono_literals;
using Clock = Context::Clock;

TEST(Context, DefaultNeverEnds) {
  Context ctx;
  EXPECT_FALSE(ctx.Done());
  EXPECT_FALSE(ctx.Deadline());
  // Sleep returns true when the context cut the wait short, so false means the whole millisecond
  // passed.
  EXPECT_FALSE(ctx.Sleep(1ms));
}

TEST(Context, StopAndDeadlineEachEndIt) {
  std::stop_source stop;
  Context ctx(stop.get_token());
  EXPECT_FALSE(ctx.Done());
  stop.request_stop();
  EXPECT_TRUE(ctx.Done());
  EXPECT_EQ(ctx.Err().text, "context canceled");

  // A deadline already in the past ends the context at once. Cancelled() stays false because it
  // reports a stop only, and Err() picks its text by the same distinction.
  auto past = Context{}.WithDeadline(Clock::now() - 1ms);
  EXPECT_TRUE(past.Done());
  EXPECT_FALSE(past.Cancelled());
  EXPECT_EQ(past.Err().text, "context deadline exceeded");
}

TEST(Context, EarlierDeadlineHolds) {
  const auto soon = Clock::now() + 1h;
  const auto later = soon + 1h;
  // Both orders are tried because a derived context may only shorten the time it inherits, so the
  // later deadline never replaces the earlier one.
  EXPECT_EQ(Context{}.WithDeadline(soon).WithDeadline(later).Deadline(), soon);
  EXPECT_EQ(Context{}.WithDeadline(later).WithDeadline(soon).Deadline(), soon);
}

TEST(Context, CancelReachesChildrenNotParents) {
  std::stop_source root;
  Context parent(root.get_token());
  auto [child, cancel_child] = parent.WithCancel();
  auto [grandchild, unused] = child.WithCancel();

  cancel_child.request_stop();
  EXPECT_TRUE(child.Done());
  EXPECT_TRUE(grandchild.Done());
  EXPECT_FALSE(parent.Done());

  // A chain keeps forwarding after the contexts in the middle are gone.
  Context leaf;
  {
    // Leaving the block destroys both the middle context and its stop source, so the leaf must
    // keep its own link to the root.
    auto [middle, keep] = parent.WithCancel();
    leaf = middle.WithCancel().first;
  }
  EXPECT_FALSE(leaf.Done());
  root.request_stop();
  EXPECT_TRUE(leaf.Done());
  EXPECT_EQ(leaf.Err().text, "context canceled");
}

TEST(Context, SleepEndsEarlyOnStopOrDeadline) {
  std::stop_source stop;
  Context ctx(stop.get_token());
  std::jthread stopper([&] {
    std::this_thread::sleep_for(20ms);
    stop.request_stop();
  });
  auto start = Clock::now();
  EXPECT_TRUE(ctx.Sleep(1h));
  // The bound is loose for slow machines, yet far below the hour a missed stop would take.
  EXPECT_LT(Clock::now() - start, 10s);

  start = Clock::now();
  EXPECT_TRUE(Context{}.WithTimeout(20ms).Sleep(1h));
  EXPECT_LT(Clock::now() - start, 10s);
}

}  // namespace
}  // namespace base
