/*
 * Keeps hashes in a short list ordered by last use and searched by stamp. Get looks under the
 * lock, hashes without it, then locks again to store, so two tasks may hash the same file at once.
 * Failed hashes are counted but not kept.
 */
#include "macsock/hash_cache.h"

#include <algorithm>
#include <ctime>

namespace macsock {
namespace {

std::int64_t Nanoseconds(const struct timespec& ts) {
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

std::int64_t NowNanoseconds() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(now);
}

}  // namespace

FileStamp StampOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::int64_t>(st.st_size), Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
}

HashCache::HashCache(std::chrono::nanoseconds settle, std::size_t capacity)
    : settle_(settle), capacity_(capacity) {}

base::Result<std::string> HashCache::Get(const FileStamp& stamp, const Hasher& hash) {
  {
    std::lock_guard lock(mu_);
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
      if (it->first == stamp) {
        // Relinks the node at the front without copying it.
        kept_.splice(kept_.begin(), kept_, it);
        return kept_.front().second;
      }
    }
    ++computed_;
  }
  auto computed = hash();
  if (!computed) return computed;
  // The change time counts as well, because a program can set the modification time back. With a 2
  // s settle, a file changed 1.5 s ago is not kept.
  const std::int64_t newest = std::max(stamp.mtime_ns, stamp.ctime_ns);
  if (NowNanoseconds() - newest < settle_.count() || capacity_ == 0) return computed;
  std::lock_guard lock(mu_);
  for (auto it = kept_.begin(); it != kept_.end(); ++it) {
    if (it->first == stamp) return computed;  // another task kept it meanwhile
  }
  kept_.emplace_front(stamp, *computed);
  if (kept_.size() > capacity_) kept_.pop_back();
  return computed;
}

std::uint64_t HashCache::Computed() const {
  std::lock_guard lock(mu_);
  return computed_;
}

}  // namespace macsock
