// The identity seam on Linux: peer credentials, pidfds, /proc and SHA-256 of executables.
#pragma once

#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "macsock/hash_cache.h"
#include "macsock/identity.h"

namespace macsock {

// The lines of /proc/<pid>/status that the identity reads.
struct ProcStatus {
  std::uint32_t tgid = 0;
  std::uint32_t euid = 0;
  std::uint32_t tracer = 0;  // pid of the tracing process, 0 when none
};
base::Result<ProcStatus> ParseProcStatus(std::string_view text);

// /proc/<pid>/status of recent callers, kept open: a caller that comes back is read again
// without a path lookup. An open file stays bound to the process it was opened for and
// fails once that process is gone, so a pid used again by another is never read through it.
class StatusFiles {
 public:
  base::Result<ProcStatus> Read(std::uint32_t pid);

 private:
  static constexpr std::size_t kKept = 8;
  using Entry = std::pair<std::uint32_t, std::shared_ptr<const sys::Fd>>;
  std::mutex mu_;          // guards kept_
  std::list<Entry> kept_;  // most recently used first
};

// Status flags here: valid when the executable can be read and is not deleted;
// hardened when the process is not dumpable (nobody but root may trace it);
// get-task-allow when it is dumpable or being traced. Weaker than code signing:
// the hash names the file's bytes, not a signer. Hashes are kept per file (HashCache),
// looked up by the stamp of the running file, read after the caller was pinned; a file is
// hashed from a descriptor that must show the same stamp.
class SystemIdentity final : public Identity {
 public:
  explicit SystemIdentity(std::chrono::nanoseconds settle = std::chrono::seconds(2))
      : hashes_(settle) {}

  base::Result<Credentials> PeerCredentials(int socket) override;
  base::Result<Code> RunningCode(std::uint32_t pid, const ProcessHandle& process) override;
  base::Result<std::string> FileHash(const std::filesystem::path& path) override;
  base::Result<ProcessEntry> Process(std::uint32_t pid) override;

  [[nodiscard]] const HashCache& Hashes() const { return hashes_; }

 private:
  HashCache hashes_;
  StatusFiles status_files_;
};

// The kernel gives the files under /proc/<pid> (not the folder itself) to the process's
// effective user while the process is dumpable and to root otherwise; for a root
// process that tells nothing (none).
std::optional<bool> DumpableByOwner(std::uint32_t owner, std::uint32_t euid);

// Whether the process is dumpable as its pidfd reports it; none on kernels without
// that report.
std::optional<bool> DumpableByPidfd(int pidfd);

}  // namespace macsock
