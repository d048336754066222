// Removes every mark the daemon leaves on the system, whichever process left it.
#pragma once

#include "sys/paths.h"
#include "sys/route_table.h"
#include "sys/runner.h"

namespace maccore {

// The packet-filter rules, the DNS override entries and every route carrying our mark.
// Best effort: each step runs whatever the others did.
void Purge(sys::Runner& runner, const sys::Paths& paths, sys::RouteTable& routes);

}  // namespace maccore
