// The round-trip estimate of a server location: timed TCP connection set-ups to its probe endpoint.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

namespace tunnelstate {

// One TCP connection being set up. It reports at most what it learns: established()
// when ready, failed() when refused, unreachable or unresolvable; while it is still
// resolving or waiting for a network it says nothing.
class ProbeConnection : public QObject {
  Q_OBJECT

 public:
  ~ProbeConnection() override = default;
  virtual void start() = 0;
  // Drops the connection; sends nothing.
  virtual void cancel() = 0;

 Q_SIGNALS:
  void established();
  void failed();

 protected:
  ProbeConnection() = default;
};

// Makes a connection object for a host (a name or an address literal) and a port;
// nothing when the port is not usable, and then no connection is made.
using ProbeConnector =
    std::function<std::unique_ptr<ProbeConnection>(const QString& host, quint16 port)>;

// Plain TCP over the system's network layer, without any proxy.
std::unique_ptr<ProbeConnection> tcpConnection(const QString& host, quint16 port);

class Latency {
 public:
  Latency() = delete;

  static constexpr int kAttempts = 3;
  static constexpr std::chrono::milliseconds kDeadline{2000};

  // What a measurement uses; tests swap the connector, the deadline and the clock.
  struct Probe {
    ProbeConnector connector = tcpConnection;
    std::chrono::milliseconds deadline = kDeadline;
    std::function<std::chrono::steady_clock::time_point()> clock = [] {
      return std::chrono::steady_clock::now();
    };
  };

  // The median connection time in whole milliseconds of three attempts made one after
  // the other, each abandoned 2 s after it started; nothing when none succeeded.
  // Only connection set-up is timed: nothing is sent. Never fails.
  static QCoro::Task<std::optional<int>> measure(QString host, int port);
  static QCoro::Task<std::optional<int>> measure(QString host, int port, Probe probe);

  // The element at index count/2 of the sorted samples: the middle of three, the
  // larger of two; nothing for none.
  static std::optional<int> median(QList<int> samples);

  // The port clamped into 0...65535.
  static quint16 clampPort(int port);

 private:
  static QCoro::Task<std::optional<int>> once(const QString& host, int port, const Probe& probe);
};

}  // namespace tunnelstate
