// The block note follows the owner's state and survives a restart.
#include "cmd/note.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>

namespace cmd {
namespace {

class NoteTest : public ::testing::Test {
 protected:
  NoteTest() {
    dir = std::filesystem::temp_directory_path() / ("tolvo-note-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    path = dir / "org.tolvo.helper.block";
  }
  ~NoteTest() override { std::filesystem::remove_all(dir); }
  std::string Content() {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::filesystem::path dir, path;
};

TEST_F(NoteTest, WrittenWhileWantedRemovedAfter) {
  BlockNote note(path);
  note.Follow({true, "501", 4242});
  EXPECT_EQ(Content(), "501 4242\n");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".new"));

  note.Follow({true, "501", 4243});  // the owner's newer process
  EXPECT_EQ(Content(), "501 4243\n");
  note.Follow({});
  EXPECT_FALSE(std::filesystem::exists(path));
  note.Follow({});  // a missing file is no error
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(NoteTest, ReadScansTwoNumbers) {
  struct Case {
    const char* text;
    bool found;
    const char* uid;
    std::uint32_t pid;
  } cases[] = {
      {"501 4242\n", true, "501", 4242},
      {"0 1", true, "0", 1},
      {"501\t77\n", true, "501", 77},
      {"501\n", false, "", 0},
      {"", false, "", 0},
      {"abc 12\n", false, "", 0},
      {"501 -3\n", false, "", 0},
      {"501 99999999999\n", false, "", 0},
  };
  for (const auto& c : cases) {
    std::ofstream(path, std::ios::trunc) << c.text;
    auto e = BlockNote::Read(path);
    ASSERT_EQ(e.has_value(), c.found) << c.text;
    if (e) {
      EXPECT_EQ(e->uid, c.uid);
      EXPECT_EQ(e->pid, c.pid);
    }
  }
  std::filesystem::remove(path);
  EXPECT_FALSE(BlockNote::Read(path));
  // A link planted in the note's place is not followed.
  std::ofstream(dir / "elsewhere") << "0 1\n";
  std::filesystem::create_symlink(dir / "elsewhere", path);
  EXPECT_FALSE(BlockNote::Read(path));
}

}  // namespace
}  // namespace cmd

#include "cmd/handler.h"
#include "helper/tunnel/fakes.h"
#include "json/json.h"

namespace cmd {
namespace {

TEST_F(NoteTest, TheHandlerKeepsTheOwnersNoteWhoeverAsks) {
  tunnel::testing::FakeCore core;
  auto road = std::make_unique<tunnel::testing::ScriptRoad>();
  auto* script = road.get();
  tunnel::Session session(core, "1.0.0-13", std::move(road));
  BlockNote note(path);
  DaemonHandler handler(session, note);

  std::ifstream fixture(std::string(TOLVO_FIXTURES) + "/ipc/start-minimal.json");  // kill switch on
  std::string text{std::istreambuf_iterator<char>(fixture), {}};
  ipc::Request start{.v = 1, .op = "start"};
  start.start = *json::Decode<ipc::Start>(text);
  ASSERT_EQ(handler.Handle({501, 4242}, start).error, "");
  EXPECT_EQ(Content(), "501 4242\n");  // written while the tunnel is merely coming up

  // Another user's refused poll and start leave it in place.
  EXPECT_EQ(handler.Handle({502, 9}, {.v = 1, .op = "state"}).error, "busy");
  EXPECT_EQ(handler.Handle({502, 9}, start).error, "busy");
  EXPECT_EQ(Content(), "501 4242\n");

  EXPECT_EQ(handler.Handle({501, 4242}, {.v = 1, .op = "stop"}).status, "disconnected");
  EXPECT_FALSE(std::filesystem::exists(path));
  script->AnswerFirst("");  // nothing waits for it any more
}

}  // namespace
}  // namespace cmd
