// Per-network server-kind memory: whether a network uses normal or stealth servers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"
#include "ipc/json.h"
#include "ipc/time.h"

namespace proto {

struct NetKind {
  std::string network;  // network key, at most 64 bytes
  std::string kind;     // "normal" or "stealth"
  ipc::Time since;
  ipc::Time used;
  std::int64_t backoff = 0;  // 0 to 100
  ipc::Time next_normal_try;
  ipc::Time pinned_until;
  bool pinned = false;
  ipc::Time moved_at;

  bool operator==(const NetKind&) const = default;
};

using Kinds = std::vector<NetKind>;

// At most 50 entries, known kinds, network keys of at most 64 bytes, backoff 0 to 100.
bool ValidKinds(const Kinds& k);

ipc::json::Value ToJSON(const NetKind& k);
base::Result<void> FromJSON(const ipc::json::Value& v, NetKind& k);

}  // namespace proto
