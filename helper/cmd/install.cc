/*
 * Installs the daemon as a system service for one application and removes it again. Install checks
 * its input first, then ensures the group, copies the binary, writes app.json and the job, and
 * ends in StartService, which polls the control socket. An error ends it at that step, with the
 * earlier ones left in place. AllowedOf turns an application path into the executable and code
 * hash that app.json records, and the verb "run" uses it too.
 */
#include "cmd/install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "macsock/peer.h"
#include "sys/conn.h"
#include "sys/files.h"

namespace cmd {
namespace {

using namespace std::chrono_literals;

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// Does nothing for an ordinary user, so CopyFile also works without root. An interrupted call is
// retried; other failures are ignored.
void OwnRoot(const std::filesystem::path& path) {
  if (::geteuid() != 0) return;
  while (::chown(path.c_str(), 0, 0) != 0 && errno == EINTR) {
  }
}

}  // namespace

base::Result<macsock::Allowed> AllowedOf(const std::string& app, Bundles& bundles,
                                         macsock::Identity& identity) {
  if (app.empty()) return base::Fail("-app is required");
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(app, ec);
  if (ec) return base::Fail(app + ": " + ec.message());
  std::filesystem::path exe = absolute;
  // A bundle is mapped to its main program: "/Applications/X.app" with the executable name "X"
  // becomes "/Applications/X.app/Contents/MacOS/X". Any other path is taken as the executable
  // itself.
  if (absolute.extension() == ".app") {
    auto name = bundles.ExecutableName(absolute);
    if (!name) return std::unexpected(name.error());
    exe = absolute / "Contents/MacOS" / *name;
  }
  // The daemon sees a caller's executable with its links resolved: record it so.
  const std::filesystem::path resolved = std::filesystem::canonical(exe, ec);
  // When the links cannot be resolved, the absolute path stays.
  if (!ec) exe = resolved;
#ifdef __APPLE__
  const std::string hash = macsock::FileCDHash(identity, absolute);
#else
  // Here the code hash is that of the executable itself; a bundle folder has none.
  const std::string hash = macsock::FileCDHash(identity, exe);
#endif
  if (hash.empty()) return base::Fail("the app has no valid signature");
  return macsock::Allowed{exe.string(), hash};
}

std::string AppJSON(const macsock::Allowed& allowed) {
  return json::Dump(macsock::ToJSON(allowed));
}

base::Result<void> CopyFile(const std::filesystem::path& source,
                            const std::filesystem::path& destination, mode_t mode) {
  sys::Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.Valid()) return std::unexpected(base::Errno("open " + source.string()));
  std::error_code ec;
  std::filesystem::create_directories(destination.parent_path(), ec);
  if (ec) return base::Fail("mkdir " + destination.parent_path().string() + ": " + ec.message());
  // The copy is made in the destination's own directory so that the rename can replace the old
  // file in one step. A leftover ".new" is unlinked first, or O_EXCL would refuse to create the
  // file.
  const std::string tmp = destination.string() + ".new";
  ::unlink(tmp.c_str());
  sys::Fd out(
      ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  if (!out.Valid()) return std::unexpected(base::Errno("create " + tmp));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(in.Get(), buf, sizeof(buf));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(base::Errno("read " + source.string()));
    if (n == 0) break;
    // write may take fewer bytes than asked: of 65536 read, a first write of 40000 leaves 25536
    // for the next turn.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out.Get(), buf + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return std::unexpected(base::Errno("write " + tmp));
      done += w;
    }
  }
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (::fsync(out.Get()) != 0) return std::unexpected(base::Errno("sync " + tmp));
  out.Reset();
  // The mode is set after the owner because chown may clear mode bits, and explicitly because the
  // umask narrows what open was given: 0755 under umask 077 creates 0700.
  OwnRoot(tmp);
  ::chmod(tmp.c_str(), mode);
  if (::rename(tmp.c_str(), destination.c_str()) != 0) {
    return std::unexpected(base::Errno("rename " + tmp));
  }
  return {};
}

base::Result<void> StartService(const InstallEnv& env) {
  if (auto r = env.services.Start(); !r) return r;
  // A started job may not be listening yet. The first attempt is immediate, and 50 pauses of 200
  // ms allow about 10 seconds in all.
  for (int i = 0; i < 50; ++i) {
    if (sys::Conn::Dial(env.paths.Socket().string())) return {};
    env.sleep(200ms);
  }
  return base::Fail("the helper did not start");
}

base::Result<void> Install(const std::string& app, const InstallEnv& env) {
  if (!env.is_root()) return base::Fail("must run as root");
  auto allowed = AllowedOf(app, env.bundles, env.identity);
  if (!allowed) return std::unexpected(allowed.error());
  if (!StartsWith(allowed->exe, env.paths.Applications().string())) {
    return base::Fail("the app must be in /Applications");
  }
  // The first step that changes the system; a refused app has returned by now.
  if (auto r = env.groups.Ensure(); !r) return r;
  auto self = env.self();
  if (!self) return base::Fail("cannot find executable path");
  if (auto r = CopyFile(*self, env.paths.InstalledBinary(), 0755); !r) return r;

  const auto support = env.paths.SupportDir();
  std::error_code ec;
  std::filesystem::create_directories(support, ec);
  if (ec) return base::Fail("mkdir " + support.string() + ": " + ec.message());
  ::chmod(support.c_str(), 0755);
  OwnRoot(support);
  // Must be in place before the service starts, since DaemonVerb reads it and exits with 1 when it
  // cannot.
  if (auto r = sys::WriteFile(env.paths.AppJSON(), AppJSON(*allowed), 0644); !r) return r;
  if (auto r = env.services.WriteJob(); !r) return r;
  return StartService(env);
}

base::Result<void> Uninstall(const InstallEnv& env) {
  if (!env.is_root()) return base::Fail("must run as root");
  // Stopped before the purge, so that a running daemon does not put rules or routes back after it.
  // The steps from here on are best effort: something already gone does not keep the rest from
  // being removed.
  env.services.Stop();
  env.purge();
  env.services.RemoveJob();
  std::error_code ec;
  std::filesystem::remove(env.paths.InstalledBinary(), ec);
  std::filesystem::remove_all(env.paths.SupportDir(), ec);  // app.json and every vault
  env.groups.Delete();
  return {};
}

}  // namespace cmd
