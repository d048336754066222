#include "maccore/packet_filter.h"

#include "maccore/nft.h"
#include "maccore/pf.h"

namespace maccore {

std::unique_ptr<PacketFilter> NewPacketFilter(sys::Runner& runner) {
#if defined(__APPLE__)
  return std::make_unique<Pf>(runner);
#else
  return std::make_unique<Nft>(runner);
#endif
}

}  // namespace maccore
