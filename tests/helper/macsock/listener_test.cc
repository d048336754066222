// The listener's socket file: replaced when stale, open to every user, gone on close.
#include "macsock/listener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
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
