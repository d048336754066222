// The statistics loop's cost in the views: while connected the model's byte counts and rates
// change every second, and every view-model re-reads its properties on each change. With the
// main window's and the menu-bar panel's view-models alive on one model (a sidebar of many
// rows among them), one case times one statistics update: the four values set in turn.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <QGuiApplication>

#include "app/model/fakes.h"
#include "core/l10n.h"
#include "model/app_model.h"
#include "ui/home/details_sheet.h"
#include "ui/home/home_caption.h"
#include "ui/home/home_plan_view.h"
#include "ui/home/location_button.h"
#include "ui/panel/panel_controller.h"
#include "ui/panel/panel_locations.h"
#include "ui/panel/panel_status.h"
#include "ui/sidebar/sidebar_controller.h"
#include "ui/sidebar/sidebar_footer.h"
#include "ui/sidebar/sidebar_row_state.h"
#include "ui/status/home_banner.h"
#include "ui/status/home_status_view.h"
#include "ui/window/app_commands.h"
#include "ui/window/home_layout.h"
#include "ui/window/window_frame.h"

namespace {

using model::testing::ModelBench;

constexpr int kCountries = 40;

// Two locations in each of many countries, of both kinds, all measured.
QList<core::Location> manyLocations() {
  static const char* const kCodes[kCountries] = {
      "nl", "de", "fr", "gb", "us", "ca", "se", "no", "fi", "dk", "pl", "cz", "at", "ch",
      "it", "es", "pt", "ie", "be", "lu", "jp", "kr", "sg", "au", "nz", "br", "ar", "mx",
      "cl", "za", "tr", "ae", "in", "hk", "tw", "ro", "bg", "gr", "hu", "ee"};
  QList<core::Location> out;
  for (const char* code : kCodes) {
    for (const char* kind : {"normal", "stealth"}) {
      for (const char* city : {"a", "b"}) {
        const QByteArray id = QByteArray(code) + "-" + city + "-" + kind;
        out.push_back(model::testing::location({id.constData(), kind}));
      }
    }
  }
  return out;
}

// The view-models of the main window and the panel, on one model.
struct Views {
  explicit Views(model::AppModel& m) {
    for (ui::ViewModel* vm : std::initializer_list<ui::ViewModel*>{
             &mainFrame, &layout, &status, &notice, &plan, &button, &timer, &sidebar, &footer,
             &fastest, &commands, &details, &panel, &readouts})
      vm->setModel(&m);
    for (const core::Location& l : m.locations()) {
      auto row = std::make_unique<ui::SidebarLocationState>();
      row->setLocationId(l.locationId);
      row->setLocationKind(l.kind);
      row->setModel(&m);
      rows.push_back(std::move(row));
    }
    list.setModel(&m);
    readouts.setConn(m.conn());
  }

  ui::MainFrame mainFrame;
  ui::HomeLayout layout;
  ui::HomeStatusView status;
  ui::HomeNoticeCard notice;
  ui::HomePlanView plan;
  ui::MacLocationButtonState button;
  ui::PulseTimerState timer;
  ui::SidebarController sidebar;
  ui::SidebarFooterState footer;
  ui::SidebarFastestState fastest;
  ui::AppCommands commands;
  ui::DetailsSheetState details;
  ui::PanelController panel;
  ui::PanelReadouts readouts;
  ui::PanelLocationList list;
  std::vector<std::unique_ptr<ui::SidebarLocationState>> rows;
};

void statisticsUpdate(benchmark::State& state) {
  core::L10n::shared().setLang(QStringLiteral("en"));
  ModelBench bench;
  std::unique_ptr<model::AppModel> m = bench.make();
  model::testing::pastFirstRun(*m);
  m->setLocations(manyLocations());
  QMap<core::RowKey, int> latency;
  int ms = 20;
  for (const core::Location& l : m->locations())
    latency.insert(core::RowKey{l.locationId, l.kind}, ms++);
  m->setLatency(latency);
  m->setConnectedAt(bench.now.addSecs(-90));
  m->setConn(model::Conn::connected());
  m->setActive(true);
  const bool withViews = state.range(0) != 0;
  std::unique_ptr<Views> views = withViews ? std::make_unique<Views>(*m) : nullptr;

  qint64 bytes = 0;
  for (auto _ : state) {
    bytes += 125'000;
    m->setUp(bytes / 4);
    m->setDown(bytes);
    m->setUpRate(double(bytes % 1'000'000) / 4);
    m->setDownRate(double(bytes % 1'000'000));
  }
  state.counters["rows"] = views ? double(views->rows.size()) : 0;
}
// 0: the model alone (the floor); 1: with the views.
BENCHMARK(statisticsUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
