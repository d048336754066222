// Network namespaces for tests that need the kernel: built with ip, always removed again.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sys/conn.h"

namespace testnet {

inline constexpr char kIp[] = "/usr/sbin/ip";

// Runs ip with `args`; a failure is reported as a test failure and gives false.
bool Ip(std::vector<std::string> args);
// The same for clean-up that may find nothing to remove: failures are ignored.
void IpQuietly(std::vector<std::string> args);
// What ip prints; empty (and a test failure) when it fails.
std::string IpOutput(std::vector<std::string> args);

// A network namespace of the test's own. Its name should hold the process id, so that tests
// running at the same time never meet; a leftover of that name is removed first.
class Netns {
 public:
  explicit Netns(std::string name);
  ~Netns();
  Netns(const Netns&) = delete;
  Netns& operator=(const Netns&) = delete;

  [[nodiscard]] bool Ok() const { return ok_; }
  [[nodiscard]] const std::string& Name() const { return name_; }

  // Moves the calling thread into the namespace; threads it starts later start inside, and
  // every socket it opens belongs there. Leave returns it to where it was.
  bool Enter();
  void Leave();

 private:
  std::string name_;
  bool ok_ = false;
  sys::Fd home_;  // the thread's namespace before Enter
};

// Runs `f` on a thread of its own inside network namespace `ns`, so that the caller stays where
// it is; threads and processes `f` starts stay there.
void InNamespace(const std::string& ns, const std::function<void()>& f);

// A TCP listener on `port` of every address of namespace `ns`; invalid on failure.
sys::Fd ListenIn(const std::string& ns, int port);

// Accepts one connection within `ms` milliseconds and gives the peer's IPv4 address as text;
// empty when none came.
std::string AcceptFrom(const sys::Fd& listener, int ms);

}  // namespace testnet
