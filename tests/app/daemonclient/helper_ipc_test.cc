// The control client against stand-in listeners: the root check before any byte,
// replies and refusals, size limits, deadlines, signals, and the background send.
#include "daemonclient/helper_ipc.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoroTask>
#include <QCoroTimer>
#include <QFile>
#include <QTimer>

#include "app/daemonclient/fixtures.h"
#include "app/daemonclient/test_listener.h"
#include "app/harness/qt_printers.h"

namespace daemonclient {

// Drives the control client over real Unix sockets against listeners that answer well, badly,
// slowly or not at all, and compares the reply or the kind of failure. An exchange connects,
// checks that the peer is root, writes one JSON line and reads one back until the peer closes.
// Trouble before the request is fully sent mostly shows as unreachable, trouble with the reply as
// invalid. GoogleTest finds this printer by argument-dependent lookup, so it stays in the
// namespace of Failure, outside the unnamed one.
void PrintTo(const Failure& f, std::ostream* os) {
  // Indexed by the numeric value of the kind, so the names must stay in the order of the
  // enumerators.
  static const char* const kNames[] = {"refused", "unreachable", "notRoot", "invalid"};
  *os << kNames[static_cast<int>(f.kind)];
  if (!f.word.isEmpty()) *os << '(' << f.word.toStdString() << ')';
}

namespace {

using namespace std::chrono_literals;
using testing::Connection;
using testing::TempFolder;
using testing::TestListener;
using Clock = std::chrono::steady_clock;

// The client talks only to a root peer, so a listener of ours passes only as root.
class HelperIPCTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also skips the test body. Tests that need no listener use plain TEST and
    // run for any user.
    if (::geteuid() != 0) GTEST_SKIP() << "the client accepts only a peer running as root";
  }
};

Request stateRequest() {
  Request r;
  r.op = QStringLiteral("state");
  return r;
}

// The failure of a reply that should have failed; invalid() stands in for a reply
// that came back or a coding error, which then fails the comparison.
Failure failureOf(const Reply& reply) {
  if (reply) {
    // ADD_FAILURE is used because the fatal ASSERT macros work only in functions returning void.
    // It marks the test as failed, and the returned word also keeps the value from equalling a
    // plain invalid().
    ADD_FAILURE() << "a reply came back";
    return {Failure::Kind::Invalid, QStringLiteral("(a reply)")};
  }
  if (const auto* f = std::get_if<Failure>(&reply.error())) return *f;
  ADD_FAILURE() << "a coding error: "
                << std::get<core::CodingError>(reply.error()).text().toStdString();
  return {Failure::Kind::Invalid, QStringLiteral("(a coding error)")};
}

TEST(HelperIPCTimeouts, PerOperation) {
  struct Case {
    const char* op;
    std::chrono::milliseconds timeout;
  } cases[] = {
      {"state", 3s}, {"vault", 3s}, {"stop", 5s}, {"update", 5s}, {"open", 5s}, {"start", 10s},
  };
  for (const auto& c : cases) {
    Request r;
    r.op = QString::fromUtf8(c.op);
    EXPECT_EQ(HelperIPC::timeoutFor(r), c.timeout) << c.op;
  }
  EXPECT_EQ(HelperIPC::kRemovalTimeout, 10s);
  EXPECT_EQ(HelperIPC().socketPath(), QStringLiteral("/var/run/org.tolvo.helper.sock"));
}

// A good reply is one JSON object with version 1, then a newline, then the end of the connection.
// Complete JSON without the newline is invalid, and so is a second reply behind the first. Of the
// error words shown, app, invalid and vault become refusals; busy, or APP in capitals, comes back
// as an ordinary reply.
TEST_F(HelperIPCTest, RepliesAndRefusals) {
  struct Case {
    const char* what;
    QByteArray reply;  // written as it stands, then the connection closes
    std::optional<Failure> failure;
    const char* status = nullptr;  // for a reply that comes back
  } cases[] = {
      {"refused app",
       R"({"v":1,"error":"app","build":"1.0.0-13"})"
       "\n",
       Failure::refused(QStringLiteral("app"))},
      {"refused invalid",
       R"({"v":1,"error":"invalid","status":"disconnected"})"
       "\n",
       Failure::refused(QStringLiteral("invalid"))},
      {"refused vault",
       R"({"v":1,"error":"vault"})"
       "\n",
       Failure::refused(QStringLiteral("vault"))},
      {"version checked before the error",
       R"({"v":2,"error":"app","build":"1.0.0-13"})"
       "\n",
       Failure::invalid()},
      {"busy is a reply",
       R"({"v":1,"error":"busy","status":"disconnected"})"
       "\n",
       std::nullopt, "disconnected"},
      {"error words are exact",
       R"({"v":1,"error":"APP","status":""})"
       "\n",
       std::nullopt, ""},
      {"unknown keys",
       R"({"v":1,"status":"connected","countryCode":"NL","city":{"en":"A"}})"
       "\n",
       std::nullopt, "connected"},
      {"spaces around", " {\"v\":1,\"status\":\"connecting\"} \n", std::nullopt, "connecting"},
      {"closed without a reply", "", Failure::invalid()},
      {"cut short", R"({"v":1,"status":"conn)", Failure::invalid()},
      {"no newline", R"({"v":1,"status":"connected"})", Failure::invalid()},
      {"not JSON", "busy\n", Failure::invalid()},
      {"no version",
       R"({"status":"connected"})"
       "\n",
       Failure::invalid()},
      {"wrong type",
       R"({"v":1,"up":1.5})"
       "\n",
       Failure::invalid()},
      {"two replies", "{\"v\":1}\n{\"v\":1}\n", Failure::invalid()},
  };
  for (const auto& c : cases) {
    // Each case gets its own listener, because the answer is fixed when the listener is built.
    TestListener listener(TestListener::answering(c.reply));
    const auto reply = HelperIPC(listener.path()).call(stateRequest(), 2s);
    if (c.failure) {
      EXPECT_EQ(failureOf(reply), *c.failure) << c.what;
    } else {
      ASSERT_TRUE(reply) << c.what;
      EXPECT_EQ(reply->status, QString::fromUtf8(c.status)) << c.what;
    }
  }
}

TEST_F(HelperIPCTest, WritesTheRequestAndItsNewline) {
  TestListener listener(TestListener::answering(R"({"v":1,"status":"","vault":{"k":"AAECAw=="}})"
                                                "\n"));
  Request r;
  r.op = QStringLiteral("vault");
  r.vault = Vault{};
  r.vault->all = true;
  const auto reply = HelperIPC(listener.path()).call(r);
  ASSERT_TRUE(reply);
  // The reply carries bytes as base64: "AAECAw==" is 00 01 02 03.
  EXPECT_EQ(reply->vault->value(QStringLiteral("k")), QByteArray::fromHex("00010203"));
  // Exact bytes are compared, so this also fixes the key order and the absence of spaces, and
  // shows that unset members are not written.
  EXPECT_EQ(listener.received(),
            QList<QByteArray>{QByteArray(R"({"v":1,"op":"vault","vault":{"all":true}})"
                                         "\n")});
}

TEST_F(HelperIPCTest, ReplyGatheredFromPieces) {
  TestListener listener([](Connection& c) {
    c.readRequest();
    // No piece is a whole JSON text, so the client must keep reading and join what it gets before
    // it parses.
    for (const char* piece : {R"({"v":1,"sta)", R"(tus":"connected","up":)", "12}\n"}) {
      c.write(piece);
      std::this_thread::sleep_for(20ms);
    }
  });
  const auto reply = HelperIPC(listener.path()).call(stateRequest(), 2s);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->up, 12);
}

// The JSON of a reply (without its newline) padded to exactly `size` bytes.
QByteArray replyOfSize(qsizetype size) {
  // The head is 16 bytes and the tail 2, so the requested size must be at least 18.
  const QByteArray head = R"({"v":1,"build":")";
  const QByteArray tail = R"("})";
  return head + QByteArray(size - head.size() - tail.size(), 'b') + tail;
}

TEST_F(HelperIPCTest, ReplySizeLimit) {
  {
    // With its newline this reply is 0x100000 bytes, the most that is accepted; the next block
    // sends one byte more.
    TestListener listener(TestListener::answering(replyOfSize(0xFFFFF) + '\n'));
    const auto reply = HelperIPC(listener.path()).call(stateRequest(), 2s);
    ASSERT_TRUE(reply) << "the daemon's largest reply";
    // The padding alone: 1048575 minus the 18 bytes of JSON around it gives 1048557.
    EXPECT_EQ(reply->build->size(), 0xFFFFF - 16 - 2);
  }
  {
    TestListener listener(TestListener::answering(replyOfSize(0x100000) + '\n'));
    EXPECT_EQ(failureOf(HelperIPC(listener.path()).call(stateRequest(), 2s)), Failure::invalid());
  }
  {
    // A peer that never stops talking is cut off at the limit.
    TestListener listener([](Connection& c) {
      c.readRequest();
      // Spaces are legal JSON whitespace and hold no newline, so the reply neither ends nor
      // becomes malformed.
      const QByteArray chunk(65536, ' ');
      // MSG_NOSIGNAL turns a closed connection into an error return; otherwise SIGPIPE would kill
      // the test process.
      while (!c.stopping() && ::send(c.fd(), chunk.constData(), chunk.size(), MSG_NOSIGNAL) > 0) {
      }
    });
    EXPECT_EQ(failureOf(HelperIPC(listener.path()).call(stateRequest(), 2s)), Failure::invalid());
  }
}

// The listener serves on a thread of its own and may not yet have taken a connection
// that the client closed at once: wait until it has read `count` requests.
void awaitRequests(const TestListener& listener, qsizetype count) {
  // The wait is bounded and reports nothing itself when it runs out; the caller's check of the
  // received requests then fails.
  const auto deadline = Clock::now() + 5s;
  while (listener.received().size() < count && Clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
}

// A request whose JSON is exactly `size` bytes.
Request requestOfSize(qsizetype size) {
  Request r = stateRequest();
  // An empty ack is set before measuring, so its key and quotes are already part of the base size.
  // Each added "a" is then exactly one byte of JSON. The size asked for must not be below that
  // base.
  r.ack = QString();
  const qsizetype base = testing::encoded(r).size();
  r.ack = QString(size - base, u'a');
  return r;
}

TEST_F(HelperIPCTest, RequestSizeLimit) {
  TestListener listener(TestListener::answering("{\"v\":1}\n"));
  const HelperIPC client(listener.path());
  // Here the limit counts the newline: 0xFFFFE bytes of JSON plus one make 0xFFFFF, which passes.
  // One more byte of JSON is refused before writing. A reply may be one byte longer, 0xFFFFF
  // before its newline.
  EXPECT_TRUE(client.call(requestOfSize(0xFFFFF - 1), 2s));
  EXPECT_EQ(failureOf(client.call(requestOfSize(0xFFFFF), 2s)), Failure::invalid());
  // The refused request still opened a connection, which the listener records as an empty request,
  // hence two.
  awaitRequests(listener, 2);
  listener.stop();
  const auto received = listener.received();
  ASSERT_EQ(received.size(), 2);
  EXPECT_EQ(received[0].size(), 0xFFFFF);
  EXPECT_TRUE(received[0].endsWith('\n'));
  EXPECT_TRUE(received[1].isEmpty()) << "nothing of the oversized request is written";
}

TEST_F(HelperIPCTest, RequestThatCannotBeEncodedIsNotWritten) {
  TestListener listener(TestListener::answering("{\"v\":1}\n"));
  Request r;
  r.op = QStringLiteral("start");
  r.start = Start{};
  // Unfinished raw JSON makes the encoder fail, which comes back as a coding error naming the
  // member and not as a Failure.
  r.start->config = RawJSON{QByteArrayLiteral("{\"kind\":")};
  const auto reply = HelperIPC(listener.path()).call(r);
  ASSERT_FALSE(reply);
  const auto* error = std::get_if<core::CodingError>(&reply.error());
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->path, QStringLiteral("start.config"));
  awaitRequests(listener, 1);
  listener.stop();
  // One empty entry: the client connected but wrote nothing.
  EXPECT_EQ(listener.received(), QList<QByteArray>{QByteArray()});
}

TEST_F(HelperIPCTest, NoDaemon) {
  TempFolder folder;
  const QString missing = folder.path() + QStringLiteral("/none.sock");
  const QString plainFile = folder.path() + QStringLiteral("/file.sock");
  QFile file(plainFile);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // A socket file whose listener has gone.
  const QString stale = folder.path() + QStringLiteral("/stale.sock");
  {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(stale);
    // The terminator is not copied; the zeroed address supplies it, as long as the name is shorter
    // than sun_path.
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    // Binding creates the socket file, and closing the descriptor does not remove it. With nobody
    // listening, a connect to it is refused.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
  }
  // Linux has room for 108 bytes in sun_path, so 120 characters can never form an address.
  const QString tooLong = folder.path() + QLatin1Char('/') + QString(120, u's');

  for (const QString& path : {missing, plainFile, stale, tooLong, QString()}) {
    const auto started = Clock::now();
    EXPECT_EQ(failureOf(HelperIPC(path).call(stateRequest(), 2s)), Failure::unreachable())
        << path.toStdString();
    EXPECT_LT(Clock::now() - started, 1s) << "fails at once, without waiting for the timeout";
  }
}

TEST_F(HelperIPCTest, SilentDaemonEndsAtTheReceiveTimeout) {
  TestListener listener([](Connection& c) {
    c.readRequest();
    // Holding the connection open matters: closing it would end the exchange early and the timeout
    // would not be tested.
    c.waitForClose();
  });
  const auto started = Clock::now();
  EXPECT_EQ(failureOf(HelperIPC(listener.path()).call(stateRequest(), 200ms)), Failure::invalid());
  const auto took = Clock::now() - started;
  // The lower bound shows that the client waited out its timeout and did not fail for another
  // reason.
  EXPECT_GE(took, 200ms);
  EXPECT_LT(took, 2s);
}

// Each piece comes within the timeout, but the whole takes far longer: the receive
// deadline covers the whole reply.
TEST_F(HelperIPCTest, DrippingReplyEndsAtTheReceiveTimeout) {
  TestListener listener([](Connection& c) {
    c.readRequest();
    const QByteArray reply = R"({"v":1,"status":"connected"})"
                             "\n";
    // The reply is 29 bytes, one every 50 ms, so about 1.45 s in all against a deadline of 300 ms.
    // A timeout restarted by each read would let it through.
    for (char byte : reply) {
      // Stops once the client has gone.
      if (c.stopping() || ::send(c.fd(), &byte, 1, MSG_NOSIGNAL) != 1) return;
      std::this_thread::sleep_for(50ms);
    }
  });
  const auto started = Clock::now();
  EXPECT_EQ(failureOf(HelperIPC(listener.path()).call(stateRequest(), 300ms)), Failure::invalid());
  EXPECT_LT(Clock::now() - started, 1s);
}

TEST_F(HelperIPCTest, DaemonThatDoesNotReadEndsAtTheSendTimeout) {
  TestListener listener([](Connection& c) {
    while (!c.stopping()) std::this_thread::sleep_for(5ms);
  });
  // The failure is unreachable here, where a silent daemon gives invalid: the request never went
  // out completely, so no reply was awaited.
  const auto started = Clock::now();
  // Far more than the socket buffers hold.
  EXPECT_EQ(failureOf(HelperIPC(listener.path()).call(requestOfSize(900000), 200ms)),
            Failure::unreachable());
  const auto took = Clock::now() - started;
  EXPECT_GE(took, 200ms);
  EXPECT_LT(took, 6s);  // generous: a loaded machine
}

// An empty handler is needed. The default action of SIGUSR1 would end the process, and an ignored
// signal would not interrupt blocked calls.
void ignoreSignal(int) {}

// Signals arriving all through the exchange do not fail it.
TEST_F(HelperIPCTest, SignalsDoNotFailAGoodExchange) {
  struct sigaction quiet {};
  quiet.sa_handler = ignoreSignal;  // no SA_RESTART: every blocked call sees EINTR
  sigemptyset(&quiet.sa_mask);
  struct sigaction before {};
  // The previous action is saved here and put back after the exchange, so later tests are
  // unaffected.
  ASSERT_EQ(::sigaction(SIGUSR1, &quiet, &before), 0);

  TestListener listener([](Connection& c) {
    c.readRequest();
    // At one signal every 5 ms this delay leaves room for about 60 of them while the client waits
    // for its reply.
    std::this_thread::sleep_for(300ms);
    c.write(R"({"v":1,"status":"connected"})"
            "\n");
  });
  std::atomic<bool> done{false};
  std::atomic<pthread_t> caller{};
  Reply reply = std::unexpected(Failure::unreachable());
  std::thread exchange([&] {
    // Published before the call starts; until then the loop below sees a zero handle and sends
    // nothing.
    caller = ::pthread_self();
    reply = HelperIPC(listener.path()).call(stateRequest(), 2s);
    done = true;
  });
  int sent = 0;
  // The thread is joined only after this loop, so its handle stays valid even if a last signal
  // goes out just after the exchange has finished.
  while (!done) {
    if (caller.load() != pthread_t{}) {
      ::pthread_kill(caller.load(), SIGUSR1);
      ++sent;
    }
    std::this_thread::sleep_for(5ms);
  }
  exchange.join();
  ::sigaction(SIGUSR1, &before, nullptr);

  // Guards the test itself: with few signals sent, a good reply would prove little.
  EXPECT_GT(sent, 10);
  // failureOf runs only if the assertion fails; on a good reply it would record a failure of its
  // own.
  ASSERT_TRUE(reply) << ::testing::PrintToString(failureOf(reply));
  EXPECT_EQ(reply->status, QStringLiteral("connected"));
}

// The root check needs a listener that runs as another user: a child process that
// gives up root before it listens, and reports how many bytes reached it.
TEST_F(HelperIPCTest, PeerNotRunningAsRootGetsNothing) {
  TempFolder folder;
  const QByteArray path = QFile::encodeName(folder.path() + QStringLiteral("/other.sock"));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address is prepared before the fork because building strings allocates memory, which the
  // child must not do.
  std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
  int ready[2];
  int report[2];
  // One pipe tells the parent that the child is listening, the other brings back the byte count.
  ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit on every path, so the parent's destructors and test teardown,
  // such as that of the temporary folder, do not run a second time.
  if (child == 0) {
    // Only async-signal-safe calls from here on: the parent has threads.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // The order counts. The socket is bound while still root, the group is changed before the user
    // because afterwards the right to do so is gone, and listen comes last because Linux reports a
    // listening peer's credentials as they were at that call.
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::setgid(65534) != 0 || ::setuid(65534) != 0 || ::listen(fd, 1) != 0) {
      ::_exit(2);
    }
    (void)!::write(ready[1], "r", 1);
    const int conn = ::accept(fd, nullptr, nullptr);
    long total = 0;
    char buffer[4096];
    pollfd p{conn, POLLIN, 0};
    // Waits at most 5 s for data at a time, so a client that keeps the connection open cannot hang
    // the child; a closed connection reads as 0 and ends the loop.
    while (::poll(&p, 1, 5000) > 0) {
      const ssize_t n = ::read(conn, buffer, sizeof buffer);
      if (n <= 0) break;
      total += n;
    }
    (void)!::write(report[1], &total, sizeof total);
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(report[1]);
  char byte = 0;
  // The parent has closed its own write ends, so if the child died this read returns 0 and does
  // not block.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the child could not listen as another user";

  Request secret;
  secret.op = QStringLiteral("vault");
  secret.vault = Vault{};
  secret.vault->set = QMap<QString, std::optional<QByteArray>>{
      {QStringLiteral("connect-token"), QByteArray("secret")}};
  EXPECT_EQ(failureOf(HelperIPC(QFile::decodeName(path)).call(secret, 2s)), Failure::notRoot());

  // Starts at -1 so that a failed read cannot pass for zero bytes received.
  long total = -1;
  EXPECT_EQ(::read(report[0], &total, sizeof total), static_cast<ssize_t>(sizeof total));
  EXPECT_EQ(total, 0) << "bytes written to a peer that is not root";
  int status = 0;
  // Reaps the child and confirms that it reached its normal end.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::close(ready[0]);
  ::close(report[0]);
}

TEST_F(HelperIPCTest, SendLeavesTheCallingThreadFree) {
  TestListener listener([](Connection& c) {
    c.readRequest();
    std::this_thread::sleep_for(150ms);
    c.write(R"({"v":1,"status":"disconnected","run":"R"})"
            "\n");
  });
  const HelperIPC client(listener.path());
  int ticks = 0;
  QTimer timer;
  // The timer lives on this thread and ticks only while its event loop runs, so the count shows
  // whether the exchange blocked it.
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(10ms);
  // waitFor spins the event loop until the task is done. The reply takes 150 ms, room for about 15
  // ticks, of which 5 are asked for to allow for a loaded machine.
  const Reply reply = QCoro::waitFor(client.send(stateRequest()));
  timer.stop();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->run, QStringLiteral("R"));
  EXPECT_GE(ticks, 5) << "the event loop kept turning while the exchange ran";

  // A failure to connect comes back through the background path just as it does from the blocking
  // call.
  EXPECT_EQ(failureOf(QCoro::waitFor(
                HelperIPC(listener.path() + QStringLiteral(".none")).send(stateRequest(), 1s))),
            Failure::unreachable());
}

}  // namespace
}  // namespace daemonclient
