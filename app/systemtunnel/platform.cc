#include "systemtunnel/platform.h"

namespace systemtunnel {

QCoro::Task<bool> VpnConfiguration::loadFromPreferences() {
  co_return (co_await reload()).has_value();
}

QCoro::Task<bool> VpnConfiguration::saveToPreferences() { co_return (co_await save()).has_value(); }

}  // namespace systemtunnel
