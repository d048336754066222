/*
 * Builds a caller's identity in two steps: PeerOf takes user, pid and process handle from the
 * socket, then Sign adds the running code's path, hash and flags for Trusted to judge. Without a
 * successful Sign the status stays 0, which Trusted refuses.
 */
#include "macsock/peer.h"

#include <utility>

namespace macsock {
namespace {

// Longer hashes than this are not code hashes the platform makes.
constexpr std::size_t kMaxHash = 64;

}  // namespace

void Peer::Sign(Identity& identity) {
  auto code = identity.RunningCode(pid, process);
  // Every check comes before the first assignment, so a failed lookup changes no field.
  if (!code || code->hash.empty() || code->hash.size() > kMaxHash || code->path.empty()) return;
  status = code->status;
  cdhash = Hex(code->hash);
  path = std::move(code->path);
}

bool Peer::Trusted(bool development) const {
  if ((status & kFlagValid) == 0 || (status & kFlagHardened) == 0) return false;
  return development || (status & kFlagGetTaskAllow) == 0;
}

base::Result<Peer> PeerOf(const sys::Conn& conn, Identity& identity) {
  auto creds = identity.PeerCredentials(conn.Native());
  if (!creds) return std::unexpected(creds.error());
  if (creds->euid != creds->uid) return base::Fail("macsock: peer");
  Peer peer;
  peer.uid = creds->uid;
  peer.pid = creds->pid;
  peer.process = std::move(creds->process);
  return peer;
}

std::string FileCDHash(Identity& identity, const std::filesystem::path& path) {
  auto hash = identity.FileHash(path);
  if (!hash || hash->empty() || hash->size() > kMaxHash) return {};
  return Hex(*hash);
}

bool Alive(Identity& identity, std::uint32_t pid, const std::string& uid, const std::string& exe) {
  auto entry = identity.Process(pid);
  if (!entry || entry->pid != pid) return false;
  // Compared as text: "0501" does not match user 501.
  if (std::to_string(entry->euid) != uid) return false;
  // An empty path never matches, even when `exe` is empty too.
  return !entry->path.empty() && entry->path == exe;
}

}  // namespace macsock
