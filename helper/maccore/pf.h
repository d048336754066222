// The macOS packet filter: our anchor's rule text and its owner, which drives pfctl.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "maccore/packet_filter.h"
#include "sys/runner.h"

namespace maccore {

// One of the anchors below "com.apple" that the system's own configuration evaluates, so
// the system's pf configuration is never edited.
inline constexpr char kAnchor[] = "com.apple/250.TolvoVPN";
inline constexpr char kPfctl[] = "/sbin/pfctl";

// The anchor's rule text for a state; empty when no rules are wanted. pf applies the first
// "quick" rule that matches, so the order of the lines is the policy.
std::string Rules(const Filters& f);

// The digits of the first "Token : <digits>" in pfctl's output; empty when there is none.
std::string TokenOf(std::string_view output);

// Enables pf with a reference token (so our enable can be withdrawn without disturbing
// anyone else's), keeps the anchor in step with the wanted rules, and releases both when
// no rules are wanted.
class Pf final : public PacketFilter {
 public:
  explicit Pf(sys::Runner& runner) : runner_(runner) {}

  base::Result<void> Set(const Filters& f) override;
  void Purge() override;

 private:
  // Combined standard output and error; fails when pfctl could not run or exited non-zero.
  base::Result<std::string> Pfctl(std::string input, std::vector<std::string> args);
  void Flush();

  sys::Runner& runner_;
  std::mutex mu_;      // serialises every change; pfctl runs under it
  std::string token_;  // the enable token this process holds, empty when none
  std::string now_;    // the text the anchor holds now, empty when flushed
};

}  // namespace maccore
