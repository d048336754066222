// The join of the application's and the tunnel side's per-network kind memories.
#pragma once

#include <QList>

#include "shared/auto_entry.h"

namespace tunnelstate {

class AutoMerge {
 public:
  AutoMerge() = delete;

  // One entry per network, sorted by network key. The application's first entry for
  // a network is held; a tunnel-side entry replaces the held one only when its latest
  // activity (the later of since and usedAt) is strictly later, so ties keep what is
  // held. Entries are taken whole, never mixed. No age or count limit: the caller prunes.
  static QList<shared::AutoEntry> merge(const QList<shared::AutoEntry>& app,
                                        const QList<shared::AutoEntry>& extension);

  // The later of the entry's since and usedAt.
  static QDateTime latestActivity(const shared::AutoEntry& entry);
};

}  // namespace tunnelstate
