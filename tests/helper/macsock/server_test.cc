// The socket server over a real Unix socket in a private root, with a scripted identity.
#include "macsock/server.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <thread>

#include "common/base64.h"
#include "fakes.h"
#include "json/json.h"

namespace macsock::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using namespace std::chrono_literals;

constexpr char kExe[] = "/Applications/TolvoVPN.app/Contents/MacOS/TolvoVPN";
constexpr std::uint32_t kTrusted = kFlagValid | kFlagHardened;
const std::string kHash(32, '\xab');
const std::string kOtherHash(32, '\xcd');

constexpr char kState[] = "{\"v\":1,\"op\":\"state\"}\n";
constexpr char kSetVault[] = "{\"v\":1,\"op\":\"vault\",\"vault\":{\"set\":{\"k\":\"AQID\"}}}\n";
constexpr char kRefusal[] =
    "{\"v\":1,\"error\":\"app\",\"build\":\"1.0.0-13\",\"status\":\"\",\"up\":0,\"down\":0}\n";
constexpr char kIdle[] =
    "{\"v\":1,\"build\":\"1.0.0-13\",\"status\":\"disconnected\",\"up\":0,\"down\":0}\n";
constexpr char kVaultDone[] =
    "{\"v\":1,\"build\":\"1.0.0-13\",\"status\":\"\",\"up\":0,\"down\":0}\n";

Code AppCode(std::string hash = kHash, std::uint32_t status = kTrusted, std::string path = kExe) {
  return Code{std::move(path), std::move(hash), status};
}

// Whether `done` comes true within 30 s (a loaded machine's bound, not a guess of the time
// it takes); looked at every few milliseconds.
bool Eventually(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    paths_.root = root_.Path();
    std::filesystem::create_directories(paths_.Socket().parent_path());
    identity_.SetCode(AppCode());
    identity_.SetFileHash(kExe, kHash);
  }

  void TearDown() override { Stop(); }

  void Start(ServerOptions options = {}) {
    if (options.allowed.exe.empty()) options.allowed = Allowed{kExe, Hex(kHash)};
    options.build = "1.0.0-13";
    options.log = log_.Sink();
    auto listener = Listen(paths_);
    ASSERT_TRUE(listener) << listener.error().text;
    listener_ = std::move(*listener);
    vault_ = std::make_unique<Vault>(paths_.VaultDir());
    server_ = std::make_unique<Server>(*listener_, handler_, *vault_, identity_, options);
    serving_ = std::make_unique<Serving>(*listener_, *server_);
  }

  void Stop() {
    serving_.reset();
    server_.reset();
    listener_.reset();
  }

  Received Ask(const std::string& line, std::uint32_t uid = 501) {
    auto conn = ConnectAs(paths_.Socket(), uid);
    return Exchange(conn, line);
  }

  std::filesystem::path VaultFile(std::uint32_t uid) const {
    return paths_.VaultDir() / (std::to_string(uid) + ".json");
  }

  TempRoot root_;
  sys::Paths paths_;
  FakeIdentity identity_;
  RecordingHandler handler_;
  LogLines log_;
  std::unique_ptr<Vault> vault_;
  std::unique_ptr<Listener> listener_;
  std::unique_ptr<Server> server_;
  std::unique_ptr<Serving> serving_;
};

TEST_F(ServerTest, ChecksTheCallerBeforeActingOnItsRequest) {
  struct Case {
    const char* name;
    base::Result<Code> code;
    bool development;
    const char* refused;  // the log line, or null when the caller is accepted
  };
  const std::vector<Case> cases = {
      {"the allowed app", AppCode(), false, nullptr},
      {"another hash", AppCode(kOtherHash), false,
       "refused: path true, cdhash false, flags 0x10001"},
      {"another executable", AppCode(kHash, kTrusted, "/tmp/TolvoVPN"), false,
       "refused: path false, cdhash true, flags 0x10001"},
      {"not hardened", AppCode(kHash, kFlagValid), false,
       "refused: path true, cdhash true, flags 0x1"},
      {"signature not valid", AppCode(kHash, kFlagHardened), false,
       "refused: path true, cdhash true, flags 0x10000"},
      {"debuggable build", AppCode(kHash, kTrusted | kFlagGetTaskAllow), false,
       "refused: path true, cdhash true, flags 0x10005"},
      {"debuggable build, development mode", AppCode(kHash, kTrusted | kFlagGetTaskAllow), true,
       nullptr},
      {"not hardened, development mode", AppCode(kHash, kFlagValid | kFlagGetTaskAllow), true,
       "refused: path true, cdhash true, flags 0x5"},
      {"code unknown", base::Fail("no such process"), false,
       "refused: path false, cdhash false, flags 0x0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(paths_.VaultDir());
    identity_.SetCode(c.code);
    ServerOptions options;
    options.development = c.development;
    Start(options);
    const auto calls_before = handler_.Calls().size();
    const auto logs_before = log_.Lines().size();

    const Received state = Ask(kState);
    const Received vault = Ask(kSetVault);
    EXPECT_TRUE(state.closed);
    EXPECT_TRUE(vault.closed);
    if (c.refused == nullptr) {
      EXPECT_EQ(state.bytes, kIdle);
      ASSERT_EQ(handler_.Calls().size(), calls_before + 1);
      const auto call = handler_.Calls().back();
      EXPECT_EQ(call.caller.uid, 501U);
      EXPECT_EQ(call.caller.pid, static_cast<std::uint32_t>(::getpid()));
      EXPECT_EQ(call.request.op, "state");
      EXPECT_EQ(vault.bytes, kVaultDone);
      EXPECT_TRUE(std::filesystem::exists(VaultFile(501)));
      EXPECT_EQ(log_.Lines().size(), logs_before);
    } else {
      EXPECT_EQ(state.bytes, kRefusal);
      EXPECT_EQ(vault.bytes, kRefusal);
      EXPECT_EQ(handler_.Calls().size(), calls_before);
      EXPECT_FALSE(std::filesystem::exists(paths_.VaultDir()));
      const auto lines = log_.Lines();
      ASSERT_EQ(lines.size(), logs_before + 2);
      EXPECT_EQ(lines[logs_before], c.refused);
      EXPECT_EQ(lines[logs_before + 1], c.refused);
    }
    Stop();
  }
}

TEST_F(ServerTest, DevelopmentModeReadsTheAllowedHashAgainForARebuiltApp) {
  // The app was rebuilt after the daemon started: the file and the caller carry a new hash.
  identity_.SetFileHash(kExe, kOtherHash);
  identity_.SetCode(AppCode(kOtherHash));
  Start();
  EXPECT_EQ(Ask(kState).bytes, kRefusal);
  EXPECT_EQ(identity_.FileHashCalls(), 0);
  Stop();

  ServerOptions dev;
  dev.development = true;
  Start(dev);
  EXPECT_EQ(Ask(kState).bytes, kIdle);
  EXPECT_EQ(identity_.FileHashCalls(), 1);

  // The old build no longer passes: the allowed hash was replaced.
  identity_.SetCode(AppCode(kHash));
  EXPECT_EQ(Ask(kState).bytes, kRefusal);
  EXPECT_EQ(log_.Lines().back(), "refused: path true, cdhash false, flags 0x10001");

  // Another executable does not make the daemon read the file.
  identity_.SetCode(AppCode(kOtherHash, kTrusted, "/tmp/other"));
  const int calls = identity_.FileHashCalls();
  EXPECT_EQ(Ask(kState).bytes, kRefusal);
  EXPECT_EQ(identity_.FileHashCalls(), calls);
}

TEST_F(ServerTest, ANinthConnectionOfOneUserIsClosedAtOnceWhileOthersAreServed) {
  ServerOptions options;
  options.deadline = seconds(20);  // the eight stay in hand for the whole test
  Start(options);
  handler_.Pause(501);

  std::vector<sys::Conn> held;
  for (int i = 0; i < 8; ++i) {
    held.push_back(ConnectAs(paths_.Socket(), 501));
    ASSERT_TRUE(held.back().WriteAll(kState));
  }
  // In hand once their requests passed and are being answered.
  ASSERT_TRUE(handler_.Paused(8, seconds(30)));
  ASSERT_EQ(server_->InHand(501), 8);

  auto ninth = ConnectAs(paths_.Socket(), 501);
  const Received turned_away = Exchange(ninth, kState, seconds(30));
  EXPECT_TRUE(turned_away.closed);
  EXPECT_EQ(turned_away.bytes, "");

  EXPECT_EQ(Ask(kState, 502).bytes, kIdle);

  handler_.Resume();
  for (auto& conn : held) EXPECT_EQ(ReadToEnd(conn, seconds(30)).bytes, kIdle);
  ASSERT_TRUE(server_->WaitIdle(seconds(30)));
  EXPECT_EQ(Ask(kState, 501).bytes, kIdle);  // the count came back down
  EXPECT_EQ(handler_.Calls().size(), 10U);
}

TEST_F(ServerTest, ASilentOrUnfinishedRequestIsDroppedWithoutAReply) {
  EXPECT_EQ(ServerOptions{}.deadline, seconds(2));
  ServerOptions options;
  options.deadline = milliseconds(100);
  Start(options);

  auto silent = ConnectAs(paths_.Socket(), 501);
  const Received a = ReadToEnd(silent, seconds(5));
  EXPECT_TRUE(a.closed);
  EXPECT_EQ(a.bytes, "");

  auto unfinished = ConnectAs(paths_.Socket(), 501);
  const Received b = Exchange(unfinished, "{\"v\":1,\"op\":\"state\"}", seconds(5));
  EXPECT_TRUE(b.closed);
  EXPECT_EQ(b.bytes, "");
  EXPECT_TRUE(handler_.Calls().empty());
}

TEST_F(ServerTest, TheReplyGetsAFreshDeadlineAfterASlowHandler) {
  ServerOptions options;
  options.deadline = milliseconds(100);
  Start(options);
  handler_.delay = milliseconds(400);  // a start waiting for the previous session to end
  EXPECT_EQ(Ask(kState).bytes, kIdle);
}

TEST_F(ServerTest, CallersWithoutUsableCredentialsGetNoReply) {
  Start();
  const std::vector<std::pair<std::optional<std::uint32_t>, std::optional<std::uint32_t>>> users = {
      {std::nullopt, std::nullopt},  // no credentials at all
      {501, 0},                      // the process's effective user is another
  };
  for (const auto& [uid, euid] : users) {
    auto conn = ConnectAs(paths_.Socket(), uid, euid);
    const Received got = Exchange(conn, kState);
    EXPECT_TRUE(got.closed);
    EXPECT_EQ(got.bytes, "");
  }
  EXPECT_TRUE(handler_.Calls().empty());
}

TEST_F(ServerTest, AnswersVaultRequestsItselfForTheCallersOwnUser) {
  Start();
  const std::string invalid =
      "{\"v\":1,\"error\":\"invalid\",\"build\":\"1.0.0-13\",\"status\":\"\",\"up\":0,\"down\":0}"
      "\n";
  std::string many_keys;
  for (int i = 0; i < 65; ++i) many_keys += (i ? ",\"k" : "\"k") + std::to_string(i) + "\"";
  const std::string full_value(Vault::kMaxBytes, 'x');  // one key byte too many

  struct Case {
    const char* name;
    std::uint32_t uid;
    std::string request;
    std::string reply;
  };
  const std::vector<Case> cases = {
      {"version 0", 501, R"({"v":0,"op":"vault","vault":{"all":true}})", invalid},
      {"no vault member", 501, R"({"v":1,"op":"vault"})", invalid},
      {"65 keys to get", 501, R"({"v":1,"op":"vault","vault":{"get":[)" + many_keys + "]}}",
       invalid},
      {"a key with a space", 501, R"({"v":1,"op":"vault","vault":{"get":["a b"]}})", invalid},
      {"set and get", 501,
       R"({"v":1,"op":"vault","vault":{"set":{"a":"AQID","b":"BA=="},"get":["a","zz"]}})",
       "{\"v\":1,\"build\":\"1.0.0-13\",\"status\":\"\",\"up\":0,\"down\":0,\"vault\":{\"a\":"
       "\"AQID\"}}\n"},
      {"a missing key", 501, R"({"v":1,"op":"vault","vault":{"get":["zz"]}})", kVaultDone},
      {"another user", 502, R"({"v":1,"op":"vault","vault":{"all":true}})", kVaultDone},
      {"over the limit", 501,
       R"({"v":1,"op":"vault","vault":{"set":{"c":")" + common::Base64Encode(full_value) + "\"}}}",
       "{\"v\":1,\"error\":\"vault\",\"build\":\"1.0.0-13\",\"status\":\"\",\"up\":0,\"down\":0}"
       "\n"},
      {"all after the refused change", 501, R"({"v":1,"op":"vault","vault":{"all":true}})",
       "{\"v\":1,\"build\":\"1.0.0-13\",\"status\":\"\",\"up\":0,\"down\":0,"
       "\"vault\":{\"a\":\"AQID\",\"b\":\"BA==\"}}\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Ask(c.request + "\n", c.uid).bytes, c.reply);
  }
  EXPECT_TRUE(handler_.Calls().empty());
  EXPECT_FALSE(std::filesystem::exists(VaultFile(502)));
}

TEST_F(ServerTest, EveryProcessThatWritesTheRequestMustPassTheCheck) {
  const auto me = static_cast<std::uint32_t>(::getpid());
  struct Case {
    const char* name;
    base::Result<Code> writer;  // the code of the process that writes
    std::uint32_t writer_euid;
    const char* reply;
  };
  const std::vector<Case> cases = {
      {"another program of the same user", AppCode(kOtherHash, kTrusted, "/tmp/tool"), 501,
       kRefusal},
      {"the app's own code under another user", AppCode(), 502, kRefusal},
      {"a process whose code cannot be read", base::Fail("no such process"), 501, kRefusal},
      {"a second process of the app", AppCode(), 501, kIdle},
  };
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto calls = handler_.Calls().size();
    // The caller connects as the app; a child it made writes on the same connection.
    auto conn = ConnectAs(paths_.Socket(), 501);
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t writer = ::fork();
    if (writer == 0) {
      char byte = 0;
      if (::read(go[0], &byte, 1) != 1) ::_exit(1);
      const bool sent = conn.WriteAll(kState).has_value();
      ::_exit(sent ? 0 : 1);
    }
    identity_.SetCodeOf(static_cast<std::uint32_t>(writer), c.writer);
    identity_.SetProcess(static_cast<std::uint32_t>(writer),
                         ProcessEntry{static_cast<std::uint32_t>(writer), c.writer_euid, "/x"});
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const Received got = ReadToEnd(conn, seconds(5));
    for (int fd : {go[0], go[1]}) ::close(fd);
    EXPECT_EQ(got.bytes, c.reply);
    EXPECT_EQ(handler_.Calls().size(), calls + (c.reply == kIdle ? 1 : 0));
    if (c.reply == kIdle) {
      EXPECT_EQ(handler_.Calls().back().caller.pid, me);
    }
  }
}

TEST_F(ServerTest, TheCallerIsCheckedAgainOnceItsRequestIsRead) {
  ServerOptions options;
  options.deadline = seconds(10);
  Start(options);
  // Passes when it connects, then turns into another program before it writes.
  auto conn = ConnectAs(paths_.Socket(), 501);
  ASSERT_TRUE(Eventually([&] { return server_->Reading(501) == 1; }));
  identity_.SetCode(AppCode(kOtherHash, kTrusted, "/tmp/tool"));
  EXPECT_EQ(Exchange(conn, kSetVault).bytes, kRefusal);
  EXPECT_EQ(log_.Lines().back(), "refused: path false, cdhash false, flags 0x10001");
  EXPECT_FALSE(std::filesystem::exists(paths_.VaultDir()));
}

// A child process that makes connections as user 501 and runs `code` in the fake identity.
// Made before the server starts, while this process has no other thread, so that nothing
// the child needs can be locked by a thread it does not have. It starts when told to
// (Go), reports one number when its body is done, and ends when this object goes; its body
// may ask whether that end has come.
class Child {
 public:
  using Body = std::function<char(const std::function<bool()>& ending)>;

  Child(FakeIdentity& identity, base::Result<Code> code, const Body& body) {
    if (::pipe(go_) != 0 || ::pipe(report_) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ == 0) {
      char byte = 0;
      if (::read(go_[0], &byte, 1) != 1) ::_exit(1);
      const auto ending = [this] {
        pollfd p{go_[0], POLLIN, 0};
        return ::poll(&p, 1, 0) == 1;
      };
      char result = 0;
      try {
        result = body(ending);
      } catch (const std::exception&) {
        ::_exit(2);
      }
      [[maybe_unused]] const ssize_t n = ::write(report_[1], &result, 1);
      // Keeps what it holds until the end.
      [[maybe_unused]] const ssize_t m = ::read(go_[0], &byte, 1);
      ::_exit(0);
    }
    identity.SetCodeOf(static_cast<std::uint32_t>(pid_), std::move(code));
  }
  ~Child() {
    [[maybe_unused]] const ssize_t n = ::write(go_[1], "e", 1);
    // A child that does not end (a bug in the test) is not waited for forever.
    const auto until = std::chrono::steady_clock::now() + seconds(30);
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) {
        ADD_FAILURE() << "a child did not end";
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(5ms);
    }
    for (int fd : {go_[0], go_[1], report_[0], report_[1]}) ::close(fd);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void Go() {
    if (::write(go_[1], "g", 1) != 1) throw std::runtime_error("write failed");
  }
  // What the child reported; waits for it.
  int Report() const {
    char result = 0;
    return ::read(report_[0], &result, 1) == 1 ? result : -1;
  }

 private:
  pid_t pid_ = -1;
  int go_[2] = {-1, -1};
  int report_[2] = {-1, -1};
};

// Sixteen connections of user 501 held open and silent by one process; the number that the
// server closed.
char HoldSixteen(const std::filesystem::path& socket, const std::function<bool()>& /*ending*/) {
  std::vector<sys::Conn> held;
  for (int i = 0; i < 16; ++i) held.push_back(ConnectAs(socket, 501));
  char closed = 0;
  for (auto& conn : held) closed = static_cast<char>(closed + ReadToEnd(conn, seconds(60)).closed);
  return closed;
}

TEST_F(ServerTest, RefusedCallersOfTheSameUserNeitherHoldPlacesNorDelayTheApp) {
  Child stranger(identity_, AppCode(kOtherHash, kTrusted, "/home/someone/tool"),
                 [&](const auto& ending) { return HoldSixteen(paths_.Socket(), ending); });
  ServerOptions options;
  options.deadline = seconds(20);  // a caller that passed could hold its place this long
  Start(options);
  stranger.Go();
  // Each is closed once checked, long before its deadline.
  EXPECT_EQ(stranger.Report(), 16);
  // With the stranger's connections still open on its side, the app is served at once.
  for (int i = 0; i < 10; ++i) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Ask(kState).bytes, kIdle);
    EXPECT_LT(std::chrono::steady_clock::now() - start, seconds(5));
  }
  EXPECT_EQ(handler_.Calls().size(), 10U);
}

TEST_F(ServerTest, CallersThatPassAndThenWaitNeverKeepTheAppFromBeingServed) {
  // Passes the check when it connects (the app's code at its pid, as a process that
  // connects and then runs the app would), then writes nothing.
  Child holder(identity_, AppCode(), [&](const auto&) {
    static std::vector<sys::Conn> held;  // the child's own, kept until it ends
    for (int i = 0; i < 16; ++i) held.push_back(ConnectAs(paths_.Socket(), 501));
    return char{16};
  });
  ServerOptions options;
  options.deadline = seconds(20);
  Start(options);
  holder.Go();
  ASSERT_EQ(holder.Report(), 16);
  // Each newer one ended one of the oldest.
  ASSERT_TRUE(Eventually([&] { return server_->Reading(501) == 8; }));
  for (int i = 0; i < 10; ++i) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Ask(kState).bytes, kIdle);
    EXPECT_LT(std::chrono::steady_clock::now() - start, seconds(5));
  }
  EXPECT_EQ(handler_.Calls().size(), 10U);
  // At most one made room for the app (when its request had not arrived as it was checked).
  EXPECT_GE(server_->Reading(501), 7);
}

TEST_F(ServerTest, ABurstIsSettledOnceItIsOverAndNoneOfItIsInHand) {
  // Two processes connect and close at once, two connect, write a request and close: as
  // fast as they can, until the app's calls are done.
  const auto storm = [&](bool write) -> Child::Body {
    return [&, write](const std::function<bool()>& ending) {
      while (!ending()) {
        try {
          auto conn = ConnectAs(paths_.Socket(), 501);
          if (write) (void)conn.WriteAll(kSetVault);
        } catch (const std::runtime_error&) {
          // A full backlog: try again.
        }
      }
      return char{1};
    };
  };
  const auto stranger = AppCode(kOtherHash, kTrusted, "/home/someone/tool");
  std::vector<std::unique_ptr<Child>> storms;
  for (bool write : {false, false, true, true}) {
    storms.push_back(std::make_unique<Child>(identity_, stranger, storm(write)));
  }
  Start();
  for (auto& child : storms) child->Go();
  std::vector<std::thread> app;
  std::atomic<int> served{0};
  for (int t = 0; t < 3; ++t) {
    app.emplace_back([&] {
      for (int i = 0; i < 20; ++i) served += Ask(kState).bytes == kIdle ? 1 : 0;
    });
  }
  for (auto& thread : app) thread.join();
  EXPECT_EQ(served.load(), 60);
  storms.clear();
  ASSERT_TRUE(server_->WaitIdle(seconds(30)));
  EXPECT_EQ(server_->InHand(501), 0);
  EXPECT_EQ(Ask(kState).bytes, kIdle);
  EXPECT_FALSE(std::filesystem::exists(paths_.VaultDir())) << "no refused request acted on";
  // The refusals' lines stay within their budget.
  EXPECT_LE(log_.Lines().size(), 20U);
}

TEST_F(ServerTest, ServeEndsWhenTheListenerClosesAndTheSocketFileGoes) {
  Start();
  EXPECT_EQ(Ask(kState).bytes, kIdle);
  serving_.reset();  // closes the listener and returns only once Serve has returned
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(paths_.Socket())));
}

}  // namespace
}  // namespace macsock::testing
