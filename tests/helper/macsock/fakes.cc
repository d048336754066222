/*
 * Lets one test process pose as clients of different users. ConnectAs binds the client socket to
 * an abstract name that spells out the user ids, and FakeIdentity reads them back from the peer
 * name on the server's side. Code, hashes and process entries come from maps the test fills, under
 * a mutex because server threads may read them meanwhile. RecordingHandler stores each call and
 * can hold one user's calls until resumed, and Serving ties the server's thread to a scope.
 * Exchange and ReadToEnd then collect what the client gets back.
 */
#include "fakes.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "tolvo_build.h"

namespace macsock::testing {
namespace {

// Must hold no space and stay under 32 characters, because PeerCredentials reads it back with
// %31s.
constexpr char kNamePrefix[] = "tolvo-macsock-test";

// Keeps the names of one process apart, since binding an abstract name already in use fails; the
// pid separates processes.
std::atomic<int> next_client{0};

}  // namespace

TempRoot::TempRoot() {
  std::string pattern = "/tmp/tolvo-macsock-" + std::to_string(::getpid()) + "-XXXXXX";
  // Fills in the X's in place, so the pattern is the real path only after this call.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempRoot::~TempRoot() {
  std::error_code ec;
  // The overload with an error code does not throw on a failed removal, which matters in a
  // destructor.
  std::filesystem::remove_all(path_, ec);
}

base::Result<Credentials> FakeIdentity::PeerCredentials(int socket) {
  sockaddr_un addr{};
  socklen_t len = sizeof(addr);
  if (::getpeername(socket, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    return base::Fail("getpeername failed");
  }
  // Abstract name: a zero byte, then "tolvo-macsock-test <uid> <euid> <pid>-<n>".
  const std::size_t name_len = len - offsetof(sockaddr_un, sun_path);
  // An unbound peer has no name bytes, so name_len is 0. For "tolvo-macsock-test 501 0 4242-0" it
  // is 32: the zero byte and 31 characters.
  if (name_len < 2 || addr.sun_path[0] != '\0') return base::Fail("no credentials");
  // Takes the length from the kernel, since an abstract name has no terminator.
  const std::string name(addr.sun_path + 1, name_len - 1);
  unsigned uid = 0, euid = 0;
  char prefix[32] = {};
  if (std::sscanf(name.c_str(), "%31s %u %u", prefix, &uid, &euid) != 3 ||
      std::strcmp(prefix, kNamePrefix) != 0) {
    return base::Fail("no credentials");
  }
  ucred cred{};
  len = sizeof(cred);
  if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) {
    return base::Fail("no credentials");
  }
  // The user ids are the posed ones, but the pid is the real one from the kernel, so clients of
  // one test process share it.
  return Credentials{uid, static_cast<std::uint32_t>(cred.pid), euid, nullptr};
}

base::Result<Code> FakeIdentity::RunningCode(std::uint32_t pid, const ProcessHandle&) {
  std::lock_guard lock(mu_);
  // An entry for this pid wins over the code set for all processes.
  if (auto it = codes_.find(pid); it != codes_.end()) return it->second;
  return code_;
}

base::Result<std::string> FakeIdentity::FileHash(const std::filesystem::path& path) {
  std::lock_guard lock(mu_);
  // Counts failed lookups too.
  ++file_hash_calls_;
  if (auto it = hashes_.find(path); it != hashes_.end()) return it->second;
  return base::Fail("no such file");
}

base::Result<ProcessEntry> FakeIdentity::Process(std::uint32_t pid) {
  std::lock_guard lock(mu_);
  if (auto it = processes_.find(pid); it != processes_.end()) return it->second;
  return base::Fail("no such process");
}

void FakeIdentity::SetCode(base::Result<Code> code) {
  std::lock_guard lock(mu_);
  code_ = std::move(code);
}

void FakeIdentity::SetCodeOf(std::uint32_t pid, base::Result<Code> code) {
  std::lock_guard lock(mu_);
  codes_.insert_or_assign(pid, std::move(code));
}

void FakeIdentity::SetFileHash(const std::filesystem::path& path, base::Result<std::string> hash) {
  std::lock_guard lock(mu_);
  hashes_.insert_or_assign(path, std::move(hash));
}

void FakeIdentity::SetProcess(std::uint32_t pid, base::Result<ProcessEntry> entry) {
  std::lock_guard lock(mu_);
  processes_.insert_or_assign(pid, std::move(entry));
}

int FakeIdentity::FileHashCalls() const {
  std::lock_guard lock(mu_);
  return file_hash_calls_;
}

ipc::State RecordingHandler::Handle(const Caller& caller, const ipc::Request& request) {
  {
    std::unique_lock lock(mu_);
    // Recorded before any pause, so a held call already shows in Calls.
    calls_.push_back({caller, request});
    if (paused_ == caller.uid) {
      ++waiting_;
      // Wakes Paused, which waits on the same condition for the number of held calls.
      changed_.notify_all();
      changed_.wait(lock, [&] { return paused_ != caller.uid; });
      --waiting_;
    }
  }
  // Sleeps without the lock, so delayed calls can overlap.
  if (delay.count() > 0) std::this_thread::sleep_for(delay);
  ipc::State reply;
  reply.v = 1;
  reply.build = tolvo::kHelperBuild;
  reply.status = "disconnected";
  return reply;
}

std::vector<RecordingHandler::Call> RecordingHandler::Calls() const {
  std::lock_guard lock(mu_);
  return calls_;
}

void RecordingHandler::Pause(std::uint32_t uid) {
  std::lock_guard lock(mu_);
  paused_ = uid;
}

void RecordingHandler::Resume() {
  std::lock_guard lock(mu_);
  paused_.reset();
  changed_.notify_all();
}

bool RecordingHandler::Paused(std::size_t calls, std::chrono::milliseconds wait) const {
  std::unique_lock lock(mu_);
  return changed_.wait_for(lock, wait, [&] { return waiting_ >= calls; });
}

Serving::Serving(Listener& listener, Server& server)
    : listener_(listener), server_(server), thread_([&server] { server.Serve(); }) {}

Serving::~Serving() {
  // Closing comes first because it makes Serve return; join would otherwise wait forever.
  listener_.Close();
  thread_.join();
  if (!server_.WaitIdle(std::chrono::seconds(10))) std::abort();  // a task would outlive us
}

std::function<void(const std::string&)> LogLines::Sink() {
  // The sink keeps a pointer to this object, which must outlive whoever logs through it.
  return [this](const std::string& line) {
    std::lock_guard lock(mu_);
    lines_.push_back(line);
  };
}

std::vector<std::string> LogLines::Lines() const {
  std::lock_guard lock(mu_);
  return lines_;
}

sys::Conn ConnectAs(const std::filesystem::path& socket, std::optional<std::uint32_t> uid,
                    std::optional<std::uint32_t> euid) {
  sys::Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.Valid()) throw std::runtime_error("socket failed");
  // Without a uid the socket stays unbound, and PeerCredentials then finds no credentials.
  if (uid) {
    const std::string name = std::string(kNamePrefix) + " " + std::to_string(*uid) + " " +
                             std::to_string(euid.value_or(*uid)) + " " +
                             std::to_string(::getpid()) + "-" + std::to_string(next_client++);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    // Counts exactly the bytes used. The full struct size would make the trailing zeros part of
    // the name.
    const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&addr), len) != 0) {
      throw std::runtime_error("bind failed");
    }
  }
  sockaddr_un to{};
  to.sun_family = AF_UNIX;
  std::memcpy(to.sun_path, socket.c_str(), socket.native().size() + 1);
  if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&to), sizeof(to)) != 0) {
    throw std::runtime_error("connect failed");
  }
  return sys::Conn(std::move(fd));
}

Received ReadToEnd(sys::Conn& conn, std::chrono::milliseconds wait) {
  Received got;
  conn.SetTimeout(wait);
  char buf[4096];
  for (;;) {
    auto n = conn.Read(buf);
    // Bytes received before the error or the deadline stay in the result.
    if (!n) {
      // A reset is a close too; only the deadline means the server kept it open.
      got.closed = n.error().text != "i/o timeout";
      return got;
    }
    if (*n == 0) {
      got.closed = true;
      return got;
    }
    got.bytes.append(buf, *n);
  }
}

Received Exchange(sys::Conn& conn, const std::string& line, std::chrono::milliseconds wait) {
  conn.SetTimeout(wait);
  // The server may close before the line is out (a caller it turns away); what the
  // client then reads is the same end of the connection.
  (void)conn.WriteAll(line);
  return ReadToEnd(conn, wait);
}

}  // namespace macsock::testing
