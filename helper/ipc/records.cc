/*
 * Checks the control protocol's records and turns them into JSON and back. Decoding and checking
 * are separate steps: FromJSON settles JSON types and leaves fields alone when their member is
 * missing, while the Valid functions judge lengths, characters and allowed words afterwards.
 * ToJSON and FromJSON of a record must use the same member names, or a value written by one side
 * is lost on the other. ValidStart and ValidUpdate build on the smaller checks for accounts,
 * preferences and the automatic settings.
 */
#include "ipc/records.h"

#include "proto/connect.h"
#include "proto/step.h"

namespace ipc {

using json::Omit;

namespace {

// Accepts 1 to max bytes from 0x21 to 0x7E, so a space, a control character or an empty text is
// refused. Bytes of 0x80 and up fail too: a signed char makes them negative, below 0x21, and an
// unsigned one puts them above 0x7E.
bool PrintableASCII(std::string_view s, std::size_t max) {
  if (s.empty() || s.size() > max) return false;
  for (char c : s) {
    if (c < 0x21 || c > 0x7E) return false;
  }
  return true;
}

// "^(other|AS[0-9]{1,10})$"
bool ValidNetworkValue(std::string_view s) {
  if (s == "other") return true;
  // The bounds are the two letters plus 1 to 10 digits: "AS64500" has 7 characters and passes, a
  // bare "AS" has 2 and fails. The number's value is not limited, and leading zeros pass.
  if (s.size() < 3 || s.size() > 12 || s.substr(0, 2) != "AS") return false;
  for (char c : s.substr(2)) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

// The key is measured as raw bytes, after FromJSON has undone the base64, so the length to meet is
// 32 and not that of the encoded text.
bool ValidAccount(const Account& a) {
  return PrintableASCII(a.device_id, 128) && PrintableASCII(a.connect_token, 1024) &&
         a.private_key.size() == 32;
}

bool ValidPrefs(const Prefs& p) {
  return p.protocol == proto::kAutoProtocol || p.protocol == proto::kWireGuard ||
         p.protocol == proto::kVless;
}

// Absent settings are valid, and so is an empty id inside present ones; an id that is given must
// have the form of a location id. A stealth_until of 0 passes, a negative one does not.
bool ValidAuto(const std::optional<Auto>& a) {
  if (!a) return true;
  for (const std::string* id : {&a->stealth, &a->normal, &a->dead_stealth}) {
    if (!id->empty() && !proto::ValidLocationID(*id)) return false;
  }
  return a->stealth_until >= 0;
}

// Limits how many keys one request may name, 64 to read and 64 to set, before looking at the keys
// themselves. Values in set are not examined, so an entry without a value, which asks for a
// deletion, passes.
bool ValidVault(const Vault& v) {
  if (v.get.size() > 64 || v.set.size() > 64) return false;
  for (const auto& k : v.get) {
    if (!PrintableASCII(k, 128)) return false;
  }
  for (const auto& [k, _] : v.set) {
    if (!PrintableASCII(k, 128)) return false;
  }
  return true;
}

// The required parts come first, then the optional ones, which count only when present. The raw
// config and fallback are not examined here, so a true result says nothing about them.
bool ValidStart(const Start& s) {
  if (!ValidAccount(s.account) || !ValidPrefs(s.prefs) || !proto::ValidCountry(s.country))
    return false;
  if (!proto::ValidMemory(s.memory)) return false;
  // The map's keys are unique and three names are accepted, so a fourth entry would have to carry
  // a wrong name; the size test settles that without walking a large map.
  if (s.networks.size() > 3) return false;
  for (const auto& [k, v] : s.networks) {
    if (k != "wifi" && k != "cellular" && k != "other") return false;
    if (!ValidNetworkValue(v)) return false;
  }
  if (!ValidAuto(s.automatic) || !proto::ValidKinds(s.kinds)) return false;
  // A missing list and an empty last_good are both fine, as the session may start with no
  // knowledge of hosts.
  if (s.hosts.list && !hosts::ValidList(*s.hosts.list)) return false;
  if (!s.hosts.last_good.empty() && !hosts::ValidHostName(s.hosts.last_good)) return false;
  if (s.routes && !proto::ValidDirectRoutes(*s.routes)) return false;
  return true;
}

// An update with no members is valid. Members are judged one by one, so a new optional member
// needs its own line here to be checked at all.
bool ValidUpdate(const Update& u) {
  if (u.prefs && !ValidPrefs(*u.prefs)) return false;
  if (u.account && !ValidAccount(*u.account)) return false;
  if (u.attempt && !proto::ValidLocationID(u.attempt->location_id)) return false;
  if (u.kinds && !proto::ValidKinds(*u.kinds)) return false;
  return true;
}

// The id is left out of the test, so a batch that has just an id is empty. A kinds list that is
// present but has no entries does count as content, because it differs from an absent one.
bool Batch::Empty() const {
  return reports.empty() && configs.empty() && notice.empty() && stop_reason.empty() &&
         !kinds.has_value();
}

// ---- encoding ----

json::Value ToJSON(const Account& r) {
  return json::Writer{}
      .Text("deviceId", r.device_id)
      .Text("connectToken", r.connect_token)
      .Bytes("privateKey", r.private_key)
      .Take();
}

json::Value ToJSON(const Prefs& r) {
  // A false onDemand is not written, and the decoder leaves the field at its default of false, so
  // the value survives the round trip. This works as long as the default in the struct equals the
  // omitted value.
  return json::Writer{}
      .Text("protocol", r.protocol)
      .Bool("killSwitch", r.kill_switch)
      .Bool("directSites", r.direct_sites)
      .Bool("onDemand", r.on_demand, Omit::kEmpty)
      .Take();
}

json::Value ToJSON(const Auto& r) {
  // Each member is dropped when it holds its default, so a default Auto writes none of them and
  // still reads back equal.
  return json::Writer{}
      .Text("stealth", r.stealth, Omit::kEmpty)
      .Text("normal", r.normal, Omit::kEmpty)
      .Bool("moveBack", r.move_back, Omit::kEmpty)
      .Bool("switchDuring", r.switch_during, Omit::kEmpty)
      .Int("stealthUntil", r.stealth_until, Omit::kEmpty)
      .Text("deadStealth", r.dead_stealth, Omit::kEmpty)
      .Take();
}

json::Value ToJSON(const Start& r) {
  // The raw config and fallback are parsed and placed as JSON values, not as quoted text. An empty
  // fallback is dropped.
  return json::Writer{}
      .Raw("config", r.config)
      .Raw("fallback", r.fallback, Omit::kEmpty)
      .Record("account", r.account)
      .Record("prefs", r.prefs)
      .Text("country", r.country)
      .Texts("networks", r.networks, Omit::kEmpty)
      .List("memory", r.memory, Omit::kEmpty)
      .Record("hosts", r.hosts)
      .Record("routes", r.routes)
      .Record("auto", r.automatic)
      .List("kinds", r.kinds, Omit::kEmpty)
      .Bool("autoRows", r.auto_rows, Omit::kEmpty)
      .Take();
}

json::Value ToJSON(const Try& r) { return json::Writer{}.Text("locationId", r.location_id).Take(); }

json::Value ToJSON(const Update& r) {
  // A present kinds list is written even when empty: [] clears the session's list.
  return json::Writer{}
      .Record("prefs", r.prefs)
      .Record("account", r.account)
      .Raw("fallback", r.fallback, Omit::kEmpty)
      .Record("try", r.attempt)
      .Record("kinds", r.kinds)
      .Take();
}

json::Value ToJSON(const Vault& r) {
  return json::Writer{}
      .Bool("all", r.all, Omit::kEmpty)
      .TextList("get", r.get, Omit::kEmpty)
      .Bytes("set", r.set, Omit::kEmpty)
      .Take();
}

json::Value ToJSON(const Request& r) {
  return json::Writer{}
      .Int("v", r.v)
      .Text("op", r.op)
      .Bool("hold", r.hold, Omit::kEmpty)
      .Text("ack", r.ack, Omit::kEmpty)
      .Record("start", r.start)
      .Record("update", r.update)
      .Record("vault", r.vault)
      .Take();
}

json::Value ToJSON(const Batch& r) {
  // The configs become elements of a JSON array. One whose text does not parse turns into null
  // there, so the others keep their positions.
  return json::Writer{}
      .Text("id", r.id)
      .List("reports", r.reports, Omit::kEmpty)
      .RawList("configs", r.configs, Omit::kEmpty)
      .Text("notice", r.notice, Omit::kEmpty)
      .Text("stopReason", r.stop_reason, Omit::kEmpty)
      .Record("kinds", r.kinds)
      .Take();
}

json::Value ToJSON(const State& r) {
  // Times that are zero are left out, so the reader sees an unset time as a missing member and not
  // as a date. Vault entries without a value are written as null and stay distinct from entries
  // whose value is empty.
  return json::Writer{}
      .Int("v", r.v)
      .Text("error", r.error, Omit::kEmpty)
      .Text("build", r.build, Omit::kEmpty)
      .Text("run", r.run, Omit::kEmpty)
      .Text("status", r.status)
      .Bool("blocked", r.blocked, Omit::kEmpty)
      .Text("locationId", r.location_id, Omit::kEmpty)
      .Text("kind", r.kind, Omit::kEmpty)
      .Text("countryCode", r.country_code, Omit::kEmpty)
      .Texts("city", r.city, Omit::kEmpty)
      .Text("protocol", r.protocol, Omit::kEmpty)
      .Int("up", r.up)
      .Int("down", r.down)
      .Time("connectedAt", r.connected_at, Omit::kEmpty)
      .Time("stableSince", r.stable_since, Omit::kEmpty)
      .Bool("trying", r.trying, Omit::kEmpty)
      .List("memory", r.memory, Omit::kEmpty)
      .Text("lastGood", r.last_good, Omit::kEmpty)
      .Time("lastGoodAt", r.last_good_at, Omit::kEmpty)
      .Time("lastSyncAt", r.last_sync_at, Omit::kEmpty)
      .Record("batch", r.batch)
      .Bytes("vault", r.vault, Omit::kEmpty)
      .Take();
}

// ---- decoding ----

base::Result<void> FromJSON(const json::Value& v, Account& r) {
  // This must come before the Reader: it looks members up by the keys of its iterators, which the
  // JSON library offers for objects and not for arrays or plain values. The other decoders start
  // the same way.
  if (auto ok = json::NeedObject(v); !ok) return ok;
  return json::Reader(v)
      .Text("deviceId", r.device_id)
      .Text("connectToken", r.connect_token)
      .Bytes("privateKey", r.private_key)
      .Finish();
}

base::Result<void> FromJSON(const json::Value& v, Prefs& r) {
  if (auto ok = json::NeedObject(v); !ok) return ok;
  return json::Reader(v)
      .Text("protocol", r.protocol)
      .Bool("killSwitch", r.kill_switch)
      .Bool("directSites", r.direct_sites)
      .Bool("onDemand", r.on_demand)
      .Finish();
}

base::Result<void> FromJSON(const json::Value& v, Auto& r) {
  if (auto ok = json::NeedObject(v); !ok) return ok;
  return json::Reader(v)
      .Text("stealth", r.stealth)
      .Text("normal", r.normal)
      .Bool("moveBack", r.move_back)
      .Bool("switchDuring", r.switch_during)
      .Int("stealthUntil", r.stealth_until)
      .Text("deadStealth", r.dead_stealth)
      .Finish();
}

base::Result<void> FromJSON(const json::Value& v, Start& r) {
  if (auto ok = json::NeedObject(v); !ok) return ok;
  // Success means that the members present had the right JSON types. A missing or null member
  // raises no error, so required content is left to ValidStart: a missing deviceId, for example,
  // stays empty and fails there.
  return json::Reader(v)
      .Raw("config", r.config)
      .Raw("fallback", r.fallback)
      .Record("account", r.account)
      .Record("prefs", r.prefs)
      .Text("country", r.country)
      .Texts("networks", r.networks)
      .List("memory", r.memory)
      .Record("hosts", r.hosts)
      .Record("routes", r.routes)
      .Record("auto", r.automatic)
      .List("kinds", r.kinds)
      .Bool("autoRows", r.auto_rows)
      .Finish();
}

base::Result<void> FromJSON(const json::Value& v, Try& r) {
  if (auto ok = json::NeedObject(v); !ok) return ok;
  return json::Reader(v).Text("locationId", r.location_id).Finish();
}

base::Result<void> FromJSON(const json::Value& v, Update& r) {
  if (auto ok = json::NeedObject(v); !ok) return ok;
  return json::Reader(v)
      .Record("prefs", r.prefs)
      .Record("account", r.account)
      .Raw("fallback", r.fallback)
      .Record("try", r.attempt)
      .Record("kinds", r.kinds)
      .Finish();
}

base::Result<void> FromJSON(const json::Value& v, Vault& r) {
  if (auto ok = json::NeedObject(v); !ok) return ok;
  // A null in "get" becomes an empty key, which ValidVault then refuses. A null in "set" is kept
  // as an entry with no value, the form that deletes a key.
  return json::Reader(v).Bool("all", r.all).TextList("get", r.get).Bytes("set", r.set).Finish();
}

base::Result<void> FromJSON(const json::Value& v, Request& r) {
  if (auto ok = json::NeedObject(v); !ok) return ok;
  return json::Reader(v)
      .Int("v", r.v)
      .Text("op", r.op)
      .Bool("hold", r.hold)
      .Text("ack", r.ack)
      .Record("start", r.start)
      .Record("update", r.update)
      .Record("vault", r.vault)
      .Finish();
}

base::Result<void> FromJSON(const json::Value& v, Batch& r) {
  if (auto ok = json::NeedObject(v); !ok) return ok;
  // Each config is stored as text again in compact form, so spacing in the incoming JSON does not
  // affect the comparison of two batches.
  return json::Reader(v)
      .Text("id", r.id)
      .List("reports", r.reports)
      .RawList("configs", r.configs)
      .Text("notice", r.notice)
      .Text("stopReason", r.stop_reason)
      .Record("kinds", r.kinds)
      .Finish();
}

base::Result<void> FromJSON(const json::Value& v, State& r) {
  if (auto ok = json::NeedObject(v); !ok) return ok;
  // A reply without "v" leaves a fresh State at 0, which Call refuses because it wants 1. A status
  // word outside the known table is accepted here as plain text.
  return json::Reader(v)
      .Int("v", r.v)
      .Text("error", r.error)
      .Text("build", r.build)
      .Text("run", r.run)
      .Text("status", r.status)
      .Bool("blocked", r.blocked)
      .Text("locationId", r.location_id)
      .Text("kind", r.kind)
      .Text("countryCode", r.country_code)
      .Texts("city", r.city)
      .Text("protocol", r.protocol)
      .Int("up", r.up)
      .Int("down", r.down)
      .Time("connectedAt", r.connected_at)
      .Time("stableSince", r.stable_since)
      .Bool("trying", r.trying)
      .List("memory", r.memory)
      .Text("lastGood", r.last_good)
      .Time("lastGoodAt", r.last_good_at)
      .Time("lastSyncAt", r.last_sync_at)
      .Record("batch", r.batch)
      .Bytes("vault", r.vault)
      .Finish();
}

}  // namespace ipc
