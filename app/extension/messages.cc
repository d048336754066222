/*
 * Maps the message records to property-list dictionaries and back, with one writer and one reader
 * for each record. The two must use the same key for a field, since the key text is all that ties
 * them together. Records nest: a reply carries a batch, which carries configurations and the two
 * shared records, each through its own overload.
 */
#include "extension/messages.h"

namespace extension {

void toPlist(plist::DictWriter& w, const TunnelRequest& r) {
  w.put("v", r.v)
      .put("ack", r.ack)
      .put("snapshot", r.snapshot)
      .put("reapply", r.reapply)
      .put("wipe", r.wipe)
      .put("tryNormal", r.tryNormal);
}

// "reapply" and "wipe" are required although the struct gives them defaults, so a request without
// them is an error and is not read as false.
void fromPlist(plist::DictReader& r, TunnelRequest& q) {
  r.required("v", q.v)
      .optional("ack", q.ack)
      .optional("snapshot", q.snapshot)
      .required("reapply", q.reapply)
      .required("wipe", q.wipe)
      .optional("tryNormal", q.tryNormal);
}

void toPlist(plist::DictWriter& w, const TunnelBatch::Config& c) {
  w.put("locationId", c.locationId).put("kind", c.kind).put("raw", c.raw).put("at", c.at);
}

// A configuration has no optional part, so an entry that lacks one of the four is an error.
void fromPlist(plist::DictReader& r, TunnelBatch::Config& c) {
  r.required("locationId", c.locationId)
      .required("kind", c.kind)
      .required("raw", c.raw)
      .required("at", c.at);
}

void toPlist(plist::DictWriter& w, const TunnelBatch& b) {
  w.put("id", b.id)
      .put("reports", b.reports)
      .put("configs", b.configs)
      .put("notice", b.notice)
      .put("tryOutcome", b.tryOutcome)
      .put("autoNotice", b.autoNotice)
      .put("networks", b.networks);
}

// "configs" is required, so a batch without configurations still has to carry an empty list.
void fromPlist(plist::DictReader& r, TunnelBatch& b) {
  r.required("id", b.id)
      .optional("reports", b.reports)
      .required("configs", b.configs)
      .optional("notice", b.notice)
      .optional("tryOutcome", b.tryOutcome)
      .optional("autoNotice", b.autoNotice)
      .optional("networks", b.networks);
}

void toPlist(plist::DictWriter& w, const TunnelReply& p) {
  w.put("v", p.v)
      .put("up", p.up)
      .put("down", p.down)
      .put("proto", p.proto)
      .put("memory", p.memory)
      .put("lastGoodHost", p.lastGoodHost)
      .put("lastGoodHostAt", p.lastGoodHostAt)
      .put("lastSyncAt", p.lastSyncAt)
      .put("batch", p.batch)
      .put("tryTaken", p.tryTaken)
      .put("stableSince", p.stableSince)
      .put("trying", p.trying)
      .put("row", p.row)
      .put("startVoid", p.startVoid);
}

// Only the version and the two counters must be there. An optional flag that is missing stays
// empty, which a caller can tell from false. TunnelState::decode has already compared "v" by the
// time this runs.
void fromPlist(plist::DictReader& r, TunnelReply& p) {
  r.required("v", p.v)
      .required("up", p.up)
      .required("down", p.down)
      .optional("proto", p.proto)
      .optional("memory", p.memory)
      .optional("lastGoodHost", p.lastGoodHost)
      .optional("lastGoodHostAt", p.lastGoodHostAt)
      .optional("lastSyncAt", p.lastSyncAt)
      .optional("batch", p.batch)
      .optional("tryTaken", p.tryTaken)
      .optional("stableSince", p.stableSince)
      .optional("trying", p.trying)
      .optional("row", p.row)
      .optional("startVoid", p.startVoid);
}

namespace plist {

// The record belongs to namespace shared, so this overload sits beside DictWriter, where lookup by
// argument finds it.
void toPlist(DictWriter& w, const shared::NormalTry::Outcome& o) {
  w.put("outcome", o.outcome).put("back", o.back).put("normal", o.normal);
}

// All three fields are required: an outcome arrives complete or counts as an error.
void fromPlist(DictReader& r, shared::NormalTry::Outcome& o) {
  r.required("outcome", o.outcome).required("back", o.back).required("normal", o.normal);
}

void toPlist(DictWriter& w, const shared::AutoNotice& n) {
  w.put("move", n.move).put("locationId", n.locationId).put("network", n.network);
}

// As with the outcome, a notice lacking any field is an error.
void fromPlist(DictReader& r, shared::AutoNotice& n) {
  r.required("move", n.move).required("locationId", n.locationId).required("network", n.network);
}

}  // namespace plist

}  // namespace extension
