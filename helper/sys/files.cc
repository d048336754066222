/*
 * Replaces or reads whole files through descriptors. WriteFile fills a sibling file and renames it
 * into place, so a reader of the path sees the old content or the new, never a part. Once the
 * sibling exists, each failing step removes it again.
 */
#include "sys/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "sys/conn.h"

namespace sys {

base::Result<void> WriteFile(const std::filesystem::path& path, std::string_view data,
                             mode_t mode) {
  const std::string tmp = path.string() + ".new";
  ::unlink(tmp.c_str());  // a leftover (or a planted link) never receives our data
  Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  if (!fd.Valid()) return std::unexpected(base::Errno("create " + tmp));
  auto fail = [&](const std::string& what) {
    // The error is taken first, since unlink may overwrite errno.
    base::Error e = base::Errno(what + " " + tmp);
    ::unlink(tmp.c_str());
    return std::unexpected(e);
  };
  if (::geteuid() == 0 && ::fchown(fd.Get(), 0, 0) != 0) return fail("chown");
  // The umask may have cut the mode given to open. This follows fchown, which can clear set-id
  // bits.
  if (::fchmod(fd.Get(), mode) != 0) return fail("chmod");
  while (!data.empty()) {
    const ssize_t n = ::write(fd.Get(), data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail("write");
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  // Synced before the rename, so that after a crash the name does not point at unwritten data.
  if (::fsync(fd.Get()) != 0) return fail("sync");
  fd.Reset();
  if (::rename(tmp.c_str(), path.c_str()) != 0) return fail("rename");
  return {};
}

base::Result<std::string> ReadFile(const std::filesystem::path& path, std::size_t max_bytes) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.Valid()) return std::unexpected(base::Errno("open " + path.string()));
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) return std::unexpected(base::Errno("stat " + path.string()));
  if (!S_ISREG(st.st_mode)) return base::Fail("read " + path.string() + ": not a regular file");
  std::string out;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buf, sizeof(buf));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(base::Errno("read " + path.string()));
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
    // Counts bytes really read, not st_size. Exactly `max_bytes` passes, and the string exceeds it
    // by one buffer at most.
    if (out.size() > max_bytes) return base::Fail("read " + path.string() + ": too large");
  }
  return out;
}

}  // namespace sys
