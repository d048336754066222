// The latency probe: the median rule, the port range, connections scripted against
// an injected clock, and real connects to loopback listeners.
#include "tunnelstate/latency.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/harness/qt_printers.h"

namespace tunnelstate {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Drives Latency::measure with a Probe whose clock and connector are replaced, so that the outcome
// and the elapsed time of each connection come from a Script and not from the network. Fake hands
// out one Script per connector call; its connections move the shared clock, emit their signals and
// count themselves in that same Fake, which the tests read once the coroutine has ended. Deadlines
// still pass in real time, which is why the test of silence shortens them. The last test leaves
// the Probe at its defaults and connects to real sockets.
TEST(Latency, MedianIsTheSortedElementAtHalfTheCount) {
  struct Case {
    QList<int> samples;
    std::optional<int> median;
  };
  // Three samples give index 3 / 2 = 1, which is 25 in 10, 25, 40. Two give 2 / 2 = 1, the larger
  // one, so both orders of 10 and 30 yield 30 and nothing is averaged.
  const Case cases[] = {
      {{40, 10, 25}, 25}, {{10, 30}, 30}, {{30, 10}, 30}, {{7}, 7}, {{}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Latency::median(c.samples), c.median) << c.samples.size();
}

// What one scripted connection does when started.
struct Script {
  // The two acts with both signals emit them within one start(), and the first signal has to
  // decide. `nothing` makes a connection that stays silent until the deadline; `refuseToOpen`
  // makes no connection at all.
  enum class Act { nothing, ready, fail, readyThenFail, failThenReady, readyLater, refuseToOpen };
  Act act = Act::ready;
  Clock::duration takes{};            // how far the injected clock moves before the news
  std::chrono::milliseconds later{};  // real delay for readyLater
};

// Has to outlive the measurement: the probe's lambdas capture `this`, and each Connection writes
// to these counters up to its destructor.
struct Fake {
  Clock::time_point now{};
  QList<Script> scripts;  // one per attempt, in order
  QList<quint16> ports;
  int opened = 0;
  int cancelled = 0;
  int live = 0;
  int mostLive = 0;

  Latency::Probe probe(std::chrono::milliseconds deadline = Latency::kDeadline) {
    Latency::Probe p;
    p.deadline = deadline;
    // This time moves only in Connection::start(), so a sample does not depend on how busy the
    // machine is.
    p.clock = [this] { return now; };
    p.connector = [this](const QString& host, quint16 port) -> std::unique_ptr<ProbeConnection> {
      EXPECT_EQ(host, QStringLiteral("probe.invalid"));
      ports.append(port);
      // Attempts without a script get the default one, ready with no time passed. The port test
      // relies on this, as it scripts nothing.
      const Script script = scripts.value(opened, Script{});
      ++opened;
      if (script.act == Script::Act::refuseToOpen) return nullptr;
      return std::make_unique<Connection>(*this, script);
    };
    return p;
  }

  class Connection final : public ProbeConnection {
   public:
    Connection(Fake& fake, Script script) : fake_(fake), script_(script) {
      // Counts up here and down in the destructor, so two overlapping attempts would leave
      // mostLive at 2.
      fake_.mostLive = std::max(fake_.mostLive, ++fake_.live);
    }
    ~Connection() override { --fake_.live; }
    void start() override {
      // Moved before any signal goes out, so a slot that reads the clock sees the whole time. This
      // holds for readyLater too: its real delay adds nothing to the sample.
      fake_.now += script_.takes;
      switch (script_.act) {
        case Script::Act::ready:
          Q_EMIT established();
          break;
        case Script::Act::fail:
          Q_EMIT failed();
          break;
        case Script::Act::readyThenFail:
          Q_EMIT established();
          Q_EMIT failed();
          break;
        case Script::Act::failThenReady:
          Q_EMIT failed();
          Q_EMIT established();
          break;
        case Script::Act::readyLater:
          // The connection is the timer's context object, so destroying it before `later` has
          // passed drops the callback.
          QTimer::singleShot(script_.later, this, [this] { Q_EMIT established(); });
          break;
        case Script::Act::nothing:
        case Script::Act::refuseToOpen:
          break;
      }
    }
    void cancel() override { ++fake_.cancelled; }

   private:
    Fake& fake_;
    Script script_;
  };
};

std::optional<int> measure(Fake& fake, int port = 443,
                           std::chrono::milliseconds deadline = Latency::kDeadline) {
  // waitFor runs an event loop until the coroutine ends, which lets the single-shot timers fire.
  return QCoro::waitFor(
      Latency::measure(QStringLiteral("probe.invalid"), port, fake.probe(deadline)));
}

Script ready(Clock::duration takes) { return {Script::Act::ready, takes, {}}; }
Script fail(Clock::duration takes = {}) { return {Script::Act::fail, takes, {}}; }

TEST(Latency, ThreeAttemptsOneAfterAnotherGiveTheMedianOfTheirWholeMilliseconds) {
  struct Case {
    const char* name;
    QList<Script> scripts;
    std::optional<int> result;
  };
  using D = std::chrono::microseconds;
  // Failed attempts leave no sample, so 10 and 30 with one failure give the larger, 30. Each
  // sample is cut to whole milliseconds: 12999 µs counts as 12, and 1'900'700 µs as 1900, not as
  // the 900 beyond the full second.
  const Case cases[] = {
      {"three samples", {ready(40ms), ready(10ms), ready(25ms)}, 25},
      {"one failed", {ready(10ms), fail(5ms), ready(30ms)}, 30},
      {"one sample", {fail(), ready(17ms), fail()}, 17},
      {"all failed", {fail(), fail(), fail()}, std::nullopt},
      {"truncated, not rounded", {ready(D(12900)), ready(D(12900)), ready(D(12999))}, 12},
      {"whole seconds and the rest", {ready(D(1'900'700)), ready(D(1'900'700)), fail()}, 1900},
      {"a later failure does not undo a success",
       {{Script::Act::readyThenFail, 8ms, {}}, fail(), fail()},
       8},
      {"a later success does not undo a failure",
       {{Script::Act::failThenReady, 8ms, {}}, fail(), fail()},
       std::nullopt},
      {"a connection that cannot be made",
       {{Script::Act::refuseToOpen, {}, {}}, ready(5ms), {Script::Act::refuseToOpen, {}, {}}},
       5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fake fake;
    fake.scripts = c.scripts;
    EXPECT_EQ(measure(fake), c.result);
    // A failure neither ends the run early nor earns an extra attempt.
    EXPECT_EQ(fake.opened, 3);
    EXPECT_EQ(fake.mostLive, 1);  // strictly one after the other
    EXPECT_EQ(fake.live, 0);
    // A refused opening leaves no object to cancel: the last case opens three times but expects
    // one cancel().
    const auto made = std::count_if(c.scripts.begin(), c.scripts.end(), [](const Script& s) {
      return s.act != Script::Act::refuseToOpen;
    });
    EXPECT_EQ(fake.cancelled, made);  // every connection made is dropped
  }
}

TEST(Latency, PortsAreClampedIntoTheirRange) {
  struct Case {
    int port;
    quint16 used;
  };
  // Clamping differs from plain narrowing to quint16, which would turn -5 into 65531 and 70000
  // into 4464.
  const Case cases[] = {{-5, 0}, {0, 0}, {1, 1}, {443, 443}, {65535, 65535}, {70000, 65535}};
  for (const auto& c : cases) {
    Fake fake;
    measure(fake, c.port);
    EXPECT_EQ(fake.ports, (QList<quint16>{c.used, c.used, c.used})) << c.port;
  }
}

// The deadline shortened to milliseconds: silence, or news after the deadline, fails.
TEST(Latency, AnAttemptThatIsNotReadyByItsDeadlineFails) {
  constexpr auto deadline = 30ms;
  Fake silent;
  // The third attempt answers after 5 ms of real time, inside the 30 ms, and with 3 ms on the
  // injected clock. It is the only sample, so the result is 3.
  silent.scripts = {{Script::Act::nothing, {}, {}},
                    {Script::Act::nothing, {}, {}},
                    {Script::Act::readyLater, 3ms, 5ms}};
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(measure(silent, 443, deadline), 3);
  // Both silent attempts have to sit out their 30 ms, so at least 60 ms of real time pass.
  EXPECT_GE(timer.elapsed(), 2 * deadline.count());
  EXPECT_EQ(silent.cancelled, 3);

  Fake late;
  // The news would come after 120 ms of real time. The injected clock shows just 1 ms, so the
  // failure has to come from the running deadline and not from the measured span.
  late.scripts = {{Script::Act::readyLater, 1ms, 4 * deadline},
                  {Script::Act::readyLater, 1ms, 4 * deadline},
                  {Script::Act::readyLater, 1ms, 4 * deadline}};
  EXPECT_EQ(measure(late, 443, deadline), std::nullopt);
  EXPECT_EQ(late.cancelled, 3);
}

TEST(Latency, ProbeDefaultsToThreeAttemptsOfTwoSecondsOverTcp) {
  EXPECT_EQ(Latency::kAttempts, 3);
  EXPECT_EQ(Latency::kDeadline, 2s);
  const Latency::Probe probe;
  EXPECT_EQ(probe.deadline, 2s);
}

TEST(Latency, LoopbackListenerIsMeasuredAndAClosedPortFailsWithinTheDeadline) {
  QTcpServer open;
  ASSERT_TRUE(open.listen(QHostAddress::LocalHost));
  const auto measured =
      QCoro::waitFor(Latency::measure(QStringLiteral("127.0.0.1"), open.serverPort()));
  ASSERT_TRUE(measured.has_value());
  EXPECT_GE(*measured, 0);
  EXPECT_LT(*measured, Latency::kDeadline.count());

  QTcpServer closed;
  // Listening and closing again yields a port number that was free a moment ago, so a connect to
  // it is refused instead of left unanswered.
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 port = closed.serverPort();
  closed.close();
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(QCoro::waitFor(Latency::measure(QStringLiteral("127.0.0.1"), port)), std::nullopt);
  // A refusal ends each attempt at once; none runs into its deadline.
  EXPECT_LT(timer.elapsed(), Latency::kDeadline.count());
}

}  // namespace
}  // namespace tunnelstate
