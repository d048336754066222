// Who is calling: the caller's identity and the rules that decide whether it is trusted.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "base/error.h"
#include "base/hex.h"
#include "macsock/identity.h"
#include "sys/conn.h"

namespace macsock {

struct Peer {
  std::uint32_t uid = 0;
  std::uint32_t pid = 0;
  // Empty and 0 until Sign succeeds.
  std::string path;
  std::string cdhash;  // lower-case hex
  std::uint32_t status = 0;
  ProcessHandle process;

  // Fills path, cdhash and status from the running code, all three or none.
  void Sign(Identity& identity);
  // Valid and hardened, and outside development mode not debuggable.
  [[nodiscard]] bool Trusted(bool development) const;
};

// The caller at the other end of `conn`; "macsock: peer" when the process's effective
// user is not the one the socket reports.
base::Result<Peer> PeerOf(const sys::Conn& conn, Identity& identity);

// The code hash of the file at `path` in lower-case hex, or the empty text.
std::string FileCDHash(Identity& identity, const std::filesystem::path& path);

// Whether process `pid` runs under user `uid` (decimal) from the executable `exe`.
bool Alive(Identity& identity, std::uint32_t pid, const std::string& uid, const std::string& exe);

// Code hashes are written in lower-case hex.
using base::Hex;

}  // namespace macsock
