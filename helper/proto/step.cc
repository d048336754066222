#include "proto/step.h"

namespace proto {

using ipc::json::Omit;

bool ValidStep(const Step& s) {
  if (s.protocol == kWireGuard) return s.transport.empty();
  if (s.protocol == kVless) return s.transport.empty() || s.transport == kRaw || s.transport == kXhttp;
  return false;
}

bool ValidKind(const std::string& kind) { return kind == "normal" || kind == "stealth"; }

bool ValidMemory(const Memory& m) {
  if (m.size() > 50) return false;
  for (const auto& e : m) {
    if (!ValidKind(e.kind) || !ValidStep(e.step) || e.network.size() > 64) return false;
  }
  return true;
}

ipc::json::Value ToJSON(const Step& s) {
  return ipc::json::Writer{}
      .Text("protocol", s.protocol)
      .Text("transport", s.transport, Omit::kEmpty)
      .Take();
}

base::Result<void> FromJSON(const ipc::json::Value& v, Step& s) {
  if (auto r = ipc::json::NeedObject(v); !r) return r;
  return ipc::json::Reader(v).Text("protocol", s.protocol).Text("transport", s.transport).Finish();
}

ipc::json::Value ToJSON(const Remembered& r) {
  return ipc::json::Writer{}
      .Text("network", r.network)
      .Text("kind", r.kind)
      .Record("step", r.step)
      .Time("at", r.at)
      .Take();
}

base::Result<void> FromJSON(const ipc::json::Value& v, Remembered& r) {
  if (auto ok = ipc::json::NeedObject(v); !ok) return ok;
  return ipc::json::Reader(v)
      .Text("network", r.network)
      .Text("kind", r.kind)
      .Record("step", r.step)
      .Time("at", r.at)
      .Finish();
}

}  // namespace proto
