// The daemon's command line: verbs, usage, flag sets and the call verb.
#include "cmd/verbs.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "ipc/framing.h"

namespace cmd {
namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome RunMain(const std::vector<std::string>& args,
                const std::filesystem::path& socket = "/nonexistent/tolvo.sock") {
  std::ostringstream out, err;
  const int status = Main(args, {socket, out, err});
  return {status, out.str(), err.str()};
}

// Runs the real binary, so exit statuses are the process's own.
Outcome RunBinary(const std::string& args) {
  const std::string cmd = std::string(TOLVO_HELPER_BIN) + " " + args + " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof(buf), p) != nullptr) out += buf;
  const int status = ::pclose(p);
  return {WEXITSTATUS(status), out, ""};
}

TEST(Verbs, VersionPrintsTheBuild) {
  for (const char* verb : {"version", "-version"}) {
    auto o = RunBinary(verb);
    EXPECT_EQ(o.status, 0) << verb;
    EXPECT_EQ(o.out, "1.0.0-13\n") << verb;
  }
}

TEST(Verbs, AnythingElsePrintsTheUsageWithStatusOne) {
  for (const char* args : {"", "ru", "daemons", "--version", "VERSION"}) {
    auto o = RunBinary(args);
    EXPECT_EQ(o.status, 1) << args;
    EXPECT_EQ(o.out, std::string(kUsage) + "\n") << args;
  }
}

TEST(Flags, UndefinedOrMalformedFlagsEndWithStatusTwo) {
  auto undefined = RunMain({"install", "-bogus"});
  EXPECT_EQ(undefined.status, 2);
  EXPECT_EQ(undefined.err,
            "flag provided but not defined: -bogus\nUsage of install:\n  -app string\n"
            "    \tthe app bundle\n");
  auto missing = RunMain({"run", "-app"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err.substr(0, missing.err.find('\n')), "flag needs an argument: -app");
  auto badbool = RunMain({"run", "-app", "/x", "-dev=maybe"});
  EXPECT_EQ(badbool.status, 2);
  EXPECT_EQ(badbool.err.substr(0, badbool.err.find('\n')),
            "invalid boolean value \"maybe\" for -dev: parse error");
}

TEST(Flags, HelpPrintsTheUsageWithStatusZero) {
  for (const char* h : {"-h", "-help", "--help"}) {
    auto o = RunMain({"run", h});
    EXPECT_EQ(o.status, 0) << h;
    EXPECT_EQ(o.err,
              "Usage of run:\n  -app string\n    \tthe app bundle or executable allowed to call\n"
              "  -dev\n    \ttests: the app's cdhash is read again for every request, and the "
              "core logs its counters\n")
        << h;
  }
}

TEST(Flags, RunNeedsTheApp) {
  auto o = RunMain({"run", "-dev"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "-app is required\n");
  // Both spellings and the "=" form set the flag.
  EXPECT_NE(RunMain({"run", "--app=/Applications/TolvoVPN.app"}).err, "-app is required\n");
}

TEST(CallVerb, UsageAndMissingFile) {
  auto none = RunMain({"call"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, std::string(kCallUsage) + "\n");
  // No file: nothing is sent, so the missing socket never comes into it.
  auto nofile = RunMain({"call", "start"});
  EXPECT_EQ(nofile.status, 1);
  EXPECT_EQ(nofile.err, "start needs a file\n");
}

TEST(CallVerb, ConnectionFailureFailsTheVerb) {
  auto o = RunMain({"call", "state"});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("dial /nonexistent/tolvo.sock"), std::string::npos);
}

// A stand-in daemon: answers each connection from a script and records requests.
class FakeDaemon {
 public:
  explicit FakeDaemon(std::vector<std::string> replies) : replies_(std::move(replies)) {
    dir_ = std::filesystem::temp_directory_path() / ("tolvo-call-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    path_ = dir_ / "s.sock";
    std::filesystem::remove(path_);
    fd_ = sys::Fd(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof(addr.sun_path), "%s", path_.c_str());
    EXPECT_EQ(::bind(fd_.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    EXPECT_EQ(::listen(fd_.Get(), 4), 0);
    thread_ = std::thread([this] {
      for (const auto& reply : replies_) {
        sys::Conn c(sys::Fd(::accept(fd_.Get(), nullptr, nullptr)));
        c.SetTimeout(std::chrono::seconds(5));
        auto line = ipc::ReadLine(c);
        requests_.push_back(line ? *line : "");
        (void)c.WriteAll(reply + "\n");
      }
    });
  }
  ~FakeDaemon() {
    if (thread_.joinable()) thread_.join();
    std::filesystem::remove_all(dir_);
  }
  const std::filesystem::path& Path() const { return path_; }
  const std::filesystem::path& Dir() const { return dir_; }
  std::vector<std::string> Requests() {
    thread_.join();
    return requests_;
  }

 private:
  std::vector<std::string> replies_;
  std::filesystem::path dir_, path_;
  sys::Fd fd_;
  std::thread thread_;
  std::vector<std::string> requests_;
};

TEST(CallVerb, StartSendsTheFileAndAcknowledgesTheBatch) {
  FakeDaemon d(
      {R"({"v":1,"status":"connecting","up":0,"down":0,"batch":{"id":"B1","notice":"TRY_VOID"}})",
       R"({"v":1,"status":"connecting","up":0,"down":0})"});
  const auto file = d.Dir() / "start.json";
  std::ifstream fixture(std::string(TOLVO_FIXTURES) + "/ipc/start-minimal.json");
  std::stringstream text;
  text << fixture.rdbuf();
  std::ofstream(file) << text.str();

  auto o = RunMain({"call", "start", file.string()}, d.Path());
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out,
            "{\n  \"v\": 1,\n  \"status\": \"connecting\",\n  \"up\": 0,\n  \"down\": 0,\n"
            "  \"batch\": {\n    \"id\": \"B1\",\n    \"notice\": \"TRY_VOID\"\n  }\n}\n");
  auto reqs = d.Requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0], R"({"v":1,"op":"start","start":)" + text.str() + "}\n");
  EXPECT_EQ(reqs[1], "{\"v\":1,\"op\":\"state\",\"ack\":\"B1\"}\n");
}

TEST(CallVerb, OtherOpsAreSentUnchanged) {
  FakeDaemon d({R"({"v":1,"error":"app","build":"1.0.0-13","status":"","up":0,"down":0})"});
  auto o = RunMain({"call", "open"}, d.Path());
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.out.find("\"error\": \"app\""), std::string::npos);
  EXPECT_EQ(d.Requests(), std::vector<std::string>{"{\"v\":1,\"op\":\"open\"}\n"});
}

TEST(CallVerb, AnUndecodableStartFileFails) {
  FakeDaemon d({});
  const auto file = d.Dir() / "bad.json";
  std::ofstream(file) << R"({"config":{},"prefs":{"killSwitch":"yes"}})";
  auto o = RunMain({"call", "start", file.string()}, d.Path());
  EXPECT_EQ(o.status, 1);
  EXPECT_FALSE(o.err.empty());
}

}  // namespace
}  // namespace cmd
