// Framing: line limits, one value per line, and the client exchange.
#include "ipc/framing.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace ipc {
namespace {

struct Pair {
  sys::Conn a{sys::Fd{}};
  sys::Conn b{sys::Fd{}};
};

Pair MakePair() {
  int fds[2];
  EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  Pair p{sys::Conn(sys::Fd(fds[0])), sys::Conn(sys::Fd(fds[1]))};
  p.a.SetTimeout(std::chrono::seconds(5));
  p.b.SetTimeout(std::chrono::seconds(5));
  return p;
}

// A request padded with spaces to exactly `size` bytes including its newline.
std::string PaddedRequest(std::size_t size) {
  std::string body = R"({"v":1,"op":"state"})";
  return body + std::string(size - body.size() - 1, ' ') + "\n";
}

void Send(sys::Conn& c, const std::string& bytes) {
  std::thread([&c, bytes] { (void)c.WriteAll(bytes); }).join();
}

TEST(Framing, ReadsALineOfExactlyTheCap) {
  auto p = MakePair();
  std::thread writer([&] { ASSERT_TRUE(p.a.WriteAll(PaddedRequest(kMaxLine))); });
  Request r;
  auto ok = Read(p.b, r);
  writer.join();
  ASSERT_TRUE(ok) << ok.error().text;
  EXPECT_EQ(r.op, "state");
}

TEST(Framing, RefusesALineOneByteOverTheCap) {
  auto p = MakePair();
  std::thread writer([&] { (void)p.a.WriteAll(PaddedRequest(kMaxLine + 1)); });
  Request r;
  EXPECT_FALSE(Read(p.b, r));
  p.b.Close();
  writer.join();
}

TEST(Framing, NeverReadsPastTheNewline) {
  auto p = MakePair();
  Send(p.a, "{\"v\":1,\"op\":\"stop\"}\n{\"v\":1,\"op\":\"open\"}\n");
  Request first, second;
  ASSERT_TRUE(Read(p.b, first));
  EXPECT_EQ(first.op, "stop");
  ASSERT_TRUE(Read(p.b, second));  // still there: the first read left it alone
  EXPECT_EQ(second.op, "open");
}

TEST(Framing, RefusesTwoValuesOnOneLineAndAnUnfinishedLine) {
  auto p = MakePair();
  Send(p.a, "{\"v\":1,\"op\":\"state\"} {\"v\":1,\"op\":\"state\"}\n{\"v\":1");
  p.a.Close();
  Request r;
  EXPECT_FALSE(Read(p.b, r));
  EXPECT_FALSE(Read(p.b, r));  // end of stream before a newline
}

TEST(Framing, ReadTimesOutAtTheDeadline) {
  auto p = MakePair();
  p.b.SetTimeout(std::chrono::milliseconds(50));
  Request r;
  auto res = Read(p.b, r);
  ASSERT_FALSE(res);
  EXPECT_EQ(res.error().text, "i/o timeout");
}

TEST(Framing, WritesUpToTheCapAndNotOneByteMore) {
  auto p = MakePair();
  std::string fits(kMaxMessage, ' ');
  std::string over(kMaxMessage + 1, ' ');
  std::thread reader([&] {
    auto line = ReadLine(p.b);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->size(), kMaxLine);
  });
  ASSERT_TRUE(WriteLine(p.a, fits));
  reader.join();
  auto res = WriteLine(p.a, over);
  ASSERT_FALSE(res);
  EXPECT_EQ(res.error().text, "invalid");
  p.a.Close();
  char c;
  EXPECT_EQ(*p.b.Read(std::span(&c, 1)), 0u);  // nothing was written
}

// A one-shot listener on a real Unix socket that answers with a canned line.
class Listener {
 public:
  explicit Listener(std::string reply) : reply_(std::move(reply)) {
    path_ = std::filesystem::temp_directory_path() /
            ("tolvo-framing-" + std::to_string(::getpid()) + ".sock");
    std::filesystem::remove(path_);
    fd_ = sys::Fd(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof(addr.sun_path), "%s", path_.c_str());
    EXPECT_EQ(::bind(fd_.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    EXPECT_EQ(::listen(fd_.Get(), 1), 0);
    thread_ = std::thread([this] {
      sys::Conn c(sys::Fd(::accept(fd_.Get(), nullptr, nullptr)));
      c.SetTimeout(std::chrono::seconds(5));
      auto line = ReadLine(c);
      if (line) received_ = *line;
      (void)c.WriteAll(reply_);
    });
  }
  ~Listener() {
    thread_.join();
    std::filesystem::remove(path_);
  }
  std::string Path() const { return path_.string(); }
  std::string Received() {
    thread_.join();
    thread_ = std::thread([] {});
    return received_;
  }

 private:
  std::string reply_;
  std::filesystem::path path_;
  sys::Fd fd_;
  std::thread thread_;
  std::string received_;
};

TEST(Call, SetsVersionAndDecodesTheReply) {
  Listener l(R"({"v":1,"build":"1.0.0-13","status":"connected","up":5,"down":6})" "\n");
  auto conn = sys::Conn::Dial(l.Path());
  ASSERT_TRUE(conn);
  Request r;
  r.op = "state";
  r.v = 7;
  auto reply = Call(*conn, r);
  ASSERT_TRUE(reply) << reply.error().text;
  EXPECT_EQ(reply->status, "connected");
  EXPECT_EQ(reply->down, 6);
  EXPECT_EQ(l.Received(), "{\"v\":1,\"op\":\"state\"}\n");
}

TEST(Call, InvalidRepliesBecomeErrorsOtherWordsStayInTheState) {
  struct Case {
    const char* reply;
    bool ok;
  } cases[] = {
      {R"({"v":1,"error":"invalid","status":"disconnected","up":0,"down":0})", false},
      {R"({"v":2,"status":"","up":0,"down":0})", false},
      {R"({"v":1,"error":"busy","status":"disconnected","up":0,"down":0})", true},
      {R"({"v":1,"error":"app","build":"1.0.0-13","status":"","up":0,"down":0})", true},
      {R"({"v":1,"up":"many"})", false},
  };
  for (const auto& c : cases) {
    Listener l(std::string(c.reply) + "\n");
    auto conn = sys::Conn::Dial(l.Path());
    ASSERT_TRUE(conn);
    auto reply = Call(*conn, Request{.op = "state"});
    EXPECT_EQ(reply.has_value(), c.ok) << c.reply;
    if (!c.ok && reply.error().text != "json: up: want an integer") {
      EXPECT_EQ(reply.error().text, "invalid") << c.reply;
    }
  }
}

}  // namespace
}  // namespace ipc
