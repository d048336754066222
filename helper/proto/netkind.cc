/*
 * Keeps a list that tells, for a network, which server kind it uses, and decides when a network on
 * stealth may go back to normal. Lookups work on a freshly pruned copy, so an expired entry counts
 * as no entry. Writes go through With, which prunes, applies one KindChange to the network's entry
 * and prunes again. The changes set the times and pins that MayMoveBack and PinnedNormal read
 * later. Idle is separate: it looks only at traffic samples.
 */
#include "proto/netkind.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "proto/step.h"

namespace proto {
namespace {

using json::Omit;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// A move back that fails this soon pins the network to stealth for a week.
constexpr minutes kQuickFailure{30};
constexpr std::chrono::days kQuickFailurePin{7};
// An automatic move back waits this long after the last one.
constexpr hours kMoveBackPause{24};

// Longer than the two minutes Idle measures, so the tunnel was already stable when the first of
// them began.
constexpr seconds kIdleStable{180};
// 51,200 bytes for one window. Quiet compares strictly, so a minute that moved exactly this much
// is busy.
constexpr std::int64_t kIdleBytesPerMinute = 50 * 1024;

const NetKind* Find(const Kinds& k, std::string_view network) {
  auto it =
      std::find_if(k.begin(), k.end(), [&](const NetKind& e) { return e.network == network; });
  // Points into the caller's list, so the entry has to be copied before that list changes or goes
  // away. Get and With both do so.
  return it == k.end() ? nullptr : &*it;
}

// The latest sample taken at or before t, scanning from the newest.
const Sample* LatestAtOrBefore(const std::vector<Sample>& samples, const base::Time& t) {
  // Relies on samples being ordered by time: the first hit from the back is then the latest one.
  for (auto it = samples.rbegin(); it != samples.rend(); ++it) {
    if (it->at <= t) return &*it;
  }
  return nullptr;
}

// Bytes moved between two readings; a difference that does not fit counts as busy.
bool Quiet(const Sample& from, const Sample& to) {
  std::int64_t moved = 0;
  if (__builtin_sub_overflow(to.bytes, from.bytes, &moved)) return false;
  return moved < kIdleBytesPerMinute;
}

}  // namespace

// The end of a timed pin is exclusive: at pinned_until itself it no longer holds.
bool NetKind::PinnedAt(const base::Time& t) const { return pinned || t < pinned_until; }

void NetKind::Set(std::string_view new_kind, const base::Time& now) {
  if (kind == new_kind) return;
  kind = new_kind;
  since = now;
}

// Checks shape only. Times, duplicate networks and an empty network key are not looked at.
bool ValidKinds(const Kinds& k) {
  if (k.size() > kKindsMaxEntries) return false;
  for (const auto& e : k) {
    if (!ValidKind(e.kind) || e.network.size() > 64 || e.backoff < 0 || e.backoff > kMaxBackoff) {
      return false;
    }
  }
  return true;
}

// An entry last used exactly 30 days ago is dropped, while one with a use time in the future has a
// negative age and stays.
Kinds Pruned(const Kinds& k, const base::Time& now) {
  Kinds out;
  std::copy_if(k.begin(), k.end(), std::back_inserter(out),
               [&](const NetKind& e) { return e.PinnedAt(now) || now.Sub(e.used) < kKindsMaxAge; });
  // The stable sort keeps ties in list order, so an entry that With has just appended stays behind
  // others of its group with the same use time.
  std::stable_sort(out.begin(), out.end(), [&](const NetKind& a, const NetKind& b) {
    const bool pa = a.PinnedAt(now);
    const bool pb = b.PinnedAt(now);
    if (pa != pb) return pb;  // unpinned first
    return a.used < b.used;
  });
  // The surplus is cut from the front, which is why unpinned entries sort first. With 53 entries
  // of which 2 are unpinned, both of those go and then the pinned one with the oldest use.
  if (out.size() > kKindsMaxEntries) {
    out.erase(out.begin(), out.end() - static_cast<std::ptrdiff_t>(kKindsMaxEntries));
  }
  return out;
}

std::optional<NetKind> Get(const Kinds& k, std::string_view network, const base::Time& now) {
  const Kinds pruned = Pruned(k, now);
  if (const NetKind* e = Find(pruned, network)) return *e;
  return std::nullopt;
}

std::string Kind(const Kinds& k, std::string_view network, const base::Time& now,
                 const base::Time& stealth_until) {
  // An entry decides alone, whichever kind it holds; stealth_until matters only for a network
  // without one.
  if (auto e = Get(k, network, now)) return e->kind;
  if (!stealth_until.IsZero() && now < stealth_until) return kStealth;
  return kNormal;
}

bool MayMoveBack(const Kinds& k, std::string_view network, const base::Time& now,
                 const base::Time& stealth_until) {
  if (Kind(k, network, now, stealth_until) != kStealth) return false;
  const auto e = Get(k, network, now);
  // Stealth without an entry can only come from stealth_until, so there is no pin or earlier
  // attempt to wait for.
  if (!e) return true;
  if (e->PinnedAt(now)) return false;
  if (now < e->next_normal_try) return false;
  // Applies on top of next_normal_try. A network moved back at 10:00 that went to stealth at 11:00
  // is not pinned, but may be tried again only from 10:00 the next day.
  if (!e->moved_at.IsZero()) return now.Sub(e->moved_at) >= kMoveBackPause;
  return true;
}

bool PinnedNormal(const Kinds& k, std::string_view network, const base::Time& now) {
  const auto e = Get(k, network, now);
  return e && e->kind == kNormal && e->PinnedAt(now);
}

// The closure owns its kind and time, because it runs later, when With calls it.
KindChange Running(std::string kind, base::Time t) {
  return [kind = std::move(kind), t](NetKind& e) { e.Set(kind, t); };
}

KindChange MovedBack(base::Time t) {
  return [t](NetKind& e) {
    e.Set(kNormal, t);
    e.backoff = 0;
    e.next_normal_try = base::Time{};
    // Set even if the kind was normal already. It starts both the 24-hour pause in MayMoveBack and
    // the 30-minute window in ToStealth.
    e.moved_at = t;
  };
}

KindChange BackFailed(base::Time t) {
  return [t](NetKind& e) {
    const auto last = static_cast<std::int64_t>(kBackoffTable.size()) - 1;
    // Uses the count from before this failure: 0 waits 1 day, 1 waits 3 days, 3 or more waits 30.
    // The clamp also keeps a negative count from turning into a huge index in the cast.
    const auto index = static_cast<std::size_t>(std::clamp<std::int64_t>(e.backoff, 0, last));
    e.next_normal_try = t.Add(kBackoffTable[index]);
    // Capped so that the list stays within what the start and update checks accept.
    e.backoff = e.backoff >= kMaxBackoff ? kMaxBackoff : e.backoff + 1;
  };
}

KindChange ToStealth(base::Time t) {
  return [t](NetKind& e) {
    // An entry pinned without end keeps its kind, even when that is normal.
    if (e.pinned) return;
    // Has to be tested before Set below, which overwrites the kind. Moved back at 10:00 and
    // failing at 10:20 pins the network for 7 days from 10:20; failing at 10:30 does not.
    if (e.kind == kNormal && !e.moved_at.IsZero() && t.Sub(e.moved_at) < kQuickFailure) {
      // The later end wins, so a new pin never shortens a longer one.
      e.pinned_until = std::max(e.pinned_until, t.Add(kQuickFailurePin));
    }
    e.Set(kStealth, t);
  };
}

Kinds With(const Kinds& k, std::string_view network, std::string_view default_kind,
           const KindChange& change, const base::Time& now) {
  Kinds out = Pruned(k, now);
  NetKind entry{.network = std::string(network), .kind = std::string(default_kind), .since = now};
  // Copied out, since e points into the list that erase_if changes below.
  if (const NetKind* e = Find(out, network)) entry = *e;
  change(entry);
  entry.used = now;
  // Removes every entry of the network, duplicates included, so the one appended next is its only
  // one.
  std::erase_if(out, [&](const NetKind& e) { return e.network == network; });
  out.push_back(std::move(entry));
  return Pruned(out, now);
}

bool Idle(const std::vector<Sample>& samples, const base::Time& since, const base::Time& now) {
  if (since.IsZero() || now.Sub(since) < kIdleStable) return false;
  const Sample* s2 = LatestAtOrBefore(samples, now.Add(-minutes{2}));
  const Sample* s1 = LatestAtOrBefore(samples, now.Add(-minutes{1}));
  const Sample* s0 = LatestAtOrBefore(samples, now);
  // A reading from before since does not belong to the stable period. Checking the oldest is
  // enough, as the other two are no older.
  if (s2 == nullptr || s1 == nullptr || s0 == nullptr || s2->at < since) return false;
  // Both minutes must be quiet on their own. Readings of 100,000, 140,000 and 200,000 bytes give
  // 40,000 and 60,000, so the tunnel is not idle.
  return Quiet(*s2, *s1) && Quiet(*s1, *s0);
}

json::Value ToJSON(const NetKind& k) {
  return json::Writer{}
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

base::Result<void> FromJSON(const json::Value& v, NetKind& k) {
  if (auto ok = json::NeedObject(v); !ok) return ok;
  return json::Reader(v)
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
