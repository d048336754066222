// Test doubles for the socket server: scripted identity, recording handler, posing clients.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ipc/records.h"
#include "macsock/identity.h"
#include "macsock/server.h"
#include "sys/conn.h"

namespace macsock::testing {

// A folder of its own under /tmp (named with the pid), removed with everything in it.
class TempRoot {
 public:
  TempRoot();
  ~TempRoot();
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;
  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Credentials come from the name a test client bound its socket to (ConnectAs): the
// user id it poses as, and optionally a different effective user id. An unbound client
// has none. Code, file hashes and process entries are what the test sets.
class FakeIdentity final : public Identity {
 public:
  base::Result<Credentials> PeerCredentials(int socket) override;
  base::Result<Code> RunningCode(std::uint32_t pid, const ProcessHandle& process) override;
  base::Result<std::string> FileHash(const std::filesystem::path& path) override;
  base::Result<ProcessEntry> Process(std::uint32_t pid) override;

  // The code of every process, and of one process in particular.
  void SetCode(base::Result<Code> code);
  void SetCodeOf(std::uint32_t pid, base::Result<Code> code);
  void SetFileHash(const std::filesystem::path& path, base::Result<std::string> hash);
  void SetProcess(std::uint32_t pid, base::Result<ProcessEntry> entry);
  int FileHashCalls() const;

 private:
  mutable std::mutex mu_;
  base::Result<Code> code_ = base::Fail("no code set");
  std::map<std::uint32_t, base::Result<Code>> codes_;
  std::map<std::filesystem::path, base::Result<std::string>> hashes_;
  std::map<std::uint32_t, base::Result<ProcessEntry>> processes_;
  int file_hash_calls_ = 0;
};

// Records every call; answers as an idle session would, after an optional delay, and
// for a paused user only once resumed.
class RecordingHandler final : public Handler {
 public:
  struct Call {
    Caller caller;
    ipc::Request request;
  };
  ipc::State Handle(const Caller& caller, const ipc::Request& request) override;

  std::chrono::milliseconds delay{0};
  std::vector<Call> Calls() const;

  void Pause(std::uint32_t uid);
  void Resume();
  // Waits up to `wait` until `calls` calls wait in Pause; true when they do.
  bool Paused(std::size_t calls, std::chrono::milliseconds wait) const;

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable changed_;
  std::vector<Call> calls_;
  std::optional<std::uint32_t> paused_;
  std::size_t waiting_ = 0;
};

// Runs Serve on a thread of its own; on scope exit closes the listener, waits for Serve
// to return and for the connection tasks to end.
class Serving {
 public:
  Serving(Listener& listener, Server& server);
  ~Serving();
  Serving(const Serving&) = delete;
  Serving& operator=(const Serving&) = delete;

 private:
  Listener& listener_;
  Server& server_;
  std::thread thread_;
};

// Collects log lines.
class LogLines {
 public:
  std::function<void(const std::string&)> Sink();
  std::vector<std::string> Lines() const;

 private:
  mutable std::mutex mu_;
  std::vector<std::string> lines_;
};

// A client connected to `socket` that the fake identity takes for user `uid` (and, when
// given, effective user `euid`); none for uid: an unbound client.
sys::Conn ConnectAs(const std::filesystem::path& socket, std::optional<std::uint32_t> uid,
                    std::optional<std::uint32_t> euid = std::nullopt);

// What a client receives until the server closes: the bytes, and whether the close came
// before `wait` ran out.
struct Received {
  std::string bytes;
  bool closed = false;
};
Received ReadToEnd(sys::Conn& conn, std::chrono::milliseconds wait);

// Sends one line and reads the whole answer.
Received Exchange(sys::Conn& conn, const std::string& line,
                  std::chrono::milliseconds wait = std::chrono::seconds(5));

}  // namespace macsock::testing
