/*
 * Maps the connect answer's records to and from JSON. For a record with several members, the read
 * and write functions forward to one field template, so each member name is spelled once for both
 * directions. The templates accept a mutable record when reading and a const one when writing.
 */
#include "core/connect_result.h"

namespace core {
namespace {

// Each record's members in field order, read and written alike.

template <typename Object, typename Record>
void stepFields(Object& o, Record& step) {
  o.field("protocol", step.protocol).field("transport", step.transport);
}

template <typename Object, typename Record>
void xrayFields(Object& o, Record& part) {
  o.field("dns", part.dns).field("transport", part.transport);
}

template <typename Object, typename Record>
void resultFields(Object& o, Record& r) {
  // A member added to ConnectResult has to be added to this chain as well; otherwise it is neither
  // read nor written, while the defaulted operator== still compares it.
  o.field("machineId", r.machineId)
      .field("locationId", r.locationId)
      .field("kind", r.kind)
      .field("countryCode", r.countryCode)
      .field("city", r.city)
      .field("issuedAt", r.issuedAt)
      .field("protocolOrder", r.protocolOrder)
      .field("wireguard", r.wireguard)
      .field("xray", r.xray)
      .field("xrayXhttp", r.xrayXhttp);
}

}  // namespace

void readJSON(json::Object& o, ConnectStep& s) { stepFields(o, s); }
void writeJSON(json::ObjectWriter& o, const ConnectStep& s) { stepFields(o, s); }
void readJSON(json::Object& o, ConnectResult::WG& wg) { o.field("address", wg.address); }
void writeJSON(json::ObjectWriter& o, const ConnectResult::WG& wg) {
  o.field("address", wg.address);
}
void readJSON(json::Object& o, ConnectResult::XrayPart& p) { xrayFields(o, p); }
void writeJSON(json::ObjectWriter& o, const ConnectResult::XrayPart& p) { xrayFields(o, p); }
void readJSON(json::Object& o, ConnectResult& r) { resultFields(o, r); }
void writeJSON(json::ObjectWriter& o, const ConnectResult& r) { resultFields(o, r); }

}  // namespace core
