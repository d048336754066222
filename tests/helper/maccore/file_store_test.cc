// The stand-in dynamic store: entries in a file under the daemon's root, what survives a
// crash, and what the purge at the next start removes.
#include "maccore/file_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "maccore/dns.h"
#include "sys/paths.h"

namespace maccore {
namespace {

namespace fs = std::filesystem;
using Table = std::map<std::string, Dictionary>;
using Texts = std::vector<std::string>;

// Gives each test its own root folder, named from the process id and the test name, so tests
// running at the same time do not share a store file.
class FileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    paths_.root = fs::temp_directory_path() /
                  ("tolvo-store-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a killed run with the same process id may have left; a missing folder is not an
    // error.
    fs::remove_all(paths_.root);
  }
  void TearDown() override { fs::remove_all(paths_.root); }

  // Returns the file's whole text, or an empty text when the file cannot be opened.
  [[nodiscard]] std::string FileText() const {
    std::ifstream in(paths_.DynamicStore());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  sys::Paths paths_;
};

TEST_F(FileStoreTest, DnsOverrideLivesInTheFileUntilCleared) {
  FileStore store(paths_.DynamicStore());
  Dns dns(store);
  ASSERT_TRUE(dns.Set("utun20", "10.66.0.7", "10.66.0.6", {"10.66.0.1", "1.1.1.1"}));
  ASSERT_TRUE(dns.Set("utun21", "10.255.83.2", "10.255.83.1", {"10.255.83.1"}));

  // A fresh reader of the file sees exactly the second call's entries.
  EXPECT_EQ(FileStore(paths_.DynamicStore()).Entries(),
            (Table{{kIPv4Key, IPv4Entry("utun21", "10.255.83.2", "10.255.83.1")},
                   {kDNSKey, DNSEntry("utun21", {"10.255.83.1"})}}));
  // Pins the exact format: keys sorted at both levels, two-space indents, integers without quotes
  // and a newline at the end. DNS comes before IPv4 although it is added second.
  EXPECT_EQ(FileText(), R"({
  "State:/Network/Service/org.tolvo.vpn/DNS": {
    "InterfaceName": "utun21",
    "ServerAddresses": [
      "10.255.83.1"
    ]
  },
  "State:/Network/Service/org.tolvo.vpn/IPv4": {
    "Addresses": [
      "10.255.83.2"
    ],
    "InterfaceName": "utun21",
    "OverridePrimary": 1,
    "Router": "10.255.83.1"
  }
}
)");
  struct stat st {};
  ASSERT_EQ(::stat(paths_.DynamicStore().c_str(), &st), 0);
  // The mask drops the file type and keeps the permission and special bits, so a stray setuid or
  // sticky bit would fail too. Everyone may read the file, only its owner may write it.
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_FALSE(fs::exists(paths_.DynamicStore().string() + ".new"));

  dns.Clear();
  EXPECT_TRUE(store.Entries().empty());
  EXPECT_FALSE(fs::exists(paths_.DynamicStore()));  // no key, no file
}

TEST_F(FileStoreTest, EntriesOfACrashedDaemonStayUntilThePurge) {
  // The root was fixed in SetUp, before the fork, so parent and child use the same file although
  // their process ids differ.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The daemon dies with its override set: no destructor, no clear.
    FileStore store(paths_.DynamicStore());
    // Never deleted, and _exit runs no destructors, so the session does not end and its entries
    // stay in the file.
    auto* dns = new Dns(store);
    // The outcome travels in the exit status, because a failed expectation in the child would not
    // reach the parent's test result.
    const bool set = dns->Set("utun20", "10.66.0.7", "10.66.0.6", {"10.66.0.1"}).has_value();
    // ... in the middle of its next rewrite.
    std::ofstream(paths_.DynamicStore().string() + ".new") << "{";
    ::_exit(set ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  FileStore store(paths_.DynamicStore());
  const fs::path leftover = paths_.DynamicStore().string() + ".new";
  ASSERT_TRUE(fs::exists(leftover));
  store.RemoveLeftover();
  EXPECT_FALSE(fs::exists(leftover));
  // Only the half-written file went; both entries of the dead process, IPv4 and DNS, are still in
  // the real one.
  EXPECT_EQ(store.Entries().size(), 2u);
  Dns dns(store);
  // Like the real store, an add does not overwrite a key that is there.
  auto r = dns.Set("utun21", "10.66.0.9", "10.66.0.8", {"10.66.0.1"});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "dns: set");

  // Removes the two keys by name, whoever added them, which is why it works although the session
  // that owned them is gone. After it the same Dns object can set its override.
  PurgeDNS(store);
  EXPECT_TRUE(store.Entries().empty());
  EXPECT_FALSE(fs::exists(paths_.DynamicStore()));
  EXPECT_TRUE(dns.Set("utun21", "10.66.0.9", "10.66.0.8", {"10.66.0.1"}));
}

TEST_F(FileStoreTest, EndingASessionDropsOnlyTheEntriesItStillOwns) {
  FileStore store(paths_.DynamicStore());
  const Dictionary v{{"InterfaceName", std::string("utun20")}};
  auto first = store.Open("org.tolvo.helper");
  ASSERT_TRUE(first->AddTemporary("State:/a", v));
  ASSERT_TRUE(first->AddTemporary("State:/b", v));
  // A key is refused even to the session that already holds it, and with an equal value.
  EXPECT_FALSE(first->AddTemporary("State:/a", v));

  auto second = store.Open("org.tolvo.helper");
  // A session may remove a key it did not add. That ends the first session's claim, so the add on
  // the next line gives the key a new owner.
  second->Remove("State:/b");
  ASSERT_TRUE(second->AddTemporary("State:/b", v));  // now the second session's
  // The first session added a and b but now owns only a, so b must outlive it. Dropping every key
  // it ever added would take the second session's entry.
  first.reset();
  EXPECT_EQ(store.Entries(), (Table{{"State:/b", v}}));
  second.reset();
  EXPECT_TRUE(store.Entries().empty());
}

TEST_F(FileStoreTest, AnUnreadableFileCountsAsEmptyAndIsReplaced) {
  const auto file = paths_.DynamicStore();
  // Each text must be rejected whole. The integer is 2^64 - 1, above the signed 64-bit maximum of
  // 2^63 - 1, and the last text holds 2 << 20 = 2097152 filler characters.
  const std::pair<const char*, std::string> cases[] = {
      {"not JSON", "{\"State:/a\": "},
      {"not an object", "[1, 2]"},
      {"a value of another kind", R"({"State:/a": {"k": 1.5}})"},
      {"a list of numbers", R"({"State:/a": {"k": [1]}})"},
      {"an integer beyond 64 bits", R"({"State:/a": {"k": 18446744073709551615}})"},
      {"too large", "{\"State:/a\": {\"k\": \"" + std::string(2 << 20, 'x') + "\"}}"},
  };
  for (const auto& [what, text] : cases) {
    // An output stream does not create folders, and on the first pass the store's folder does not
    // exist yet.
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // store reads it.
    std::ofstream(file) << text;
    FileStore store(file);
    EXPECT_TRUE(store.Entries().empty()) << what;
    auto s = store.Open("org.tolvo.helper");
    ASSERT_TRUE(s->AddTemporary(kIPv4Key, {{"OverridePrimary", std::int64_t{1}}})) << what;
    EXPECT_EQ(FileStore(file).Entries(),
              (Table{{kIPv4Key, {{"OverridePrimary", std::int64_t{1}}}}}))
        << what;
    s->Remove(kIPv4Key);
  }
}

TEST_F(FileStoreTest, AStoreThatCannotWriteRefusesTheAdd) {
  // The ".new" name is taken by a folder, so nothing can be written beside the file.
  fs::create_directories(paths_.DynamicStore().string() + ".new");
  // A folder at that name stops the write even for root, which permission bits would not.
  FileStore store(paths_.DynamicStore());
  Dns dns(store);
  auto r = dns.Set("utun20", "10.66.0.7", "10.66.0.6", {"10.66.0.1"});
  ASSERT_FALSE(r);
  // The error is that of a refused add, not "dns: store": opening a session succeeds without
  // writing anything.
  EXPECT_EQ(r.error().text, "dns: set");
  EXPECT_TRUE(store.Entries().empty());
}

}  // namespace
}  // namespace maccore
