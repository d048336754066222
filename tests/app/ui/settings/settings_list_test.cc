// The settings list and its account header without a window: over a fake model for what
// each row and fact shows and does, and over the application model for what follows a
// change at once.
#include "ui/settings/settings_list.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "app/ui/settings/settings_fake.h"
#include "core/l10n.h"
#include "design/look.h"
#include "ui/settings/account_header.h"
#include "ui/settings/settings_texts.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using model::Route;
using testing::FakeSettings;

// Checks what the settings list and the account header work out from a model, with no QML loaded.
// Most tests set fields of the fake, call a free function such as settingsSections() or
// accountHeader(), and compare the plain values it returns. Others run toggleSetting() or
// activateSetting() and then read the fake's call log and route path. One test uses the
// application model instead, to see the list announce a change and give new values straight away.
// Expected texts come from the same translation keys as the shown ones, so the language must be
// set before any comparison.
const QString kLri = QString(QChar(0x2066));
// U+2066 opens a left-to-right isolate and U+2069 closes it. E-mail addresses and the version are
// expected between the two, which keeps their characters in order inside right-to-left text.
const QString kPdi = QString(QChar(0x2069));

// Looks the key up in the language set at the moment of the call. It gives English because the
// tests set "en" first.
QString en(const char* key) { return core::L(QString::fromUtf8(key)); }

// Returns a reference into the list it was given. When that list is a temporary, the result must
// be used within the same statement or copied. A title that is not found fails the test and yields
// a static empty section, so the reference stays valid.
const SettingsListSection& sectionNamed(const QList<SettingsListSection>& sections,
                                        const char* titleKey) {
  for (const SettingsListSection& s : sections)
    if (s.title == en(titleKey)) return s;
  ADD_FAILURE() << "no section " << titleKey;
  static const SettingsListSection none;
  return none;
}

// Keeps the order of the rows, so comparing the result checks their order as well as their
// presence.
QStringList ids(const SettingsListSection& s) {
  QStringList out;
  for (const SettingsListRow& r : s.rows) out << r.id;
  return out;
}

// Builds the sections anew on each call, so it reflects what the test has just written to the
// fake. The row is returned as a copy because the list it came from is gone afterwards; an absent
// row gives nullopt.
std::optional<SettingsListRow> rowOf(const FakeSettings& m, const char* id) {
  for (const SettingsListSection& s : settingsSections(m))
    for (const SettingsListRow& r : s.rows)
      if (r.id == QString::fromUtf8(id)) return r;
  return std::nullopt;
}

// Leaving out the second argument stands for an account whose password field is absent, which is a
// different case from false.
core::User user(const char* role, std::optional<bool> hasPassword = std::nullopt) {
  core::User u = model::testing::someUser();
  u.role = QString::fromUtf8(role);
  u.hasPassword = hasPassword;
  return u;
}

// An entitlement with round figures that the tests compare against: 2 of 5 devices and 20 of 100
// GB used. The period ends on 15 January 2027, after the fake's clock of 1 December 2026. The plan
// has a name in both English and Persian.
core::Entitlement withPlan(bool serving = true, const char* status = "active") {
  core::Entitlement e = model::testing::servingEntitlement(serving);
  e.status = QString::fromUtf8(status);
  core::Plan plan;
  plan.name.en = u"Pro"_s;
  plan.name.fa = u"حرفه‌ای"_s;
  e.plan = plan;
  e.deviceLimit = 5;
  e.devicesUsed = 2;
  e.periodEnd = QDateTime(QDate(2027, 1, 15), QTime(0, 0), Qt::UTC);
  e.normal.fairUseBytes = 100'000'000'000;
  e.normal.usedBytes = 20'000'000'000;
  return e;
}

// Language and style live in objects shared by the whole process, so they are put back both before
// and after each test. Without that, a test that ends in Arabic would change the texts seen by the
// tests that run after it.
class SettingsListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::L10n::shared().setLang(u"en"_s);
    design::Look::shared().setStyle(design::AppStyle::pulse);
  }
  void TearDown() override {
    core::L10n::shared().setLang(u"en"_s);
    design::Look::shared().setStyle(design::AppStyle::pulse);
  }

  FakeSettings m;
};

// ---- Rows ----

TEST_F(SettingsListTest, TheConnectionCardHoldsTheServerTypeRowOrTheStealthSwitchNeverBoth) {
  // Automatic choice puts the server-type row first in the card; with it off, the stealth switch
  // takes that same place and the other three rows stay as they are.
  m.autoOnValue = true;
  EXPECT_EQ(ids(sectionNamed(settingsSections(m), "settings.section.connection")),
            (QStringList{u"serverType"_s, u"killSwitch"_s, u"onDemand"_s, u"recents"_s}));
  m.autoOnValue = false;
  // Held by value, since the row reference taken below points into it and the list returned by
  // settingsSections() ends with this statement.
  const SettingsListSection connection =
      sectionNamed(settingsSections(m), "settings.section.connection");
  EXPECT_EQ(ids(connection),
            (QStringList{u"stealth"_s, u"killSwitch"_s, u"onDemand"_s, u"recents"_s}));
  // The switch's subtitle and hint are the explanation with the allowance.
  const SettingsListRow& stealth = connection.rows.first();
  EXPECT_EQ(stealth.kind, SettingsListRow::Kind::toggle);
  EXPECT_EQ(stealth.subtitle, SettingsView::stealthBody(std::nullopt, std::nullopt));
  EXPECT_EQ(stealth.hint, stealth.subtitle);
  EXPECT_TRUE(connection.rows.last().last);
  EXPECT_FALSE(connection.rows.first().last);
}

TEST_F(SettingsListTest, ValuesOfTheServerTypeAndProtocolRows) {
  m.autoOnValue = true;
  // Automatic is also the fake's starting value, so it comes last: by then the row has shown
  // another value and has to change back.
  const struct {
    model::ServerType type;
    const char* key;
  } types[] = {{model::ServerType::stealth, "serverType.stealth"},
               {model::ServerType::normal, "serverType.normal"},
               {model::ServerType::automatic, "serverType.auto"}};
  for (const auto& c : types) {
    SCOPED_TRACE(c.key);
    m.serverTypeValue = c.type;
    EXPECT_EQ(rowOf(m, "serverType")->value, en(c.key));
  }
  // The stored name and the translation key need not match: "vless-reality" is shown with the text
  // of settings.protocol.vless.
  const struct {
    const char* stored;
    const char* key;
  } protocols[] = {{"vless-reality", "settings.protocol.vless"},
                   {"auto", "settings.protocol.auto"},
                   {"wireguard", "settings.protocol.wireguard"}};
  for (const auto& c : protocols) {
    SCOPED_TRACE(c.stored);
    m.protocol = QString::fromUtf8(c.stored);
    EXPECT_EQ(rowOf(m, "protocol")->value, en(c.key));
  }
}

TEST_F(SettingsListTest, DirectSitesOnlyForTheCountryCodeIRExactly) {
  // The comparison is case-sensitive: "ir" hides the row just as "DE" does. "ZZ" is the fake's
  // default country.
  const struct {
    const char* country;
    bool shown;
  } cases[] = {{"IR", true}, {"ZZ", false}, {"ir", false}, {"DE", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.country);
    m.country = QString::fromUtf8(c.country);
    EXPECT_EQ(rowOf(m, "directSites").has_value(), c.shown);
  }
}

TEST_F(SettingsListTest, TheAccountRowsFollowTheUserAndTheEntitlement) {
  // Two independent rules are crossed here. The device-code row needs the role to be exactly
  // "user", so "admin" and "user2" do not get it. The password title depends on hasPassword alone:
  // true gives "change", while false, an absent field and no user at all give "set".
  const struct {
    const char* name;
    std::optional<core::User> user;
    bool deviceCode;
    const char* password;
  } cases[] = {
      {"user with a password", user("user", true), true, "settings.password.change"},
      {"user without one", user("user", false), true, "settings.password.set"},
      {"user, field absent", user("user"), true, "settings.password.set"},
      {"another role", user("admin", true), false, "settings.password.change"},
      {"a role that only starts so", user("user2"), false, "settings.password.set"},
      {"no user", std::nullopt, false, "settings.password.set"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m.userValue = c.user;
    EXPECT_EQ(rowOf(m, "deviceCode").has_value(), c.deviceCode);
    EXPECT_EQ(rowOf(m, "password")->title, en(c.password));
  }

  // Without an entitlement the devices row has no value.
  EXPECT_EQ(rowOf(m, "devices")->value, std::nullopt);
  // The text "2 of 5" comes from devicesUsed = 2 and deviceLimit = 5.
  m.entitlementValue = withPlan();
  EXPECT_EQ(rowOf(m, "devices")->value, u"2 of 5"_s);
  // The loop above ended with no user, so this also shows that the shield row closes the section
  // without an account.
  EXPECT_EQ(ids(sectionNamed(settingsSections(m), "settings.section.account")).last(), u"shield"_s);
}

TEST_F(SettingsListTest, FootersAndTheVersionRow) {
  const QList<SettingsListSection> sections = settingsSections(m);
  // The explanations of two switches share one footer, kill switch first, with a blank line
  // between them.
  EXPECT_EQ(sectionNamed(sections, "settings.section.connection").footer,
            en("settings.killSwitch.body.ios") + u"\n\n"_s + en("settings.onDemand.body"));
  EXPECT_EQ(sectionNamed(sections, "settings.section.advanced").footer,
            en("settings.protocol.note"));
  // A section with nothing to explain has no footer at all, which nullopt tells apart from an
  // empty text.
  EXPECT_EQ(sectionNamed(sections, "settings.section.account").footer, std::nullopt);
  EXPECT_EQ(sectionNamed(sections, "settings.section.support").footer, std::nullopt);

  const std::optional<SettingsListRow> about = rowOf(m, "about");
  EXPECT_EQ(about->value, kLri + SettingsView::version() + kPdi);
  EXPECT_TRUE(about->valueNumeric);
  // The kill switch's hint, and the recents switch has none.
  EXPECT_EQ(rowOf(m, "killSwitch")->hint, en("settings.killSwitch.body.ios"));
  EXPECT_EQ(rowOf(m, "killSwitch")->subtitle, std::nullopt);
  EXPECT_EQ(rowOf(m, "recents")->hint, std::nullopt);
}

TEST_F(SettingsListTest, TheStealthSwitchNotesTheKindThenSetsThenReportsTheChange) {
  // The old kind has to be read before the switch is written. Read afterwards, it would already be
  // "stealth" and the first report would be kindChanged(stealth) instead of kindChanged(normal).
  m.kind = u"normal"_s;
  toggleSetting(m, u"stealth", true);
  EXPECT_EQ(m.calls,
            (QStringList{u"effectiveKind"_s, u"stealthOn=true"_s, u"kindChanged(normal)"_s}));
  m.calls.clear();
  toggleSetting(m, u"stealth", false);
  // The expected "stealth" comes from the fake, whose setter changed the kind during the first
  // toggle.
  EXPECT_EQ(m.calls,
            (QStringList{u"effectiveKind"_s, u"stealthOn=false"_s, u"kindChanged(stealth)"_s}));
}

// Unlike the stealth switch, these neither read the kind nor report a change of it, and the exact
// comparison of the log would show it if they did. An id that no switch has is ignored.
TEST_F(SettingsListTest, TheOtherSwitchesWriteTheirMemberAlone) {
  toggleSetting(m, u"killSwitch", true);
  toggleSetting(m, u"onDemand", true);
  toggleSetting(m, u"directSites", true);
  toggleSetting(m, u"recents", false);
  toggleSetting(m, u"unknown", true);
  EXPECT_EQ(m.calls, (QStringList{u"killSwitch=true"_s, u"onDemand=true"_s, u"directSites=true"_s,
                                  u"recents=false"_s}));
}

TEST_F(SettingsListTest, RowsPushTheirRouteOrRunTheirAction) {
  // The role "user" makes the device-code row part of the list, as one of the ids below needs.
  m.userValue = user("user");
  const struct {
    const char* id;
    Route route;
  } links[] = {{"protocol", Route::protocolChoice},
               {"devices", Route::devices},
               {"usage", Route::usage},
               {"deviceCode", Route::deviceCode},
               {"password", Route::password},
               {"shield", Route::shield},
               {"about", Route::about},
               {"privacy", Route::disclosure}};
  for (const auto& c : links) {
    SCOPED_TRACE(c.id);
    // The path starts with one entry in each round, so the check can tell adding a route on top
    // from replacing the whole path.
    m.routes = {Route::settings};
    activateSetting(m, QString::fromUtf8(c.id));
    EXPECT_EQ(m.routes, (QList<Route>{Route::settings, c.route}));
  }

  m.routes.clear();
  // Puts the server-type row in the list. Activating it raises a request on the model and leaves
  // the path alone.
  m.autoOnValue = true;
  activateSetting(m, u"serverType");
  EXPECT_TRUE(m.serverTypeAsked);
  activateSetting(m, u"support");
  // The log was never cleared in this test, so this also proves that none of the activations
  // before it logged a call.
  EXPECT_EQ(m.calls, QStringList{u"support"_s});
  EXPECT_TRUE(m.routes.isEmpty());

  // The app section's tiles and the delete-account button push by name.
  SettingsList list;
  // Connects the list object to the fake. The fake belongs to the fixture and therefore outlives
  // the local list.
  list.setPort(&m);
  list.push(u"theme"_s);
  list.push(u"deleteAccount"_s);
  // An unknown name adds no route, which is why the path compared below has two entries.
  list.push(u"nothing"_s);
  EXPECT_EQ(m.routes, (QList<Route>{Route::theme, Route::deleteAccount}));
}

TEST_F(SettingsListTest, TheAppSectionTilesUpToXLargeAndTheThemeLockedUnderSignal) {
  // Checks both sides of the limit: xLarge still gets tiles and xxLarge, the next case here, does
  // not.
  EXPECT_TRUE(settingsAppTiles(design::TypeSize::large));
  EXPECT_TRUE(settingsAppTiles(design::TypeSize::xLarge));
  EXPECT_FALSE(settingsAppTiles(design::TypeSize::xxLarge));
  EXPECT_FALSE(settingsAppTiles(design::TypeSize::accessibility1));

  // The stored theme stays "dark" for both calls. With the pulse style it is shown by name; with
  // the signal style the locked text takes its place and the last value turns true. The style is
  // passed in, so the shared look is not touched.
  m.themeValue = u"dark"_s;
  const SettingsAppValues pulse = settingsAppValues(m, design::AppStyle::pulse);
  EXPECT_EQ(pulse, (SettingsAppValues{u"English"_s, en("settings.style.pulse"),
                                      en("settings.theme.dark"), false}));
  const SettingsAppValues signal = settingsAppValues(m, design::AppStyle::signal);
  EXPECT_EQ(signal, (SettingsAppValues{u"English"_s, en("settings.style.signal"),
                                       en("settings.theme.locked"), true}));
}

// Over the application model: a change shows at once.
TEST(SettingsListModel, TheDirectSitesExplanationGainsTheKillSwitchLineAtOnce) {
  // This test does not use the fixture, so it sets the language itself.
  core::L10n::shared().setLang(u"en"_s);
  model::testing::ModelBench bench;
  bench.instantService = true;
  const auto app = bench.make();
  // The direct-sites row needs the country "IR", and the kill switch starts off so that turning it
  // on is a real change.
  app->setClientCountry(u"IR"_s);
  app->setKillSwitch(false);

  SettingsList list;
  list.setModel(app.get());
  // Reads the sections afresh through the variant maps that the list exposes. If the row is
  // missing, the result is an empty map and the text comparisons fail.
  const auto directSites = [&list] {
    for (const QVariant& s : list.sections())
      for (const QVariant& r : s.toMap()[u"rows"_s].toList())
        if (r.toMap()[u"id"_s] == u"directSites"_s) return r.toMap();
    return QVariantMap();
  };
  const QString body = en("settings.directSites.body");
  EXPECT_EQ(directSites()[u"subtitle"_s], body);

  // Attached after the setup, so the signals counted belong to the toggle and not to the
  // connection of the model.
  QSignalSpy changed(&list, &SettingsList::changed);
  list.toggle(u"killSwitch"_s, true);
  EXPECT_TRUE(app->killSwitch());
  // At least one signal is required; the exact number is left open because one change may be
  // announced more than once.
  EXPECT_GE(changed.size(), 1);
  const QString both = body + u'\n' + en("settings.directSites.killSwitch");
  EXPECT_EQ(directSites()[u"subtitle"_s], both);
  EXPECT_EQ(directSites()[u"hint"_s], both);

  // The server-type screen stands over the list while the model asks for it.
  list.activate(u"serverType"_s);
  EXPECT_TRUE(list.serverTypeShown());
  // Going back has to withdraw the request in the model, not just hide the screen in the list.
  list.back();
  EXPECT_FALSE(app->openServerType());
  model::testing::drainEvents();
}

// ---- The account header ----

TEST_F(SettingsListTest, WithoutAPlanTheHeaderShowsTheShortMessageAndTheLink) {
  // An entitlement without a plan must look the same as no entitlement. The one used device is
  // there to show up as a difference if the header built its facts without checking for a plan.
  core::Entitlement planless = model::testing::servingEntitlement();
  planless.devicesUsed = 1;
  const AccountHeaderFace none = accountHeader(m);
  m.entitlementValue = planless;
  EXPECT_EQ(accountHeader(m), none);

  EXPECT_FALSE(none.planState);
  EXPECT_EQ(none.planName, en("plan.status.none"));
  EXPECT_EQ(none.pill, std::nullopt);
  EXPECT_EQ(none.noPlan, en("settings.header.noPlan"));
  EXPECT_EQ(none.link, en("settings.plan"));
  EXPECT_TRUE(none.facts.isEmpty());
  EXPECT_EQ(none.fair, std::nullopt);
  EXPECT_TRUE(none.lead.isEmpty());
}

TEST_F(SettingsListTest, TheIdentityLineInitialAndIsolatedEmail) {
  // No user and an empty address are different cases: the first gives "?" as the initial, the
  // second gives no initial. In both the e-mail line is just the two isolate marks around nothing.
  EXPECT_EQ(accountHeader(m).initial, u"?"_s);
  EXPECT_EQ(accountHeader(m).email, kLri + kPdi);

  // The bytes CC 81 are the UTF-8 form of U+0301. The expected initial is therefore two code
  // units, the capital E and its mark, and taking only the first QChar would lose the accent.
  const struct {
    const char* email;
    QString initial;
  } cases[] = {
      {"anna@example.com", u"A"_s},
      // A letter with its combining mark is one character to a reader.
      {"e\xCC\x81mile@example.com", u"E\u0301"_s},
      {"", QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.email);
    core::User u = model::testing::someUser();
    u.email = QString::fromUtf8(c.email);
    m.userValue = u;
    EXPECT_EQ(accountHeader(m).initial, c.initial);
    EXPECT_EQ(accountHeader(m).email, kLri + u.email + kPdi);
  }
}

TEST_F(SettingsListTest, AServingPlanShowsItsUsageAndFacts) {
  m.entitlementValue = withPlan();
  // Decides the label of the date: "renews" while it is true and "ends" once it is false, with the
  // same date as the value.
  m.entitlementValue->autoRenew = true;
  const AccountHeaderFace face = accountHeader(m);
  EXPECT_TRUE(face.planState);
  EXPECT_TRUE(face.serving);
  EXPECT_EQ(face.planName, u"Pro"_s);
  EXPECT_EQ(face.pill, u"active"_s);
  // The expected line is computed with the fake's clock, so the header has to take the time from
  // the model for the two to agree.
  const auto line = design::PlanMeters::planLine(*m.entitlementValue, m.clock);
  EXPECT_EQ(face.lead, line.lead);
  EXPECT_EQ(face.segments, line.segments);
  EXPECT_TRUE(face.fair.has_value());
  // Stealth is off and was never used: that meter is absent.
  EXPECT_EQ(face.stealth, std::nullopt);
  EXPECT_EQ(face.link, en("plan.usageTitle"));
  // Stops the test here if the count is wrong, because the lines below index into the list.
  ASSERT_EQ(face.facts.size(), 2);
  EXPECT_EQ(face.facts[0].label, en("settings.header.renews"));
  EXPECT_EQ(face.facts[0].value, core::L10n::shared().date(m.entitlementValue->periodEnd, false));
  EXPECT_EQ(face.facts[1], (HeaderFact{en("settings.header.devices"), u"2 of 5"_s}));

  m.entitlementValue->autoRenew = false;
  EXPECT_EQ(accountHeader(m).facts[0].label, en("settings.header.ends"));
  // Without a period end the device count stands alone.
  m.entitlementValue->periodEnd.reset();
  EXPECT_EQ(accountHeader(m).facts,
            (QList<HeaderFact>{{en("settings.header.devices"), u"2 of 5"_s}}));

  // The stealth meter follows the model's stealth setting.
  m.stealthSettingValue = true;
  m.entitlementValue->stealth.allowanceBytes = 10'000'000'000;
  EXPECT_TRUE(accountHeader(m).stealth.has_value());
}

TEST_F(SettingsListTest, APlanThatDoesNotServeSaysWhyAndKeepsFactsAndLink) {
  // A plan on hold has a reason of its own, while "expired" and "revoked" share one text. The pill
  // is expected to carry the status exactly as stored, for example "on_hold".
  const struct {
    const char* status;
    const char* key;
  } cases[] = {{"on_hold", "error.PLAN_EXPIRED.onHold"},
               {"expired", "home.plan.ended"},
               {"revoked", "home.plan.ended"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    m.entitlementValue = withPlan(false, c.status);
    const AccountHeaderFace face = accountHeader(m);
    EXPECT_TRUE(face.planState);
    EXPECT_FALSE(face.serving);
    EXPECT_EQ(face.notServing, en(c.key));
    EXPECT_TRUE(face.lead.isEmpty());
    EXPECT_EQ(face.fair, std::nullopt);
    // The two facts are the end date and the device count; they stay although the usage line and
    // the fair-use meter are gone.
    EXPECT_EQ(face.facts.size(), 2);
    EXPECT_EQ(face.link, en("plan.usageTitle"));
    EXPECT_EQ(face.pill, QString::fromUtf8(c.status));
  }
}

TEST_F(SettingsListTest, ThePlanNameInPersianOnlyForPersian) {
  m.entitlementValue = withPlan();
  core::L10n::shared().setLang(u"fa"_s);
  EXPECT_EQ(accountHeader(m).planName, u"حرفه‌ای"_s);
  // With the Persian name missing, the English one is used even though the language is still
  // Persian.
  m.entitlementValue->plan->name.fa.reset();
  EXPECT_EQ(accountHeader(m).planName, u"Pro"_s);
  // Brings the Persian name back, so that "Pro" under Arabic follows from the language and not
  // from a missing name. Arabic also runs right to left, so the direction of the text cannot be
  // what selects the name.
  m.entitlementValue = withPlan();
  core::L10n::shared().setLang(u"ar"_s);
  EXPECT_EQ(accountHeader(m).planName, u"Pro"_s);
}

TEST_F(SettingsListTest, TheHeaderLinkPushesThePlanAndFactsTurnIntoAColumn) {
  SettingsHeader header;
  header.setPort(&m);
  header.openPlan();
  EXPECT_EQ(m.routes, QList<Route>{Route::plan});
  // The two sizes are the two sides of the switch: facts stay in a row at xxxLarge and stack from
  // accessibility1.
  EXPECT_FALSE(SettingsHeader::factsColumn(design::TypeSize::xxxLarge));
  EXPECT_TRUE(SettingsHeader::factsColumn(design::TypeSize::accessibility1));
}

}  // namespace
}  // namespace ui
