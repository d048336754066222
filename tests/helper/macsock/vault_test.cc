// The per-user vault on a real file system: limits, files, modes and damaged files.
#include "macsock/vault.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <sstream>

#include "fakes.h"

namespace macsock::testing {
namespace {

namespace fs = std::filesystem;
using Entries = Vault::Entries;

// In `set`, a string value stores the key, even when the string is empty, and `std::nullopt`
// deletes it. `get` names the keys whose values the answer should carry, so one call can change
// the vault and read it back.
ipc::Vault Set(std::initializer_list<std::pair<const std::string, std::optional<std::string>>> set,
               std::vector<std::string> get = {}) {
  ipc::Vault v;
  v.set = set;
  v.get = std::move(get);
  return v;
}

ipc::Vault Get(std::vector<std::string> keys) {
  ipc::Vault v;
  v.get = std::move(keys);
  return v;
}

ipc::Vault All() {
  ipc::Vault v;
  v.all = true;
  return v;
}

// A file that cannot be opened reads as an empty string, and a link is followed to its target.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Uses `lstat`, so a link would be described as itself and not as the file it points to.
struct stat Stat(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

class VaultTest : public ::testing::Test {
 protected:
  // Two levels below the temporary root, and the fixture makes neither of them. A test that needs
  // the folder beforehand creates it; otherwise the first store has to.
  fs::path Dir() const { return root_.Path() / "support" / "vault"; }
  fs::path File(std::uint32_t uid) const { return Dir() / (std::to_string(uid) + ".json"); }

  // Must stay above `vault_`: members are initialised in declaration order, and the initialiser of
  // `vault_` calls `Dir()`, which reads `root_`.
  TempRoot root_;
  Vault vault_{Dir()};
};

TEST_F(VaultTest, StoresAnswersAndDeletes) {
  auto r = vault_.Do(501, Set({{"b", ""}, {"a", "\x01\x02\x03"}}, {"a", "zz"}));
  ASSERT_TRUE(r) << r.error().text;
  EXPECT_EQ(*r, (Entries{{"a", "\x01\x02\x03"}}));  // after the change; the missing key left out
  // Values are kept as base64, so bytes 01 02 03 become "AQID". Keys are written in sorted order,
  // although the request gave "b" first.
  EXPECT_EQ(ReadFile(File(501)), R"({"a":"AQID","b":""})");

  EXPECT_EQ(*vault_.Do(501, Get({"zz"})), Entries{});
  EXPECT_EQ(*vault_.Do(501, All()), (Entries{{"a", "\x01\x02\x03"}, {"b", ""}}));
  EXPECT_EQ(*vault_.Do(501, Set({{"c", "x"}})), Entries{});  // neither all nor get

  EXPECT_EQ(*vault_.Do(501, Set({{"a", std::nullopt}, {"c", std::nullopt}}, {"a", "b"})),
            (Entries{{"b", ""}}));
  EXPECT_EQ(ReadFile(File(501)), R"({"b":""})");

  // "b" is the last key left. Deleting it removes the file instead of leaving an empty object,
  // while the folder stays.
  ASSERT_TRUE(vault_.Do(501, Set({{"b", std::nullopt}})));
  EXPECT_FALSE(fs::exists(File(501)));
  EXPECT_TRUE(fs::is_directory(Dir()));
  EXPECT_EQ(*vault_.Do(501, All()), Entries{});
}

TEST_F(VaultTest, AMissingFolderIsAnEmptyVaultAndIsNotMade) {
  EXPECT_EQ(*vault_.Do(501, All()), Entries{});
  EXPECT_FALSE(fs::exists(Dir()));
}

TEST_F(VaultTest, LimitsApplyToTheVaultAfterTheChangeAndAFailureChangesNothing) {
  ipc::Vault sixty_four;
  for (int i = 0; i < 64; ++i) sixty_four.set["k" + std::to_string(i)] = "v";
  ASSERT_TRUE(vault_.Do(501, sixty_four));
  const std::string before = ReadFile(File(501));

  // Three keys added and two deleted takes 64 entries to 65, one over the limit. The whole request
  // is refused, so k0 and k1 survive as well.
  auto over = vault_.Do(
      501,
      Set({{"k64", "v"}, {"k0", std::nullopt}, {"k1", std::nullopt}, {"k65", "v"}, {"k66", "v"}}));
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().text, "vault: full");
  EXPECT_EQ(ReadFile(File(501)), before);

  // Deleting one key makes room for another in the same request.
  ASSERT_TRUE(vault_.Do(501, Set({{"k0", std::nullopt}, {"k64", "v"}})));
  EXPECT_EQ(vault_.Do(501, All())->size(), 64U);

  ASSERT_TRUE(vault_.Do(501, Set({{"k64", std::nullopt}}, {})));
  // Now bytes: 63 entries of "kN" + "v" and one more that fills the vault exactly.
  std::size_t used = 0;
  const auto now = vault_.Do(501, All());
  for (const auto& [k, v] : *now) used += k.size() + v.size();
  // Keys and decoded values both count. k1 to k9 use 3 bytes each and k10 to k63 use 4, so `used`
  // is 27 + 216 = 243; the extra 1 is for the key "z".
  const std::string exact(Vault::kMaxBytes - used - 1, 'x');
  ASSERT_TRUE(vault_.Do(501, Set({{"z", exact}})));
  const std::string full = ReadFile(File(501));

  // The new value replaces the old "z", so the total would be just one byte over the limit, not
  // nearly double it.
  auto one_more = vault_.Do(501, Set({{"z", exact + "x"}}));
  ASSERT_FALSE(one_more);
  EXPECT_EQ(one_more.error().text, "vault: full");
  EXPECT_EQ(ReadFile(File(501)), full);
}

TEST_F(VaultTest, EachUserHasAFileOfItsOwnThatOnlyRootCanRead) {
  ASSERT_TRUE(vault_.Do(501, Set({{"token", "a"}})));
  ASSERT_TRUE(vault_.Do(502, Set({{"token", "b"}})));
  EXPECT_EQ(*vault_.Do(501, All()), (Entries{{"token", "a"}}));
  EXPECT_EQ(*vault_.Do(502, All()), (Entries{{"token", "b"}}));

  const struct stat dir = Stat(Dir());
  // The mask drops the file type but keeps the setuid, setgid and sticky bits, so none of those
  // may be set either.
  EXPECT_EQ(dir.st_mode & 07777, 0700U);
  for (std::uint32_t uid : {501U, 502U}) {
    const struct stat file = Stat(File(uid));
    EXPECT_TRUE(S_ISREG(file.st_mode));
    EXPECT_EQ(file.st_mode & 07777, 0600U);
    // Without root the files belong to whoever runs the test, so ownership is compared only when
    // running as root.
    if (::geteuid() == 0) {
      EXPECT_EQ(file.st_uid, 0U);
      EXPECT_EQ(file.st_gid, 0U);
    }
  }
  // Just the two users' files: no temporary file remains after a store.
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir()), fs::directory_iterator()), 2);
}

TEST_F(VaultTest, AFileThatCannotBeReadIsNeitherEmptyNorOverwritten) {
  const fs::path outside = root_.Path() / "outside";
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::function<bool(const fs::path&)> intact;
  };
  const std::vector<Case> cases = {
      {"a link to another file",
       [&](const fs::path& p) {
         // The target holds a valid vault, so following the link would make the read succeed and
         // the test fail.
         WriteFile(outside, R"({"a":"AQID"})");
         fs::create_symlink(outside, p);
       },
       [&](const fs::path& p) {
         return fs::is_symlink(p) && ReadFile(outside) == R"({"a":"AQID"})";
       }},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); },
       [](const fs::path& p) { return fs::is_directory(fs::symlink_status(p)); }},
      {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       [](const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Dir());
    fs::create_directories(Dir());
    c.make(File(501));
    EXPECT_FALSE(vault_.Do(501, All()));
    EXPECT_FALSE(vault_.Do(501, Set({{"a", "new"}})));
    // A deletion must fail too: treating the unreadable entry as an empty vault could end with it
    // being removed.
    EXPECT_FALSE(vault_.Do(501, Set({{"a", std::nullopt}})));
    EXPECT_TRUE(c.intact(File(501)));
    // Moving aside is for regular files with bad content; these entries stay where they are.
    EXPECT_FALSE(fs::exists(File(501).string() + ".damaged"));
  }
}

TEST_F(VaultTest, AFolderThatIsALinkIsNotFollowed) {
  const fs::path elsewhere = root_.Path() / "elsewhere";
  // The target is a real, empty folder, so a store that followed the link would leave a file
  // there.
  fs::create_directories(elsewhere);
  fs::create_directories(Dir().parent_path());
  fs::create_directory_symlink(elsewhere, Dir());
  EXPECT_FALSE(vault_.Do(501, Set({{"a", "x"}})));
  EXPECT_FALSE(vault_.Do(501, All()));
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(VaultTest, ADamagedFileIsMovedAsideAndTheSameRequestStartsAgain) {
  // A stored null is damage, although `std::nullopt` in a request means delete. "AQI" lacks its
  // padding. The last text is well-formed JSON and its 2,097,152 characters are a multiple of
  // four, so only its size is wrong.
  const std::vector<std::pair<const char*, std::string>> damaged = {
      {"not JSON", "{\"a\":"},
      {"empty", ""},
      {"a list", "[]"},
      {"a number as value", R"({"a":1})"},
      {"a null value", R"({"a":null})"},
      {"bad base64", R"({"a":"AQI"})"},
      {"far too long", "{\"a\":\"" + std::string(2 * 1024 * 1024, 'A') + "\"}"},
  };
  for (const auto& [name, text] : damaged) {
    SCOPED_TRACE(name);
    // The first request reads the damaged file, whether it only reads or also writes.
    fs::remove_all(Dir());
    fs::create_directories(Dir());
    WriteFile(File(501), text);
    auto read = vault_.Do(501, All());
    ASSERT_TRUE(read) << read.error().text;
    EXPECT_EQ(*read, Entries{});
    EXPECT_FALSE(fs::exists(File(501)));
    EXPECT_EQ(ReadFile(File(501).string() + ".damaged"), text);

    // Clears the ".damaged" file left by the read above, so the check below proves that the write
    // moved the file aside itself.
    fs::remove_all(Dir());
    fs::create_directories(Dir());
    WriteFile(File(501), text);
    auto written = vault_.Do(501, Set({{"b", "new"}}, {"a", "b"}));
    ASSERT_TRUE(written) << written.error().text;
    EXPECT_EQ(*written, (Entries{{"b", "new"}}));
    EXPECT_EQ(ReadFile(File(501).string() + ".damaged"), text);
    EXPECT_EQ(*vault_.Do(501, All()), (Entries{{"b", "new"}}));
  }
}

TEST_F(VaultTest, ALeftOverNewFileIsReplacedAndNeverFollowed) {
  const fs::path outside = root_.Path() / "outside";
  WriteFile(outside, "keep");
  fs::create_directories(Dir());
  // A store goes through this ".new" name. Opening it through the link would overwrite "keep" in
  // the outside file.
  fs::create_symlink(outside, File(501).string() + ".new");

  ASSERT_TRUE(vault_.Do(501, Set({{"a", "x"}})));
  EXPECT_EQ(ReadFile(outside), "keep");
  EXPECT_EQ(ReadFile(File(501)), R"({"a":"eA=="})");
  // `symlink_status` looks at the link itself, so a link left behind would be noticed whatever it
  // points to.
  EXPECT_FALSE(fs::exists(fs::symlink_status(File(501).string() + ".new")));
}

TEST_F(VaultTest, StartUpRemovesLeftOverNewFilesAndNothingElse) {
  fs::create_directories(Dir());
  WriteFile(File(501), R"({"a":"eA=="})");
  WriteFile(File(501).string() + ".new", "");  // a write cut short
  // Removed although its content is a complete vault: a leftover is not promoted to 502.json.
  WriteFile(File(502).string() + ".new", R"({"b":"eA=="})");
  WriteFile(File(503).string() + ".damaged", "x");
  const fs::path outside = root_.Path() / "outside.new";
  WriteFile(outside, "keep");
  // The link is removed but its target is kept, even though the target's own name also ends in
  // ".new".
  fs::create_symlink(outside, Dir() / "504.json.new");
  // A matching name is not enough: a folder stays.
  fs::create_directory(Dir() / "folder.new");

  vault_.RemoveLeftovers();
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(Dir())) {
    left.push_back(entry.path().filename().string());
  }
  // Directory iteration has no fixed order, so the names are sorted before they are compared.
  std::ranges::sort(left);
  EXPECT_EQ(left, (std::vector<std::string>{"501.json", "503.json.damaged", "folder.new"}));
  EXPECT_EQ(ReadFile(outside), "keep");
  EXPECT_EQ(*vault_.Do(501, All()), (Entries{{"a", "x"}}));

  Vault missing(root_.Path() / "none");
  missing.RemoveLeftovers();  // no folder yet: nothing to do, nothing made
  EXPECT_FALSE(fs::exists(root_.Path() / "none"));
}

}  // namespace
}  // namespace macsock::testing
