// A stand-in for the daemon's socket: a Unix-socket listener on a path of its own
// whose connections a script serves one after another on a thread of their own.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace daemonclient::testing {

class TestListener;

// A private folder for socket files, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  [[nodiscard]] const QString& path() const { return path_; }

 private:
  QString path_;
};

// One accepted connection, as a script sees it.
class Connection {
 public:
  // Up to and including the first newline, or all until the peer closes or 5 s
  // pass; recorded as what this connection sent.
  QByteArray readRequest();
  // As much as the peer takes; a closed peer ends the writing quietly.
  void write(QByteArrayView bytes);
  // Waits until the peer closes its end, at most 5 s, reading nothing more.
  void waitForClose();
  // Whether the listener is being stopped; scripts that stall poll it.
  [[nodiscard]] bool stopping() const { return stop_.stop_requested(); }
  [[nodiscard]] int fd() const { return fd_; }

 private:
  friend class TestListener;
  Connection(int fd, std::stop_token stop, TestListener& listener)
      : fd_(fd), stop_(std::move(stop)), listener_(listener) {}

  int fd_;
  std::stop_token stop_;
  TestListener& listener_;
};

class TestListener {
 public:
  using Script = std::function<void(Connection&)>;

  // Listens at once, as the calling process's user.
  explicit TestListener(Script script);
  // Stops serving and removes the socket and its folder.
  ~TestListener();
  TestListener(const TestListener&) = delete;
  TestListener& operator=(const TestListener&) = delete;

  [[nodiscard]] const QString& path() const { return path_; }
  // Ends the serving thread once the connection in hand is done.
  void stop();
  // Connections accepted so far.
  [[nodiscard]] int connections() const { return connections_.load(); }
  // What each connection's readRequest gathered, in order.
  [[nodiscard]] QList<QByteArray> received() const;

  // A script that reads the request and writes `reply` as it stands.
  static Script answering(QByteArray reply);

 private:
  friend class Connection;
  void record(const QByteArray& request);
  void serve(std::stop_token stop);

  TempFolder folder_;
  QString path_;
  int fd_ = -1;
  Script script_;
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;  // guards received_
  QList<QByteArray> received_;
  std::jthread thread_;
};

}  // namespace daemonclient::testing
