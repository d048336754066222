// The Linux identity against real processes: a caller in a process of its own, under
// root and, where the test may drop privileges, under another user.
#include "macsock/identity_linux.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <condition_variable>
#include <fstream>
#include <sstream>
#include <thread>

#include "fakes.h"
#include "ipc/framing.h"
#include "macsock/peer.h"
#include "macsock/server.h"

namespace macsock::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

constexpr std::uint32_t kNobody = 65534;
constexpr char kState[] = R"({"v":1,"op":"state"})";

TEST(ProcStatus, ReadsThreadGroupEffectiveUserAndTracer) {
  const std::string text =
      "Name:\tTolvoVPN\nUmask:\t0022\nState:\tS (sleeping)\nTgid:\t4242\nNgid:\t0\n"
      "Pid:\t4243\nPPid:\t1\nTracerPid:\t77\nUid:\t501\t502\t503\t504\n"
      "Gid:\t20\t20\t20\t20\n";
  auto st = ParseProcStatus(text);
  ASSERT_TRUE(st) << st.error().text;
  EXPECT_EQ(st->tgid, 4242U);
  EXPECT_EQ(st->euid, 502U);  // the second of real, effective, saved, file system
  EXPECT_EQ(st->tracer, 77U);

  for (const char* broken : {"Tgid:\t1\nTracerPid:\t0\n", "Tgid:\t1\nUid:\t5\nTracerPid:\t0\n",
                             "Tgid:\tx\nUid:\t5 5 5 5\nTracerPid:\t0\n", ""}) {
    EXPECT_FALSE(ParseProcStatus(broken)) << broken;
  }

  std::ifstream in("/proc/self/status");
  std::stringstream self;
  self << in.rdbuf();
  auto mine = ParseProcStatus(self.str());
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->tgid, static_cast<std::uint32_t>(::getpid()));
  EXPECT_EQ(mine->euid, ::geteuid());
}

// A kept status file is read again for a process that comes back, and is not used once its
// process is gone: the pid is then read afresh, and fails while nothing has it.
TEST(ProcStatus, KeptFilesFollowTheirProcessAndNeverOutliveIt) {
  StatusFiles files;
  const auto self = static_cast<std::uint32_t>(::getpid());
  for (int i = 0; i < 2; ++i) {
    auto st = files.Read(self);
    ASSERT_TRUE(st) << st.error().text;
    EXPECT_EQ(st->tgid, self);
  }

  int hold[2];
  ASSERT_EQ(::pipe2(hold, O_CLOEXEC), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(hold[1]);
    char byte;
    (void)!::read(hold[0], &byte, 1);
    ::_exit(0);
  }
  ::close(hold[0]);
  const auto pid = static_cast<std::uint32_t>(child);
  auto alive = files.Read(pid);
  ASSERT_TRUE(alive) << alive.error().text;
  EXPECT_EQ(alive->tgid, pid);
  ::close(hold[1]);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  EXPECT_FALSE(files.Read(pid)) << "the gone process's file was read";
  EXPECT_TRUE(files.Read(self)) << "other kept files stay";
}

TEST(ProcStatus, OwnerTellsDumpableOnlyForNonRootProcesses) {
  EXPECT_EQ(DumpableByOwner(501, 501), true);
  EXPECT_EQ(DumpableByOwner(0, 501), false);
  EXPECT_EQ(DumpableByOwner(0, 0), std::nullopt);
}

std::string FileSha256Hex(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string data = bytes.str();
  unsigned char digest[SHA256_DIGEST_LENGTH];
  ::SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
  return Hex(std::string(reinterpret_cast<const char*>(digest), sizeof(digest)));
}

TEST(SystemIdentity, FileHashIsTheSha256OfARegularFileOfBoundedSize) {
  TempRoot root;
  SystemIdentity identity;
  const fs::path app = root.Path() / "app";
  std::ofstream(app, std::ios::binary) << "abc";
  auto hash = identity.FileHash(app);
  ASSERT_TRUE(hash) << hash.error().text;
  EXPECT_EQ(Hex(*hash), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(FileCDHash(identity, app), Hex(*hash));

  const fs::path pipe = root.Path() / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const fs::path huge = root.Path() / "huge";
  std::ofstream(huge).close();
  fs::resize_file(huge, std::uintmax_t{512} * 1024 * 1024 + 1);  // sparse: nothing is written
  for (const fs::path& p : {root.Path(), pipe, huge, root.Path() / "missing"}) {
    EXPECT_FALSE(identity.FileHash(p)) << p;
    EXPECT_EQ(FileCDHash(identity, p), "") << p;
  }
}

// The probe running as a child process, its output on a pipe.
class Probe {
 public:
  // `euid`, when not empty: the effective user the probe takes once connected.
  Probe(const fs::path& socket, const std::string& line, bool hardened, std::uint32_t uid,
        const std::string& exe = TOLVO_MACSOCK_PROBE, const std::string& euid = "") {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    // Everything the child needs is made before fork: it only calls what is safe there.
    const std::string socket_arg = socket.string();
    std::vector<char*> argv = {const_cast<char*>(exe.c_str()),
                               const_cast<char*>(socket_arg.c_str()),
                               const_cast<char*>(line.c_str()),
                               const_cast<char*>(hardened ? "hardened" : "plain"),
                               nullptr,
                               nullptr};
    if (!euid.empty()) argv[4] = const_cast<char*>(euid.c_str());
    // Leak checking traces the process, which a traced or non-dumpable probe refuses.
    char asan[] = "ASAN_OPTIONS=detect_leaks=0";
    char* envp[] = {asan, nullptr};
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      if (uid != 0) {
        const gid_t gid = uid;
        if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 ||
            ::setresuid(uid, uid, uid) != 0) {
          ::_exit(126);
        }
      }
      ::execve(argv[0], argv.data(), envp);
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = sys::Fd(out[0]);
  }
  ~Probe() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
  }

  [[nodiscard]] pid_t Pid() const { return pid_; }

  // Waits for the probe to end; its output, and its exit status (1000 + the signal when
  // a signal ended it).
  std::pair<std::string, int> Wait() {
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(out_.Get(), buf, sizeof(buf))) > 0) text.append(buf, static_cast<size_t>(n));
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return {text, WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status)};
  }

 private:
  pid_t pid_ = -1;
  sys::Fd out_;
};

// Closes the listener if nothing connects within a while, so a probe that fails to
// connect ends the test instead of hanging it.
class AcceptGuard {
 public:
  explicit AcceptGuard(Listener& l)
      : thread_([&l, this](std::stop_token stop) {
          std::unique_lock lock(mu_);
          if (!cv_.wait_for(lock, stop, seconds(20), [&] { return stop.stop_requested(); })) {
            l.Close();
          }
        }) {}

 private:
  std::mutex mu_;
  std::condition_variable_any cv_;
  std::jthread thread_;
};

class TwoProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The other user must reach the socket through the test's own folder.
    fs::permissions(root_.Path(), fs::perms::owner_all | fs::perms::group_exec |
                                      fs::perms::group_read | fs::perms::others_exec |
                                      fs::perms::others_read);
    paths_.root = root_.Path();
    fs::create_directories(paths_.Socket().parent_path());
    probe_ = fs::canonical(TOLVO_MACSOCK_PROBE);
  }

  std::vector<std::uint32_t> Users() const {
    if (::geteuid() == 0) return {0, kNobody};
    return {::geteuid()};
  }

  TempRoot root_;
  sys::Paths paths_;
  fs::path probe_;
  SystemIdentity identity_;
};

TEST_F(TwoProcessTest, TheDaemonSeesTheCallersUserProcessAndExecutable) {
  const std::string hash = FileSha256Hex(probe_);
  for (const std::uint32_t uid : Users()) {
    for (const bool hardened : {true, false}) {
      SCOPED_TRACE("uid " + std::to_string(uid) + (hardened ? " hardened" : " plain"));
      auto listener = Listen(paths_);
      ASSERT_TRUE(listener) << listener.error().text;
      Probe probe(paths_.Socket(), kState, hardened, uid);
      AcceptGuard guard(**listener);
      auto conn = (*listener)->Accept();
      ASSERT_TRUE(conn) << conn.error().text;

      auto peer = PeerOf(*conn, identity_);
      ASSERT_TRUE(peer) << peer.error().text;
      EXPECT_EQ(peer->uid, uid);
      EXPECT_EQ(peer->pid, static_cast<std::uint32_t>(probe.Pid()));
      peer->Sign(identity_);
      EXPECT_EQ(peer->path, probe_.string());
      EXPECT_EQ(peer->cdhash, hash);
      EXPECT_EQ(peer->status, kFlagValid | (hardened ? kFlagHardened : kFlagGetTaskAllow));
      EXPECT_EQ(peer->Trusted(false), hardened);
      EXPECT_EQ(peer->Trusted(true), hardened);  // plain lacks the hardened flag

      // The same facts through the folder owner, for kernels whose pidfd tells nothing.
      if (uid != 0) {
        struct stat st {};
        ASSERT_EQ(::stat(("/proc/" + std::to_string(probe.Pid()) + "/status").c_str(), &st), 0);
        EXPECT_EQ(DumpableByOwner(st.st_uid, uid), !hardened);
      }

      const std::string user = std::to_string(uid);
      EXPECT_TRUE(Alive(identity_, peer->pid, user, probe_.string()));
      EXPECT_FALSE(Alive(identity_, peer->pid, user + "1", probe_.string()));
      EXPECT_FALSE(Alive(identity_, peer->pid, user, probe_.string() + "x"));

      ipc::Request request;
      conn->SetTimeout(seconds(20));
      ASSERT_TRUE(ipc::Read(*conn, request));
      EXPECT_EQ(request.op, "state");
      ipc::State reply;
      reply.v = 1;
      reply.status = "seen";
      ASSERT_TRUE(ipc::Write(*conn, reply));
      conn->Close();
      const auto [out, status] = probe.Wait();
      EXPECT_EQ(status, 0);
      EXPECT_EQ(out, json::Encode(reply) + "\n");
      EXPECT_FALSE(Alive(identity_, peer->pid, user, probe_.string()));
    }
  }
}

TEST_F(TwoProcessTest, ACallerThatChangedItsEffectiveUserSinceConnectingIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "changing the effective user needs root";
  auto listener = Listen(paths_);
  ASSERT_TRUE(listener);
  Probe probe(paths_.Socket(), kState, /*hardened=*/true, 0, TOLVO_MACSOCK_PROBE,
              std::to_string(kNobody));
  AcceptGuard guard(**listener);
  auto conn = (*listener)->Accept();
  ASSERT_TRUE(conn);
  // The probe writes only after it has taken the other user.
  conn->SetTimeout(seconds(20));
  char byte = 0;
  ASSERT_TRUE(conn->Peek(std::span(&byte, 1)));
  const auto peer = PeerOf(*conn, identity_);
  ASSERT_FALSE(peer);
  EXPECT_EQ(peer.error().text, "macsock: peer");
}

TEST_F(TwoProcessTest, ATracedCallerIsNotHardened) {
  if (::geteuid() != 0) GTEST_SKIP() << "tracing a non-dumpable process needs root";
  auto listener = Listen(paths_);
  ASSERT_TRUE(listener);
  Probe probe(paths_.Socket(), kState, /*hardened=*/true, 0);
  AcceptGuard guard(**listener);
  auto conn = (*listener)->Accept();
  ASSERT_TRUE(conn);
  auto peer = PeerOf(*conn, identity_);
  ASSERT_TRUE(peer);
  ASSERT_EQ(::ptrace(PTRACE_SEIZE, probe.Pid(), nullptr, nullptr), 0);
  peer->Sign(identity_);
  EXPECT_EQ(peer->status, kFlagValid | kFlagGetTaskAllow);
  // A traced probe may stop on its way out; the probe's destructor kills and reaps it.
}

TEST_F(TwoProcessTest, TheServerHandsAVerifiedCallerOnAndRefusesADebuggableOne) {
  auto listener = Listen(paths_);
  ASSERT_TRUE(listener);
  RecordingHandler handler;
  LogLines log;
  Vault vault(paths_.VaultDir());
  ServerOptions options;
  options.allowed = Allowed{probe_.string(), FileCDHash(identity_, probe_)};
  ASSERT_EQ(options.allowed.cdhash, FileSha256Hex(probe_));
  options.build = "1.0.0-13";
  options.log = log.Sink();
  Server server(**listener, handler, vault, identity_, options);
  Serving serving(**listener, server);

  std::size_t handled = 0;
  for (const std::uint32_t uid : Users()) {
    SCOPED_TRACE(uid);
    Probe hardened(paths_.Socket(), kState, true, uid);
    const auto pid = static_cast<std::uint32_t>(hardened.Pid());
    const auto [out, status] = hardened.Wait();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out,
              "{\"v\":1,\"build\":\"1.0.0-13\",\"status\":\"disconnected\",\"up\":0,\"down\":0}\n");
    ASSERT_EQ(handler.Calls().size(), ++handled);
    EXPECT_EQ(handler.Calls().back().caller.uid, uid);
    EXPECT_EQ(handler.Calls().back().caller.pid, pid);

    Probe plain(paths_.Socket(), kState, false, uid);
    EXPECT_EQ(plain.Wait().first,
              "{\"v\":1,\"error\":\"app\",\"build\":\"1.0.0-13\",\"status\":\"\",\"up\":0,"
              "\"down\":0}\n");
    EXPECT_EQ(log.Lines().back(), "refused: path true, cdhash true, flags 0x5");
  }
  EXPECT_EQ(handler.Calls().size(), handled);
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Writes `bytes` into the existing file at `path`, keeping its inode.
void RewriteInPlace(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.flush());
}

// Writes `bytes` to a new file and renames it over `path`: a new inode.
void ReplaceByRename(const fs::path& path, const std::string& bytes) {
  const fs::path next = path.string() + ".next";
  std::ofstream(next, std::ios::binary) << bytes;
  fs::permissions(next, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::rename(next, path);
}

TEST_F(TwoProcessTest, AReplacedExecutableIsHashedAgainAndRefusedWhenItsHashNoLongerMatches) {
  // Files settle quickly here so that the test need not wait long between writes.
  const auto settle_time = std::chrono::milliseconds(50);
  const auto settle = [&] { std::this_thread::sleep_for(settle_time * 3); };
  SystemIdentity identity(settle_time);

  const fs::path app = root_.Path() / "app";
  const std::string original = ReadAll(probe_);
  ReplaceByRename(app, original);
  settle();

  auto listener = Listen(paths_);
  ASSERT_TRUE(listener);
  RecordingHandler handler;
  LogLines log;
  Vault vault(paths_.VaultDir());
  ServerOptions options;
  options.allowed = Allowed{app.string(), FileCDHash(identity, app)};
  options.log = log.Sink();
  Server server(**listener, handler, vault, identity, options);
  Serving serving(**listener, server);

  // Runs the copy once; whether the server handed the call on.
  std::size_t handled = 0;
  const auto accepted = [&] {
    Probe probe(paths_.Socket(), kState, /*hardened=*/true, 0, app.string());
    EXPECT_EQ(probe.Wait().second, 0);
    const bool on = handler.Calls().size() > handled;
    handled = handler.Calls().size();
    return on;
  };

  const std::uint64_t at_start = identity.Hashes().Computed();
  EXPECT_TRUE(accepted());
  EXPECT_TRUE(accepted());
  EXPECT_EQ(identity.Hashes().Computed(), at_start) << "the allowed file's hash was kept";

  struct Case {
    const char* name;
    void (*write)(const fs::path&, const std::string&);
    bool other_bytes;
    bool same_inode;
  };
  const Case cases[] = {
      {"new inode, other bytes", ReplaceByRename, true, false},
      {"new inode, same bytes", ReplaceByRename, false, false},
      {"same inode rewritten, other bytes", RewriteInPlace, true, true},
      {"same inode rewritten, same bytes", RewriteInPlace, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto inode = [&] {
      struct stat st {};
      EXPECT_EQ(::stat(app.c_str(), &st), 0);
      return st.st_ino;
    };
    const ino_t before = inode();
    // Bytes after the last section do not change how the program runs, only its hash.
    c.write(app, c.other_bytes ? original + std::string(16, '\x7f') : original);
    ASSERT_EQ(inode() == before, c.same_inode);
    settle();

    const std::uint64_t hashed = identity.Hashes().Computed();
    EXPECT_EQ(accepted(), !c.other_bytes);
    EXPECT_EQ(identity.Hashes().Computed(), hashed + 1) << "hashed again";
    if (c.other_bytes) {
      EXPECT_EQ(log.Lines().back(), "refused: path true, cdhash false, flags 0x10001");
    }
    EXPECT_EQ(accepted(), !c.other_bytes);
    EXPECT_EQ(identity.Hashes().Computed(), hashed + 1) << "then kept";
  }
}

}  // namespace
}  // namespace macsock::testing
