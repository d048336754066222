/*
 * Maps the control records to and from JSON with one overload per record, chosen by the C++ type.
 * Writing starts at Request and descends through Start, Update and Vault to the records they hold;
 * reading starts at State and descends into Batch. The quoted keys are the wire names, so renaming
 * a member is free while changing a key changes the protocol.
 */
#include "daemonclient/records.h"

namespace daemonclient {

// Takes a Reader and not an Object, as the value may be an array, a number or any other JSON kind.
void readJSON(core::json::Reader& r, RawJSON& v) { r.readRaw(v.data); }

// The bytes go out as they stand, so data must hold one complete JSON value. A default RawJSON
// holds none, and Start::config is not optional: fill it before writing a Start.
void writeJSON(core::json::Writer& w, const RawJSON& v) { w.writeRaw(v.data); }

void readJSON(core::json::Object& o, Account& a) {
  o.field("deviceId", a.deviceId)
      .field("connectToken", a.connectToken)
      .field("privateKey", a.privateKey);
}

// Account and Prefs travel both ways, so the keys here must stay the same as in the reader above.
void writeJSON(core::json::ObjectWriter& o, const Account& a) {
  o.field("deviceId", a.deviceId)
      .field("connectToken", a.connectToken)
      .field("privateKey", a.privateKey);
}

void readJSON(core::json::Object& o, Prefs& p) {
  o.field("protocol", p.protocol)
      .field("killSwitch", p.killSwitch)
      .field("directSites", p.directSites);
}

void writeJSON(core::json::ObjectWriter& o, const Prefs& p) {
  o.field("protocol", p.protocol)
      .field("killSwitch", p.killSwitch)
      .field("directSites", p.directSites);
}

void writeJSON(core::json::ObjectWriter& o, const Hosts& h) {
  o.field("list", h.list).field("lastGood", h.lastGood).field("lastGoodAt", h.lastGoodAt);
}

void writeJSON(core::json::ObjectWriter& o, const Auto& a) {
  o.field("stealth", a.stealth)
      .field("normal", a.normal)
      .field("moveBack", a.moveBack)
      .field("switchDuring", a.switchDuring)
      .field("stealthUntil", a.stealthUntil)
      .field("deadStealth", a.deadStealth);
}

// The member behind "auto" is called automatic because auto is a C++ keyword; "try" in Update has
// the same reason.
void writeJSON(core::json::ObjectWriter& o, const Start& s) {
  o.field("config", s.config)
      .field("fallback", s.fallback)
      .field("account", s.account)
      .field("prefs", s.prefs)
      .field("country", s.country)
      .field("networks", s.networks)
      .field("memory", s.memory)
      .field("hosts", s.hosts)
      .field("routes", s.routes)
      .field("auto", s.automatic)
      .field("kinds", s.kinds)
      .field("autoRows", s.autoRows);
}

void writeJSON(core::json::ObjectWriter& o, const Update& u) {
  o.field("prefs", u.prefs)
      .field("account", u.account)
      .field("fallback", u.fallback)
      .field("try", u.attempt)
      .field("kinds", u.kinds);
}

void writeJSON(core::json::ObjectWriter& o, const Vault& v) {
  // A plain bool has no absent state, so this test supplies one: false leaves the key out.
  if (v.all) o.field("all", true);
  o.field("get", v.get).field("set", v.set);
}

// Nothing here ties op to the members: a caller that sets "start" must fill start as well.
void writeJSON(core::json::ObjectWriter& o, const Request& r) {
  o.field("v", r.v)
      .field("op", r.op)
      .field("hold", r.hold)
      .field("ack", r.ack)
      .field("start", r.start)
      .field("update", r.update)
      .field("vault", r.vault);
}

// Since kinds is taken as raw text, a value of an unexpected shape is left for NetKind::rows to
// judge.
void readJSON(core::json::Object& o, Batch& b) {
  o.field("id", b.id)
      .field("reports", b.reports)
      .field("configs", b.configs)
      .field("notice", b.notice)
      .field("stopReason", b.stopReason)
      .field("kinds", b.kinds);
}

void readJSON(core::json::Object& o, State& s) {
  // The daemon also sends "countryCode" and "city"; nothing here reads them.
  o.field("v", s.v)
      .field("error", s.error)
      .field("build", s.build)
      .field("run", s.run)
      .field("status", s.status)
      .field("blocked", s.blocked)
      .field("locationId", s.locationId)
      .field("kind", s.kind)
      .field("protocol", s.protocol)
      .field("up", s.up)
      .field("down", s.down)
      .field("connectedAt", s.connectedAt)
      .field("stableSince", s.stableSince)
      .field("trying", s.trying)
      .field("memory", s.memory)
      .field("lastGood", s.lastGood)
      .field("lastGoodAt", s.lastGoodAt)
      .field("lastSyncAt", s.lastSyncAt)
      .field("batch", s.batch)
      .field("vault", s.vault);
}

}  // namespace daemonclient
