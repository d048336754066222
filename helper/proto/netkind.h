// Per-network server-kind memory: whether a network uses normal or stealth servers.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/time.h"
#include "json/json.h"

namespace proto {

struct NetKind {
  std::string network;         // network key, at most 64 bytes
  std::string kind;            // "normal" or "stealth"
  base::Time since;            // when kind last changed, or the entry was made
  base::Time used;             // when the entry was last written
  std::int64_t backoff = 0;    // failed moves back since the last good one, 0 to 100
  base::Time next_normal_try;  // no automatic move back before this
  base::Time pinned_until;
  bool pinned = false;  // pinned without end; only the application sets it
  base::Time moved_at;  // when the network last moved back to normal

  // Pinned entries outlive pruning and are never moved back automatically.
  [[nodiscard]] bool PinnedAt(const base::Time& t) const;
  // Changes the kind; since moves only when the kind really changes.
  void Set(std::string_view new_kind, const base::Time& now);

  bool operator==(const NetKind&) const = default;
};

// Unpinned entries first, each group oldest use first. After every operation
// below: no unpinned entry last used 30 days ago or earlier, at most 50 entries,
// one entry per network once With has touched it. Operations return new lists.
using Kinds = std::vector<NetKind>;

inline constexpr std::chrono::seconds kKindsMaxAge = std::chrono::days{30};
inline constexpr std::size_t kKindsMaxEntries = 50;
inline constexpr std::int64_t kMaxBackoff = 100;

// Waits before the next automatic move back after 1, 2, 3, 4... failed ones; the
// last repeats.
inline constexpr std::array<std::chrono::seconds, 4> kBackoffTable = {
    std::chrono::days{1}, std::chrono::days{3}, std::chrono::days{7}, std::chrono::days{30}};

// At most 50 entries, known kinds, network keys of at most 64 bytes, backoff 0 to 100.
bool ValidKinds(const Kinds& k);

Kinds Pruned(const Kinds& k, const base::Time& now);

// A copy of the network's entry in the pruned list.
std::optional<NetKind> Get(const Kinds& k, std::string_view network, const base::Time& now);

// The kind the network uses; without an entry "stealth" while now is before
// stealth_until (zero: never), else "normal".
std::string Kind(const Kinds& k, std::string_view network, const base::Time& now,
                 const base::Time& stealth_until);

// Whether an automatic move back from stealth to normal may be tried now.
bool MayMoveBack(const Kinds& k, std::string_view network, const base::Time& now,
                 const base::Time& stealth_until);

// Whether the network's entry is normal and pinned at now: such a network is not
// sent to a fallback stealth location.
bool PinnedNormal(const Kinds& k, std::string_view network, const base::Time& now);

// A named transition of one entry.
using KindChange = std::function<void(NetKind&)>;

// The tunnel runs on the kind.
KindChange Running(std::string kind, base::Time t);
// The network moved back to normal: back-off cleared.
KindChange MovedBack(base::Time t);
// A move back failed: the next waits by the back-off table. The kind stays.
KindChange BackFailed(base::Time t);
// The network went to stealth; within 30 minutes of a move back it stays there a week.
KindChange ToStealth(base::Time t);

// The list with the network's entry (or a new one of default_kind) changed and
// marked used at now, moved to the end of its group.
Kinds With(const Kinds& k, std::string_view network, std::string_view default_kind,
           const KindChange& change, const base::Time& now);

// One traffic reading: total bytes sent and received by the session so far.
struct Sample {
  base::Time at;
  std::int64_t bytes = 0;

  bool operator==(const Sample&) const = default;
};

// Whether a tunnel stable since `since` moved under 50 KiB in each of the last two
// minutes; samples ordered by time.
bool Idle(const std::vector<Sample>& samples, const base::Time& since, const base::Time& now);

json::Value ToJSON(const NetKind& k);
base::Result<void> FromJSON(const json::Value& v, NetKind& k);

}  // namespace proto
