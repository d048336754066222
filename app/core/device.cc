#include "core/device.h"

namespace core {

QString Device::symbol() const {
  if (platform == u"macos" || platform == u"windows") return QStringLiteral("laptopcomputer");
  if (platform != u"ios") return QStringLiteral("smartphone");
  // The name decides even when a model is known but names no iPad.
  const bool ipad = (model && model->startsWith(u"iPad")) || name.startsWith(u"iPad");
  return ipad ? QStringLiteral("ipad") : QStringLiteral("iphone");
}

void readJSON(json::Object& o, Device& d) {
  o.field("id", d.id)
      .field("installationId", d.installationId)
      .field("name", d.name)
      .field("platform", d.platform)
      .field("model", d.model)
      .field("status", d.status)
      .field("revokedReason", d.revokedReason)
      .field("lastSeenAt", d.lastSeenAt);
}

void writeJSON(json::ObjectWriter& o, const Device& d) {
  o.field("id", d.id)
      .field("installationId", d.installationId)
      .field("name", d.name)
      .field("platform", d.platform)
      .field("model", d.model)
      .field("status", d.status)
      .field("revokedReason", d.revokedReason)
      .field("lastSeenAt", d.lastSeenAt);
}

void readJSON(json::Object& o, DeviceList& list) {
  o.field("results", list.results).field("deviceLimit", list.deviceLimit);
}

void writeJSON(json::ObjectWriter& o, const DeviceList& list) {
  o.field("results", list.results).field("deviceLimit", list.deviceLimit);
}

void readJSON(json::Object& o, RegisteredDevice& device) {
  o.field("id", device.id).field("connectToken", device.connectToken);
}

void writeJSON(json::ObjectWriter& o, const RegisteredDevice& device) {
  o.field("id", device.id).field("connectToken", device.connectToken);
}

void readJSON(json::Object& o, ConnectToken& token) { o.field("connectToken", token.connectToken); }

void writeJSON(json::ObjectWriter& o, const ConnectToken& token) {
  o.field("connectToken", token.connectToken);
}

}  // namespace core
