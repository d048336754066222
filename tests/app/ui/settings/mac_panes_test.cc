// The settings window's connection, general and account panes without a window, over a model
// with a fake service and tunnel; the launch-at-login switch over a real autostart folder.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "core/keys.h"
#include "core/l10n.h"
#include "design/look.h"
#include "mac/autostart.h"
#include "ui/settings/account_pane.h"
#include "ui/settings/connection_pane.h"
#include "ui/settings/general_pane.h"
#include "ui/settings/settings_texts.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using model::testing::ModelBench;
using model::testing::spinFor;
using model::testing::spinUntil;
using Row = ConnectionRow;

// Looks the key up in the language set at the moment of the call. That is English only because the
// fixture sets it; after a switch to another language the same call gives that language's text.
QString en(const char* key) { return core::L(QString::fromUtf8(key)); }

// Differs from the plain serving entitlement only in its features, which are replaced as a whole.
// A change seen after setting it therefore comes from the offer.
core::Entitlement withAuto(bool offered) {
  core::Entitlement e = model::testing::servingEntitlement();
  e.features = core::Features{.autoServerType = offered};
  return e;
}

class PanesTest : public ::testing::Test {
 protected:
  // The language and the look belong to the whole process, so each test starts from known values
  // instead of what an earlier one left. The bench is told to use the instant service before it
  // makes the model.
  void SetUp() override {
    core::L10n::shared().setLang(u"en"_s);
    design::Look::shared().setStyle(design::AppStyle::pulse);
    bench.instantService = true;
    m = bench.make();
  }
  // Some tests end in Persian or in the signal style; this keeps both from reaching the tests that
  // follow.
  void TearDown() override {
    core::L10n::shared().setLang(u"en"_s);
    design::Look::shared().setStyle(design::AppStyle::pulse);
  }
  // Takes the model through onboarding, the privacy version, sign-in and the VPN explanation. The
  // ASSERT leaves only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop
  // as well.
  void atHome() {
    m->setOnboarded(true);
    m->setAcceptedPrivacy(model::kCurrentPrivacyVersion);
    m->setUser(model::testing::someUser());
    m->setVpnExplained(true);
    ASSERT_EQ(m->stage(), model::Stage::home);
  }

  // Declared before the model so that it is destroyed after it: the model runs on the bench's fake
  // service and tunnel.
  ModelBench bench;
  std::unique_ptr<model::AppModel> m;
};

// ---- Connection ----

TEST(ConnectionRows, FollowTheOfferAndTheCountryWithTheLastRowClosingTheCard) {
  // The offer puts the server type row in place of both the stealth switch and on demand. "IR"
  // adds the direct sites row at the end. The true in a row marks the one that closes the card, so
  // it moves: without the offer it sits on on demand for "ZZ" and on direct sites for "IR".
  const struct {
    bool autoOn;
    const char* country;
    QList<ShownRow> rows;
  } cases[] = {
      {false, "ZZ", {{Row::stealth}, {Row::killSwitch}, {Row::onDemand, true}}},
      {true, "ZZ", {{Row::serverType}, {Row::killSwitch, true}}},
      {false, "IR", {{Row::stealth}, {Row::killSwitch}, {Row::onDemand}, {Row::directSites, true}}},
      {true, "IR", {{Row::serverType}, {Row::killSwitch}, {Row::directSites, true}}},
      // The comparison is exact: any other spelling is another country.
      {false, "ir", {{Row::stealth}, {Row::killSwitch}, {Row::onDemand, true}}},
      {true, "IR ", {{Row::serverType}, {Row::killSwitch, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.autoOn << " " << c.country);
    EXPECT_EQ(connectionRows(c.autoOn, QString::fromUtf8(c.country)), c.rows);
  }
}

TEST_F(PanesTest, ConnectionPaneFollowsTheModelsOfferAndCountry) {
  ConnectionPane pane;
  pane.setModel(m.get());
  EXPECT_TRUE(pane.showsStealth());
  EXPECT_FALSE(pane.showsServerType());
  EXPECT_TRUE(pane.onDemandLast());

  // The pane is not told about either change; its answers must follow the model it was given.
  m->setEntitlement(withAuto(true));
  m->setClientCountry(u"IR"_s);
  EXPECT_TRUE(pane.showsServerType());
  EXPECT_FALSE(pane.showsStealth());
  EXPECT_FALSE(pane.showsOnDemand());
  EXPECT_TRUE(pane.showsDirectSites());
  // With "IR" the direct sites row comes after the kill switch and closes the card in its place.
  EXPECT_FALSE(pane.killSwitchLast());

  // A new entitlement without the offer brings the switch back.
  m->setEntitlement(withAuto(false));
  EXPECT_TRUE(pane.showsStealth());
  EXPECT_TRUE(pane.showsOnDemand());
  // The country is still "IR", so on demand is back but direct sites follows it.
  EXPECT_FALSE(pane.onDemandLast());
}

TEST_F(PanesTest, ServerTypeValueNamesTheChosenType) {
  ConnectionPane pane;
  pane.setModel(m.get());
  const struct {
    model::ServerType type;
    const char* key;
  } cases[] = {{model::ServerType::stealth, "serverType.stealth"},
               {model::ServerType::normal, "serverType.normal"},
               {model::ServerType::automatic, "serverType.auto"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // The same pane is used for all three types, so the value has to be read anew after each
    // change.
    m->setServerType(c.type);
    EXPECT_EQ(pane.serverTypeValue(), en(c.key));
  }
}

TEST_F(PanesTest, TheServerTypeRowAsksForItsScreen) {
  ConnectionPane pane;
  pane.setModel(m.get());
  // The pane only raises a request on the model; the line below reads it back.
  pane.openServerType();
  EXPECT_TRUE(m->openServerType());
}

TEST_F(PanesTest, ProtocolOptionsMarkOnlyTheStoredIdAndAPickIsAssignedEvenWhenEqual) {
  ConnectionPane pane;
  pane.setModel(m.get());
  // Collects the ids of all marked options instead of the first one, so that two marks at once
  // would be seen.
  const auto marked = [&] {
    QStringList ids;
    for (const QVariant& o : pane.protocols())
      if (o.toMap()[u"selected"_s].toBool()) ids.push_back(o.toMap()[u"id"_s].toString());
    return ids;
  };
  QStringList all;
  for (const QVariant& o : pane.protocols()) all.push_back(o.toMap()[u"id"_s].toString());
  EXPECT_EQ(all, (QStringList{u"auto"_s, u"wireguard"_s, u"vless-reality"_s}));
  // The id is "vless-reality" but its text keys say only "vless", so the keys cannot be built from
  // the id.
  EXPECT_EQ(pane.protocols()[2].toMap()[u"title"_s].toString(), en("settings.protocol.vless"));
  EXPECT_EQ(pane.protocols()[2].toMap()[u"body"_s].toString(), en("settings.protocol.vless.body"));

  // The model keeps an id that the pane does not offer. The pane then shows no choice rather than
  // falling back to "auto".
  m->setProtocolPref(u"ikev2"_s);
  EXPECT_TRUE(marked().isEmpty()) << "an unknown protocol marks no option";
  pane.chooseProtocol(u"wireguard"_s);
  EXPECT_EQ(marked(), QStringList{u"wireguard"_s});
  // The choice must reach the stored defaults too, not only the model. A missing value turns into
  // an empty string and fails the comparison.
  EXPECT_EQ(bench.defaults->get(core::keys::protocol).value_or(QString()), u"wireguard"_s);

  // The same pick again is assigned again: a stored value changed behind the model's
  // back is written over.
  bench.defaults->set(core::keys::protocol, u"auto"_s);
  // If equal values were skipped, the pane would still mark "wireguard" while the store kept
  // "auto", and only the last check would notice.
  pane.chooseProtocol(u"wireguard"_s);
  EXPECT_EQ(marked(), QStringList{u"wireguard"_s});
  EXPECT_EQ(bench.defaults->get(core::keys::protocol).value_or(QString()), u"wireguard"_s);
}

TEST_F(PanesTest, TheStealthSwitchHandsOverTheKindInForceBeforeTheWrite) {
  ConnectionPane pane;
  pane.setModel(m.get());
  // The test needs a real change of kind. Starting from anything but normal, the disarm awaited
  // below would prove nothing.
  ASSERT_EQ(m->effectiveKind(), u"normal"_s);
  pane.setStealth(true);
  EXPECT_TRUE(m->stealthOn());
  // The kind moved from normal while no tunnel runs: the tunnel side is disarmed, which
  // only happens when the handed-over kind differs from the new one.
  EXPECT_TRUE(spinUntil([&] { return bench.tunnel->disarms == 1; }));
}

TEST_F(PanesTest, TheNotesFollowTheAllowanceAndTheKillSwitch) {
  ConnectionPane pane;
  pane.setModel(m.get());
  EXPECT_EQ(pane.stealthNote(), SettingsView::stealthBody(*m));
  EXPECT_EQ(pane.directSitesNote(), en("settings.directSites.body"));
  // The kill switch adds a second sentence on its own line under the unchanged first one.
  m->setKillSwitch(true);
  EXPECT_EQ(pane.directSitesNote(),
            en("settings.directSites.body") + u'\n' + en("settings.directSites.killSwitch"));
}

// ---- General ----

TEST_F(PanesTest, LanguagesInTheirOwnNamesInTheFixedOrderWhateverTheLanguage) {
  // Persian is set so that a translated list would show: "English" must still read "English" and
  // the order must not change.
  core::L10n::shared().setLang(u"fa"_s);
  QStringList codes;
  for (const QVariant& l : GeneralPane::languages())
    codes.push_back(l.toMap()[u"code"_s].toString());
  EXPECT_EQ(codes, (QStringList{u"en"_s, u"fa"_s, u"ar"_s, u"tr"_s, u"ru"_s, u"zh-Hans"_s, u"es"_s,
                                u"pt-BR"_s}));
  EXPECT_EQ(GeneralPane::languages()[0].toMap()[u"name"_s].toString(), u"English"_s);
  EXPECT_EQ(GeneralPane::languages()[1].toMap()[u"name"_s].toString(), u"فارسی"_s);
}

TEST_F(PanesTest, BeforeHomeALanguageChoiceChangesOnlyTheInterfaceAndItsFollowers) {
  int applied = 0;
  // The callback stands for whatever has to follow the interface language; counting it shows that
  // it ran exactly once.
  GeneralPane pane({.languageApplied = [&] { ++applied; }});
  pane.setModel(m.get());
  EXPECT_FALSE(pane.showsRecents());

  pane.setLanguage(u"fa"_s);
  EXPECT_EQ(core::L10n::shared().lang(), u"fa"_s);
  EXPECT_EQ(applied, 1);
  // A call that must not happen can only be looked for after giving it time to start, hence the
  // short wait before counting.
  spinFor(std::chrono::milliseconds(30));
  EXPECT_EQ(bench.service.count(u"/v1/me"_s), 0) << "no service call before sign-in";
  EXPECT_FALSE(bench.defaults->get(core::keys::tunnelNoticeMoveTitle)) << "no notice texts";
}

TEST_F(PanesTest, AtHomeALanguageChoiceGoesThroughTheModelOnceEvenForTheSameLanguage) {
  ASSERT_NO_FATAL_FAILURE(atHome());
  int applied = 0;
  GeneralPane pane({.languageApplied = [&] { ++applied; }});
  pane.setModel(m.get());
  EXPECT_TRUE(pane.showsRecents());

  // English is already set, so a shortcut for equal values would leave the counter at 0 and the
  // notice texts unwritten.
  pane.setLanguage(u"en"_s);
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(bench.defaults->get(core::keys::tunnelNoticeMoveTitle).value_or(QString()),
            core::L10n::shared().entry(u"serverType.toNormal.title"_s, u"en"_s));
  EXPECT_TRUE(spinUntil([&] { return bench.service.count(u"/v1/me"_s) == 1; }));
  // The first wait ends as soon as one request is counted; this one leaves time for an unwanted
  // second request to show.
  spinFor(std::chrono::milliseconds(30));
  EXPECT_EQ(bench.service.count(u"/v1/me"_s), 1);
}

// The pane has no model here: both answers come from the shared look, and they change with it on
// the next read.
TEST_F(PanesTest, TheLookDecidesTheStyleNoteAndWhetherTheThemeIsLocked) {
  GeneralPane pane({});
  EXPECT_FALSE(pane.themeLocked());
  EXPECT_EQ(pane.styleNote(), en("settings.style.pulse.body"));
  design::Look::shared().setStyle(design::AppStyle::signal);
  EXPECT_TRUE(pane.themeLocked());
  EXPECT_EQ(pane.styleNote(), en("settings.style.signal.body"));
}

class LaunchAtLogin : public PanesTest {
 protected:
  // Points the configuration folder at a temporary one before any autostart object asks for its
  // default folder, so the tests leave the user's own login entries alone.
  void SetUp() override {
    PanesTest::SetUp();
    ASSERT_TRUE(config.isValid());
    saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  }
  void TearDown() override {
    qputenv("XDG_CONFIG_HOME", saved);
    PanesTest::TearDown();
  }
  // Must be called after SetUp, as the folder is looked up here. Each call gives a new object over
  // the same folder, which lets a test change the entry behind the pane's back.
  std::shared_ptr<mac::XdgAutostart> autostart() const {
    return std::make_shared<mac::XdgAutostart>(mac::XdgAutostart::defaultFolder(),
                                               u"/opt/tolvo/TolvoVPN"_s);
  }
  QString entry() const { return config.filePath(u"autostart/TolvoVPN.desktop"_s); }

  QTemporaryDir config;
  QByteArray saved;
};

TEST_F(LaunchAtLogin, TheSwitchWritesAndRemovesTheEntryAndShowsTheRealState) {
  GeneralPane pane({.login = autostart()});
  // The pane's own login item, not a copy: pane.refreshLogin() and login.set() work on the same
  // state.
  core::LoginItem& login = *pane.login();
  pane.refreshLogin();
  EXPECT_FALSE(login.on());

  login.set(true);
  EXPECT_TRUE(QFile::exists(entry()));
  EXPECT_TRUE(login.on());
  EXPECT_FALSE(login.failed());

  login.set(false);
  EXPECT_FALSE(QFile::exists(entry()));
  EXPECT_FALSE(login.on());

  // Changed elsewhere: the next refresh (the window turning active) shows it.
  ASSERT_TRUE(autostart()->registerApp());
  // The entry now exists, but the item still answers with the state it last read. Only a refresh
  // looks at the folder again.
  EXPECT_FALSE(login.on());
  pane.refreshLogin();
  EXPECT_TRUE(login.on());
}

TEST_F(LaunchAtLogin, AFailedWriteShowsTheErrorUntilTheNextAttempt) {
  // A file where the autostart folder should be: nothing can be written there.
  QFile blocker(config.filePath(u"autostart"_s));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  // Closed at once, as only the existence of a plain file under the folder's name matters.
  blocker.close();

  GeneralPane pane({.login = autostart()});
  core::LoginItem& login = *pane.login();
  login.set(true);
  EXPECT_TRUE(login.failed());
  EXPECT_FALSE(login.on()) << "the switch shows the real state";

  // With the file gone, neither folder nor file exists there. The retry has to create the folder
  // itself, and its success also clears the error.
  ASSERT_TRUE(blocker.remove());
  login.set(true);
  EXPECT_FALSE(login.failed());
  EXPECT_TRUE(login.on());
}

// Even without a service the pane has a login item, so callers can use login() without a check;
// turning it on is reported as a failure.
TEST_F(PanesTest, WithoutAnInstalledServiceTheSwitchStaysOffAndSaysItFailed) {
  GeneralPane pane({});
  pane.login()->set(true);
  EXPECT_FALSE(pane.login()->on());
  EXPECT_TRUE(pane.login()->failed());
}

// ---- Account ----

TEST(AccountContent, FromTheUserTheEntitlementAndTheLanguage) {
  const QString lri(QChar(0x2066)), pdi(QChar(0x2069));
  core::User user = model::testing::someUser();
  core::Entitlement withPlan = model::testing::servingEntitlement();
  withPlan.status = u"on_hold"_s;
  withPlan.plan = core::Plan{.id = u"pro"_s, .name = {u"Pro"_s, u"پرو"_s}};
  core::Entitlement englishOnly = withPlan;
  // Only the Persian name is removed, so the case in "fa" has to fall back to the English one.
  englishOnly.plan->name.fa.reset();
  core::Entitlement noPlan = withPlan;
  // The status "on_hold" stays in this entitlement, yet the expected content has none: without a
  // plan the status is not shown.
  noPlan.plan.reset();
  // Changes a copy, so one case cannot alter the user that the others share.
  const auto as = [&](auto change) {
    core::User u = user;
    change(u);
    return std::optional<core::User>(u);
  };

  const struct {
    const char* name;
    std::optional<core::User> user;
    std::optional<core::Entitlement> entitlement;
    const char* lang;
    AccountContent expected;
  } cases[] = {
      {"no user",
       std::nullopt,
       std::nullopt,
       "en",
       {lri + pdi, en("plan.status.none"), std::nullopt, false, u"settings.password.set"_s}},
      {"user, fa plan in fa",
       user,
       withPlan,
       "fa",
       {lri + u"a@example.com"_s + pdi, u"پرو"_s, u"on_hold"_s, true, u"settings.password.set"_s}},
      {"fa without a Persian name",
       user,
       englishOnly,
       "fa",
       {lri + u"a@example.com"_s + pdi, u"Pro"_s, u"on_hold"_s, true, u"settings.password.set"_s}},
      {"ar",
       user,
       withPlan,
       "ar",
       {lri + u"a@example.com"_s + pdi, u"Pro"_s, u"on_hold"_s, true, u"settings.password.set"_s}},
      {"no plan",
       user,
       noPlan,
       "en",
       {lri + u"a@example.com"_s + pdi, en("plan.status.none"), std::nullopt, true,
        u"settings.password.set"_s}},
      {"admin",
       as([](core::User& u) { u.role = u"admin"_s; }),
       std::nullopt,
       "en",
       {lri + u"a@example.com"_s + pdi, en("plan.status.none"), std::nullopt, false,
        u"settings.password.set"_s}},
      {"password false",
       as([](core::User& u) { u.hasPassword = false; }),
       std::nullopt,
       "en",
       {lri + u"a@example.com"_s + pdi, en("plan.status.none"), std::nullopt, true,
        u"settings.password.set"_s}},
      {"password true",
       as([](core::User& u) { u.hasPassword = true; }),
       std::nullopt,
       "en",
       {lri + u"a@example.com"_s + pdi, en("plan.status.none"), std::nullopt, true,
        u"settings.password.change"_s}},
      {"markup kept",
       as([](core::User& u) { u.email = u"<b>x</b>"_s; }),
       std::nullopt,
       "en",
       {lri + u"<b>x</b>"_s + pdi, en("plan.status.none"), std::nullopt, true,
        u"settings.password.set"_s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The language argument picks the plan's name: "fa" gives "پرو" if there is one, while "ar"
    // gets "Pro" like English.
    EXPECT_EQ(accountContent(c.user, c.entitlement, QString::fromUtf8(c.lang)), c.expected);
  }
}

TEST_F(PanesTest, AccountLinksPushTheirRoutesOntoTheStack) {
  ASSERT_NO_FATAL_FAILURE(atHome());
  AccountPane pane;
  pane.setModel(m.get());
  // Starting from a stack that is not empty shows that open() adds to the path: settings stays
  // underneath deviceCode. The resets below keep the later links independent of this one.
  m->setPath({model::Route::settings});
  pane.open(u"deviceCode"_s);
  EXPECT_EQ(m->path(), (QList<model::Route>{model::Route::settings, model::Route::deviceCode}));
  m->setPath({});
  pane.open(u"password"_s);
  EXPECT_EQ(m->path(), QList<model::Route>{model::Route::password});
  m->setPath({});
  pane.open(u"deleteAccount"_s);
  EXPECT_EQ(m->path(), QList<model::Route>{model::Route::deleteAccount});
  // A name the pane does not know leaves the path as it was.
  pane.open(u"shield"_s);
  EXPECT_EQ(m->path(), QList<model::Route>{model::Route::deleteAccount}) << "not a link here";
}

}  // namespace
}  // namespace ui
