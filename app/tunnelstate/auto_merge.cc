/*
 * Joins two lists of entries through one ordered map keyed by network: the first list fills it,
 * the second may overwrite, and walking the map yields the sorted result.
 */
#include "tunnelstate/auto_merge.h"

#include <map>

namespace tunnelstate {

namespace {

// Code-point order: QString's own operator< compares UTF-16 units, which puts
// characters above U+FFFF before U+E000..U+FFFF.
struct CodePointLess {
  bool operator()(const QString& a, const QString& b) const { return a.toUcs4() < b.toUcs4(); }
};

}  // namespace

QDateTime AutoMerge::latestActivity(const shared::AutoEntry& entry) {
  return entry.since > entry.usedAt ? entry.since : entry.usedAt;
}

QList<shared::AutoEntry> AutoMerge::merge(const QList<shared::AutoEntry>& app,
                                          const QList<shared::AutoEntry>& extension) {
  std::map<QString, shared::AutoEntry, CodePointLess> held;
  for (const auto& entry : app) held.try_emplace(entry.network, entry);
  for (const auto& entry : extension) {
    const auto [it, inserted] = held.try_emplace(entry.network, entry);
    // A failed try_emplace leaves the held entry untouched and returns its position. Held at
    // 10:00, it stays against 10:00 and yields to 10:01; repeats within the second list meet the
    // same test.
    if (!inserted && latestActivity(entry) > latestActivity(it->second)) it->second = entry;
  }
  QList<shared::AutoEntry> merged;
  merged.reserve(static_cast<qsizetype>(held.size()));
  for (auto& [network, entry] : held) merged.append(std::move(entry));
  return merged;
}

}  // namespace tunnelstate
