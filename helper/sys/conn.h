// A connected stream socket with one deadline for both directions.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"

namespace sys {

// Owns a file descriptor; closes it once.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(o.Release()) {}
  Fd& operator=(Fd&& o) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Reset(); }

  [[nodiscard]] int Get() const { return fd_; }
  [[nodiscard]] bool Valid() const { return fd_ >= 0; }
  int Release();
  void Reset();

 private:
  int fd_ = -1;
};

class Conn {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Conn(Fd fd) : fd_(std::move(fd)) {}

  // Connects to a Unix-domain stream socket.
  static base::Result<Conn> Dial(const std::string& path);

  // Applies to every later wait; Clock::time_point::max() means none.
  void SetDeadline(Clock::time_point deadline) { deadline_ = deadline; }
  void SetTimeout(std::chrono::milliseconds d) { deadline_ = Clock::now() + d; }

  // Waits for data and copies up to buf.size() bytes without consuming them;
  // 0 means the peer closed its side.
  base::Result<std::size_t> Peek(std::span<char> buf);
  // Consumes exactly n bytes that Peek has shown.
  base::Result<void> Consume(std::size_t n);
  // Reads whatever is there (at most buf.size()); 0 at end of stream.
  base::Result<std::size_t> Read(std::span<char> buf);

  // The process that wrote received bytes, as the kernel vouches for it.
  struct Sender {
    std::uint32_t pid = 0;
    std::uint32_t uid = 0;
    bool operator==(const Sender&) const = default;
  };
  // Like Read, and says who wrote the bytes. On a socket with SO_PASSCRED the kernel never
  // joins two writers' bytes in one read, so one sender covers them all; none when the
  // kernel gave no credentials.
  base::Result<std::size_t> ReadFrom(std::span<char> buf, std::optional<Sender>& sender);
  base::Result<void> WriteAll(std::string_view data);

  [[nodiscard]] int Native() const { return fd_.Get(); }
  void Close() { fd_.Reset(); }

 private:
  // Fails once the connection is closed or its deadline has passed.
  [[nodiscard]] base::Result<void> Ready() const;
  base::Result<void> Wait(short events);

  Fd fd_;
  Clock::time_point deadline_ = Clock::time_point::max();
};

}  // namespace sys
