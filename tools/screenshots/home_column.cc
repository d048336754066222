// Fixture states of the home column's location button (the capsule and the signal row)
// and the signal look's statistics block.
#include "core/connect_result.h"
#include "core/entitlement.h"
#include "model/app_model.h"
#include "screenshots/registry.h"
#include "screenshots/sample_places.h"

namespace screenshots {

using namespace Qt::StringLiterals;
using model::Conn;

namespace {

// One key serves latency, selection, result and target, so they all point at the same row.
const core::RowKey kAms{u"nl-ams"_s, u"normal"_s};

// Amsterdam listed, measured and selected.
void measured(Fixture& f) {
  // The listed id has to match the one in kAms, by which the latency and the selection below refer
  // to this place.
  f.model.setLocations({samplePlace(u"nl-ams"_s, u"NL"_s, u"Amsterdam"_s, u"آمستردام"_s)});
  f.model.setLatency({{kAms, 42}});
  f.model.setSelections({{u"normal"_s, kAms}});
}

// Connected to Amsterdam over WireGuard for 12 minutes 34 seconds.
void connected(Fixture& f) {
  measured(f);
  core::ConnectResult result;
  result.locationId = kAms.id;
  result.kind = kAms.kind;
  result.countryCode = u"NL"_s;
  f.model.setResult(result);
  f.model.setTarget(kAms);
  f.model.setUpProtocol(u"wireguard"_s);
  f.model.setConnectedAt(f.model.now().addSecs(-754));
  // On the model, setUp stores the upward total, the counterpart of setDown; it has nothing to do
  // with the setUp hook of State.
  f.model.setUp(48'200'000);
  f.model.setDown(512'000'000);
  f.model.setUpRate(21'000);
  f.model.setDownRate(1'450'000);
  // The connection state changes last, when result, target, protocol and figures are already in
  // place.
  f.model.setConn(Conn::connected());
}

// The two forms are sized in different ways. The row stretches to the width of its parent and
// gives its rectangle the height; the capsule's rectangle takes its width from the button's
// implicit width, so it is only as wide as the content asks.
State button(const QString& name, bool stretch, std::function<void(Fixture&)> setUp) {
  State s{u"MacLocationButton"_s, name,
          stretch ? uR"(Rectangle { width: parent.width; height: row.height; color: P.surface
    border.width: 1; border.color: P.border
    MacLocationButton { id: row; width: parent.width; stretch: true } })"_s
                  : uR"(Rectangle { width: capsule.implicitWidth; height: capsule.height
    radius: height / 2; color: P.surface; border.width: 1; border.color: P.border
    MacLocationButton { id: capsule; anchors.fill: parent; stretch: false } })"_s};
  s.width = 520;
  s.setUp = std::move(setUp);
  return s;
}

}  // namespace

void addHomeColumnStates(Registry& r) {
  // With no set-up, the model gets no location, latency or selection from here.
  r.add(button(u"capsuleFastest"_s, false, nullptr));
  r.add(button(u"capsuleLatency"_s, false, measured));
  r.add(button(u"capsuleConnected"_s, false, connected));
  r.add(button(u"rowLatency"_s, true, measured));
  r.add(button(u"rowConnected"_s, true, connected));
  // Only the place data and the state are set: unlike "rowConnected", this state has no result,
  // target or figures.
  r.add(button(u"rowDisconnecting"_s, true, [](Fixture& f) {
    measured(f);
    f.model.setConn(Conn::disconnecting());
  }));
  State stats{u"MacSignalStats"_s, u"connected"_s,
              uR"(Rectangle { width: parent.width; height: stats.implicitHeight; color: P.surface
    border.width: 1; border.color: P.border
    MacSignalStats { id: stats; width: parent.width } })"_s};
  stats.width = 520;
  stats.setUp = connected;
  r.add(stats);
}

}  // namespace screenshots
