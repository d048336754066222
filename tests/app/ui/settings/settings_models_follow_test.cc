// The settings, account, plan, update and sign-in view-models over the real application
// model: a change of a model value reaches the view-model's property, with its notify
// signal, whether the model announces it through a property or through a bare signal; a
// change none of them reads announces nothing.
#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <QMetaProperty>
#include <QSignalSpy>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "core/l10n.h"
#include "design/look.h"
#include "ui/account/devices_screen.h"
#include "ui/account/shield_screen.h"
#include "ui/onboarding/privacy_screen.h"
#include "ui/plan/plan_dashboard.h"
#include "ui/settings/about_screen.h"
#include "ui/settings/account_header.h"
#include "ui/settings/account_pane.h"
#include "ui/settings/choice_screens.h"
#include "ui/settings/connection_pane.h"
#include "ui/settings/general_pane.h"
#include "ui/settings/server_type_rules.h"
#include "ui/settings/settings_list.h"
#include "ui/signin/account_screens.h"
#include "ui/signin/sign_in_flow.h"
#include "ui/update/update_layout.h"
#include "ui/update/update_screen.h"
#include "ui/window/settings_window.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using model::AppModel;
using model::testing::ModelBench;

// Runs one table of cases against the view-models, where each row names how to build one, what to
// change in the model, which property to look at and what value it must then have. The first test
// demands that the value is not there before the change, and that the notify signal and the value
// both arrive after it. The second test builds the same view-models and changes something they do
// not read, expecting silence. A last test swaps the model under one view-model and checks that
// the old one is let go. The helpers up to the table supply model values and predicates for its
// rows.
core::Entitlement withAuto(bool offered) {
  core::Entitlement e = model::testing::servingEntitlement();
  e.features = core::Features{.autoServerType = offered};
  return e;
}

// The list holds one device whatever the limit, so a case that expects 3 shows that the limit was
// read and not the number of devices.
core::DeviceList devices(qint64 limit) {
  core::Device device;
  device.id = u"d-1"_s;
  device.name = u"Laptop"_s;
  device.platform = u"macos"_s;
  return core::DeviceList{{device}, limit};
}

// The offered build is one above the bench's own, which makes it newer than the running one.
core::AppUpdate offer() {
  core::AppUpdate update;
  update.channel = u"stable"_s;
  update.build = ModelBench::kBuild + 1;
  update.status = u"available"_s;
  update.latest = core::AppRelease{.version = u"2.0"_s, .build = ModelBench::kBuild + 1};
  return update;
}

// Returns a factory, not an object, because the table is shared by two tests and both need a fresh
// view-model for each row.
template <typename T>
std::function<std::unique_ptr<ViewModel>()> make() {
  return [] { return std::make_unique<T>(); };
}

// Keeps its own copy of the expected value, as the argument is gone long before the predicate
// runs. Numeric variants compare by value, so is(3) would also match a 64-bit property.
std::function<bool(const QVariant&)> is(const QVariant& expected) {
  return [expected](const QVariant& v) { return v == expected; };
}

// QSignalSpy takes a signal by text in the form that the SIGNAL() macro produces, which is the
// signature with a "2" in front.
QByteArray signalOf(const QMetaProperty& p) { return "2" + p.notifySignal().methodSignature(); }

// One row of the table. The predicate has to be false for a view-model on a fresh model and true
// after the change; otherwise the row cannot show that anything followed.
struct Case {
  const char* name;
  std::function<std::unique_ptr<ViewModel>()> make;
  std::function<void(AppModel&)> change;
  const char* property;
  std::function<bool(const QVariant&)> follows;
};

// Built on first use and kept for the rest of the run, so rows must not hold model objects or
// translated texts. Where a translation is needed, it is looked up inside the predicate.
const QList<Case>& cases() {
  static const QList<Case> all{
      {"about: the disclosure row names the accepted version", make<AboutScreen>(),
       [](AppModel& m) { m.setAcceptedPrivacy(u"7"_s); }, "rows",
       [](const QVariant& v) {
         // Index 3 is the fourth row. If the list were shorter, the chain would end in an empty
         // string and the predicate would be false rather than fail on access.
         return v.toList().value(3).toMap().value(u"subtitle"_s).toString().contains(u"7");
       }},
      {"account pane: the e-mail", make<AccountPane>(),
       [](AppModel& m) { m.setUser(model::testing::someUser()); }, "email",
       is(u"\u2066a@example.com\u2069"_s)},
      {"account pane: the device-code link", make<AccountPane>(),
       [](AppModel& m) { m.setUser(model::testing::someUser()); }, "showsDeviceCode", is(true)},
      {"connection pane: the server-type row", make<ConnectionPane>(),
       [](AppModel& m) { m.setEntitlement(withAuto(true)); }, "showsServerType", is(true)},
      {"connection pane: the stealth row", make<ConnectionPane>(),
       [](AppModel& m) { m.setEntitlement(withAuto(true)); }, "showsStealth", is(false)},
      {"connection pane: the server type's value", make<ConnectionPane>(),
       [](AppModel& m) { m.setServerType(model::ServerType::stealth); }, "serverTypeValue",
       [](const QVariant& v) { return v.toString() == core::L(u"serverType.stealth"_s); }},
      {"connection pane: the direct route", make<ConnectionPane>(),
       [](AppModel& m) { m.setClientCountry(u"IR"_s); }, "showsDirectSites", is(true)},
      {"connection pane: the protocol chosen", make<ConnectionPane>(),
       [](AppModel& m) { m.setProtocolPref(u"wireguard"_s); }, "protocols",
       [](const QVariant& v) {
         // Judges the first selected row and gives false when none is selected, so a list without
         // any selection does not pass.
         for (const QVariant& row : v.toList())
           if (row.toMap().value(u"selected"_s).toBool())
             return row.toMap().value(u"id"_s) == u"wireguard"_s;
         return false;
       }},
      {"general pane: recents once at home", make<GeneralPane>(),
       [](AppModel& m) {
         // Two model changes make up this one step, and the value is checked after both.
         model::testing::pastFirstRun(m);
         m.setEntitlement(model::testing::servingEntitlement());
       },
       "showsRecents", is(true)},
      {"settings header: the e-mail", make<SettingsHeader>(),
       [](AppModel& m) { m.setUser(model::testing::someUser()); }, "email",
       [](const QVariant& v) { return v.toString().contains(u"a@example.com"); }},
      {"settings list: the server-type screen", make<SettingsList>(),
       [](AppModel& m) { m.setOpenServerType(true); }, "serverTypeShown", is(true)},
      {"settings window: a pushed page", make<SettingsWindow>(),
       [](AppModel& m) {
         // Two routes are set at once, and the page is expected to be the last of them.
         m.setPath({model::Route::about, model::Route::licences});
       },
       "page", is(u"licences"_s)},
      {"choice screen: the protocol chosen", make<ChoiceScreen>(),
       [](AppModel& m) { m.setProtocolPref(u"wireguard"_s); }, "selected", is(u"wireguard"_s)},
      {"server-type rules: a remembered network", make<ServerTypeRules>(),
       [](AppModel& m) { m.setAutoNetworks({shared::AutoEntry{}}); }, "empty", is(false)},
      {"devices: the list arrives", make<DevicesScreen>(),
       [](AppModel& m) { m.setDevices(devices(3)); }, "loaded", is(true)},
      {"device limit: the list's limit", make<DeviceLimitScreen>(),
       [](AppModel& m) { m.setDevices(devices(3)); }, "limit", is(3)},
      {"plan dashboard: the entitlement's status", make<PlanDashboardScreen>(),
       [](AppModel& m) { m.setEntitlement(model::testing::servingEntitlement()); }, "noPlanStatus",
       is(u"active"_s)},
      {"privacy: a signed-in account meets updated terms", make<PrivacyScreen>(),
       [](AppModel& m) { m.setUser(model::testing::someUser()); }, "titleKey",
       is(u"privacy.updated.title"_s)},
      {"shield: the record arrives", make<ShieldScreen>(),
       [](AppModel& m) { m.setShield(core::ShieldSettings{}); }, "showsRecord", is(true)},
      {"password: an account with a password", make<PasswordFlow>(),
       [](AppModel& m) {
         // Starts from the ordinary test user and states that a password exists, which is what
         // moves the title to "change".
         core::User user = model::testing::someUser();
         user.hasPassword = true;
         m.setUser(user);
       },
       "titleKey", is(u"settings.password.change"_s)},
      {"update button: a download runs", make<UpdatePrimaryState>(),
       [](AppModel& m) { m.setUpdateProgress(0.3); }, "downloading", is(true)},
      {"update sheet: no closing while downloading",
       [] {
         // The kind is set before the model is attached, which make<T>() cannot do, so this row
         // has a factory of its own.
         auto layout = std::make_unique<UpdateLayout>();
         layout->setKind(UpdateLayout::Kind::update);
         return layout;
       },
       [](AppModel& m) { m.setUpdateProgress(0.3); }, "dismissible", is(false)},
      {"update sheet: an offer's version",
       [] {
         // Needs the same kind as the row above, set on a new object.
         auto layout = std::make_unique<UpdateLayout>();
         layout->setKind(UpdateLayout::Kind::update);
         return layout;
       },
       [](AppModel& m) { m.setAppUpdate(offer()); }, "newVersion",
       [](const QVariant& v) { return v.toString().contains(u"2.0"); }},
  };
  return all;
}

class SettingsModelsFollow : public ::testing::Test {
 protected:
  // Language and style are shared by the process, and some predicates compare with translated
  // text, so both are set to known values first.
  void SetUp() override {
    core::L10n::shared().setLang(u"en"_s);
    design::Look::shared().setStyle(design::AppStyle::pulse);
  }
};

// Each row gets its own bench and model, so no change carries over to the next. A failed ASSERT
// ends the whole test, and the rows after it are then not run; the trace gives the name of the row
// that failed.
TEST_F(SettingsModelsFollow, EachPropertyFollowsItsModelValueAndSaysSo) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    ModelBench bench;
    bench.instantService = true;
    const std::unique_ptr<AppModel> m = bench.make();
    const std::unique_ptr<ViewModel> vm = c.make();
    vm->setModel(m.get());
    const QMetaObject* meta = vm->metaObject();
    // A misspelt property name gives index -1 and an invalid property, which the check below
    // reports by name.
    const QMetaProperty p = meta->property(meta->indexOfProperty(c.property));
    ASSERT_TRUE(p.isValid()) << c.property;
    ASSERT_TRUE(p.hasNotifySignal()) << c.property;
    // The check must be able to fail: the value does not follow before the change.
    ASSERT_FALSE(c.follows(p.read(vm.get()))) << "already so before the change";

    // Created after setModel(), so signals sent while the model was being attached do not count as
    // the answer to the change.
    QSignalSpy notified(vm.get(), signalOf(p).constData());
    c.change(*m);
    // Several signals are accepted, since one step may change more than one model value.
    EXPECT_GE(notified.count(), 1);
    EXPECT_TRUE(c.follows(p.read(vm.get())));
  }
}

// The counterpart of the test above: a view-model that announced itself on every model signal
// would pass there and fail here.
TEST_F(SettingsModelsFollow, AChangeNoneOfThemReadsEmitsNothing) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    ModelBench bench;
    bench.instantService = true;
    const std::unique_ptr<AppModel> m = bench.make();
    const std::unique_ptr<ViewModel> vm = c.make();
    vm->setModel(m.get());

    // Held through pointers because a QSignalSpy can be neither copied nor moved into the vector.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    const QMetaObject* meta = vm->metaObject();
    // Starts at 0, so inherited properties are watched too. Properties that share a notify signal
    // each get a spy of their own.
    for (int i = 0; i < meta->propertyCount(); ++i) {
      const QMetaProperty p = meta->property(i);
      if (p.hasNotifySignal())
        spies.push_back(std::make_unique<QSignalSpy>(vm.get(), signalOf(p).constData()));
    }
    ASSERT_FALSE(spies.empty());
    QSignalSpy traffic(m.get(), &AppModel::upChanged);
    // Adding to the current value guarantees a difference, so the setter has something to
    // announce. The count of 1 below confirms that it did; without it, silent view-models would
    // prove nothing.
    m->setUp(m->up() + 4096);
    ASSERT_EQ(traffic.count(), 1) << "the model announced the change";
    for (const auto& spy : spies) EXPECT_EQ(spy->count(), 0) << spy->signal().toStdString();
  }
}

TEST_F(SettingsModelsFollow, AReplacedModelIsNoLongerHeard) {
  ModelBench first;
  ModelBench second;
  const std::unique_ptr<AppModel> a = first.make();
  const std::unique_ptr<AppModel> b = second.make();
  AccountPane pane;
  pane.setModel(a.get());
  pane.setModel(b.get());
  // Attached after both setModel() calls, so a signal caused by the swap itself is not counted.
  QSignalSpy changed(&pane, &AccountPane::changed);
  a->setUser(model::testing::someUser());
  EXPECT_EQ(changed.count(), 0);
  // The same change on the current model must be heard. It shows that the zero above comes from
  // letting go of the first model and not from a pane that hears nothing.
  b->setUser(model::testing::someUser());
  EXPECT_EQ(changed.count(), 1);
}

}  // namespace
}  // namespace ui
