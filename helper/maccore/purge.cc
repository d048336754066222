/*
 * Clears the packet-filter rules, then leftovers and DNS entries through one shared FileStore, and
 * finally the marked routes.
 */
#include "maccore/purge.h"

#include "maccore/dns.h"
#include "maccore/file_store.h"
#include "maccore/packet_filter.h"
#include "maccore/routes.h"

namespace maccore {

void Purge(sys::Runner& runner, const sys::Paths& paths, sys::RouteTable& routes) {
  NewPacketFilter(runner)->Purge();
  FileStore store(paths.DynamicStore());
  store.RemoveLeftover();
  PurgeDNS(store);
  PurgeRoutes(routes);
}

}  // namespace maccore
