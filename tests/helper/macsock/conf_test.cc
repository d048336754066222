// Reading the allowed app from app.json.
#include "macsock/conf.h"

#include <gtest/gtest.h>
#include <fstream>

#include "fakes.h"

namespace macsock::testing {
namespace {

TEST(ReadConf, ReadsTheAllowedAppAndRefusesAnIncompleteOne) {
  struct Case {
    const char* name;
    std::string text;
    base::Result<Allowed> want;
  };
  const Allowed app{"/Applications/TolvoVPN.app/Contents/MacOS/TolvoVPN", "0a1b2c"};
  // An absent, empty or null member counts the same: the file parses but names no app. The names
  // match in any case, and members that are not known do not matter.
  const std::vector<Case> cases = {
      {"as the installer writes it",
       R"({"exe":"/Applications/TolvoVPN.app/Contents/MacOS/TolvoVPN","cdhash":"0a1b2c"})", app},
      {"names in any case, unknown members ignored",
       R"({"CDHash":"0a1b2c","Exe":"/Applications/TolvoVPN.app/Contents/MacOS/TolvoVPN","x":1})",
       app},
      {"no hash", R"({"exe":"/Applications/TolvoVPN.app/Contents/MacOS/TolvoVPN"})",
       base::Fail("no app")},
      {"empty path", R"({"exe":"","cdhash":"0a1b2c"})", base::Fail("no app")},
      {"null as absent", R"({"exe":null,"cdhash":"0a1b2c"})", base::Fail("no app")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new root for each case, so no file from an earlier one can be read.
    TempRoot root;
    sys::Paths paths{root.Path()};
    std::filesystem::create_directories(paths.SupportDir());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // ReadConf opens the file.
    std::ofstream(paths.AppJSON()) << c.text;
    EXPECT_EQ(ReadConf(paths), c.want);
  }

  // These must fail with some other text than "no app", which keeps a malformed file apart from a
  // well-formed one that is incomplete. An empty file counts as malformed.
  for (const char* broken : {"", "[]", R"({"exe":1,"cdhash":"0a"})", "{\"exe\":"}) {
    SCOPED_TRACE(broken);
    TempRoot root;
    sys::Paths paths{root.Path()};
    std::filesystem::create_directories(paths.SupportDir());
    std::ofstream(paths.AppJSON()) << broken;
    auto r = ReadConf(paths);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().text, "no app");
  }

  TempRoot root;
  EXPECT_FALSE(ReadConf(sys::Paths{root.Path()}));  // no file
}

TEST(ReadConf, WritesMembersInTheInstallersOrder) {
  EXPECT_EQ(json::Encode(Allowed{"/a/b", "ff"}), R"({"exe":"/a/b","cdhash":"ff"})");
}

}  // namespace
}  // namespace macsock::testing
