// The WireGuard configuration exchange against a scripted socket, the counters it yields, and
// the small rules of the adapter: interface names and addresses, fetch URLs, header names.
#include "tolvocore/uapi.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <thread>

#include "tolvocore/fetch.h"
#include "tolvocore/wireguard.h"

namespace tolvocore {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A stand-in device: answers one operation on a Unix socket with a scripted text.
class ScriptedDevice {
 public:
  // The socket is already listening when the constructor returns, so a client can connect at once,
  // whether or not the thread has reached accept. The path depends only on the pid, so devices in
  // one process share it, and a leftover socket file must be removed or bind would fail.
  explicit ScriptedDevice(std::string answer) : answer_(std::move(answer)) {
    dir_ = fs::temp_directory_path() / ("tolvo-uapi-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    path_ = dir_ / "wg0.sock";
    fs::remove(path_);
    listener_ = sys::Fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path_.c_str(), sizeof(a.sun_path) - 1);
    EXPECT_EQ(::bind(listener_.Get(), reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
    EXPECT_EQ(::listen(listener_.Get(), 1), 0);
    thread_ = std::thread([this] { Serve(); });
  }
  // Every test connects, so the device's one exchange always ends.
  ~ScriptedDevice() {
    // Received may have joined the thread already. Destroying a thread that is still joinable
    // would end the program.
    if (thread_.joinable()) thread_.join();
    fs::remove_all(dir_);
  }

  [[nodiscard]] const fs::path& Path() const { return path_; }
  // What the client sent, once the exchange is over.
  std::string Received() {
    // Joining first means the thread has finished writing received_, so no lock is needed. It
    // blocks until the client completes its request or closes the connection.
    if (thread_.joinable()) thread_.join();
    return received_;
  }

 private:
  // Handles one connection only, then returns, which closes it. The client sees that close as the
  // end of the answer.
  void Serve() {
    sys::Fd conn(::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!conn.Valid()) return;
    char buf[4096];
    // Tests all that has arrived so far, so a blank line split between two reads is still found.
    while (!received_.ends_with("\n\n")) {
      const ssize_t n = ::read(conn.Get(), buf, sizeof(buf));
      // A client that closes early ends the exchange without an answer; what it did send stays in
      // received_.
      if (n <= 0) return;
      received_.append(buf, static_cast<std::size_t>(n));
    }
    for (std::size_t off = 0; off < answer_.size();) {
      // A long answer may go out in several pieces. The client may also hang up midway, and
      // MSG_NOSIGNAL turns that into an error return instead of a SIGPIPE that would kill the
      // test.
      const ssize_t n =
          ::send(conn.Get(), answer_.data() + off, answer_.size() - off, MSG_NOSIGNAL);
      if (n <= 0) return;
      off += static_cast<std::size_t>(n);
    }
  }

  std::string answer_;
  fs::path dir_, path_;
  sys::Fd listener_;
  std::string received_;
  std::thread thread_;
};

base::Result<sys::Conn> Connect(const ScriptedDevice& d) {
  // The device is a thread of this process, so the process expected at the other end is this one.
  return UapiConnect(d.Path(), ::getpid());
}

TEST(Uapi, SetSendsOneOperationEndedByABlankLine) {
  ScriptedDevice device("errno=0\n\n");
  auto conn = Connect(device);
  ASSERT_TRUE(conn) << conn.error().text;
  const std::string text = "private_key=0a0b\nreplace_peers=true\n";
  ASSERT_TRUE(UapiSet(*conn, text, 2s));
  // The extra line feed after the text makes the blank line that ends the operation.
  EXPECT_EQ(device.Received(), "set=1\n" + text + "\n");

  // Takes over the path of the first device, whose exchange is already over.
  ScriptedDevice unterminated("errno=0\n\n");
  conn = Connect(unterminated);
  ASSERT_TRUE(conn);
  ASSERT_TRUE(UapiSet(*conn, "listen_port=51820", 2s));
  EXPECT_EQ(unterminated.Received(), "set=1\nlisten_port=51820\n\n") << "the last line is ended";
}

TEST(Uapi, SetReportsTheDevicesRefusal) {
  ScriptedDevice device("errno=22\n\n");
  auto conn = Connect(device);
  ASSERT_TRUE(conn);
  const auto r = UapiSet(*conn, "private_key=secret00\n", 2s);
  ASSERT_FALSE(r);
  // The error carries the device's number but nothing of the configuration text, which holds a
  // private key.
  EXPECT_EQ(r.error().text, "tolvocore: wg: set: errno=22");
}

TEST(Uapi, SetRefusesTextThatWouldEndTheOperationEarly) {
  // The first text has a blank line inside, so its get=1 would be read as a second operation. The
  // second starts with a line feed, which would make a blank line right after "set=1". The third
  // holds a NUL; the explicit length 16 (14 characters, the NUL and the line feed) keeps the
  // string from stopping there.
  const std::string texts[] = {"private_key=00\n\nget=1\n", "\nprivate_key=00\n",
                               std::string("private_key=00\0\n", 16)};
  for (const auto& text : texts) {
    ScriptedDevice device("errno=0\n\n");
    auto conn = Connect(device);
    ASSERT_TRUE(conn);
    const auto r = UapiSet(*conn, text, 2s);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, "tolvocore: wg: bad configuration text");
    // Without this the device would wait in read for a request that never comes, and Received
    // would never return.
    conn->Close();
    EXPECT_EQ(device.Received(), "") << "nothing was sent";
  }
}

TEST(Uapi, GetReturnsTheConfigurationWithoutItsErrno) {
  const std::string config = "private_key=aa\nlisten_port=51820\npublic_key=bb\ntx_bytes=5\n";
  ScriptedDevice device(config + "errno=0\n\n");
  auto conn = Connect(device);
  ASSERT_TRUE(conn);
  const auto got = UapiGet(*conn, 2s);
  ASSERT_TRUE(got) << got.error().text;
  // The errno line and the blank line are taken off; the last line of the configuration keeps its
  // line feed.
  EXPECT_EQ(*got, config);
  EXPECT_EQ(device.Received(), "get=1\n\n");
}

TEST(Uapi, GetFailsOnAnAnswerItCannotTrust) {
  struct Case {
    const char* name;
    std::string answer;
    const char* error;
  };
  // The text cut short lacks the closing blank line, so the client reads on until the device
  // closes. The long one has no line feed at all, so only the size limit, passed by one byte, can
  // stop the reading.
  const Case cases[] = {
      {"an error number", "errno=1\n\n", "tolvocore: wg: get: errno=1"},
      {"no errno line", "tx_bytes=5\n\n", "tolvocore: wg: an answer without errno"},
      {"cut short", "tx_bytes=5\n", "tolvocore: wg: the device closed the connection"},
      {"too long", std::string(kMaxUapiAnswer + 1, 'x'), "tolvocore: wg: answer over 1 MiB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new device for each case, since one device serves a single exchange.
    ScriptedDevice device(c.answer);
    auto conn = Connect(device);
    ASSERT_TRUE(conn);
    const auto got = UapiGet(*conn, 2s);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().text, c.error);
  }
}

TEST(Uapi, ConnectsOnlyToTheDeviceItStarted) {
  ScriptedDevice device("errno=0\n\n");
  // A pid that is not this process's stands for a socket held by somebody else.
  const auto other = UapiConnect(device.Path(), ::getpid() + 1);
  ASSERT_FALSE(other);
  EXPECT_THAT(other.error().text, ::testing::HasSubstr("belongs to another process"));
  EXPECT_FALSE(UapiConnect(device.Path().string() + ".missing", ::getpid()));
  ASSERT_TRUE(Connect(device));  // lets the device's one exchange end
}

TEST(ParseWGStats, SumsThePeersAndTakesTheLatestHandshake) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  struct Case {
    const char* name;
    std::string text;
    WgCounters want;
  };
  // Sent bytes count as up and received bytes as down: 20 + 7 = 27 and 100 + 5 = 105 for the two
  // peers. A single number too big for 64 bits is dropped as unreadable, while a sum of readable
  // numbers that would overflow stays at the largest value.
  const Case cases[] = {
      {"no peers", "private_key=aa\nlisten_port=51820\n", {}},
      {"two peers",
       "private_key=aa\n"
       "public_key=01\nrx_bytes=100\ntx_bytes=20\nlast_handshake_time_sec=1700000000\n"
       "last_handshake_time_nsec=999\n"
       "public_key=02\nrx_bytes=5\ntx_bytes=7\nlast_handshake_time_sec=1700000300\n",
       {.up = 27, .down = 105, .handshake = 1700000300}},
      {"the later handshake wins whatever the order",
       "last_handshake_time_sec=1700000300\nlast_handshake_time_sec=1700000000\n",
       {.handshake = 1700000300}},
      {"numbers that do not read count as zero",
       "tx_bytes=12a\ntx_bytes=-4\ntx_bytes=\ntx_bytes= 3\nrx_bytes=99999999999999999999\n"
       "tx_bytes=8\nlast_handshake_time_sec=x\n",
       {.up = 8}},
      {"keys are whole", "xtx_bytes=5\ntx_bytes_total=5\n", {}},
      {"sums stop at the largest value",
       "rx_bytes=9223372036854775807\nrx_bytes=9223372036854775807\n",
       {.down = kMax}},
      {"no final line feed", "tx_bytes=3", {.up = 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseWGStats(c.text), c.want);
  }
}

TEST(ParseWGFlow, ReadsTheListeningPortAndTheOnePeersEndpoint) {
  // Dereferences the parsed address unchecked, so it takes valid literals only.
  const auto flow = [](const char* server, std::uint16_t local) {
    return WgFlow{*base::AddrPort::Parse(server), local};
  };
  const struct {
    const char* name;
    std::string text;
    // nullopt stands for text that does not give exactly one flow: the port or the endpoint is
    // missing or does not read, or there are two endpoints to choose between.
    std::optional<WgFlow> want;
  } cases[] = {
      {"IPv4",
       "private_key=aa\nlisten_port=40000\npublic_key=01\nendpoint=198.51.100.2:51820\n"
       "tx_bytes=5\n",
       flow("198.51.100.2:51820", 40000)},
      {"IPv6", "listen_port=1\nendpoint=[2001:db8::2]:443\n", flow("[2001:db8::2]:443", 1)},
      {"no listening port", "public_key=01\nendpoint=198.51.100.2:51820\n", std::nullopt},
      {"a port out of range", "listen_port=65536\nendpoint=198.51.100.2:51820\n", std::nullopt},
      {"a port that does not read", "listen_port=4x\nendpoint=198.51.100.2:51820\n", std::nullopt},
      {"no endpoint yet", "listen_port=40000\npublic_key=01\n", std::nullopt},
      {"two peers' endpoints",
       "listen_port=40000\nendpoint=198.51.100.2:51820\nendpoint=198.51.100.3:51820\n",
       std::nullopt},
      {"an endpoint without a port", "listen_port=40000\nendpoint=198.51.100.2\n", std::nullopt},
      {"an endpoint's port zero", "listen_port=40000\nendpoint=198.51.100.2:0\n", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseWGFlow(c.text), c.want);
  }
}

TEST(InterfaceAddress, TakesTheAddressAfterTheGateway) {
  const struct {
    const char* gateway;
    const char* want;
  } cases[] = {
      {"10.66.0.6/31", "10.66.0.7/31"},
      {"10.66.0.3/29", "10.66.0.4/29"},
      {"10.255.83.1/30", "10.255.83.2/30"},
      {"fd00:c4d2::2/128", "fd00:c4d2::2/128"},  // nothing after it in the prefix
      {"10.0.0.255/24", "10.0.0.255/24"},
      {"255.255.255.255/32", "255.255.255.255/32"},
      {"fd00::ffff/64", "fd00::1:0/64"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gateway);
    const auto got = InterfaceAddress(c.gateway);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->String(), c.want);
  }
  // An address without a prefix length is refused, not given a default one.
  EXPECT_FALSE(InterfaceAddress("10.66.0.6"));
  EXPECT_FALSE(InterfaceAddress("utun20"));
}

TEST(ValidInterfaceName, TakesWhatCannotBeReadAsAnOption) {
  // Fifteen characters is the longest name Linux takes, as its 16-byte field includes the
  // terminator. A dash is fine inside a name but not at its start.
  for (const char* good : {"utun20", "tw-a.1_x", "a", "abcdefghijklmno"}) {
    EXPECT_TRUE(ValidInterfaceName(good)) << good;
  }
  for (const char* bad : {"", "-f", "--help", "abcdefghijklmnop", "a b", "a/b", "wg:0", "ü"}) {
    EXPECT_FALSE(ValidInterfaceName(bad)) << bad;
  }
}

TEST(ParseFetchUrl, ResolvesAndChecks) {
  auto u = ParseFetchUrl("https://API.tolvo.test/v1/connect?x=1");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->scheme, "https");
  // The host keeps the case it was written in, and the port comes from the scheme when the URL
  // names none.
  EXPECT_EQ(u->host, "API.tolvo.test");
  EXPECT_EQ(u->port, 443);

  u = ParseFetchUrl("https://[2001:db8::1]:8443/x");
  ASSERT_TRUE(u);
  // The brackets belong to the URL syntax and are not part of the host.
  EXPECT_EQ(u->host, "2001:db8::1");
  EXPECT_EQ(u->port, 8443);

  // Resolved against /a/b: "c" replaces the last segment and gives /a/c, a leading slash replaces
  // the whole path, and two slashes keep only the scheme.
  const struct {
    const char* location;
    const char* want;
  } redirects[] = {
      {"/b?y=2", "https://api.tolvo.test/b?y=2"},
      {"c", "https://api.tolvo.test/a/c"},
      {"//cdn.tolvo.test/d", "https://cdn.tolvo.test/d"},
      {"http://api.tolvo.test/e", "http://api.tolvo.test/e"},
  };
  for (const auto& r : redirects) {
    const auto got = ParseFetchUrl(r.location, "https://api.tolvo.test/a/b");
    ASSERT_TRUE(got) << r.location;
    EXPECT_EQ(got->url, r.want);
  }
  // Parsing does not limit the scheme to http and https, so a caller that cares must look at the
  // scheme itself.
  EXPECT_EQ(ParseFetchUrl("ftp://api.tolvo.test/x", "https://api.tolvo.test/")->scheme, "ftp");
  EXPECT_FALSE(ParseFetchUrl("javascript:alert(1)", "https://api.tolvo.test/"));
  // Ports outside 1 to 65535 are refused, as is a URL without a host.
  for (const char* bad : {"", "https://", "https://host:0/", "https://host:70000/", "not a url"}) {
    EXPECT_FALSE(ParseFetchUrl(bad)) << bad;
  }
}

TEST(CanonicalHeader, UpperCasesEachWord) {
  EXPECT_EQ(CanonicalHeader("content-type"), "Content-Type");
  // The rest of each word is lowered too, so TOLVO becomes Tolvo.
  EXPECT_EQ(CanonicalHeader("X-TOLVO-client"), "X-Tolvo-Client");
  EXPECT_EQ(CanonicalHeader("www-authenticate"), "Www-Authenticate");
  EXPECT_EQ(CanonicalHeader("a--b"), "A--B");
  EXPECT_EQ(CanonicalHeader("bad name"), "bad name") << "not a token: left alone";
  EXPECT_EQ(CanonicalHeader(""), "");
}

}  // namespace
}  // namespace tolvocore
