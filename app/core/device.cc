/*
 * Converts device records and connect tokens between JSON and C++, and chooses the icon name for a
 * device. Records with several members share one field template between reading and writing, which
 * keeps names and order the same in both directions.
 */
#include "core/device.h"

namespace core {
namespace {

// Each record's members in field order, read and written alike.

template <typename Object, typename Record>
void deviceFields(Object& o, Record& d) {
  o.field("id", d.id)
      .field("installationId", d.installationId)
      .field("name", d.name)
      .field("platform", d.platform)
      .field("model", d.model)
      .field("status", d.status)
      .field("revokedReason", d.revokedReason)
      .field("lastSeenAt", d.lastSeenAt);
}

template <typename Object, typename Record>
void deviceListFields(Object& o, Record& list) {
  o.field("results", list.results).field("deviceLimit", list.deviceLimit);
}

template <typename Object, typename Record>
void registeredFields(Object& o, Record& device) {
  o.field("id", device.id).field("connectToken", device.connectToken);
}

}  // namespace

// Only "ios" reaches the iPad test; a platform word not known here falls to "smartphone". The
// comparisons are case-sensitive, so "iOS" would give "smartphone" as well.
QString Device::symbol() const {
  if (platform == kPlatform || platform == u"windows") return QStringLiteral("laptopcomputer");
  if (platform != u"ios") return QStringLiteral("smartphone");
  // The name decides even when a model is known but names no iPad.
  const bool ipad = (model && model->startsWith(u"iPad")) || name.startsWith(u"iPad");
  // With platform "ios", model "iPhone15,2" and name "iPad 2", the name alone gives "ipad". A name
  // such as "My iPad" does not count, because only the start is compared.
  return ipad ? QStringLiteral("ipad") : QStringLiteral("iphone");
}

void readJSON(json::Object& o, Device& d) { deviceFields(o, d); }
void writeJSON(json::ObjectWriter& o, const Device& d) { deviceFields(o, d); }
void readJSON(json::Object& o, DeviceList& l) { deviceListFields(o, l); }
void writeJSON(json::ObjectWriter& o, const DeviceList& l) { deviceListFields(o, l); }
void readJSON(json::Object& o, RegisteredDevice& d) { registeredFields(o, d); }
void writeJSON(json::ObjectWriter& o, const RegisteredDevice& d) { registeredFields(o, d); }
void readJSON(json::Object& o, ConnectToken& t) { o.field("connectToken", t.connectToken); }
void writeJSON(json::ObjectWriter& o, const ConnectToken& t) {
  o.field("connectToken", t.connectToken);
}

}  // namespace core
