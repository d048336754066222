/*
 * Refuses every configuration without reading it; RefuseIPv6 can do nothing because no instance
 * ever exists for it to affect.
 */
#include "tolvocore/engine.h"

namespace tolvocore {
namespace {

class Unavailable final : public ProxyEngine {
 public:
  void RefuseIPv6() override {}
  base::Result<std::unique_ptr<ProxyInstance>> Create(const json::Value& /*config*/) override {
    return base::Fail(kNoProxyEngine);
  }
};

}  // namespace

std::shared_ptr<ProxyEngine> SystemProxyEngine() { return std::make_shared<Unavailable>(); }

}  // namespace tolvocore
