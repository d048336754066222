// The settings' shared texts, the five choice screens and the server-type rules block
// without a window, over a model with a fake service and tunnel.
#include "ui/settings/choice_screens.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "core/keys.h"
#include "core/l10n.h"
#include "design/look.h"
#include "ui/settings/server_type_rules.h"
#include "ui/settings/settings_texts.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using model::testing::ModelBench;

// Checks the settings' texts, the choice screens and the server-type rules block over a model made
// from the bench's fakes. choiceContent() is tested as a plain function; ChoiceScreen and
// ServerTypeRules are tested as objects on that model, with each pick followed to the model, the
// stored defaults and the changed signals. Where a screen and a rules block share a model, what
// the one makes it reload the other shows. Language and look are shared state, so the fixture sets
// them before and after each of its tests.
constexpr qint64 GB = 1'000'000'000;
// The left-to-right isolate and its end, which networkTitle() puts round an identifier so that it
// keeps its order inside right-to-left text.
const QString kLri = QString(QChar(0x2066));
const QString kPdi = QString(QChar(0x2069));

// Looks the key up in the language set at the moment of the call, so the result is English only
// while the test has "en" set.
QString en(const char* key) { return core::L(QString::fromUtf8(key)); }

// Keeps the order of the options, so one comparison checks both which ids there are and how they
// are sorted.
QStringList ids(const QList<design::ChoiceOption>& options) {
  QStringList out;
  for (const auto& o : options) out.push_back(o.id);
  return out;
}

// `pinnedUntil` decides how a row reads: none or a near date shows as automatic,
// shared::distantFuture() as a choice made for good. The other times are fixed and in UTC, so that
// no result depends on the clock or the time zone.
shared::AutoEntry remembered(const char* network, const char* kind,
                             std::optional<QDateTime> pinnedUntil = std::nullopt) {
  shared::AutoEntry e;
  e.network = QString::fromUtf8(network);
  e.kind = QString::fromUtf8(kind);
  e.since = QDateTime(QDate(2026, 11, 30), QTime(9, 0), Qt::UTC);
  e.usedAt = e.since;
  e.pinnedUntil = pinnedUntil;
  return e;
}

class ChoiceScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::L10n::shared().setLang(u"en"_s);
    design::Look::shared().setStyle(design::AppStyle::pulse);
    // Goes on the bench before make(), so that it is in force from the model's start.
    bench.instantService = true;
    model = bench.make();
  }
  // Sets both back here too, because the plain tests in this program run without the fixture and
  // would find what the last test left.
  void TearDown() override {
    core::L10n::shared().setLang(u"en"_s);
    design::Look::shared().setStyle(design::AppStyle::pulse);
  }

  core::Defaults& d() { return *bench.defaults; }
  // Writes to the store without telling the model. The model shows such a list only after it reads
  // it again, through reloadAuto() or the appear() of a server-type screen.
  void storeNetworks(const QList<shared::AutoEntry>& entries) {
    d().setCodable(core::keys::serverTypeNetworks, entries);
  }

  // Declared before the model made from it, so that it outlives the model.
  ModelBench bench;
  std::unique_ptr<model::AppModel> model;
};

// ---- The shared texts ----

TEST_F(ChoiceScreensTest, TheStealthExplanationNamesTheAllowanceFromEntitlementPlanOrDefault) {
  const QString prefix =
      u"Stealth servers get through networks that block VPNs. Your plan includes "_s;
  const QString suffix = u" of stealth data."_s;
  // Each source has an amount of its own, 30 GB for the entitlement, 20 GB for the plan and 50 GB
  // when neither gives one, so the amount in the text tells which source was used.
  core::Plan plan;
  plan.status = u"active"_s;
  // GB is decimal here: 20 * 1,000,000,000 bytes has to read as "20 GB".
  plan.stealthAllowanceBytes = 20 * GB;
  core::Entitlement own;
  own.stealth.allowanceBytes = 30 * GB;
  core::Entitlement none;  // allowance 0, no plan of its own

  const struct {
    const char* name;
    std::optional<core::Entitlement> entitlement;
    std::optional<core::PlanList> plans;
    const char* amount;
  } cases[] = {
      {"the entitlement's", own, core::PlanList{{plan}}, "30 GB"},
      {"0 falls back to the plan", none, core::PlanList{{plan}}, "20 GB"},
      {"no entitlement, the plan", std::nullopt, core::PlanList{{plan}}, "20 GB"},
      {"0 and no plan", none, std::nullopt, "50 GB"},
      {"nothing known", std::nullopt, std::nullopt, "50 GB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both values are set in each case, an empty one too, so that nothing is carried over from the
    // case before.
    model->setEntitlement(c.entitlement);
    model->setPlans(c.plans);
    const QString text = SettingsView::stealthBody(*model);
    EXPECT_TRUE(text.startsWith(prefix)) << qPrintable(text);
    EXPECT_TRUE(text.endsWith(suffix)) << qPrintable(text);
    // ICU may join number and unit with a no-break space.
    QString amount = text.mid(prefix.size(), text.size() - prefix.size() - suffix.size());
    amount.replace(QChar(0x00A0), u' ');
    EXPECT_EQ(amount, QString::fromUtf8(c.amount));
  }
}

TEST_F(ChoiceScreensTest, TheDirectSitesExplanationGainsTheKillSwitchLineWhileItIsOn) {
  // Set outright and not left at the model's default, so that the text without the second line is
  // surely the one for the switch being off.
  model->setKillSwitch(false);
  EXPECT_EQ(SettingsView::directSitesBody(*model), u"Local sites open without the VPN."_s);
  model->setKillSwitch(true);
  EXPECT_EQ(
      SettingsView::directSitesBody(*model),
      u"Local sites open without the VPN.\nDirect sites stay blocked while the kill switch is on."_s);
}

TEST(SettingsVersion, ShortVersionAndBuildEachEmptyWhenMissing) {
  const struct {
    std::optional<QString> shortVersion;
    std::optional<QString> build;
    const char* text;
  } cases[] = {
      {u"1.2"_s, u"345"_s, "1.2 (345)"},
      {u"1.2"_s, std::nullopt, "1.2 ()"},
      {std::nullopt, u"345"_s, " (345)"},
      {std::nullopt, std::nullopt, " ()"},
  };
  for (const auto& c : cases) {
    core::BundleInfo info;
    info.shortVersion = c.shortVersion;
    info.version = c.build;
    EXPECT_EQ(SettingsView::version(info), QString::fromUtf8(c.text));
  }
  // This build's own bundle has both.
  EXPECT_FALSE(SettingsView::version().startsWith(u' '));
  // As the cases above show, a leading space means no short version and a closing "()" no build,
  // so these two checks together show that both are there.
  EXPECT_FALSE(SettingsView::version().endsWith(u"()"_s));
}

// ---- The choice screens ----

TEST_F(ChoiceScreensTest, EachScreenItsTitleOptionsSelectionAndFooter) {
  // None of these picks is the first option of its screen, so a screen that simply marked its
  // first row would fail below.
  model->setProtocolPref(u"vless-reality"_s);
  model->setTheme(u"dark"_s);
  design::Look::shared().setStyle(design::AppStyle::signal);
  // Reads the look on each call and does not keep it, which is why the last content() call sees
  // pulse after the look is changed.
  const auto content = [&](ChoiceScreenKind kind) {
    return choiceContent(kind, *model, design::Look::shared().style());
  };

  const ChoiceContent protocol = content(ChoiceScreenKind::protocol);
  EXPECT_EQ(protocol.title, en("settings.protocol"));
  EXPECT_EQ(ids(protocol.options), (QStringList{u"auto"_s, u"wireguard"_s, u"vless-reality"_s}));
  EXPECT_EQ(protocol.options[2].title, en("settings.protocol.vless"));
  EXPECT_EQ(protocol.options[2].body, en("settings.protocol.vless.body"));
  EXPECT_EQ(protocol.selected, u"vless-reality"_s);
  EXPECT_EQ(protocol.footer, en("settings.protocol.note"));
  EXPECT_FALSE(protocol.rules);

  const ChoiceContent serverType = content(ChoiceScreenKind::serverType);
  EXPECT_EQ(serverType.title, en("serverType.title"));
  EXPECT_EQ(ids(serverType.options), (QStringList{u"auto"_s, u"stealth"_s, u"normal"_s}));
  EXPECT_EQ(serverType.options[0].body, en("serverType.auto.body"));
  // This body is worked out from the model, since it names an allowance; the bodies of the other
  // two types are fixed texts.
  EXPECT_EQ(serverType.options[1].body, SettingsView::stealthBody(*model));
  EXPECT_EQ(serverType.options[2].body, en("serverType.normal.body"));
  EXPECT_FALSE(serverType.footer);

  const ChoiceContent theme = content(ChoiceScreenKind::theme);
  EXPECT_EQ(ids(theme.options), (QStringList{u"system"_s, u"light"_s, u"dark"_s}));
  EXPECT_EQ(theme.options[1].title, en("settings.theme.light"));
  EXPECT_FALSE(theme.options[1].body);  // rows of one card
  EXPECT_EQ(theme.selected, u"dark"_s);

  const ChoiceContent style = content(ChoiceScreenKind::style);
  EXPECT_EQ(style.title, en("settings.style"));
  EXPECT_EQ(ids(style.options), (QStringList{u"pulse"_s, u"signal"_s}));
  EXPECT_EQ(style.options[1].body, en("settings.style.signal.body"));
  EXPECT_EQ(style.selected, u"signal"_s);
  design::Look::shared().setStyle(design::AppStyle::pulse);
  EXPECT_EQ(content(ChoiceScreenKind::style).selected, u"pulse"_s);

  // The view's form: the body left out for none.
  ChoiceScreen screen;
  screen.setModel(model.get());
  screen.setScreenName(u"theme"_s);
  EXPECT_FALSE(screen.options()[0].toMap().contains(u"body"_s));
  // No footer reaches the view as an invalid QVariant, which QML sees as undefined.
  EXPECT_FALSE(screen.footer().isValid());
  screen.setScreenName(u"protocol"_s);
  EXPECT_EQ(screen.footer().toString(), en("settings.protocol.note"));
  screen.setScreenName(u"nonsense"_s);  // an unknown name keeps the screen
  EXPECT_EQ(screen.screenName(), u"protocol"_s);
}

TEST_F(ChoiceScreensTest, TheLanguagesKeepTheirOwnNamesAndOrderInEveryLanguage) {
  const QStringList names{u"English"_s, u"فارسی"_s,    u"العربية"_s, u"Türkçe"_s,
                          u"Русский"_s, u"简体中文"_s, u"Español"_s, u"Português (Brasil)"_s};
  const QStringList codes{u"en"_s, u"fa"_s,      u"ar"_s, u"tr"_s,
                          u"ru"_s, u"zh-Hans"_s, u"es"_s, u"pt-BR"_s};
  for (const QString& lang : {u"en"_s, u"fa"_s, u"ar"_s}) {
    SCOPED_TRACE(lang.toStdString());
    // The selected language comes from the shared L10n object, so switching that is enough to move
    // the selection; the model is not touched.
    core::L10n::shared().setLang(lang);
    const ChoiceContent c =
        choiceContent(ChoiceScreenKind::language, *model, design::AppStyle::pulse);
    QStringList titles;
    for (const auto& o : c.options) {
      titles.push_back(o.title);
      EXPECT_FALSE(o.body);
    }
    // The names are not translated, so that someone who cannot read the current language still
    // finds their own. Only the screen's title follows the language.
    EXPECT_EQ(titles, names);
    EXPECT_EQ(ids(c.options), codes);
    EXPECT_EQ(c.selected, lang);
    EXPECT_EQ(c.title, core::L(u"settings.language"_s));
  }
}

TEST_F(ChoiceScreensTest, PicksTakeEffectAtOnceAndTheScreenFollows) {
  ChoiceScreen screen;
  screen.setModel(model.get());

  // Protocol: stored again even when it is the current one.
  screen.setKind(ChoiceScreenKind::protocol);
  screen.pick(u"wireguard"_s);
  EXPECT_EQ(model->protocolPref(), u"wireguard"_s);
  EXPECT_EQ(screen.selected(), u"wireguard"_s);
  // The model still holds wireguard while its stored key is gone. The key can come back only if
  // pick() writes it although the choice has not changed.
  d().remove(core::keys::protocol);
  screen.pick(u"wireguard"_s);
  EXPECT_EQ(d().get(core::keys::protocol), u"wireguard"_s);

  // Theme: the same.
  screen.setKind(ChoiceScreenKind::theme);
  screen.pick(u"light"_s);
  // Removed for the same reason as the protocol's key: only a second write can bring it back.
  d().remove(core::keys::theme);
  screen.pick(u"light"_s);
  EXPECT_EQ(d().get(core::keys::theme), u"light"_s);
  EXPECT_EQ(screen.selected(), u"light"_s);

  // Language: every text of the screen switches, its own title too.
  screen.setKind(ChoiceScreenKind::language);
  QSignalSpy changed(&screen, &ChoiceScreen::changed);
  screen.pick(u"fa"_s);
  EXPECT_EQ(core::L10n::shared().lang(), u"fa"_s);
  EXPECT_GE(changed.count(), 1);
  EXPECT_EQ(screen.selected(), u"fa"_s);
  EXPECT_EQ(screen.title(), core::L(u"settings.language"_s));
  // The line above compares two texts in the same language and would also hold if both had stayed
  // English, so this one makes sure that the switch really took place.
  EXPECT_NE(screen.title(), u"Language"_s);
  screen.pick(u"en"_s);

  // Look: "signal" for its id, pulse for any other.
  screen.setKind(ChoiceScreenKind::style);
  screen.pick(u"signal"_s);
  EXPECT_EQ(design::Look::shared().style(), design::AppStyle::signal);
  EXPECT_EQ(screen.selected(), u"signal"_s);
  // Picked while signal is on, so the result shows that an unknown id moves the look to pulse and
  // does not keep the current one. The server-type screen, in contrast, refuses unknown text.
  screen.pick(u"neon"_s);
  EXPECT_EQ(design::Look::shared().style(), design::AppStyle::pulse);
  EXPECT_EQ(screen.selected(), u"pulse"_s);
}

TEST_F(ChoiceScreensTest, TheServerTypeShowsItsRulesOnlyUnderAutoAndTheCurrentPickDoesNothing) {
  ChoiceScreen screen;
  screen.setModel(model.get());
  screen.setKind(ChoiceScreenKind::serverType);
  model->setServerType(model::ServerType::normal);
  EXPECT_FALSE(screen.rules());
  // The change to normal above may have queued work and told the service. The queue is run dry and
  // the counts are taken afterwards, so that only what the pick below causes can show up.
  model::testing::drainEvents();
  bench.calls.clear();
  const int stops = bench.tunnel->stops;
  const int disarms = bench.tunnel->disarms;

  // The current type: nothing is stored, told or started.
  d().remove(core::keys::serverType);
  QSignalSpy type(model.get(), &model::AppModel::serverTypeChanged);
  screen.pick(u"normal"_s);
  // Runs queued work before the counts are read; without it a late call or stop would be missed.
  model::testing::drainEvents();
  EXPECT_EQ(type.count(), 0);
  EXPECT_FALSE(d().contains(core::keys::serverType));
  EXPECT_TRUE(bench.calls.empty());
  EXPECT_EQ(bench.tunnel->stops, stops);
  EXPECT_EQ(bench.tunnel->disarms, disarms);

  QSignalSpy changed(&screen, &ChoiceScreen::changed);
  screen.pick(u"auto"_s);
  // The rules follow the type in force: shown after auto, gone again after normal and after
  // stealth.
  EXPECT_TRUE(screen.rules());
  EXPECT_EQ(screen.selected(), u"auto"_s);
  EXPECT_GE(changed.count(), 1);
  screen.pick(u"normal"_s);
  EXPECT_FALSE(screen.rules());
  screen.pick(u"stealth"_s);
  EXPECT_FALSE(screen.rules());
  // Text that names no type is refused: the choice and the stored text stay.
  screen.pick(u"Normal"_s);
  // The capital letter alone makes "Normal" unknown, as ids are matched by case, so stealth from
  // the pick before stays.
  EXPECT_EQ(screen.selected(), u"stealth"_s);
  EXPECT_EQ(d().value(core::keys::serverType), u"stealth"_s);
}

TEST_F(ChoiceScreensTest, EachAppearanceReadsTheStoredMemoryAnew) {
  ChoiceScreen screen;
  screen.setModel(model.get());
  screen.setKind(ChoiceScreenKind::serverType);
  // Never told of the appearance itself: it shares the model with the screen, and the screen's
  // appear() makes the model read the list again.
  ServerTypeRules rules;
  rules.setModel(model.get());
  screen.appear();
  EXPECT_TRUE(rules.empty());

  // The daemon client merged a network into the stored list meanwhile.
  storeNetworks({remembered("wifi|AS1", "stealth")});
  // Still empty, because the rows come from what the model has read and not from the store.
  EXPECT_TRUE(rules.empty());
  screen.appear();
  ASSERT_EQ(rules.rows().size(), 1);
  EXPECT_EQ(rules.rows()[0].network, u"wifi|AS1"_s);

  // Other screens do not read it.
  storeNetworks({});
  screen.setKind(ChoiceScreenKind::theme);
  screen.appear();
  // The row from before is still there although the store now holds an empty list, so the theme
  // screen caused no new reading.
  EXPECT_EQ(rules.rows().size(), 1);
}

// ---- The rules block ----

TEST(NetworkTitle, KindLabelAndIsolatedIdentifier) {
  core::L10n::shared().setLang(u"en"_s);
  const QString sep = u" · "_s;
  // The cases fit a key split at the bars with empty pieces dropped, the first piece being the
  // kind and the second the identifier. So "wifi||AS1" still finds AS1, "ethernet|a|b" stops at a,
  // and "|abc" has abc as an unknown kind with no identifier. The identifier "none" is not shown,
  // and a kind must match by case, so "WIFI" becomes "Other network".
  const struct {
    const char* key;
    QString title;
  } cases[] = {
      {"wifi|none", u"Wi-Fi"_s},
      {"other|abc", u"Other network"_s + sep + kLri + u"abc"_s + kPdi},
      {"wifi|", u"Wi-Fi"_s},
      {"ethernet|a|b", u"Ethernet"_s + sep + kLri + u"a"_s + kPdi},
      {"|abc", u"Other network"_s},
      {"cellular|Irancell", u"Mobile data"_s + sep + kLri + u"Irancell"_s + kPdi},
      {"wifi||AS1", u"Wi-Fi"_s + sep + kLri + u"AS1"_s + kPdi},
      {"WIFI|x", u"Other network"_s + sep + kLri + u"x"_s + kPdi},
      {"", u"Other network"_s},
  };
  for (const auto& c : cases) EXPECT_EQ(networkTitle(QString::fromUtf8(c.key)), c.title) << c.key;
}

TEST(NetworkRows, OnlyAPinForGoodShowsItsKindAndTheLastRowIsMarked) {
  core::L10n::shared().setLang(u"en"_s);
  // The third entry is pinned only until 20 December 2026 and the fourth not at all. Both must
  // read as automatic, whatever kind is remembered for them.
  const QList<NetworkRow> rows = networkRows(
      {remembered("wifi|AS1", "stealth", shared::distantFuture()),
       remembered("wifi|AS2", "normal", shared::distantFuture()),
       remembered("wifi|AS3", "stealth", QDateTime(QDate(2026, 12, 20), QTime(0, 0), Qt::UTC)),
       remembered("wifi|AS4", "stealth")});
  // Stops the test here on a wrong count, since the lines below index four rows.
  ASSERT_EQ(rows.size(), 4);
  const QStringList choices{rows[0].choice, rows[1].choice, rows[2].choice, rows[3].choice};
  EXPECT_EQ(choices, (QStringList{u"stealth"_s, u"normal"_s, u"auto"_s, u"auto"_s}));
  EXPECT_EQ(rows[0].choiceText, en("home.mode.stealth"));
  EXPECT_EQ(rows[1].choiceText, en("home.mode.normal"));
  EXPECT_EQ(rows[2].choiceText, en("serverType.auto"));
  EXPECT_EQ((QList<bool>{rows[0].last, rows[1].last, rows[2].last, rows[3].last}),
            (QList<bool>{false, false, false, true}));
  // No entries give no rows, so there is no last row to mark either.
  EXPECT_TRUE(networkRows({}).isEmpty());
}

TEST_F(ChoiceScreensTest, TheRulesSwitchesWriteThroughAndTheNoteFollowsTheKillSwitch) {
  ServerTypeRules rules;
  rules.setModel(model.get());
  // Asks for the switches anew on each call, so it shows the state after the flips, while `rows`
  // below stays as it was when it was taken.
  const auto on = [&] {
    QList<bool> out;
    for (const QVariant& row : rules.switches()) out.push_back(row.toMap()[u"on"_s].toBool());
    return out;
  };
  const QVariantList rows = rules.switches();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].toMap()[u"key"_s], u"serverType.switchBack"_s);
  EXPECT_EQ(rows[1].toMap()[u"body"_s], en("serverType.switchDuring.body"));
  EXPECT_EQ(rows[2].toMap()[u"last"_s], true);
  // The state before the flips. Each of the three flips below reverses one value, so a flip that
  // did nothing or reached the wrong switch would show.
  EXPECT_EQ(on(), (QList<bool>{true, false, true}));

  rules.flip(u"serverType.switchBack"_s, false);
  rules.flip(u"serverType.switchDuring"_s, true);
  rules.flip(u"serverType.notify"_s, false);
  // A key that belongs to no switch must change none of the three.
  rules.flip(u"serverType.other"_s, true);
  EXPECT_EQ(on(), (QList<bool>{false, true, false}));
  EXPECT_EQ(d().get(core::keys::serverTypeSwitchBack), false);
  EXPECT_EQ(d().get(core::keys::serverTypeSwitchDuring), true);
  EXPECT_EQ(d().get(core::keys::serverTypeNotify), false);

  model->setKillSwitch(true);
  EXPECT_FALSE(rules.killSwitchNote());
  // The spy starts after the kill switch was turned on, so it counts only the turn to off. The
  // note is shown while the switch is off, and that one change must give exactly one signal.
  QSignalSpy changed(&rules, &ServerTypeRules::changed);
  model->setKillSwitch(false);
  EXPECT_TRUE(rules.killSwitchNote());
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(ChoiceScreensTest, AMenuChoiceShowsAtOnceAndForgetEmptiesTheList) {
  // Three kinds of entry: a pin that ran out a day before the bench's now, no pin, and a pin for
  // good. The first must read as automatic again although it is remembered as normal.
  storeNetworks({remembered("wifi|AS1", "normal", bench.now.addDays(-1)),
                 remembered("other|abc", "stealth"),
                 remembered("wifi|none", "normal", shared::distantFuture())});
  // The list went straight to the store, so the model has to read it before the rules block can
  // show it.
  model->reloadAuto();
  ServerTypeRules rules;
  rules.setModel(model.get());
  EXPECT_FALSE(rules.empty());

  const QVariantList menu = rules.menu();
  ASSERT_EQ(menu.size(), 3);
  EXPECT_EQ(menu[0].toMap()[u"id"_s], u"auto"_s);
  EXPECT_EQ(menu[1].toMap()[u"text"_s], en("home.mode.stealth"));
  EXPECT_EQ(menu[2].toMap()[u"id"_s], u"normal"_s);

  // Finds a row by its network, so the test does not lean on the order of the rows. It reads
  // rows() on each call and returns a copy, so the checks after a choice see the new text.
  const auto row = [&](const char* network) -> std::optional<NetworkRow> {
    for (const NetworkRow& r : rules.rows())
      if (r.network == QString::fromUtf8(network)) return r;
    return std::nullopt;
  };
  ASSERT_TRUE(row("wifi|AS1"));
  EXPECT_EQ(row("wifi|AS1")->choiceText, en("serverType.auto"));

  rules.choose(u"wifi|AS1"_s, u"stealth"_s);
  // No reload and no event loop stands between the choice and this check: choose() has to change
  // the row before it returns.
  EXPECT_EQ(row("wifi|AS1")->choiceText, en("home.mode.stealth"));
  rules.choose(u"wifi|AS1"_s, u"auto"_s);
  EXPECT_EQ(row("wifi|AS1")->choiceText, en("serverType.auto"));
  // Choosing auto takes the pin away but keeps the network in the list, so there are still three
  // rows.
  EXPECT_EQ(rules.rows().size(), 3);

  // Filled by hand so that its removal can be seen: forget() has to clear this key along with the
  // list of networks.
  d().setTextList(core::keys::serverTypeToStealthShown.name, {u"other|abc"_s});
  rules.forget();
  EXPECT_TRUE(rules.empty());
  EXPECT_TRUE(rules.networks().isEmpty());
  // The key itself has to be gone; an empty list left in the store would not do.
  EXPECT_FALSE(d().contains(core::keys::serverTypeNetworks));
  EXPECT_FALSE(d().contains(core::keys::serverTypeToStealthShown));
}

}  // namespace
}  // namespace ui
