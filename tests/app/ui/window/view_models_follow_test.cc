// The main window's, the sidebar's and the menu-bar panel's view-models over the real
// application model: a change of a value each reads fires that property's notify signal and
// the property follows; a change none of them reads fires nothing.
#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QSignalSpy>

#include "app/model/fakes.h"
#include "core/l10n.h"
#include "design/look.h"
#include "model/app_model.h"
#include "ui/home/details_sheet.h"
#include "ui/home/location_button.h"
#include "ui/panel/panel_controller.h"
#include "ui/panel/panel_status.h"
#include "ui/sidebar/sidebar_footer.h"
#include "ui/sidebar/sidebar_row_state.h"
#include "ui/status/home_banner.h"
#include "ui/status/home_status_view.h"
#include "ui/window/app_commands.h"
#include "ui/window/window_frame.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using model::AppModel;
using model::Conn;
using model::testing::ModelBench;

using Make = std::function<std::unique_ptr<ViewModel>()>;

// Runs one table of cases through two tests, each row pairing a view-model factory with a property
// name and a model change. The first test applies the row's change and checks the value, its
// notify signal and agreement with a view-model made afterwards. The second spies on every notify
// signal and changes two unrelated settings. Rows hold factories because the table is a
// namespace-scope constant: nothing is constructed until a test calls one, and each call gives a
// new object.
template <typename T>
Make make() {
  return [] { return std::make_unique<T>(); };
}

struct Case {
  const char* name;
  Make make;
  // Looked up by name at run time, so a misspelt one fails the test's validity check and not the
  // build.
  const char* property;
  // Acts on the model alone; the view-model has to notice by itself.
  std::function<void(AppModel&)> change;
};

// Every change must move its property off the value it has on a fresh model. Flipping a switch
// does so from either default, while a fixed value such as an upload rate of 2'000'000 must differ
// from the default.
const Case kCases[] = {
    // The panel's rows read the stealth switch and the server type.
    {"panel stealth row", make<PanelController>(), "stealthOn",
     [](AppModel& m) { m.setStealthOn(!m.stealthOn()); }},
    {"panel server-type row", make<PanelController>(), "serverTypeValue",
     [](AppModel& m) { m.setServerType(model::ServerType::stealth); }},
    {"sidebar footer switch", make<SidebarFooterState>(), "stealthOn",
     [](AppModel& m) { m.setStealthOn(!m.stealthOn()); }},
    {"sidebar footer server type", make<SidebarFooterState>(), "serverTypeText",
     [](AppModel& m) { m.setServerType(model::ServerType::stealth); }},
    {"sidebar row paused", make<SidebarLocationState>(), "paused",
     [](AppModel& m) { m.setConn(Conn::connected()); }},
    {"home headline", make<HomeStatusView>(), "headline",
     [](AppModel& m) { m.setConn(Conn::connecting()); }},
    {"home banner", make<HomeNoticeCard>(), "present",
     [](AppModel& m) { m.setConn(Conn::error(u"LOCATION_UNAVAILABLE"_s)); }},
    {"location button", make<MacLocationButtonState>(), "enabled",
     [](AppModel& m) { m.setConn(Conn::disconnecting()); }},
    {"details rate", make<DetailsSheetState>(), "upRate",
     [](AppModel& m) { m.setUpRate(2'000'000); }},
    {"details bytes", make<DetailsSheetState>(), "downloaded",
     [](AppModel& m) { m.setDown(5'000'000); }},
    {"panel readouts tick", make<PanelReadouts>(), "interval",
     [](AppModel& m) { m.setActive(!m.active()); }},
    {"main frame sheet", make<MainFrame>(), "sheet",
     [](AppModel& m) { m.setSheet(model::SheetKind::details); }},
    {"main frame stage", make<MainFrame>(), "stage", [](AppModel& m) { m.setOnboarded(true); }},
    {"menu connect title", make<AppCommands>(), "connectTitle",
     [](AppModel& m) { m.setConn(Conn::connecting()); }},
};

class ViewModelsFollow : public ::testing::Test {
 protected:
  void SetUp() override {
    core::L10n::shared().setLang(u"en"_s);
    design::Look::shared().setStyle(design::AppStyle::pulse);
  }
};

// An unknown name gives index -1 and thus an invalid property, which the caller asserts against.
// Inherited properties are found too.
QMetaProperty propertyOf(const QObject& object, const char* name) {
  const QMetaObject* meta = object.metaObject();
  return meta->property(meta->indexOfProperty(name));
}

TEST_F(ViewModelsFollow, EachFollowsWhatItReads) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new bench and model for each row, so that no change carries over. The view-model is
    // declared after the model it points to and is destroyed before it.
    ModelBench bench;
    std::unique_ptr<AppModel> m = bench.make();
    std::unique_ptr<ViewModel> vm = c.make();
    vm->setModel(m.get());
    const QMetaProperty property = propertyOf(*vm, c.property);
    ASSERT_TRUE(property.isValid());
    ASSERT_TRUE(property.hasNotifySignal());
    const QVariant before = property.read(vm.get());
    // Attached after setModel(), so signals from taking the model are not counted as the change's.
    QSignalSpy notified(vm.get(), property.notifySignal());

    // No event loop runs between this and the reading below, so the change must arrive
    // synchronously.
    c.change(*m);

    const QVariant after = property.read(vm.get());
    EXPECT_NE(after, before) << "the change reaches the property";
    EXPECT_GE(notified.count(), 1);
    // What a view-model made now reads on the same model.
    std::unique_ptr<ViewModel> fresh = c.make();
    fresh->setModel(m.get());
    // A merely different value is not enough: it must equal what is worked out from the changed
    // model from scratch.
    EXPECT_EQ(after, property.read(fresh.get()));
  }
}

TEST_F(ViewModelsFollow, AChangeNoneReadsFiresNothing) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ModelBench bench;
    std::unique_ptr<AppModel> m = bench.make();
    std::unique_ptr<ViewModel> vm = c.make();
    vm->setModel(m.get());
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    const QMetaObject* meta = vm->metaObject();
    // Counting from 0 takes in the base classes' properties as well.
    for (int i = 0; i < meta->propertyCount(); ++i) {
      const QMetaProperty p = meta->property(i);
      if (p.hasNotifySignal())
        spies.push_back(std::make_unique<QSignalSpy>(vm.get(), p.notifySignal()));
    }
    // With no spies the check at the end would pass without looking at anything.
    ASSERT_FALSE(spies.empty());

    // Negated so that each is a real change whatever the default.
    m->setNotifyMoves(!m->notifyMoves());
    m->setKillSwitch(!m->killSwitch());

    for (const auto& spy : spies) EXPECT_EQ(spy->count(), 0) << spy->signal().toStdString();
  }
}

}  // namespace
}  // namespace ui
