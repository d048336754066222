/*
 * Times TCP connection set-ups one after another and reduces the successful ones to a median. Each
 * attempt sets a connection's two signals against a single-shot timer; all three feed one Outcome,
 * whose signal resumes the waiting coroutine. Connector, deadline and clock come from the Probe,
 * so the timing logic itself names no socket.
 */
#include "tunnelstate/latency.h"

#include <algorithm>

#include <QCoroSignal>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>

namespace tunnelstate {

namespace {

class TcpConnection final : public ProbeConnection {
 public:
  TcpConnection(QString host, quint16 port) : host_(std::move(host)), port_(port) {
    // Without this the socket would follow the application-wide proxy, and the time measured could
    // be that of reaching the proxy.
    socket_.setProxy(QNetworkProxy::NoProxy);
    connect(&socket_, &QTcpSocket::connected, this, &ProbeConnection::established);
    connect(&socket_, &QTcpSocket::errorOccurred, this, &ProbeConnection::failed);
  }
  void start() override { socket_.connectToHost(host_, port_); }
  void cancel() override {
    // Disconnected before the abort, so that nothing the socket emits while closing is passed on
    // as established() or failed().
    socket_.disconnect(this);
    socket_.abort();
  }

 private:
  QString host_;
  quint16 port_;
  QTcpSocket socket_;
};

// The outcome of one attempt: only the first delivery counts. Every delivery runs on
// the attempt's own thread, so the flag needs no lock.
class Outcome final : public QObject {
  Q_OBJECT

 public:
  void deliver(bool success) {
    if (result_) return;
    result_ = success;
    Q_EMIT delivered();
  }
  [[nodiscard]] const std::optional<bool>& result() const { return result_; }

 Q_SIGNALS:
  void delivered();

 private:
  std::optional<bool> result_;
};

}  // namespace

std::unique_ptr<ProbeConnection> tcpConnection(const QString& host, quint16 port) {
  return std::make_unique<TcpConnection>(host, port);
}

// A bare cast would wrap 70000 to 4464, a different valid port; clamping gives 65535, and -1 gives
// 0.
quint16 Latency::clampPort(int port) { return static_cast<quint16>(std::clamp(port, 0, 65535)); }

std::optional<int> Latency::median(QList<int> samples) {
  if (samples.isEmpty()) return std::nullopt;
  std::sort(samples.begin(), samples.end());
  // Samples 30, 10, 20 sort to 10, 20, 30 and index 1 gives 20; with only 10 and 30, index 1 gives
  // 30.
  return samples[samples.size() / 2];
}

QCoro::Task<std::optional<int>> Latency::measure(QString host, int port) {
  return measure(std::move(host), port, Probe{});
}

// Host and probe are taken by value because once() holds references to them across its suspension;
// they must live in this frame.
QCoro::Task<std::optional<int>> Latency::measure(QString host, int port, Probe probe) {
  QList<int> samples;
  for (int i = 0; i < kAttempts; ++i) {
    if (const auto sample = co_await once(host, port, probe)) samples.append(*sample);
  }
  co_return median(std::move(samples));
}

QCoro::Task<std::optional<int>> Latency::once(const QString& host, int port, const Probe& probe) {
  const std::unique_ptr<ProbeConnection> connection = probe.connector(host, clampPort(port));
  if (!connection) co_return std::nullopt;
  const auto started = probe.clock();

  Outcome outcome;
  QObject::connect(connection.get(), &ProbeConnection::established, &outcome,
                   [&outcome] { outcome.deliver(true); });
  QObject::connect(connection.get(), &ProbeConnection::failed, &outcome,
                   [&outcome] { outcome.deliver(false); });
  QTimer deadline;
  deadline.setSingleShot(true);
  // The timer counts as a failure. It is needed because a connection still resolving reports
  // nothing, and the wait below would then have no end.
  QObject::connect(&deadline, &QTimer::timeout, &outcome, [&outcome] { outcome.deliver(false); });
  deadline.start(probe.deadline);
  connection->start();
  // A result delivered during start() has already emitted its signal; awaiting it now would wait
  // for a signal that does not come again.
  if (!outcome.result()) co_await qCoro(&outcome, &Outcome::delivered);
  deadline.stop();

  // Later news of this connection changes nothing; dropping it is inside the timed span.
  connection->disconnect(&outcome);
  connection->cancel();
  const auto elapsed = probe.clock() - started;
  if (!*outcome.result()) co_return std::nullopt;
  // Whole milliseconds, truncated: 12.9 ms is 12.
  co_return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace tunnelstate

#include "latency.moc"
