// Protocol steps and the protocol memory: which step last worked per network and kind.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/time.h"
#include "json/json.h"

namespace proto {

// Protocols, and the preference that lets the record's order decide.
inline constexpr char kWireGuard[] = "wireguard";
inline constexpr char kVless[] = "vless-reality";
inline constexpr char kRaw[] = "raw";
inline constexpr char kXhttp[] = "xhttp";
inline constexpr char kAutoProtocol[] = "auto";

// Server kinds of a connection record.
inline constexpr char kNormal[] = "normal";
inline constexpr char kStealth[] = "stealth";

struct Step {
  std::string protocol;
  std::string transport;  // empty for WireGuard

  bool operator==(const Step&) const = default;
};

Step WireGuardStep();
Step VlessRawStep();
Step VlessXhttpStep();

// One of the four forms a step may take (VLESS without a transport means raw).
bool ValidStep(const Step& s);

// VLESS without a transport becomes the VLESS raw step; every other step stays as it is.
Step Normalized(Step s);

// The steps to try for one connection record, in order. A pinned order is the one
// step the user's protocol preference names for a normal server.
struct StepOrder {
  std::vector<Step> steps;
  bool pinned = false;

  bool operator==(const StepOrder&) const = default;
};

// kind: the record's kind; preference: "auto", "wireguard" or "vless-reality";
// order: the record's own order; remembered: the step that last worked on this
// network for this kind, moved to the front when the order offers it (never added).
StepOrder Steps(std::string_view kind, std::string_view preference, const std::vector<Step>& order,
                const std::optional<Step>& remembered);

struct Remembered {
  std::string network;  // network key, at most 64 bytes
  std::string kind;     // "normal" or "stealth"
  Step step;
  base::Time at;  // when the step last worked

  bool operator==(const Remembered&) const = default;
};

// Oldest first. After every operation below: nothing 30 days old or older, at most
// 50 entries, and at most one entry per network and kind once that pair was
// remembered or forgotten (the application's copy may hold duplicates until then).
// The operations never change the list they are given.
using Memory = std::vector<Remembered>;

inline constexpr std::chrono::seconds kMemoryMaxAge = std::chrono::days{30};
inline constexpr std::size_t kMemoryMaxEntries = 50;

// The shape check of the application's copy: at most 50 entries, known kinds and
// step forms, network keys of at most 64 bytes. Does not look at times.
bool ValidMemory(const Memory& m);

bool ValidKind(const std::string& kind);

// Entries younger than 30 days (future ones included), oldest first with ties in
// list order, the newest 50.
Memory Pruned(const Memory& m, const base::Time& now);

// The step that last worked for the network and kind, normalised; the newest entry
// wins, and of two with the same time the later in the list.
std::optional<Step> RememberedStep(const Memory& m, std::string_view network, std::string_view kind,
                                   const base::Time& now);

// The pruned memory without any entry for the network and kind.
Memory Forget(const Memory& m, std::string_view network, std::string_view kind,
              const base::Time& now);

// The pruned memory with the one entry for the network and kind set to the
// normalised step, working at now.
Memory Remember(const Memory& m, const Step& step, std::string_view network, std::string_view kind,
                const base::Time& now);

json::Value ToJSON(const Step& s);
base::Result<void> FromJSON(const json::Value& v, Step& s);
json::Value ToJSON(const Remembered& r);
base::Result<void> FromJSON(const json::Value& v, Remembered& r);

}  // namespace proto
