#include "shared/api_hosts.h"

namespace shared {

void readJSON(core::json::Object& o, ApiHostsPayload::Host& h) { o.field("host", h.host); }

void writeJSON(core::json::ObjectWriter& o, const ApiHostsPayload::Host& h) {
  o.field("host", h.host);
}

void readJSON(core::json::Object& o, ApiHostsPayload& p) {
  o.field("v", p.v)
      .field("issuedAt", p.issuedAt)
      .field("expiresAt", p.expiresAt)
      .field("hosts", p.hosts);
}

void writeJSON(core::json::ObjectWriter& o, const ApiHostsPayload& p) {
  o.field("v", p.v)
      .field("issuedAt", p.issuedAt)
      .field("expiresAt", p.expiresAt)
      .field("hosts", p.hosts);
}

}  // namespace shared
