// Protocol steps and the protocol memory: which step last worked per network and kind.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "ipc/json.h"
#include "ipc/time.h"

namespace proto {

inline constexpr char kWireGuard[] = "wireguard";
inline constexpr char kVless[] = "vless-reality";
inline constexpr char kRaw[] = "raw";
inline constexpr char kXhttp[] = "xhttp";

struct Step {
  std::string protocol;
  std::string transport;  // empty for WireGuard

  bool operator==(const Step&) const = default;
};

// One of the four forms a step may take (VLESS without a transport means raw).
bool ValidStep(const Step& s);

struct Remembered {
  std::string network;  // network key, at most 64 bytes
  std::string kind;     // "normal" or "stealth"
  Step step;
  ipc::Time at;

  bool operator==(const Remembered&) const = default;
};

using Memory = std::vector<Remembered>;

// The shape check of the application's copy: at most 50 entries, known kinds and
// step forms, network keys of at most 64 bytes. Does not look at times.
bool ValidMemory(const Memory& m);

bool ValidKind(const std::string& kind);

ipc::json::Value ToJSON(const Step& s);
base::Result<void> FromJSON(const ipc::json::Value& v, Step& s);
ipc::json::Value ToJSON(const Remembered& r);
base::Result<void> FromJSON(const ipc::json::Value& v, Remembered& r);

}  // namespace proto
