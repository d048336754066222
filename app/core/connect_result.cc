#include "core/connect_result.h"

namespace core {

void readJSON(json::Object& o, ConnectStep& step) {
  o.field("protocol", step.protocol).field("transport", step.transport);
}

void writeJSON(json::ObjectWriter& o, const ConnectStep& step) {
  o.field("protocol", step.protocol).field("transport", step.transport);
}

void readJSON(json::Object& o, ConnectResult::WG& wg) { o.field("address", wg.address); }

void writeJSON(json::ObjectWriter& o, const ConnectResult::WG& wg) {
  o.field("address", wg.address);
}

void readJSON(json::Object& o, ConnectResult::XrayPart& part) {
  o.field("dns", part.dns).field("transport", part.transport);
}

void writeJSON(json::ObjectWriter& o, const ConnectResult::XrayPart& part) {
  o.field("dns", part.dns).field("transport", part.transport);
}

void readJSON(json::Object& o, ConnectResult& r) {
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

void writeJSON(json::ObjectWriter& o, const ConnectResult& r) {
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

}  // namespace core
