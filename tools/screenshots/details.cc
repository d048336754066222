// Fixture states of the connection details sheet: connected on stealth with the tunnel's
// protocol and on a normal server without one, without a WireGuard part, disconnected, at
// an accessibility text size, and in the signal look.
#include "core/connect_result.h"
#include "design/look.h"
#include "design/system_traits.h"
#include "model/app_model.h"
#include "screenshots/registry.h"

namespace screenshots {

using namespace Qt::StringLiterals;
using model::Conn;

namespace {

core::ConnectResult place(const QString& kind, bool wireguard) {
  core::ConnectResult r;
  r.locationId = u"de-fra"_s;
  r.kind = kind;
  r.countryCode = u"DE"_s;
  r.city = core::LocalizedText{{u"en"_s, u"Frankfurt"_s}, {u"fa"_s, u"فرانکفورت"_s}};
  if (wireguard) r.wireguard = core::ConnectResult::WG{u"10.64.12.7/32"_s};
  return r;
}

// A connection up for 1 h 2 min 5 s with some traffic.
void connected(Fixture& f, const QString& kind, bool wireguard, std::optional<QString> protocol) {
  f.model.setConn(Conn::connected());
  f.model.setResult(place(kind, wireguard));
  f.model.setUpProtocol(std::move(protocol));
  f.model.setConnectedAt(f.model.now().addSecs(-3725));
  f.model.setDownRate(3'412'000);
  f.model.setUpRate(187'500);
  f.model.setDown(1'254'000'000);
  f.model.setUp(96'300'000);
}

State sheet(const QString& name, std::function<void(Fixture&)> setUp) {
  State s{u"DetailsSheet"_s, name, u"DetailsSheet { anchors.fill: parent; model: AppModel }"_s};
  s.width = 480 + 32;
  s.height = 640 + 32;
  s.setUp = std::move(setUp);
  return s;
}

}  // namespace

void addDetailsStates(Registry& r) {
  r.add(sheet(u"stealth"_s,
              [](Fixture& f) { connected(f, u"stealth"_s, true, u"vless-reality"_s); }));
  r.add(sheet(u"normal"_s, [](Fixture& f) { connected(f, u"normal"_s, true, std::nullopt); }));
  r.add(sheet(u"noTunnel"_s,
              [](Fixture& f) { connected(f, u"stealth"_s, false, u"vless-reality"_s); }));
  r.add(sheet(u"disconnected"_s, [](Fixture& f) {
    f.model.setDown(1'254'000'000);
    f.model.setUp(96'300'000);
  }));
  r.add(sheet(u"accessibility"_s, [](Fixture& f) {
    design::SystemTraits::shared().overrideTypeSize(design::TypeSize::accessibility1);
    connected(f, u"stealth"_s, true, u"wireguard"_s);
  }));
  r.add(sheet(u"signal"_s, [](Fixture& f) {
    design::Look::shared().setStyle(design::AppStyle::signal);
    connected(f, u"normal"_s, true, u"wireguard"_s);
  }));
}

}  // namespace screenshots
