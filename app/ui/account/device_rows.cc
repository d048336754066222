/*
 * Turns a device record into the texts of its row. The reported name is kept unless it looks like
 * a hardware code; then a product name or the kind's text takes its place. The same kind text also
 * opens the status line, before the last-seen part.
 */
#include "ui/account/device_rows.h"

#include <QRegularExpression>

#include "core/l10n.h"
#include "model/device_model.h"

using namespace Qt::StringLiterals;

namespace ui {

// The symbol is tested before the platform, so a device with the symbol "ipad" is not called an
// iPhone when its platform is "ios".
QString deviceKindKey(const core::Device& device) {
  if (device.symbol() == u"ipad"_s) return u"devices.kind.ipad"_s;
  if (device.platform == u"ios"_s) return u"devices.kind.iphone"_s;
  if (device.platform == u"android"_s) return u"devices.kind.android"_s;
  if (device.platform == core::kPlatform) return u"devices.kind.mac"_s;
  if (device.platform == u"windows"_s) return u"devices.kind.windows"_s;
  return u"devices.kind.other"_s;
}

bool isHardwareCode(const QString& name) {
  // The form of model identifiers ("MacBookPro18,3"); anchored as a whole, so that a
  // trailing line break does not pass.
  static const QRegularExpression identifier(
      QRegularExpression::anchoredPattern(u"[A-Za-z]+[0-9]+,[0-9]+"_s));
  if (identifier.match(name).hasMatch()) return true;
  bool number = false;
  bool capital = false;
  // The second form needs a number and an ASCII capital, with no space or lowercase letter:
  // "AB-12C" passes, "ANNA" lacks a number, "Room 7" fails at its first lowercase letter. An empty
  // name is no code.
  for (const char32_t c : name.toUcs4()) {
    if (c == U' ' || QChar::isLower(c)) return false;
    number = number || QChar::isNumber(c);
    capital = capital || (c >= U'A' && c <= U'Z');
  }
  return number && capital;
}

QString deviceFriendlyName(const core::Device& device) {
  if (!isHardwareCode(device.name)) return device.name;
  if (device.name.startsWith(u"iPhone"_s)) {
    const QString known = model::DeviceModel::name(device.name);
    // Only an answer starting with "iPhone" and a space is shown, so a raw code such as
    // "iPhone99,1" falls through to the kind's text.
    if (known.startsWith(u"iPhone "_s)) return known;
  }
  return core::L(deviceKindKey(device));
}

QString slotLabel(qint64 slot) {
  return core::L(u"devices.slot"_s, {{u"n"_s, core::L->num(double(slot), 0, false)}});
}

QVariantMap DeviceRowFace::toMap() const {
  return {{u"id"_s, id},         {u"symbol"_s, symbol},
          {u"name"_s, name},     {u"thisDevice"_s, thisDevice},
          {u"status"_s, status}, {u"slot"_s, slot}};
}

DeviceRowFace deviceRowFace(const core::Device& device, std::optional<qint64> slot,
                            const std::optional<QString>& thisDeviceID) {
  DeviceRowFace face;
  face.id = device.id;
  face.symbol = device.symbol();
  face.name = deviceFriendlyName(device);
  face.thisDevice = thisDeviceID && *thisDeviceID == device.id;
  const QString seen =
      device.lastSeenAt
          ? core::L(u"devices.lastSeen"_s, {{u"date"_s, core::L->date(device.lastSeenAt, true)}})
          : core::L(u"devices.neverSeen"_s);
  face.status = core::L(deviceKindKey(device)) + u" · "_s + seen;
  if (slot) face.slot = slotLabel(*slot);
  return face;
}

}  // namespace ui
