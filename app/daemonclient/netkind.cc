/*
 * Converts the automatic-mode entries of the application to the daemon's JSON records and back,
 * and reads the daemon's notices about a try of a normal server. Outgoing entries pass through the
 * table and the constructor, incoming ones through the decoder and the row conversion. Both
 * directions filter by the same kind rule and bound the backoff, so neither side has to rely on
 * the other's values.
 */
#include "daemonclient/netkind.h"

#include "daemonclient/records.h"
#include "shared/start_rules.h"

namespace daemonclient {

NetKind::NetKind(const shared::AutoEntry& entry)
    : network(entry.network),
      kind(entry.kind),
      since(entry.since),
      used(entry.usedAt),
      nextNormalTry(entry.nextNormalTry),
      movedAt(entry.movedToNormalAt) {
  // Bounded here too: an entry need not have come through the decoder.
  if (const qint64 level = shared::StartRules::backoff(entry.backoff); level != 0) backoff = level;
  // An endless pin travels as a flag, not as a date; the row conversion turns the flag back into
  // the same distant date.
  if (entry.pinnedUntil == shared::distantFuture()) {
    pinned = true;
  } else {
    pinnedUntil = entry.pinnedUntil;
  }
}

QList<NetKind> NetKind::table(const QList<shared::AutoEntry>& entries) {
  // Pointers into the caller's list, so only the entries that survive the cut are converted.
  QList<const shared::AutoEntry*> kept;
  for (const auto& entry : entries) {
    // The daemon refuses the whole start for one entry it cannot take.
    if (shared::StartRules::kind(entry.kind) && shared::StartRules::networkKey(entry.network)) {
      kept.push_back(&entry);
    }
  }
  // Refused entries are already gone and take up no room. Over the limit, the front of the list is
  // dropped: with a limit of 3 and 5 kept entries, first is 2 and the last three go out in order.
  const qsizetype first = std::max<qsizetype>(0, kept.size() - shared::StartRules::kMaxKinds);
  QList<NetKind> out;
  out.reserve(kept.size() - first);
  for (qsizetype i = first; i < kept.size(); ++i) out.push_back(NetKind(*kept[i]));
  return out;
}

// None means no list came or it was not an array; an empty list means an array without a usable
// element.
std::optional<QList<shared::AutoEntry>> NetKind::rows(const std::optional<RawJSON>& kinds) {
  if (!kinds) return std::nullopt;
  const auto elements = core::json::arrayElements(kinds->data);
  if (!elements) return std::nullopt;
  QList<shared::AutoEntry> out;
  for (const QByteArray& element : *elements) {
    const auto k = core::JSONDecoder::api().decode<NetKind>(element);
    // One bad element is skipped and costs only itself, not the whole list.
    if (!k || !shared::StartRules::kind(k->kind)) continue;
    shared::AutoEntry e;
    e.network = k->network;
    e.kind = k->kind;
    e.since = k->since;
    e.backoff = shared::StartRules::backoff(k->backoff.value_or(0));
    e.nextNormalTry = k->nextNormalTry;
    // The flag wins over a date sent beside it; absent or false, the date counts, if there is one.
    e.pinnedUntil = k->pinned == true ? std::optional(shared::distantFuture()) : k->pinnedUntil;
    e.movedToNormalAt = k->movedAt;
    e.usedAt = k->used;
    out.push_back(std::move(e));
  }
  return out;
}

void readJSON(core::json::Object& o, NetKind& k) {
  o.field("network", k.network)
      .field("kind", k.kind)
      .field("since", k.since)
      .field("used", k.used)
      .field("backoff", k.backoff)
      .field("nextNormalTry", k.nextNormalTry)
      .field("pinnedUntil", k.pinnedUntil)
      .field("pinned", k.pinned)
      .field("movedAt", k.movedAt);
}

void writeJSON(core::json::ObjectWriter& o, const NetKind& k) {
  o.field("network", k.network)
      .field("kind", k.kind)
      .field("since", k.since)
      .field("used", k.used)
      .field("backoff", k.backoff)
      .field("nextNormalTry", k.nextNormalTry)
      .field("pinnedUntil", k.pinnedUntil)
      .field("pinned", k.pinned)
      .field("movedAt", k.movedAt);
}

void writeJSON(core::json::ObjectWriter& o, const Try& t) { o.field("locationId", t.locationId); }

std::optional<shared::NormalTry::Outcome> tryOutcome(const QString& notice, const QString& back,
                                                     const QString& normal) {
  static constexpr struct {
    QStringView notice;
    QStringView outcome;
  } kTable[] = {
      {u"TRY_WORKED", u"worked"},
      {u"TRY_NOT_FETCHED", u"notFetched"},
      {u"TRY_FAILED", u"failed"},
      {u"TRY_VOID", u"void"},
  };
  // Matches the whole word, case included: "TRY_VOID" gives "void" with both locations passed
  // through, and any other notice gives none.
  for (const auto& row : kTable) {
    if (notice == row.notice)
      return shared::NormalTry::Outcome{row.outcome.toString(), back, normal};
  }
  return std::nullopt;
}

}  // namespace daemonclient
