// Code hashes kept per executable file, so a caller's file is read once, not on every call.
#pragma once

#include <sys/stat.h>
#include <chrono>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <utility>

#include "base/error.h"

namespace macsock {

// What identifies a file's contents to the kernel: any write or replacement changes it.
struct FileStamp {
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
  std::int64_t size = 0;
  std::int64_t mtime_ns = 0;
  std::int64_t ctime_ns = 0;

  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

FileStamp StampOf(const struct stat& st);

// Several connection tasks may ask at once. The hash is computed outside the lock, so one
// large file does not hold up callers whose hashes are kept.
class HashCache {
 public:
  using Hasher = std::function<base::Result<std::string>()>;

  // A file changed less than `settle` ago is hashed but not kept: the kernel's file times
  // are coarser than its writes, so a second write in the same tick could leave the stamp
  // as it was. At most `capacity` files are kept; the least recently used goes first.
  explicit HashCache(std::chrono::nanoseconds settle = std::chrono::seconds(2),
                     std::size_t capacity = 32);

  // The hash of the file with stamp `stamp`: the kept one, or what `hash` computes.
  base::Result<std::string> Get(const FileStamp& stamp, const Hasher& hash);

  // How many times a hash was computed rather than found.
  [[nodiscard]] std::uint64_t Computed() const;

 private:
  const std::chrono::nanoseconds settle_;
  const std::size_t capacity_;
  mutable std::mutex mu_;
  std::list<std::pair<FileStamp, std::string>> kept_;  // most recently used first
  std::uint64_t computed_ = 0;
};

}  // namespace macsock
