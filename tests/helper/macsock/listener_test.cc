// The listener's socket file: replaced when stale, open to every user, gone on close.
#include "macsock/listener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <fstream>
#include <thread>

#include "fakes.h"

namespace macsock::testing {
namespace {

namespace fs = std::filesystem;

TEST(Listen, ReplacesAStaleFileOpensToEveryUserAndRemovesItOnClose) {
  TempRoot root;
  sys::Paths paths{root.Path()};
  fs::create_directories(paths.Socket().parent_path());
  std::ofstream(paths.Socket()) << "left over by a crashed daemon";

  auto listener = Listen(paths);
  ASSERT_TRUE(listener) << listener.error().text;
  struct stat st {};
  ASSERT_EQ(::lstat(paths.Socket().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0666U);

  std::thread client([&] { (void)ConnectAs(paths.Socket(), 501); });
  auto conn = (*listener)->Accept();
  client.join();
  EXPECT_TRUE(conn) << conn.error().text;

  // Close from another thread wakes an Accept that waits.
  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    (*listener)->Close();
  });
  auto after = (*listener)->Accept();
  closer.join();
  ASSERT_FALSE(after);
  EXPECT_EQ(after.error().text, kErrClosed);
  EXPECT_FALSE(fs::exists(fs::symlink_status(paths.Socket())));
  EXPECT_THROW(ConnectAs(paths.Socket(), 501), std::runtime_error);
}

// Whether thread `tid` of this process waits in epoll_wait now; waits up to 5 s for it.
bool WaitsInEpoll(const std::atomic<pid_t>& tid) {
  for (int i = 0; i < 1000; ++i) {
    if (tid.load() != 0) {
      std::ifstream in("/proc/self/task/" + std::to_string(tid.load()) + "/wchan");
      std::string where;
      in >> where;
      if (where == "do_epoll_wait") return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Several threads accept at once: each connection goes to one of them, the one made first
// while it waits; an idle wait ends with kErrIdle; closing wakes them all and ends the
// connections still waiting to be accepted.
TEST(Acceptor, ManyThreadsShareTheListenerAndTheFirstMadeTakesEachCallerWhileFree) {
  using namespace std::chrono_literals;
  TempRoot root;
  sys::Paths paths{root.Path()};
  fs::create_directories(paths.Socket().parent_path());
  auto listener = Listen(paths);
  ASSERT_TRUE(listener) << listener.error().text;
  auto first = Acceptor::On(**listener);
  auto second = Acceptor::On(**listener);
  ASSERT_TRUE(first && second);

  auto idle = first->Accept(20ms);
  ASSERT_FALSE(idle);
  EXPECT_EQ(idle.error().text, kErrIdle);

  // Both wait; every caller goes to the first, and the second is not woken for any.
  std::atomic<int> taken_by_second{0};
  std::atomic<pid_t> second_tid{0};
  std::thread waiting([&] {
    second_tid = ::gettid();
    for (;;) {
      auto conn = second->Accept(10s);
      if (!conn) return;
      ++taken_by_second;
    }
  });
  ASSERT_TRUE(WaitsInEpoll(second_tid));
  for (int i = 0; i < 5; ++i) {
    std::atomic<pid_t> first_tid{0};
    std::thread waiter([&] {
      first_tid = ::gettid();
      EXPECT_TRUE(first->Accept(10s));
    });
    ASSERT_TRUE(WaitsInEpoll(first_tid));  // the first waits too, and was made earlier
    auto client = sys::Conn::Dial(paths.Socket());
    ASSERT_TRUE(client) << client.error().text;
    waiter.join();
  }
  EXPECT_EQ(taken_by_second.load(), 0);

  // While the first is busy, the second takes the caller.
  auto busy_caller = sys::Conn::Dial(paths.Socket());
  ASSERT_TRUE(busy_caller);
  for (int i = 0; i < 500 && taken_by_second.load() == 0; ++i) std::this_thread::sleep_for(2ms);
  EXPECT_EQ(taken_by_second.load(), 1);

  // The close ends the thread waiting, and a later Accept fails at once.
  auto third = Acceptor::On(**listener);
  ASSERT_TRUE(third);
  ASSERT_TRUE(WaitsInEpoll(second_tid));
  (*listener)->Close();
  waiting.join();
  auto after = third->Accept(10s);
  ASSERT_FALSE(after);
  EXPECT_EQ(after.error().text, kErrClosed);
}

TEST(Acceptor, ABackloggedCallerSeesItsConnectionEndOnClose) {
  using namespace std::chrono_literals;
  TempRoot root;
  sys::Paths paths{root.Path()};
  fs::create_directories(paths.Socket().parent_path());
  auto listener = Listen(paths);
  ASSERT_TRUE(listener);
  auto acceptor = Acceptor::On(**listener);
  ASSERT_TRUE(acceptor);
  auto waiting = sys::Conn::Dial(paths.Socket());
  ASSERT_TRUE(waiting);
  (*listener)->Close();
  auto after = acceptor->Accept(10s);
  ASSERT_FALSE(after);
  EXPECT_EQ(after.error().text, kErrClosed);
  waiting->SetTimeout(5s);
  char byte = 0;
  auto n = waiting->Read(std::span(&byte, 1));
  EXPECT_TRUE(!n || *n == 0) << "ended, not left waiting";
}

TEST(Listen, FailsWhereNoSocketCanBeMade) {
  TempRoot root;
  sys::Paths missing{root.Path() / "no-such-folder"};
  auto no_folder = Listen(missing);
  ASSERT_FALSE(no_folder);
  EXPECT_NE(no_folder.error().text.find("No such file"), std::string::npos);

  sys::Paths too_long{root.Path() / std::string(120, 'x')};
  auto long_path = Listen(too_long);
  ASSERT_FALSE(long_path);
  EXPECT_NE(long_path.error().text.find("path too long"), std::string::npos);
}

}  // namespace
}  // namespace macsock::testing
