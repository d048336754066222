// Fixture states of the devices screen: waiting for the first list, full at 3 of 3, free
// slots of 5, a removal being confirmed, and the largest text sizes; and of the device-limit
// sheet: with the account's devices, without a list, and a replacement being confirmed.
#include "app/model/fakes.h"
#include "design/system_traits.h"
#include "model/app_model.h"
#include "screenshots/registry.h"

namespace screenshots {

using namespace Qt::StringLiterals;

namespace {

core::Device device(const QString& id, const QString& name, const QString& platform,
                    std::optional<QString> model, std::optional<QDateTime> seen) {
  core::Device d;
  d.id = id;
  d.name = name;
  d.platform = platform;
  d.model = std::move(model);
  d.lastSeenAt = std::move(seen);
  return d;
}

// This Mac, an iPhone known by its code, an Android phone; `limit` slots.
void devices(Fixture& f, qint64 limit, bool withTablet = true) {
  const QDateTime now = f.model.now();
  core::DeviceList list;
  list.deviceLimit = limit;
  list.results = {
      device(u"mac"_s, u"Studio MacBook"_s, u"macos"_s, u"Mac14,2"_s, now.addSecs(-600)),
      device(u"phone"_s, u"iPhone14,5"_s, u"ios"_s, u"iPhone14,5"_s, now.addDays(-2)),
  };
  if (withTablet)
    list.results << device(u"tablet"_s, u"<b>x</b>"_s, u"ios"_s, u"iPad13,4"_s, std::nullopt);
  f.model.setDevices(list);
  f.model.setDeviceID(u"mac"_s);
  f.model.setUser(model::testing::someUser());
}

State view(const QString& name, std::function<void(Fixture&)> setUp, const QString& after = {}) {
  State s{u"DevicesView"_s, name,
          uR"(DevicesView {
    anchors.fill: parent
    loads: false
%1
})"_s.arg(after)};
  s.width = 560;
  s.height = 860;
  s.setUp = std::move(setUp);
  return s;
}

// The device-limit sheet in its frame of 480 by 640.
State sheet(const QString& name, std::function<void(Fixture&)> setUp, const QString& after = {}) {
  State s{u"DeviceLimitSheet"_s, name,
          uR"(DeviceLimitSheet {
    anchors.fill: parent
%1
})"_s.arg(after)};
  s.width = 480;
  s.height = 640;
  s.setUp = std::move(setUp);
  return s;
}

// Registration refused at the limit: the list as the model fetched it, this Mac not on it.
void limitReached(Fixture& f) {
  devices(f, 3);
  f.model.setDeviceID(std::nullopt);
}

}  // namespace

void addDevicesStates(Registry& r) {
  r.add(sheet(u"devices"_s, limitReached));
  r.add(sheet(u"noList"_s, [](Fixture& f) {
    core::Entitlement e = model::testing::servingEntitlement();
    e.deviceLimit = 5;
    f.model.setEntitlement(e);
    f.model.setUser(model::testing::someUser());
  }));
  r.add(sheet(u"confirming"_s, limitReached,
              u"    Component.onCompleted: screen.pick(\"tablet\")"_s));

  r.add(view(u"noList"_s, [](Fixture&) {}));
  r.add(view(u"full"_s, [](Fixture& f) { devices(f, 3); }));
  r.add(view(u"freeSlots"_s, [](Fixture& f) { devices(f, 5, false); }));
  r.add(view(
      u"confirming"_s, [](Fixture& f) { devices(f, 3); },
      u"    Component.onCompleted: screen.askRemove(\"phone\")"_s));
  r.add(view(u"accessibilitySize"_s, [](Fixture& f) {
    design::SystemTraits::shared().overrideTypeSize(design::TypeSize::accessibility3);
    devices(f, 4);
    f.model.setChangeBlockedUntil(f.model.now().addDays(3));
  }));
}

}  // namespace screenshots
