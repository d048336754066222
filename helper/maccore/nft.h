// The packet filter on Linux: the same wanted state enforced by one nftables table of ours.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "maccore/nft_lib.h"
#include "maccore/packet_filter.h"
#include "sys/runner.h"

namespace maccore {

inline constexpr char kNftTable[] = "tolvo";  // family inet, so one table covers IPv4 and IPv6
inline constexpr char kNft[] = "/usr/sbin/nft";

// The nft script that replaces our table with the rules of `f` in one transaction; empty
// when no rules are wanted. Each pf rule becomes the same rule in the input and output
// chains for the directions it covers, in the same order ("lo0" is "lo"), but for the
// accepts that carry the bulk, the tunnel's and the engine's, which come before the others
// (reordering accepts changes nothing of what passes). pf's kept state becomes an input
// rule for established connections: answers come in, while every packet going out is judged
// by the rules, so a connection made before a block sends nothing more. Where no rule needs
// that state, nothing pays for it: the tunnel's packets are never tracked, and without the
// kill switch nothing is. The output chain needs no state and runs ahead of the tracker, at
// raw priority, so that letting the bulk out also exempts it. Forwarded traffic is not
// filtered: the machine is the client, not a router.
std::string NftScript(const Filters& f);

// The script that deletes our table, and does nothing when there is none.
std::string NftReleaseScript();

// What the kernel accepts as an interface name, without quotes or spaces that could
// change the script it is written into.
bool ValidInterfaceName(std::string_view name);

// Loads our table with `nft -f -` (atomic: a failed load leaves the previous rules in
// force) and deletes it when no rules are wanted. With `library`, the same script is loaded
// in this process first, and the nft program only runs when that fails.
class Nft final : public PacketFilter {
 public:
  explicit Nft(sys::Runner& runner, std::unique_ptr<NftLibrary> library = nullptr)
      : runner_(runner), library_(std::move(library)) {}

  base::Result<void> Set(const Filters& f) override;
  void Purge() override;

 private:
  base::Result<void> Load(const std::string& script);

  sys::Runner& runner_;
  const std::unique_ptr<NftLibrary> library_;
  std::mutex mu_;    // serialises every change; nft runs under it
  std::string now_;  // the script in force now, empty when our table is gone
};

}  // namespace maccore
