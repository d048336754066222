/*
 * Picks the packet filter at compile time; in the nftables branch, in_process decides whether a
 * library loader is passed along.
 */
#include "maccore/packet_filter.h"

#include "maccore/nft.h"
#include "maccore/pf.h"

namespace maccore {

std::unique_ptr<PacketFilter> NewPacketFilter(sys::Runner& runner, bool in_process) {
#if defined(__APPLE__)
  (void)in_process;
  return std::make_unique<Pf>(runner);
#else
  return std::make_unique<Nft>(runner, in_process ? std::make_unique<NftLibrary>() : nullptr);
#endif
}

}  // namespace maccore
