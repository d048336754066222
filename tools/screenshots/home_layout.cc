// Fixture states of the main window's home layout, the sidebar beside the home column, in
// both looks: disconnected, connecting, connected with its live figures, a failed attempt
// with its banner, a problem on a running tunnel in the compact banner, a hidden sidebar, a
// short window that scrolls, and a city and a problem typed as markup.
#include <functional>

#include "core/entitlement.h"
#include "core/location.h"
#include "design/look.h"
#include "model/app_model.h"
#include "screenshots/registry.h"
#include "screenshots/sample_places.h"
#include "screenshots/sample_plan.h"

namespace screenshots {

using namespace Qt::StringLiterals;
using model::Conn;

namespace {

void account(Fixture& f) {
  f.model.setLocations({samplePlace(u"nl-ams"_s, u"NL"_s, u"Amsterdam"_s, u"آمستردام"_s),
                        samplePlace(u"de-fra"_s, u"DE"_s, u"Frankfurt"_s, u"فرانکفورت"_s),
                        samplePlace(u"us-nyc"_s, u"US"_s, u"<b>x</b>"_s, u"<b>x</b>"_s)});
  f.model.setEntitlement(samplePlan(f.model.now(), true));
}

void running(Fixture& f) {
  f.model.setConnectedAt(f.model.now().addSecs(-754));
  f.model.setUp(48'200'000);
  f.model.setDown(512'000'000);
  f.model.setUpRate(21'000);
  f.model.setDownRate(1'450'000);
  f.model.setConn(Conn::connected());
}

State layout(const QString& name, bool signal, std::function<void(Fixture&)> setUp,
             int height = 720, const QString& extra = {}) {
  State s{u"MacMain"_s, name + (signal ? u"-signal"_s : u"-pulse"_s),
          uR"(MacMain {
    anchors.fill: parent
%1
})"_s.arg(extra)};
  s.width = 940 + 32;
  s.height = height + 32;
  s.setUp = [signal, setUp = std::move(setUp)](Fixture& f) {
    design::Look::shared().setStyle(signal ? design::AppStyle::signal : design::AppStyle::pulse);
    account(f);
    if (setUp) setUp(f);
  };
  return s;
}

}  // namespace

void addHomeLayoutStates(Registry& r) {
  for (const bool signal : {false, true}) {
    r.add(layout(u"disconnected"_s, signal, nullptr));
    r.add(layout(u"connecting"_s, signal, [](Fixture& f) { f.model.setConn(Conn::connecting()); }));
    r.add(layout(u"connected"_s, signal, running));
    r.add(layout(u"error"_s, signal,
                 [](Fixture& f) { f.model.setConn(Conn::error(u"PROVISION_TIMEOUT"_s)); }));
    // A short window: the column scrolls, the ring at its least.
    r.add(layout(u"short"_s, signal, running, 420));
    r.add(layout(u"sidebarHidden"_s, signal, nullptr, 720,
                 u"    Component.onCompleted: layout.sidebarShown = false"_s));
  }
  // The tunnel's own problem while it runs: the banner in its compact form.
  r.add(layout(u"problemConnected"_s, false, [](Fixture& f) {
    core::Entitlement e;
    e.status = u"on_hold"_s;
    e.serving = false;
    e.fetchedAt = f.model.now();
    f.model.setEntitlement(e);
    running(f);
  }));
}

}  // namespace screenshots
