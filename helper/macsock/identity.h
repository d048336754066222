// The system's facts about a caller and about code files, behind one seam.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "base/error.h"
#include "sys/conn.h"

namespace macsock {

// Status flags of running code, with the values the app's platform gives them.
inline constexpr std::uint32_t kFlagValid = 0x1;
inline constexpr std::uint32_t kFlagGetTaskAllow = 0x4;  // debuggable build
inline constexpr std::uint32_t kFlagHardened = 0x10000;

// Pins a process so that its pid cannot name another process while it is held
// (a pidfd here); may be empty where the kernel offers none.
using ProcessHandle = std::shared_ptr<const sys::Fd>;

// What the socket says of the process at the other end.
struct Credentials {
  std::uint32_t uid = 0;   // from the socket's peer credentials
  std::uint32_t pid = 0;   // the peer's process id
  std::uint32_t euid = 0;  // the process's effective user id as the process table has it now
  ProcessHandle process;
};

// What the system says of a running process's code.
struct Code {
  std::string path;          // executable path
  std::string hash;          // code hash, raw bytes
  std::uint32_t status = 0;  // kFlag... bits
};

// One entry of the process table.
struct ProcessEntry {
  std::uint32_t pid = 0;
  std::uint32_t euid = 0;
  std::string path;  // executable path; empty when not found
};

// Implemented by SystemIdentity for the real programs, and by a fake in tests.
// Every method may be called from several connection tasks at once.
class Identity {
 public:
  virtual ~Identity() = default;

  virtual base::Result<Credentials> PeerCredentials(int socket) = 0;
  // The running code of process `pid`; `process`, when given, is checked to still be it.
  virtual base::Result<Code> RunningCode(std::uint32_t pid, const ProcessHandle& process) = 0;
  // The code hash of the file at `path`, raw bytes.
  virtual base::Result<std::string> FileHash(const std::filesystem::path& path) = 0;
  virtual base::Result<ProcessEntry> Process(std::uint32_t pid) = 0;
};

}  // namespace macsock
