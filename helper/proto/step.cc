/*
 * Works out which protocol steps to try for a connection record, and remembers which step last
 * worked for a network and kind. Remember stores a success, RememberedStep looks it up, and Steps
 * takes the result as a hint that reorders its list. Steps are normalised on the way in and out of
 * the memory, so that plain equality finds them. The memory functions return new lists built from
 * a pruned copy, oldest entry first, and the lookups and the size limit rely on that order.
 */
#include "proto/step.h"

#include <algorithm>
#include <iterator>

namespace proto {
namespace {

using json::Omit;

// Exactly 30 days old is no longer young. A time in the future gives a negative age and passes.
bool Young(const Remembered& r, const base::Time& now) { return now.Sub(r.at) < kMemoryMaxAge; }

}  // namespace

Step WireGuardStep() { return {kWireGuard, ""}; }
Step VlessRawStep() { return {kVless, kRaw}; }
Step VlessXhttpStep() { return {kVless, kXhttp}; }

bool ValidStep(const Step& s) {
  if (s.protocol == kWireGuard) return s.transport.empty();
  if (s.protocol == kVless)
    return s.transport.empty() || s.transport == kRaw || s.transport == kXhttp;
  return false;
}

// Without this, a VLESS step with no transport and one with "raw" would compare unequal, and Steps
// would miss a remembered step that the order does offer.
Step Normalized(Step s) {
  if (s.protocol == kVless && s.transport.empty()) s.transport = kRaw;
  return s;
}

StepOrder Steps(std::string_view kind, std::string_view preference, const std::vector<Step>& order,
                const std::optional<Step>& remembered) {
  // The preference names one step for normal servers only; stealth servers have no
  // WireGuard part, and the xhttp step is never pinned.
  if (kind == kNormal && preference == kWireGuard) return {{WireGuardStep()}, true};
  // A pinned answer returns here, so neither the record's order nor the remembered step has a say
  // in it.
  if (kind == kNormal && preference == kVless) return {{VlessRawStep()}, true};

  StepOrder out;
  for (const auto& s : order) out.steps.push_back(Normalized(s));
  // Fallback for a record that brings no order. A kind other than stealth gets the normal pair.
  if (out.steps.empty()) {
    if (kind == kStealth) {
      out.steps = {VlessRawStep(), VlessXhttpStep()};
    } else {
      out.steps = {WireGuardStep(), VlessRawStep()};
    }
  }
  if (remembered) {
    const Step want = Normalized(*remembered);
    auto it = std::find(out.steps.begin(), out.steps.end(), want);
    // Moves the match to the front and shifts those before it back by one, keeping their order:
    // with steps 1, 2, 3 and a match on 3 the result is 3, 1, 2.
    if (it != out.steps.end()) std::rotate(out.steps.begin(), it, std::next(it));
  }
  return out;
}

bool ValidKind(const std::string& kind) { return kind == kNormal || kind == kStealth; }

bool ValidMemory(const Memory& m) {
  if (m.size() > kMemoryMaxEntries) return false;
  for (const auto& e : m) {
    if (!ValidKind(e.kind) || !ValidStep(e.step) || e.network.size() > 64) return false;
  }
  return true;
}

Memory Pruned(const Memory& m, const base::Time& now) {
  Memory out;
  std::copy_if(m.begin(), m.end(), std::back_inserter(out),
               [&](const Remembered& r) { return Young(r, now); });
  // The stable sort leaves entries with equal times in list order, which lets RememberedStep
  // prefer the later of two.
  std::stable_sort(out.begin(), out.end(),
                   [](const Remembered& a, const Remembered& b) { return a.at < b.at; });
  // The oldest are at the front after the sort, so cutting there keeps the newest 50.
  if (out.size() > kMemoryMaxEntries) {
    out.erase(out.begin(), out.end() - static_cast<std::ptrdiff_t>(kMemoryMaxEntries));
  }
  return out;
}

std::optional<Step> RememberedStep(const Memory& m, std::string_view network, std::string_view kind,
                                   const base::Time& now) {
  const Memory pruned = Pruned(m, now);
  // Backwards from the newest, so the first match is the latest success even when the list holds
  // duplicates.
  for (auto it = pruned.rbegin(); it != pruned.rend(); ++it) {
    if (it->network == network && it->kind == kind) return Normalized(it->step);
  }
  return std::nullopt;
}

Memory Forget(const Memory& m, std::string_view network, std::string_view kind,
              const base::Time& now) {
  Memory out = Pruned(m, now);
  std::erase_if(out, [&](const Remembered& r) { return r.network == network && r.kind == kind; });
  return out;
}

Memory Remember(const Memory& m, const Step& step, std::string_view network, std::string_view kind,
                const base::Time& now) {
  // Old entries for the pair go first, duplicates included, so that the one appended below is the
  // only one.
  Memory out = Forget(m, network, kind, now);
  out.push_back({std::string(network), std::string(kind), Normalized(step), now});
  // Pruning again sorts the new entry in and drops the oldest one of 51.
  return Pruned(out, now);
}

json::Value ToJSON(const Step& s) {
  return json::Writer{}
      .Text("protocol", s.protocol)
      .Text("transport", s.transport, Omit::kEmpty)
      .Take();
}

base::Result<void> FromJSON(const json::Value& v, Step& s) {
  if (auto r = json::NeedObject(v); !r) return r;
  return json::Reader(v).Text("protocol", s.protocol).Text("transport", s.transport).Finish();
}

json::Value ToJSON(const Remembered& r) {
  return json::Writer{}
      .Text("network", r.network)
      .Text("kind", r.kind)
      .Record("step", r.step)
      .Time("at", r.at)
      .Take();
}

base::Result<void> FromJSON(const json::Value& v, Remembered& r) {
  if (auto ok = json::NeedObject(v); !ok) return ok;
  return json::Reader(v)
      .Text("network", r.network)
      .Text("kind", r.kind)
      .Record("step", r.step)
      .Time("at", r.at)
      .Finish();
}

}  // namespace proto
