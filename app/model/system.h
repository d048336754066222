// The model's environment on this machine: the daemon's vault and tunnel, the service over the host
// chain.
#pragma once

#include "model/app_model.h"

namespace model {

// The shared defaults, the daemon's vault and set-up, the daemon-backed tunnel, the
// service client over the host chain and the HTTPS transport, the Linux path monitor,
// the wall clock, real timers and the running build. Read on the UI thread after the
// application object exists.
AppModel::Environment systemEnvironment();

}  // namespace model
