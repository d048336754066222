// Each view's states, in the order --list and --all give them. A view adds one line here.
#include "screenshots/registry.h"

namespace screenshots {

void addNoticeStates(Registry& registry);  // notices.cc: banners, inline errors, toasts, alerts

Registry catalogue() {
  Registry registry;
  addNoticeStates(registry);
  return registry;
}

}  // namespace screenshots
