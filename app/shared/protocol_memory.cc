#include "shared/protocol_memory.h"

namespace shared {

void readJSON(core::json::Object& o, ConnectStep& s) {
  o.field("protocol", s.protocol).field("transport", s.transport);
}

void writeJSON(core::json::ObjectWriter& o, const ConnectStep& s) {
  o.field("protocol", s.protocol).field("transport", s.transport);
}

void readJSON(core::json::Object& o, RememberedStep& r) {
  o.field("network", r.network).field("kind", r.kind).field("step", r.step).field("at", r.at);
}

void writeJSON(core::json::ObjectWriter& o, const RememberedStep& r) {
  o.field("network", r.network).field("kind", r.kind).field("step", r.step).field("at", r.at);
}

}  // namespace shared
