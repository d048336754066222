// The settings window decided without a window: the pane, page, title and back button for
// each route stack, request and stage; choosing and paging through panes; the route-stack
// and server-type rules at first show and on every change; back and closing; and the
// calls for the main window.
#include "ui/window/settings_window.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "design/symbols.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using model::Route;
using model::SheetKind;
using model::Stage;

// Checks the fixed tables the window's logic rests on: pane names read back to panes, each pane
// has an icon, and each route has its pane.
TEST(SettingsPanes, TableOfPanesAndRoutes) {
  EXPECT_EQ(allPanes().size(), 7);
  for (MacPane p : allPanes()) {
    // The raw value is the text that paneName() gives out and the string form of choose() takes
    // in, so it has to read back to the same pane.
    EXPECT_EQ(macPaneFrom(rawValue(p)), p);
    EXPECT_TRUE(design::symbolFile(paneIcon(p)).has_value()) << rawValue(p).toStdString();
  }
  // The match is exact: "general" names a pane, but "General" and the empty string give no pane
  // instead of falling back to one.
  EXPECT_EQ(macPaneFrom(u"General"_s), std::nullopt);
  EXPECT_EQ(macPaneFrom(u""_s), std::nullopt);
  EXPECT_EQ(titleKey(MacPane::general), u"settings.section.app"_s);
  EXPECT_EQ(titleKey(MacPane::plan), u"plan.usageTitle"_s);

  // Every route, in the enumeration's order: its pane and whether it is a page.
  struct Case {
    Route route;
    MacPane pane;
    // True for a route drawn on top of its pane with a back button; false for one that just
    // selects the pane, such as devices.
    bool page;
  };
  // The loop checks just the rows written here, so a route added to the enumeration needs its own
  // row, or its pane and page flag go untested.
  const Case cases[] = {
      {Route::settings, MacPane::general, false},
      {Route::plan, MacPane::plan, false},
      {Route::usage, MacPane::plan, false},
      {Route::devices, MacPane::devices, false},
      {Route::protocolChoice, MacPane::connection, false},
      {Route::language, MacPane::general, false},
      {Route::theme, MacPane::general, false},
      {Route::style, MacPane::general, false},
      {Route::about, MacPane::about, false},
      {Route::licences, MacPane::about, true},
      {Route::disclosure, MacPane::about, true},
      {Route::deleteAccount, MacPane::account, true},
      {Route::deviceCode, MacPane::account, true},
      {Route::password, MacPane::account, true},
      {Route::shield, MacPane::shield, false},
      {Route::shieldReport, MacPane::shield, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(routePane(c.route), c.pane) << rawValue(c.route).toStdString();
    EXPECT_EQ(isPage(c.route), c.page) << rawValue(c.route).toStdString();
  }
  // The window hands this same text out through pageName().
  EXPECT_EQ(rawValue(Route::deviceCode), u"deviceCode"_s);
}

TEST(SettingsPanes, ThePasswordTitleOffersAChangeOnlyToAUserWithAPassword) {
  core::User with = model::testing::someUser();
  with.hasPassword = true;
  core::User without = with;
  without.hasPassword = false;
  // hasPassword has three states. Unknown counts as no password, so the title offers setting one,
  // just as it does when there is no user at all.
  core::User unknown = with;
  unknown.hasPassword = std::nullopt;
  EXPECT_EQ(pageTitle(Route::password, with), u"settings.password.change"_s);
  EXPECT_EQ(pageTitle(Route::password, without), u"settings.password.set"_s);
  EXPECT_EQ(pageTitle(Route::password, unknown), u"settings.password.set"_s);
  EXPECT_EQ(pageTitle(Route::password, std::nullopt), u"settings.password.set"_s);
  EXPECT_EQ(pageTitle(Route::shieldReport, std::nullopt), u"shield.report.link"_s);
  // A plan route doesn't reach this title in the window: it is no page, so settingsShown gives the
  // pane's own title, plan.usageTitle.
  EXPECT_EQ(pageTitle(Route::plan, std::nullopt), u"settings.deleteAccount"_s)
      << "any route outside the other five pages";
}

TEST(SettingsShown, Derivation) {
  const QList<MacPane> home = allPanes();
  // The panes listed at stages before home, such as signIn, privacy and onboarding.
  const QList<MacPane> before = {MacPane::general, MacPane::about};
  core::User withPassword = model::testing::someUser();
  withPassword.hasPassword = true;
  struct Case {
    const char* name;
    // Filled by position: stage, route stack, server-type request, whether auto is offered, chosen
    // pane, user. The two booleans are neighbours of the same type, so swapping them still
    // compiles.
    SettingsInputs in;
    // By position: panes listed, pane shown, server-type screen up, page pushed, title key, back
    // button. The back button is true exactly in the rows with a page or the server-type screen.
    SettingsShown out;
  };
  // A page needs three things at once: it is the last route, its pane is the chosen one, and that
  // pane is listed at this stage. {licences} with about chosen gives the page, but with general
  // chosen gives plain General. The server-type screen likewise needs the request, auto, the
  // connection pane and home.
  const Case cases[] = {
      {"licences at home",
       {Stage::home, {Route::licences}, false, false, MacPane::about, {}},
       {home, MacPane::about, false, Route::licences, u"about.licenses"_s, true}},
      {"plan: the pane, nothing pushed",
       {Stage::home, {Route::plan}, false, false, MacPane::plan, {}},
       {home, MacPane::plan, false, std::nullopt, u"plan.usageTitle"_s, false}},
      {"usage: the plan pane",
       {Stage::home, {Route::usage}, false, false, MacPane::plan, {}},
       {home, MacPane::plan, false, std::nullopt, u"plan.usageTitle"_s, false}},
      {"password with a password",
       {Stage::home, {Route::password}, false, false, MacPane::account, withPassword},
       {home, MacPane::account, false, Route::password, u"settings.password.change"_s, true}},
      {"password without a user",
       {Stage::home, {Route::password}, false, false, MacPane::account, {}},
       {home, MacPane::account, false, Route::password, u"settings.password.set"_s, true}},
      {"server-type request with auto",
       {Stage::home, {Route::settings}, true, true, MacPane::connection, {}},
       {home, MacPane::connection, true, std::nullopt, u"serverType.title"_s, true}},
      {"server-type request without auto",
       {Stage::home, {Route::settings}, true, false, MacPane::connection, {}},
       {home, MacPane::connection, false, std::nullopt, u"settings.section.connection"_s, false}},
      {"the request on another pane shows nothing of it",
       {Stage::home, {}, true, true, MacPane::general, {}},
       {home, MacPane::general, false, std::nullopt, u"settings.section.app"_s, false}},
      {"only the last route counts",
       {Stage::home, {Route::settings, Route::deviceCode}, false, false, MacPane::account, {}},
       {home, MacPane::account, false, Route::deviceCode, u"settings.deviceCode"_s, true}},
      {"a page of another pane is not shown",
       {Stage::home, {Route::licences}, false, false, MacPane::general, {}},
       {home, MacPane::general, false, std::nullopt, u"settings.section.app"_s, false}},
      {"before home: the hidden pane falls back to general",
       {Stage::signIn, {Route::deviceCode}, false, false, MacPane::account, {}},
       {before, MacPane::general, false, std::nullopt, u"settings.section.app"_s, false}},
      {"before home: about and its pages stay",
       {Stage::privacy, {Route::disclosure}, false, false, MacPane::about, {}},
       {before, MacPane::about, false, Route::disclosure, u"about.disclosure"_s, true}},
      {"before home: no server-type screen",
       {Stage::onboarding, {Route::settings}, true, true, MacPane::connection, {}},
       {before, MacPane::general, false, std::nullopt, u"settings.section.app"_s, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(settingsShown(c.in), c.out) << c.name;
}

// followPath takes the stack, the request and the pane chosen so far, and returns the pane and
// request that replace them. It knows nothing of the stage or of auto; settingsShown applies those
// later.
TEST(SettingsShown, FollowingTheRouteStack) {
  struct Case {
    const char* name;
    QList<Route> path;
    bool request;
    MacPane chosen;
    Followed out;
  };
  // Only the last route decides. {settings, plan} with the request up gives plan and drops the
  // request. A last route of settings gives connection while the request is up, and general, its
  // own pane, when it is not. An empty stack returns both values as they came.
  const Case cases[] = {
      {"empty: nothing changes", {}, true, MacPane::shield, {MacPane::shield, true}},
      {"settings keeps the request",
       {Route::settings},
       true,
       MacPane::about,
       {MacPane::connection, true}},
      {"settings alone", {Route::settings}, false, MacPane::about, {MacPane::general, false}},
      {"another route withdraws it",
       {Route::settings, Route::plan},
       true,
       MacPane::general,
       {MacPane::plan, false}},
      {"a page's pane", {Route::shieldReport}, false, MacPane::general, {MacPane::shield, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(followPath(c.path, c.request, c.chosen), c.out) << c.name;
}

class SettingsWindowTest : public ::testing::Test {
 protected:
  // Puts the model at home, where all seven panes are listed. Tests that need an earlier stage
  // take the user away again.
  void SetUp() override {
    m->setOnboarded(true);
    m->setAcceptedPrivacy(model::kCurrentPrivacyVersion);
    m->setUser(model::testing::someUser());
    m->setVpnExplained(true);  // at home
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs at the wrong
    // stage.
    ASSERT_EQ(m->stage(), Stage::home);
  }
  void offerAuto(bool on) {
    core::Entitlement e = model::testing::servingEntitlement();
    // Replaces the whole feature set, so every feature other than autoServerType goes back to its
    // default.
    e.features = core::Features{.autoServerType = on};
    m->setEntitlement(e);
  }
  // A window over the model as it stands, shown for the first time.
  std::unique_ptr<SettingsWindow> open() {
    auto w = std::make_unique<SettingsWindow>();
    w->setModel(m.get());
    // The stack and request already in the model are taken up here, so a test sets them before
    // open() to try the first show, or after it to try a change.
    w->appeared();
    return w;
  }

  model::testing::ModelBench bench;
  // Declared after the bench because it is built from it; members are destroyed in reverse, so the
  // model goes first. Windows are locals of the test bodies and go before both.
  std::unique_ptr<model::AppModel> m = bench.make();
};

TEST_F(SettingsWindowTest, ARouteStackPushedBeforeTheFirstShowIsFollowed) {
  m->setPath({Route::licences});
  auto w = open();
  EXPECT_EQ(w->paneName(), u"about"_s);
  EXPECT_EQ(w->pageName(), u"licences"_s);
  EXPECT_TRUE(w->back());
  EXPECT_EQ(w->titleKeyText(), u"about.licenses"_s);

  // Back empties the stack and leaves the About pane.
  w->goBack();
  EXPECT_TRUE(m->path().isEmpty());
  EXPECT_EQ(w->paneName(), u"about"_s);
  EXPECT_EQ(w->pageName(), QString());
  EXPECT_FALSE(w->back());
  EXPECT_EQ(w->titleKeyText(), u"about.title"_s);
}

TEST_F(SettingsWindowTest, TheServerTypeRequestWithAndWithoutAuto) {
  offerAuto(true);
  m->setPath({Route::settings});
  m->setOpenServerType(true);
  auto w = open();
  EXPECT_EQ(w->paneName(), u"connection"_s);
  EXPECT_TRUE(w->serverType());
  EXPECT_TRUE(w->back());
  EXPECT_EQ(w->titleKeyText(), u"serverType.title"_s);
  // Back withdraws the request but stays on Connection. Following {settings} afresh without the
  // request would have given General.
  w->goBack();
  EXPECT_FALSE(m->openServerType());
  EXPECT_FALSE(w->serverType());
  EXPECT_EQ(w->paneName(), u"connection"_s);

  // Without auto: the pane itself, and the request stays until something withdraws it.
  offerAuto(false);
  m->setOpenServerType(true);
  EXPECT_EQ(w->paneName(), u"connection"_s);
  EXPECT_FALSE(w->serverType());
  EXPECT_FALSE(w->back());
  m->setPath({Route::settings});
  EXPECT_TRUE(m->openServerType()) << "a settings route keeps it";
  // Without auto the server-type screen is not up, so there is nothing to pop and the request is
  // left standing.
  w->choose(MacPane::connection);
  EXPECT_TRUE(m->openServerType()) << "the current pane with nothing pushed changes nothing";
  m->setPath({Route::plan});
  EXPECT_FALSE(m->openServerType()) << "another last route withdraws it";
  EXPECT_EQ(w->paneName(), u"plan"_s);

  // The request alone, with no new route, turns the window from Plan to Connection.
  m->setOpenServerType(true);
  EXPECT_EQ(w->paneName(), u"connection"_s);
  w->choose(MacPane::devices);
  EXPECT_FALSE(m->openServerType()) << "another pane withdraws it";
  m->setOpenServerType(true);
  w->closed();
  EXPECT_FALSE(m->openServerType()) << "closing withdraws it";
}

TEST_F(SettingsWindowTest, ClickingTheCurrentPanePopsAPageOtherwiseChangesNothing) {
  m->setPath({Route::deviceCode});
  auto w = open();
  EXPECT_EQ(w->pageName(), u"deviceCode"_s);
  // Made after the window opened, so it counts just what the click does: one pathChanged for the
  // pop.
  QSignalSpy paths(m.get(), &model::AppModel::pathChanged);
  w->choose(u"account"_s);
  EXPECT_TRUE(m->path().isEmpty());
  EXPECT_EQ(w->paneName(), u"account"_s);
  EXPECT_EQ(paths.count(), 1);

  QSignalSpy changes(w.get(), &SettingsWindow::changed);
  QSignalSpy requests(m.get(), &model::AppModel::openServerTypeChanged);
  w->choose(u"account"_s);
  // A name that reads back to no pane is ignored rather than treated as general.
  w->choose(u"nonsense"_s);
  EXPECT_EQ(changes.count(), 0);
  // This spy has run since before the pop, so one still means that neither later call touched the
  // stack.
  EXPECT_EQ(paths.count(), 1);
  EXPECT_EQ(requests.count(), 0);

  w->choose(u"shield"_s);
  EXPECT_EQ(w->paneName(), u"shield"_s);
}

TEST_F(SettingsWindowTest, UpAndDownPageThroughTheListWithoutWrapping) {
  auto w = open();
  w->moveUp();
  EXPECT_EQ(w->chosenPane(), MacPane::general) << "up on the first does nothing";
  // Seven panes, so six steps lead from general, the first, to about, the last.
  for (int i = 0; i < 6; ++i) w->moveDown();
  EXPECT_EQ(w->chosenPane(), MacPane::about);
  w->moveDown();
  EXPECT_EQ(w->chosenPane(), MacPane::about) << "down on the last does nothing";
  w->moveUp();
  EXPECT_EQ(w->chosenPane(), MacPane::account);

  // Before home only general and about are listed: down from general goes to about.
  m->setUser(std::nullopt);
  ASSERT_NE(m->stage(), Stage::home);
  // The pane chosen so far is account, which is no longer listed; choosing general gives the next
  // step a known start.
  w->choose(MacPane::general);
  w->moveDown();
  EXPECT_EQ(w->chosenPane(), MacPane::about);
  EXPECT_EQ(w->panes().size(), 2);
}

TEST_F(SettingsWindowTest, BeforeHomeAHiddenPaneShowsGeneralAndKeepsTheStack) {
  m->setUser(std::nullopt);
  m->setPath({Route::deviceCode});
  auto w = open();
  // chosenPane() is what the user or the stack picked and paneName() is what is shown. They differ
  // while the picked pane is hidden, and keeping the pick is what lets the page return after
  // sign-in.
  EXPECT_EQ(w->chosenPane(), MacPane::account);
  EXPECT_EQ(w->paneName(), u"general"_s);
  EXPECT_EQ(w->pageName(), QString());
  EXPECT_FALSE(w->back());
  EXPECT_EQ(m->path(), QList<Route>{Route::deviceCode});

  // Signed in again, the page comes back with its pane.
  QSignalSpy changes(w.get(), &SettingsWindow::changed);
  m->setUser(model::testing::someUser());
  // At least one, not exactly one: the view has to be told, but how many signals one user change
  // causes is left open.
  EXPECT_GE(changes.count(), 1);
  EXPECT_EQ(w->paneName(), u"account"_s);
  EXPECT_EQ(w->pageName(), u"deviceCode"_s);
}

TEST_F(SettingsWindowTest, ClosingClearsTheStackAndTheRequestButNotThePane) {
  m->setPath({Route::shieldReport});
  auto w = open();
  m->setOpenServerType(true);
  // The request above turned the window to Connection. The last route here is shieldReport, which
  // turns it back to Shield, the pane that closing must leave alone.
  m->setPath({Route::settings, Route::shieldReport});
  w->closed();
  EXPECT_TRUE(m->path().isEmpty());
  EXPECT_FALSE(m->openServerType());
  EXPECT_EQ(w->chosenPane(), MacPane::shield);
  EXPECT_EQ(w->pageName(), QString());
}

// The call is made when something comes up where nothing was up before, not for each sheet or
// alert set.
TEST_F(SettingsWindowTest, ASheetOrAlertCallsForTheMainWindowOnlyWhileKey) {
  auto w = open();
  QSignalSpy opens(w.get(), &SettingsWindow::openMain);
  m->setSheet(SheetKind::details);
  EXPECT_EQ(opens.count(), 0) << "not key";
  // Takes the sheet down so that the next one counts as newly up once the window is key.
  m->setSheet(std::nullopt);

  w->setKey(true);
  m->setSheet(SheetKind::details);
  EXPECT_EQ(opens.count(), 1);
  m->setAlert(model::AlertInfo(u"Signed out"_s, std::nullopt, {}));
  EXPECT_EQ(opens.count(), 1) << "a sheet was already up";
  // The alert is still up when the sheet goes, and the next line merely swaps one alert for
  // another, so there is no moment with nothing up.
  m->setSheet(std::nullopt);
  m->setAlert(model::AlertInfo(u"Again"_s, std::nullopt, {}));
  EXPECT_EQ(opens.count(), 1) << "the alert stayed up";
  m->setAlert(std::nullopt);
  m->setAlert(model::AlertInfo(u"Once more"_s, std::nullopt, {}));
  EXPECT_EQ(opens.count(), 2);
}

TEST_F(SettingsWindowTest, WhatIsUpWhenTheWindowOpensDoesNotCount) {
  m->setSheet(SheetKind::update);
  m->setDeletion(core::DeletionResult{});
  auto w = open();
  w->setKey(true);
  QSignalSpy opens(w.get(), &SettingsWindow::openMain);
  // One sheet replaces another and, below, one deletion result replaces another; both were up
  // before the window opened, so neither counts as new.
  m->setSheet(SheetKind::whatsNew);
  m->setDeletion(core::DeletionResult{});
  EXPECT_EQ(opens.count(), 0);
}

TEST_F(SettingsWindowTest, ADeletionCallsForTheMainWindowWhateverTheKeyState) {
  auto w = open();
  QSignalSpy opens(w.get(), &SettingsWindow::openMain);
  // setKey is not called in this test, yet the call comes, unlike for a sheet. The deletion also
  // moves the stage away from home, which shortens the pane list.
  m->setDeletion(core::DeletionResult{});
  EXPECT_EQ(opens.count(), 1);
  EXPECT_EQ(w->panes().size(), 2) << "the deleted stage lists two panes";
}

}  // namespace
}  // namespace ui
