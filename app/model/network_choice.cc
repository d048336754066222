// Forgetting every remembered network at once (a pin of one is in auto_moves.cc).
#include "model/app_model.h"

namespace model {

void AppModel::forgetNetworks() {
  shared::AutoMemory::forget(d_);
  reloadAuto();
}

}  // namespace model
