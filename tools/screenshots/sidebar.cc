// Fixture states of the location sidebar: the column with its search box empty, focused and
// with a search typed, over a model that lists a few locations; the footer with the stealth
// switch or the server-type row, with and without the allowance warning; the latency text
// and the check mark; the rows in each of their states, the country headers open and
// folded, and the fastest entry chosen, measured and before the list has loaded; the list
// before its first fetch, without locations, in full with a folded country and the
// spinner, with search results, with a search that finds nothing, and while connected.
#include <functional>

#include "core/entitlement.h"
#include "core/location.h"
#include "model/app_model.h"
#include "model/values.h"
#include "screenshots/registry.h"
#include "screenshots/sample_places.h"

namespace screenshots {

using namespace Qt::StringLiterals;

namespace {

void locations(Fixture& f) {
  f.model.setLocations({samplePlace(u"nl-ams"_s, u"NL"_s, u"Amsterdam"_s, u"آمستردام"_s),
                        samplePlace(u"nl-rtm"_s, u"NL"_s, u"Rotterdam"_s, u"روتردام"_s),
                        samplePlace(u"de-fra"_s, u"DE"_s, u"Frankfurt"_s, u"فرانکفورت"_s),
                        samplePlace(u"us-nyc"_s, u"US"_s, u"New York"_s, u"نیویورک"_s)});
}

// A serving account, offered the automatic server type or not, with this much stealth left
// of 100 GB.
void account(Fixture& f, bool autoType, qint64 remaining) {
  constexpr qint64 GB = 1'000'000'000;
  core::Entitlement e;
  e.status = u"active"_s;
  e.serving = true;
  e.serverTime = f.model.now();
  e.fetchedAt = f.model.now();
  e.cycleEnd = f.model.now().addDays(3);
  e.features = core::Features{autoType};
  e.stealth.allowanceBytes = 100 * GB;
  e.stealth.remainingBytes = remaining * GB;
  e.stealth.usedBytes = (100 - remaining) * GB;
  f.model.setEntitlement(e);
}

// The places the rows show: Amsterdam chosen and measured, Rotterdam a favourite that
// allows file sharing, Frankfurt busy and loaded, New York not yet measured.
void rows(Fixture& f) {
  auto list = QList<core::Location>{
      samplePlace(u"nl-ams"_s, u"NL"_s, u"Amsterdam"_s, u"آمستردام"_s),
      samplePlace(u"nl-rtm"_s, u"NL"_s, u"Rotterdam"_s, u"روتردام"_s),
      samplePlace(u"de-fra"_s, u"DE"_s, u"Frankfurt am Main, Hessen"_s, u"فرانکفورت"_s),
      samplePlace(u"us-nyc"_s, u"US"_s, u"New York"_s, u"نیویورک"_s)};
  list[1].p2p = true;
  list[1].load = 0.65;
  list[2].available = false;
  list[2].load = 0.93;
  f.model.setLocations(list);
  const auto key = [](const char* id) { return core::RowKey{QString::fromUtf8(id), u"normal"_s}; };
  f.model.setSelections({{u"normal"_s, key("nl-ams")}});
  f.model.setFavorites({key("nl-rtm")});
  f.model.setLatency({{key("nl-ams"), 24}, {key("nl-rtm"), 31}, {key("de-fra"), 1180}});
}

State rowList(const QString& name, std::function<void(Fixture&)> setUp) {
  State s{u"SidebarRow"_s, name,
          uR"(Column {
    width: parent.width
    spacing: 2
    SidebarRow { width: parent.width; locationId: "nl-ams"; locationKind: "normal"; main: true }
    SidebarRow { width: parent.width; locationId: "nl-ams"; locationKind: "normal" }
    SidebarRow { width: parent.width; locationId: "nl-rtm"; locationKind: "normal"; main: true; keyboard: true }
    SidebarRow { width: parent.width; locationId: "de-fra"; locationKind: "normal"; main: true }
    SidebarRow { width: parent.width; locationId: "us-nyc"; locationKind: "normal"; main: true; hover: true }
    SidebarCountry { width: parent.width; code: "NL"; count: 2; open: true }
    SidebarRow { width: parent.width; locationId: "nl-ams"; locationKind: "normal"; main: true; nested: true }
    SidebarRow { width: parent.width; locationId: "nl-rtm"; locationKind: "normal"; main: true; nested: true }
})"_s};
  s.width = 300;
  s.setUp = std::move(setUp);
  return s;
}

State footer(const QString& name, std::function<void(Fixture&)> setUp) {
  State s{u"SidebarFooter"_s, name, uR"(SidebarFooter { width: parent.width })"_s};
  s.width = 316;
  s.setUp = std::move(setUp);
  return s;
}

State column(const QString& name, const QString& body) {
  State s{u"Sidebar"_s, name,
          uR"(Sidebar {
    width: parent.width
    height: 260
%1
})"_s.arg(body)};
  s.width = 316;
  s.setUp = locations;
  return s;
}

// A longer list: recents and favourites, countries of one, two and three cities, measured.
void fullList(Fixture& f) {
  auto list = QList<core::Location>{
      samplePlace(u"nl-ams"_s, u"NL"_s, u"Amsterdam"_s, u"آمستردام"_s),
      samplePlace(u"nl-rtm"_s, u"NL"_s, u"Rotterdam"_s, u"روتردام"_s),
      samplePlace(u"de-fra"_s, u"DE"_s, u"Frankfurt"_s, u"فرانکفورت"_s),
      samplePlace(u"de-ber"_s, u"DE"_s, u"Berlin"_s, u"برلین"_s),
      samplePlace(u"us-nyc"_s, u"US"_s, u"New York"_s, u"نیویورک"_s),
      samplePlace(u"us-lax"_s, u"US"_s, u"Los Angeles"_s, u"لس‌آنجلس"_s),
      samplePlace(u"us-mia"_s, u"US"_s, u"Miami"_s, u"میامی"_s),
      samplePlace(u"gb-lon"_s, u"GB"_s, u"London"_s, u"لندن"_s),
      samplePlace(u"se-sto"_s, u"SE"_s, u"Stockholm"_s, u"استکهلم"_s)};
  list[1].load = 0.65;
  list[4].load = 0.9;
  f.model.setLocations(list);
  const auto key = [](const char* id) { return core::RowKey{QString::fromUtf8(id), u"normal"_s}; };
  f.model.setSelections({{u"normal"_s, key("nl-ams")}});
  f.model.setRecents({key("gb-lon")});
  f.model.setFavorites({key("nl-ams")});
  f.model.setLatency({{key("nl-ams"), 24},
                      {key("nl-rtm"), 31},
                      {key("gb-lon"), 18},
                      {key("de-fra"), 40},
                      {key("us-nyc"), 96}});
  f.model.setLocationsLoaded(true);
}

State list(const QString& name, const QString& body, std::function<void(Fixture&)> setUp) {
  State s{u"Sidebar"_s, name,
          uR"(Sidebar {
    width: parent.width
    height: 640
%1
})"_s.arg(body)};
  s.width = 316;
  s.setUp = std::move(setUp);
  return s;
}

}  // namespace

void addSidebarStates(Registry& r) {
  r.add(column(u"empty"_s, {}));
  r.add(column(u"focused"_s,
               u"    Component.onCompleted: controller.focus = MacFocus.Value.search"_s));
  r.add(column(u"typed"_s, u"    Component.onCompleted: controller.query = \"Amsterdam\""_s));
  // A search as the user may type it, markup and all: it shows as typed, cut at the box.
  r.add(column(u"typedFocused"_s,
               uR"(    Component.onCompleted: {
        controller.focus = MacFocus.Value.search
        controller.query = "<b>ams</b> and a long search that runs past the box"
    })"_s));

  // The list: before the first fetch has ended; after one that brought nothing.
  r.add(list(u"skeleton"_s, {}, [](Fixture&) {}));
  r.add(list(u"noLocations"_s, {}, [](Fixture& f) { f.model.setLocationsLoaded(true); }));
  // Every section, Germany folded, a fetch under way.
  r.add(list(u"full"_s,
             uR"(    Component.onCompleted: {
        controller.fold("DE")
        controller.focus = MacFocus.Value.list
    })"_s,
             [](Fixture& f) {
               fullList(f);
               f.model.setLoadingLocations(true);
             }));
  // The matches, without a header and not nested, the first under the cursor.
  r.add(list(u"search"_s,
             uR"(    Component.onCompleted: {
        controller.focus = MacFocus.Value.search
        controller.query = "  an "
    })"_s,
             fullList));
  // Markup typed into the search shows as typed.
  r.add(list(u"noMatch"_s,
             uR"(    Component.onCompleted: {
        controller.focus = MacFocus.Value.search
        controller.query = "<b>xyz</b>"
    })"_s,
             fullList));
  // Latencies dimmed and the note at the end.
  r.add(list(u"connected"_s, {}, [](Fixture& f) {
    rows(f);
    f.model.setFavorites({});
    f.model.setLocationsLoaded(true);
    f.model.setConn(model::Conn::connected());
  }));

  // Chosen (filled in the list, marked in recents), under the keyboard cursor, busy,
  // file sharing, hovered, nested under an open country; dimmed while connected.
  r.add(rowList(u"kinds"_s, rows));
  r.add(rowList(u"paused"_s, [](Fixture& f) {
    rows(f);
    f.model.setConn(model::Conn::connected());
  }));

  State countries{u"SidebarCountry"_s, u"openAndFolded"_s,
                  uR"(Column {
    width: parent.width
    spacing: 2
    SidebarCountry { width: parent.width; code: "NL"; count: 2; open: true }
    SidebarCountry { width: parent.width; code: "DE"; count: 1 }
    SidebarCountry { width: parent.width; code: "US"; count: 5; keyboard: true }
})"_s};
  countries.width = 300;
  r.add(countries);

  const auto fastestState = [](const QString& name, std::function<void(Fixture&)> setUp) {
    State s{u"SidebarFastest"_s, name, uR"(SidebarFastest { width: parent.width })"_s};
    s.width = 300;
    s.setUp = std::move(setUp);
    return s;
  };
  // Chosen and measured; a location chosen instead, under the cursor; nothing loaded yet.
  r.add(fastestState(u"selected"_s, [](Fixture& f) {
    locations(f);
    f.model.setLatency({{core::RowKey{u"nl-ams"_s, u"normal"_s}, 24}});
  }));
  r.add(fastestState(u"notSelected"_s, [](Fixture& f) {
    rows(f);
    f.model.setConn(model::Conn::connected());
  }));
  r.add(fastestState(u"empty"_s, [](Fixture&) {}));

  r.add(footer(u"switch"_s, [](Fixture& f) { account(f, false, 60); }));
  r.add(footer(u"switchOn"_s, [](Fixture& f) {
    account(f, false, 60);
    f.model.setStealthOn(true);
  }));
  r.add(footer(u"switchWarning"_s, [](Fixture& f) {
    account(f, false, 4);
    f.model.setStealthOn(true);
  }));
  r.add(footer(u"serverType"_s, [](Fixture& f) {
    account(f, true, 60);
    f.model.assignServerType(model::ServerType::stealth);
  }));
  r.add(footer(u"serverTypeWarning"_s, [](Fixture& f) {
    account(f, true, 4);
    f.model.assignServerType(model::ServerType::automatic);
  }));
  r.add(footer(u"noAccount"_s, [](Fixture&) {}));

  // Measured, not yet measured, dimmed while the tunnel is up; the chosen row's check.
  State latency{u"SidebarLatency"_s, u"kinds"_s,
                uR"(Column {
    spacing: 6
    SidebarLatency { ms: 42 }
    SidebarLatency { }
    SidebarLatency { ms: 1234; paused: true }
    Row {
        spacing: 4
        SidebarCheck { anchors.verticalCenter: parent.verticalCenter }
        VxText { text: "Amsterdam"; typeStyle: "footnote"; weight: Font.DemiBold; color: P.accentText }
    }
})"_s};
  latency.width = 200;
  r.add(latency);
}

}  // namespace screenshots
