// The real system behind the verbs: this machine's service manager, groups, bundles,
// identity, packet filter, routes and signals.
#pragma once

#include "cmd/verbs.h"

namespace cmd {

Actions SystemActions();

}  // namespace cmd
