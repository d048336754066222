#include "proto/netkind.h"

#include "proto/step.h"

namespace proto {

using ipc::json::Omit;

bool ValidKinds(const Kinds& k) {
  if (k.size() > 50) return false;
  for (const auto& e : k) {
    if (!ValidKind(e.kind) || e.network.size() > 64 || e.backoff < 0 || e.backoff > 100) {
      return false;
    }
  }
  return true;
}

ipc::json::Value ToJSON(const NetKind& k) {
  return ipc::json::Writer{}
      .Text("network", k.network)
      .Text("kind", k.kind)
      .Time("since", k.since)
      .Time("used", k.used)
      .Int("backoff", k.backoff, Omit::kEmpty)
      .Time("nextNormalTry", k.next_normal_try, Omit::kEmpty)
      .Time("pinnedUntil", k.pinned_until, Omit::kEmpty)
      .Bool("pinned", k.pinned, Omit::kEmpty)
      .Time("movedAt", k.moved_at, Omit::kEmpty)
      .Take();
}

base::Result<void> FromJSON(const ipc::json::Value& v, NetKind& k) {
  if (auto ok = ipc::json::NeedObject(v); !ok) return ok;
  return ipc::json::Reader(v)
      .Text("network", k.network)
      .Text("kind", k.kind)
      .Time("since", k.since)
      .Time("used", k.used)
      .Int("backoff", k.backoff)
      .Time("nextNormalTry", k.next_normal_try)
      .Time("pinnedUntil", k.pinned_until)
      .Bool("pinned", k.pinned)
      .Time("movedAt", k.moved_at)
      .Finish();
}

}  // namespace proto
