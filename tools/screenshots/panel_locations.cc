// Fixture states of the menu-bar panel's location list: no locations, three and eight (a
// selected row, a favourite, a busy one, an unmeasured one), a city that looks like markup,
// and the list in its place in the panel.
#include "model/app_model.h"
#include "screenshots/registry.h"
#include "screenshots/sample_places.h"
#include "screenshots/sample_plan.h"

#include "app/model/fakes.h"

namespace screenshots {

using namespace Qt::StringLiterals;

namespace {

core::RowKey key(const char* id) { return core::RowKey{QString::fromUtf8(id), u"normal"_s}; }

void signedIn(Fixture& f) {
  model::testing::pastFirstRun(f.model);
  f.model.setEntitlement(samplePlan(f.model.now(), true));
  f.model.setEntitlementAt(f.model.now());
  f.model.setLocationsLoaded(true);
}

// Amsterdam chosen and measured, Rotterdam a favourite not yet measured, Frankfurt busy
// though measured; five more measured or not for the longer list.
QList<core::Location> places(int count) {
  auto list = QList<core::Location>{
      samplePlace(u"nl-ams"_s, u"NL"_s, u"Amsterdam"_s, u"آمستردام"_s),
      samplePlace(u"nl-rtm"_s, u"NL"_s, u"Rotterdam"_s, u"روتردام"_s),
      samplePlace(u"de-fra"_s, u"DE"_s, u"Frankfurt am Main"_s, u"فرانکفورت"_s),
      samplePlace(u"us-nyc"_s, u"US"_s, u"New York"_s, u"نیویورک"_s),
      samplePlace(u"gb-lon"_s, u"GB"_s, u"London"_s, u"لندن"_s),
      samplePlace(u"se-sto"_s, u"SE"_s, u"Stockholm"_s, u"استکهلم"_s),
      samplePlace(u"jp-tyo"_s, u"JP"_s, u"Tokyo"_s, u"توکیو"_s),
      samplePlace(u"br-sao"_s, u"BR"_s, u"São Paulo"_s, u"سائوپائولو"_s)};
  list[0].recommended = true;
  list[2].available = false;
  return list.mid(0, count);
}

void listed(Fixture& f, int count) {
  signedIn(f);
  f.model.setLocations(places(count));
  f.model.setSelections({{u"normal"_s, key("nl-ams")}});
  f.model.setFavorites({key("nl-rtm")});
  f.model.setRecents({key("se-sto")});
  f.model.setLatency({{key("nl-ams"), 24},
                      {key("de-fra"), 18},
                      {key("us-nyc"), 96},
                      {key("gb-lon"), 31},
                      {key("se-sto"), 140},
                      {key("jp-tyo"), 1180}});
}

State list(const QString& name, std::function<void(Fixture&)> setUp) {
  State s{u"PanelLocations"_s, name, uR"(PanelLocations { width: parent.width })"_s};
  s.width = 300 + 32;
  s.setUp = std::move(setUp);
  return s;
}

}  // namespace

void addPanelLocationStates(Registry& r) {
  r.add(list(u"none"_s, [](Fixture& f) { signedIn(f); }));
  r.add(list(u"three"_s, [](Fixture& f) { listed(f, 3); }));
  r.add(list(u"eight"_s, [](Fixture& f) { listed(f, 8); }));
  // Nothing chosen: the fastest row is; a city from the service shown as it came.
  r.add(list(u"markup"_s, [](Fixture& f) {
    signedIn(f);
    auto odd = samplePlace(u"nl-ams"_s, u"NL"_s, u"<b>x</b>"_s, u"<b>x</b>"_s);
    odd.recommended = true;
    f.model.setLocations(
        {odd, samplePlace(u"xx-unk"_s, u"XX"_s, u"Nowhere"_s, u"هیچ‌جا"_s)});
    f.model.setLatency({{key("nl-ams"), 7}});
  }));

  State panel{u"MenuBarPanel"_s, u"homeLocations"_s,
              uR"(MenuBarPanel {
    controller: PanelController { model: AppModel }
})"_s};
  panel.width = 300 + 32;
  panel.setUp = [](Fixture& f) { listed(f, 3); };
  r.add(panel);
}

}  // namespace screenshots
