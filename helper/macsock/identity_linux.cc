#include "macsock/identity_linux.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace macsock {
namespace {

// Not in every libc's headers yet; the values are the kernel's.
constexpr int kSoPeerPidfd = 77;
struct PidfdInfo {
  std::uint64_t mask;
  std::uint64_t cgroupid;
  std::uint32_t pid, tgid, ppid, ruid, rgid, euid, egid, suid, sgid, fsuid, fsgid;
  std::int32_t exit_code;
  std::uint32_t coredump_mask;
  std::uint32_t spare;
};
constexpr unsigned long kPidfdGetInfo = _IOWR(0xFF, 11, PidfdInfo);
constexpr std::uint64_t kPidfdInfoCreds = 1U << 1;
constexpr std::uint64_t kPidfdInfoCoredump = 1U << 4;
constexpr std::uint32_t kCoredumpUser = 1U << 2;  // dumpable by its own user

constexpr std::size_t kMaxProcFile = 64 * 1024;
// Any caller makes the daemon hash its executable; this bounds the work one caller can
// ask for. The app is far smaller.
constexpr off_t kMaxExecutable = off_t{512} * 1024 * 1024;
constexpr std::size_t kMaxPath = 4096;

using base::Errno;

std::string ProcPath(std::uint32_t pid, const char* leaf) {
  return "/proc/" + std::to_string(pid) + "/" + leaf;
}

// A file under /proc/<pid> holds one record, which the kernel renders afresh for a read at
// offset 0 and hands over whole to a read with room for it: a read that leaves room is the
// end, and no second read is needed.
base::Result<std::string> ReadProcFile(int fd, const std::string& path) {
  std::string text;
  constexpr std::size_t kChunk = 8192;
  for (;;) {
    const std::size_t at = text.size();
    ssize_t n = 0;
    text.resize_and_overwrite(at + kChunk, [&](char* data, std::size_t) {
      n = ::pread(fd, data + at, kChunk, static_cast<off_t>(at));
      return at + static_cast<std::size_t>(std::max<ssize_t>(n, 0));
    });
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(Errno("read " + path));
    if (static_cast<std::size_t>(n) < kChunk) return text;
    if (text.size() > kMaxProcFile) return base::Fail("read " + path + ": too long");
  }
}

base::Result<std::string> ExePath(std::uint32_t pid) {
  std::array<char, kMaxPath> buf;  // not cleared: only what readlink fills is used
  const std::string link = ProcPath(pid, "exe");
  const ssize_t n = ::readlink(link.c_str(), buf.data(), buf.size());
  if (n < 0) return std::unexpected(Errno("readlink " + link));
  if (static_cast<std::size_t>(n) == buf.size())
    return base::Fail("readlink " + link + ": too long");
  return std::string(buf.data(), static_cast<std::size_t>(n));
}

// The pidfd still names a process that has not been reaped, so its pid was not reused.
bool StillThere(const ProcessHandle& process) {
  if (!process || !process->Valid()) return true;
  return ::syscall(SYS_pidfd_send_signal, process->Get(), 0, nullptr, 0) == 0 || errno == EPERM;
}

base::Result<std::string> Sha256(int fd, const struct stat& st, const std::string& what) {
  if (!S_ISREG(st.st_mode)) return base::Fail(what + ": not a file");
  if (st.st_size > kMaxExecutable) return base::Fail(what + ": too large");
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) {
    return base::Fail("sha256: init");
  }
  std::array<char, 64 * 1024> buf{};
  off_t at = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, buf.data(), buf.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(Errno("read " + what));
    if (n == 0) break;
    if (EVP_DigestUpdate(ctx.get(), buf.data(), static_cast<std::size_t>(n)) != 1) {
      return base::Fail("sha256: update");
    }
    at += n;
  }
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest.data(), &len) != 1) return base::Fail("sha256: final");
  return std::string(reinterpret_cast<const char*>(digest.data()), len);
}

bool ParseNumber(std::string_view text, std::uint32_t& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end != text.data();
}

// The whitespace-separated field of `rest` at `index` (from 0); empty when there is none.
std::string_view Field(std::string_view rest, int index) {
  for (int i = 0;; ++i) {
    const auto start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    rest.remove_prefix(start);
    const auto end = rest.find_first_of(" \t");
    if (i == index) return rest.substr(0, end);
    if (end == std::string_view::npos) return {};
    rest.remove_prefix(end);
  }
}

}  // namespace

base::Result<ProcStatus> ParseProcStatus(std::string_view text) {
  ProcStatus st;
  bool tgid = false, uid = false, tracer = false;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    const std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, colon);
    const std::string_view rest = line.substr(colon + 1);
    // "Uid:" lists the real, effective, saved and file-system user ids.
    if (name == "Tgid") tgid = ParseNumber(Field(rest, 0), st.tgid);
    if (name == "Uid") uid = ParseNumber(Field(rest, 1), st.euid);
    if (name == "TracerPid") tracer = ParseNumber(Field(rest, 0), st.tracer);
  }
  if (!tgid || !uid || !tracer) return base::Fail("proc status: unreadable");
  return st;
}

std::optional<bool> DumpableByOwner(std::uint32_t owner, std::uint32_t euid) {
  if (euid == 0) return std::nullopt;
  return owner == euid;
}

namespace {

// What the pidfd reports of its process; none on kernels without that report.
std::optional<PidfdInfo> PidfdFacts(int pidfd, std::uint64_t mask) {
  PidfdInfo info{};
  info.mask = mask;
  if (::ioctl(pidfd, kPidfdGetInfo, &info) != 0) return std::nullopt;
  return info;
}

}  // namespace

std::optional<bool> DumpableByPidfd(int pidfd) {
  const auto info = PidfdFacts(pidfd, kPidfdInfoCoredump);
  if (!info || (info->mask & kPidfdInfoCoredump) == 0) return std::nullopt;
  return (info->coredump_mask & kCoredumpUser) != 0;
}

base::Result<ProcStatus> StatusFiles::Read(std::uint32_t pid) {
  const std::string path = ProcPath(pid, "status");
  std::shared_ptr<const sys::Fd> file;
  {
    std::lock_guard lock(mu_);
    const auto it = std::ranges::find(kept_, pid, &Entry::first);
    if (it != kept_.end()) {
      file = it->second;
      kept_.splice(kept_.begin(), kept_, it);
    }
  }
  if (file) {
    // Fails once its process is gone; the pid may name another by now, opened afresh.
    if (auto text = ReadProcFile(file->Get(), path)) return ParseProcStatus(*text);
    std::lock_guard lock(mu_);
    std::erase_if(kept_, [&](const Entry& e) { return e.second == file; });
  }
  file = std::make_shared<const sys::Fd>(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file->Valid()) return std::unexpected(Errno("open " + path));
  auto text = ReadProcFile(file->Get(), path);
  if (!text) return std::unexpected(text.error());
  auto status = ParseProcStatus(*text);
  if (!status) return status;
  std::lock_guard lock(mu_);
  std::erase_if(kept_, [&](const Entry& e) { return e.first == pid; });
  kept_.emplace_front(pid, std::move(file));
  if (kept_.size() > kKept) kept_.pop_back();
  return status;
}

base::Result<Credentials> SystemIdentity::PeerCredentials(int socket) {
  ucred cred{};
  socklen_t len = sizeof(cred);
  if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) {
    return std::unexpected(Errno("macsock: peer credentials"));
  }
  if (cred.pid <= 0) return base::Fail("macsock: peer");
  Credentials out;
  out.uid = cred.uid;
  out.pid = static_cast<std::uint32_t>(cred.pid);

  int pidfd = -1;
  len = sizeof(pidfd);
  if (::getsockopt(socket, SOL_SOCKET, kSoPeerPidfd, &pidfd, &len) == 0) {
    out.process = std::make_shared<const sys::Fd>(pidfd);
  } else if (errno != ENOPROTOOPT && errno != EINVAL) {
    // The kernel knows the option but has no process to give: the peer is gone.
    return std::unexpected(Errno("macsock: peer process"));
  }

  // The pinned process's own report spares reading its status file.
  std::optional<PidfdInfo> info;
  if (out.process) info = PidfdFacts(out.process->Get(), kPidfdInfoCreds);
  if (info && (info->mask & kPidfdInfoCreds) != 0 && info->tgid == out.pid) {
    out.euid = info->euid;
    return out;  // a pidfd that reports still names its process
  }
  auto st = status_files_.Read(out.pid);
  if (!st) return std::unexpected(st.error());
  out.euid = st->euid;
  if (!StillThere(out.process)) return base::Fail("macsock: peer");
  return out;
}

base::Result<Code> SystemIdentity::RunningCode(std::uint32_t pid, const ProcessHandle& process) {
  // The running file itself, even when its path has since been replaced or removed. Its
  // stamp is enough to find a kept hash; the file is opened only to hash it, and then it
  // must be the file the stamp was read from.
  const std::string exe = ProcPath(pid, "exe");
  struct stat file {};
  if (::stat(exe.c_str(), &file) != 0) return std::unexpected(Errno("stat " + exe));
  const FileStamp stamp = StampOf(file);

  Code code;
  auto path = ExePath(pid);
  if (!path) return std::unexpected(path.error());
  code.path = std::move(*path);
  auto hash = hashes_.Get(stamp, [&]() -> base::Result<std::string> {
    sys::Fd fd(::open(exe.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) return std::unexpected(Errno("open " + exe));
    struct stat opened {};
    if (::fstat(fd.Get(), &opened) != 0) return std::unexpected(Errno("stat " + exe));
    if (StampOf(opened) != stamp) return base::Fail(exe + ": changed while read");
    return Sha256(fd.Get(), opened, exe);
  });
  if (!hash) return std::unexpected(hash.error());
  code.hash = std::move(*hash);

  auto st = status_files_.Read(pid);
  if (!st) return std::unexpected(st.error());
  // Asked last: a pidfd that still reports on its process proves that the pid named it
  // throughout the reads above.
  std::optional<bool> dumpable;
  bool pinned = false;
  if (process && process->Valid()) {
    const auto info = PidfdFacts(process->Get(), kPidfdInfoCoredump);
    pinned = info.has_value();
    if (info && (info->mask & kPidfdInfoCoredump) != 0) {
      dumpable = (info->coredump_mask & kCoredumpUser) != 0;
    }
  }
  if (!dumpable) {
    struct stat file_st {};
    const std::string status_file = ProcPath(pid, "status");
    if (::stat(status_file.c_str(), &file_st) != 0) {
      return std::unexpected(Errno("stat " + status_file));
    }
    dumpable = DumpableByOwner(file_st.st_uid, st->euid);
  }
  // Unknown counts as dumpable: the process is then not taken for hardened.
  const bool debuggable = dumpable.value_or(true) || st->tracer != 0;

  if (file.st_nlink > 0) code.status |= kFlagValid;
  code.status |= debuggable ? kFlagGetTaskAllow : kFlagHardened;

  if (!pinned && !StillThere(process)) return base::Fail("macsock: peer");
  return code;
}

base::Result<std::string> SystemIdentity::FileHash(const std::filesystem::path& path) {
  sys::Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.Valid()) return std::unexpected(Errno("open " + path.string()));
  struct stat file {};
  if (::fstat(fd.Get(), &file) != 0) return std::unexpected(Errno("stat " + path.string()));
  return hashes_.Get(StampOf(file), [&] { return Sha256(fd.Get(), file, path.string()); });
}

base::Result<ProcessEntry> SystemIdentity::Process(std::uint32_t pid) {
  auto st = status_files_.Read(pid);
  if (!st) return std::unexpected(st.error());
  ProcessEntry entry;
  entry.pid = st->tgid;
  entry.euid = st->euid;
  if (auto path = ExePath(pid)) entry.path = std::move(*path);
  return entry;
}

}  // namespace macsock
