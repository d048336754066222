// The caller's identity and the rules that decide trust, over a scripted identity.
#include "macsock/peer.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include "fakes.h"

namespace macsock::testing {
namespace {

TEST(Peer, TrustNeedsAValidHardenedSignatureAndNoDebuggingOutsideDevelopment) {
  struct Case {
    std::uint32_t status;
    bool trusted;
    bool trusted_in_development;
  };
  // Both the valid and the hardened flag are needed in either mode; development only forgives
  // kFlagGetTaskAllow. The last two rows set every other bit too: unknown flags neither grant nor
  // deny trust.
  const std::vector<Case> cases = {
      {0x0, false, false},
      {kFlagValid, false, false},
      {kFlagHardened, false, false},
      {kFlagValid | kFlagHardened, true, true},
      {kFlagValid | kFlagHardened | kFlagGetTaskAllow, false, true},
      {kFlagValid | kFlagGetTaskAllow, false, false},
      {0xFFFFFFFF, false, true},
      {0xFFFFFFFF & ~kFlagGetTaskAllow, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    Peer p;
    // Path and hash stay empty, so the verdict here comes from the status alone.
    p.status = c.status;
    EXPECT_EQ(p.Trusted(false), c.trusted);
    EXPECT_EQ(p.Trusted(true), c.trusted_in_development);
  }
}

TEST(Peer, SignFillsAllThreeOrNone) {
  // The longest hash accepted: 64 bytes, which become 128 hex digits. One byte more is refused
  // below.
  const std::string hash64(64, '\x5a');
  struct Case {
    const char* name;
    base::Result<Code> code;
    bool filled;
  };
  // The length 4 is given because the first byte is zero, which would end a C string before it
  // began.
  const std::vector<Case> cases = {
      {"a 32-byte hash", Code{"/bin/app", std::string("\x00\x0f\xf0\xff", 4), 0x10001}, true},
      {"a 64-byte hash", Code{"/bin/app", hash64, 0x1}, true},
      {"a 65-byte hash", Code{"/bin/app", hash64 + "x", 0x10001}, false},
      {"no hash", Code{"/bin/app", "", 0x10001}, false},
      {"no path", Code{"", "\x01", 0x10001}, false},
      {"no code", base::Fail("gone"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeIdentity identity;
    identity.SetCode(c.code);
    Peer p;
    p.Sign(identity);
    // The code may be read only in this branch: in the last case it holds an error and has no
    // value.
    if (c.filled) {
      EXPECT_EQ(p.path, c.code->path);
      EXPECT_EQ(p.cdhash, Hex(c.code->hash));
      EXPECT_EQ(p.status, c.code->status);
    } else {
      // One unusable part clears the rest as well: a good path with an empty hash must not leave
      // the path or the flags behind.
      EXPECT_EQ(p.path, "");
      EXPECT_EQ(p.cdhash, "");
      EXPECT_EQ(p.status, 0U);
    }
  }
  // Each byte gives two digits, so the leading zeros of 00 and 0f stay.
  EXPECT_EQ(Hex(std::string("\x00\x0f\xf0\xff", 4)), "000ff0ff");
}

TEST(Peer, PeerOfRefusesAProcessWhoseEffectiveUserIsNotTheSocketsUser) {
  TempRoot root;
  sys::Paths paths{root.Path()};
  std::filesystem::create_directories(paths.Socket().parent_path());
  auto listener = Listen(paths);
  ASSERT_TRUE(listener);
  FakeIdentity identity;

  // The connection waits in the listener's queue until Accept takes it, so one thread can play
  // both sides. The caller is this very process, which is why its pid is expected below.
  auto same = ConnectAs(paths.Socket(), 501);
  auto conn = (*listener)->Accept();
  ASSERT_TRUE(conn);
  auto peer = PeerOf(*conn, identity);
  ASSERT_TRUE(peer) << peer.error().text;
  EXPECT_EQ(peer->uid, 501U);
  EXPECT_EQ(peer->pid, static_cast<std::uint32_t>(::getpid()));
  EXPECT_EQ(peer->path, "");  // not signed yet

  // The socket still says 501 while the process now runs as 0. Any difference is refused, even
  // when the new user is root.
  auto changed = ConnectAs(paths.Socket(), 501, 0);
  conn = (*listener)->Accept();
  ASSERT_TRUE(conn);
  EXPECT_EQ(PeerOf(*conn, identity).error().text, "macsock: peer");

  auto unknown = ConnectAs(paths.Socket(), std::nullopt);
  conn = (*listener)->Accept();
  ASSERT_TRUE(conn);
  EXPECT_EQ(PeerOf(*conn, identity).error().text, "no credentials");  // passed on unchanged
}

TEST(Peer, FileCDHashIsLowerCaseHexOrEmpty) {
  FakeIdentity identity;
  // Both bytes are above 0x7F, so a plain char may be negative; widened without care, AB would
  // print as ffffffab.
  identity.SetFileHash("/a", std::string("\xAB\xCD", 2));
  identity.SetFileHash("/long", std::string(65, 'x'));
  identity.SetFileHash("/empty", std::string());
  identity.SetFileHash("/broken", base::Fail("unsigned"));
  EXPECT_EQ(FileCDHash(identity, "/a"), "abcd");
  // Too long, empty, failed and not found all end in the same empty string, so the result does not
  // tell the reason.
  for (const char* path : {"/long", "/empty", "/broken", "/missing"}) {
    EXPECT_EQ(FileCDHash(identity, path), "") << path;
  }
}

TEST(Peer, AliveNeedsTheSameProcessUserAndExecutable) {
  FakeIdentity identity;
  identity.SetProcess(100, ProcessEntry{100, 501, "/Applications/TolvoVPN"});
  // Asked for 200, the identity answers with an entry for 201, so the pid inside the answer must
  // be compared too.
  identity.SetProcess(200, ProcessEntry{201, 501, "/Applications/TolvoVPN"});  // another entry
  identity.SetProcess(300, ProcessEntry{300, 501, ""});
  struct Case {
    std::uint32_t pid;
    const char* uid;
    const char* exe;
    bool alive;
  };
  // The user is compared as text, so "0501" is not 501, and paths must match exactly, including
  // case. For 300 both paths are empty and equal, yet an unknown executable never counts as alive.
  // Nothing is registered for 400.
  const std::vector<Case> cases = {
      {100, "501", "/Applications/TolvoVPN", true},
      {100, "502", "/Applications/TolvoVPN", false},
      {100, "0501", "/Applications/TolvoVPN", false},
      {100, "501", "/Applications/TolvoVPN2", false},
      {100, "501", "/applications/tolvovpn", false},
      {200, "501", "/Applications/TolvoVPN", false},
      {300, "501", "", false},
      {400, "501", "/Applications/TolvoVPN", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Alive(identity, c.pid, c.uid, c.exe), c.alive)
        << c.pid << " " << c.uid << " " << c.exe;
  }
}

}  // namespace
}  // namespace macsock::testing
