#include "shared/protocol_memory.h"

#include "core/keys.h"

namespace shared {

std::optional<QList<RememberedStep>> ProtocolMemory::stored(const core::Defaults& defaults) {
  return defaults.codable<QList<RememberedStep>>(core::keys::protocolMemory);
}

bool ProtocolMemory::keep(const QList<RememberedStep>& memory, core::Defaults& defaults) {
  const core::Encoded text = core::JSONEncoder::api().encode(memory);
  if (!text || defaults.get(core::keys::protocolMemory) == *text) return false;
  defaults.set(core::keys::protocolMemory, *text);
  return true;
}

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
