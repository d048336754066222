// The home screen's location control and plan row in words, and the plan row's tap.
#include <gtest/gtest.h>

#include "app/harness/qt_printers.h"
#include "app/ui/status/home_fake.h"
#include "core/l10n.h"
#include "design/plan_meters.h"
#include "ui/home/home_location.h"
#include "ui/home/home_plan.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using model::Conn;
using model::PlanCard;
using testing::FakeHomeModel;
using testing::place;
using testing::plan;
using testing::running;
using testing::T;

// Names for three countries; none for any other.
class FakeRegions final : public core::RegionNames {
 public:
  // The language argument is ignored: names stay English whatever the language. std::nullopt for
  // an unknown code is what makes the subtitle fall back to the code itself, as the XQ case
  // expects.
  [[nodiscard]] std::optional<QString> name(const QString& code, const QString&) const override {
    if (code == u"NL") return u"Netherlands"_s;
    if (code == u"DE") return u"Germany"_s;
    if (code == u"FI") return u"Finland"_s;
    return std::nullopt;
  }
};

// Builds a HomeLocation or HomePlan from a FakeHomeModel and compares its fields. ams and fra are
// row keys, an id with a kind, so the same id under stealth is a different row.
class HomeSummaries : public testing::HomeTest {
 protected:
  HomeLocation location() const { return HomeLocation(model, regions); }
  static QString fastestAnd(const QString& country) {
    return T(u"home.pill.fastest"_s) + T(u"home.chip.separator"_s) + country;
  }
  // The expected spoken text: the place set into home.pill.a11y, a comma, then the name of the
  // kind, whose key is home.mode. with kind appended.
  static QString a11y(const QString& place, const QString& kind) {
    return core::L(u"home.pill.a11y"_s, {{u"city"_s, place}}) + u", "_s + T(u"home.mode."_s + kind);
  }

  FakeRegions regions;
  const core::RowKey ams{u"nl-ams"_s, u"normal"_s};
  const core::RowKey fra{u"de-fra"_s, u"normal"_s};
};

// arrange prepares a fresh model, and the fields after it are what HomeLocation must then hold.
// The cases fill them by position, so a new field shifts the values in each case; {} means no
// value for the optionals and an empty string or list for the others.
struct LocationCase {
  const char* name;
  std::function<void(FakeHomeModel&)> arrange;
  std::optional<QString> code;
  QString title;
  QString subtitle;
  std::optional<QString> latency;
  QStringList protocols;
  QString kind;
  QString a11y;
};

TEST_F(HomeSummaries, TheLocationInUseOrNext) {
  const QString fastest = T(u"home.pill.fastest"_s);
  // Two normal rows with latencies 42 and 17. It overwrites locationsValue and latencyValue, so a
  // case calls it first and makes its own changes afterwards.
  const auto listed = [this](FakeHomeModel& m) {
    m.locationsValue = {place(u"nl-ams"_s, u"normal"_s, u"Amsterdam"_s, u"NL"_s),
                        place(u"de-fra"_s, u"normal"_s, u"Frankfurt"_s, u"DE"_s)};
    m.latencyValue = {{ams, 42}, {fra, 17}};
  };
  const std::vector<LocationCase> cases = {
      {"connected to a listed location",
       [&](FakeHomeModel& m) {
         listed(m);
         m.connValue = Conn::connected();
         // The answer names the city "Amsterdam (answer)", yet the expected title is "Amsterdam":
         // for a row that is still listed, the list's name wins.
         m.resultValue = running(u"nl-ams"_s, u"normal"_s, u"Amsterdam (answer)"_s, u"NL"_s);
         m.upProtocolValue = u"wireguard"_s;
         m.targetValue = ams;
         // A selection of another row changes nothing while the target is the row in use, so the
         // subtitle has no fastest label. The measured 42 ms isn't shown either: latency is
         // expected in idle cases alone.
         m.selectionsValue = {{u"normal"_s, fra}};
       },
       u"NL"_s,
       u"Amsterdam"_s,
       u"Netherlands"_s,
       {},
       {u"wireguard"_s},
       u"normal"_s,
       a11y(u"Amsterdam"_s, u"normal"_s)},
      {"connected to a location no longer listed",
       [&](FakeHomeModel& m) {
         m.connValue = Conn::reasserting();
         // Nothing is listed, so title and country come from the answer itself. No upProtocolValue
         // is set, so protocols stays empty.
         m.resultValue = running(u"fi-hel"_s, u"stealth"_s, u"Helsinki"_s, u"FI"_s);
         m.targetValue = core::RowKey{u"fi-hel"_s, u"stealth"_s};
       },
       u"FI"_s,
       u"Helsinki"_s,
       u"Finland"_s,
       {},
       {},
       u"stealth"_s,
       a11y(u"Helsinki"_s, u"stealth"_s)},
      {"connecting to a target picked as the fastest",
       [&](FakeHomeModel& m) {
         listed(m);
         m.connValue = Conn::connecting();
         m.targetValue = fra;
         m.targetIsFastestValue = true;
         // Set, but not expected back: while connecting no protocol is shown.
         m.upProtocolValue = u"wireguard"_s;
       },
       u"DE"_s,
       u"Frankfurt"_s,
       fastestAnd(u"Germany"_s),
       {},
       {},
       u"normal"_s,
       a11y(fastest + u", Frankfurt"_s, u"normal"_s)},
      {"connecting with an answer already in hand: no protocol yet",
       [&](FakeHomeModel& m) {
         listed(m);
         m.connValue = Conn::connecting();
         // The answer outranks the target: Amsterdam is shown though fra is the target. The target
         // isn't the row shown and no normal row is selected, so the fastest label is added.
         m.resultValue = running(u"nl-ams"_s, u"normal"_s, u"Amsterdam"_s, u"NL"_s);
         m.upProtocolValue = u"wireguard"_s;
         m.targetValue = fra;
       },
       u"NL"_s,
       u"Amsterdam"_s,
       fastestAnd(u"Netherlands"_s),
       {},
       {},
       u"normal"_s,
       a11y(fastest + u", Amsterdam"_s, u"normal"_s)},
      {"idle with nothing known",
       [](FakeHomeModel&) {},
       {},
       fastest,
       {},
       {},
       {},
       u"normal"_s,
       a11y(fastest, u"normal"_s)},
      {"idle with a measured selection",
       [&](FakeHomeModel& m) {
         listed(m);
         m.selectionValue = ams;
       },
       u"NL"_s,
       u"Amsterdam"_s,
       u"Netherlands"_s,
       core::L(u"unit.ms"_s, {{u"value"_s, u"42"_s}}),
       {},
       u"normal"_s,
       a11y(u"Amsterdam"_s, u"normal"_s)},
      {"idle with a selection not measured",
       [&](FakeHomeModel& m) {
         listed(m);
         m.latencyValue.clear();
         m.selectionValue = ams;
       },
       u"NL"_s,
       u"Amsterdam"_s,
       u"Netherlands"_s,
       {},
       {},
       u"normal"_s,
       a11y(u"Amsterdam"_s, u"normal"_s)},
      {"idle with a selection gone from the list",
       [&](FakeHomeModel& m) {
         listed(m);
         m.selectionValue = core::RowKey{u"gone"_s, u"normal"_s};
         // A fastest row is on offer, but a selection that can't be found doesn't fall back to it:
         // the title is the bare fastest label with no code, and the spoken text is built with an
         // empty place, unlike the case with nothing known.
         m.fastestValue = {{u"normal"_s, m.locationsValue[1]}};
       },
       {},
       fastest,
       {},
       {},
       {},
       u"normal"_s,
       a11y(QString(), u"normal"_s)},
      {"idle without a selection: the fastest of the kind in force",
       [&](FakeHomeModel& m) {
         listed(m);
         // The kind in force picks the entry of fastestValue. Latency is looked up by id and kind
         // together: the stealth row gives 1234, not the 17 of the normal row with the same id.
         // The number is shown without a group separator.
         m.effectiveKindValue = u"stealth"_s;
         m.fastestValue = {
             {u"stealth"_s, place(u"de-fra"_s, u"stealth"_s, u"Frankfurt"_s, u"DE"_s)}};
         m.latencyValue.insert({u"de-fra"_s, u"stealth"_s}, 1234);
       },
       u"DE"_s,
       u"Frankfurt"_s,
       fastestAnd(u"Germany"_s),
       core::L(u"unit.ms"_s, {{u"value"_s, u"1234"_s}}),
       {},
       u"stealth"_s,
       a11y(fastest + u", Frankfurt"_s, u"stealth"_s)},
      {"a country without a name shows its code",
       [](FakeHomeModel& m) {
         m.locationsValue = {place(u"xq-one"_s, u"normal"_s, u"Somewhere"_s, u"XQ"_s)};
         m.selectionValue = core::RowKey{u"xq-one"_s, u"normal"_s};
       },
       u"XQ"_s,
       u"Somewhere"_s,
       u"XQ"_s,
       {},
       {},
       u"normal"_s,
       a11y(u"Somewhere"_s, u"normal"_s)},
      {"a row of another target is the fastest only without a selection of its kind",
       [&](FakeHomeModel& m) {
         listed(m);
         m.connValue = Conn::connected();
         m.resultValue = running(u"nl-ams"_s, u"normal"_s, u"Amsterdam"_s, u"NL"_s);
         // Unlike the first case, the target is not the row in use, so a false
         // targetIsFastestValue doesn't settle it. The one selection is of kind stealth and the
         // row is normal, so the row counts as the fastest.
         m.targetValue = fra;
         m.targetIsFastestValue = false;
         m.selectionsValue = {{u"stealth"_s, ams}};
       },
       u"NL"_s,
       u"Amsterdam"_s,
       fastestAnd(u"Netherlands"_s),
       {},
       {},
       u"normal"_s,
       a11y(fastest + u", Amsterdam"_s, u"normal"_s)},
  };
  for (const LocationCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new model for each case, not the fixture's, so nothing carries over from the one before.
    FakeHomeModel m;
    c.arrange(m);
    const HomeLocation l(m, regions);
    EXPECT_EQ(l.code, c.code);
    EXPECT_EQ(l.title, c.title);
    EXPECT_EQ(l.subtitle, c.subtitle);
    EXPECT_EQ(l.latency, c.latency);
    EXPECT_EQ(l.protocols, c.protocols);
    EXPECT_EQ(l.kind, c.kind);
    EXPECT_EQ(l.a11y, c.a11y);
  }
}

TEST_F(HomeSummaries, TheLocationSpeaksPersianWithPersianDigits) {
  // Set before the location is built, so its texts come out in Persian.
  core::L10n::shared().setLang(u"fa"_s);
  model.locationsValue = {place(u"nl-ams"_s, u"normal"_s, u"Amsterdam"_s, u"NL"_s)};
  model.locationsValue[0].city.texts.insert(u"fa"_s, u"آمستردام"_s);
  model.selectionValue = ams;
  model.latencyValue = {{ams, 42}};
  const HomeLocation l = location();
  EXPECT_EQ(l.title, u"آمستردام"_s);
  ASSERT_TRUE(l.latency);
  EXPECT_TRUE(l.latency->contains(u"۴۲"_s));
  // FakeRegions has English names alone, so the Persian country name is checked against the
  // platform's.
  EXPECT_EQ(HomeLocation(model, core::RegionNames::platform()).subtitle, u"هلند"_s);
}

TEST_F(HomeSummaries, ThePlanRowByPlanCard) {
  core::Entitlement e = plan(u"active"_s, true);
  e.autoRenew = true;
  e.serverTime = model.nowValue;
  e.periodEnd = model.nowValue.addDays(3);
  e.deviceLimit = 5;
  e.devicesUsed = 1;
  const struct {
    const char* name;
    PlanCard card;
    // Whether the model holds e when the row is built; an active card without it is read as
    // loading.
    bool entitlement;
    HomePlan::Kind kind;
    QString a11y;
  } cases[] = {
      {"active", PlanCard::active(3, 1, 5, {}), true, HomePlan::Kind::serving,
       design::PlanMeters::cardA11y(e, u"stealth"_s, true, model.nowValue)},
      {"active, entitlement cleared meanwhile", PlanCard::active(3, 1, 5, {}), false,
       HomePlan::Kind::loading, T(u"common.loading"_s)},
      {"loading", PlanCard::loading(), false, HomePlan::Kind::loading, T(u"common.loading"_s)},
      {"failed", PlanCard::failed(), false, HomePlan::Kind::failed, T(u"home.chip.failed"_s)},
      {"none", PlanCard::none(), true, HomePlan::Kind::none, T(u"home.chip.none"_s)},
      {"on hold", PlanCard::onHold(), true, HomePlan::Kind::blocked,
       T(u"error.PLAN_EXPIRED.onHold"_s)},
      {"ended", PlanCard::ended(), true, HomePlan::Kind::blocked, T(u"home.plan.ended"_s)},
  };
  // These two have to match the "stealth" and true handed to cardA11y in the first case.
  model.effectiveKindValue = u"stealth"_s;
  model.stealthSettingValue = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model.planCardValue = c.card;
    model.entitlementValue = c.entitlement ? std::optional(e) : std::nullopt;
    const HomePlan p(model);
    EXPECT_EQ(p.kind, c.kind);
    EXPECT_EQ(p.a11y, c.a11y);
    EXPECT_EQ(p.blockedText, c.kind == HomePlan::Kind::blocked ? c.a11y : QString());
    // The none, on hold and ended cases have an entitlement in the model, but the row passes it on
    // only while serving.
    EXPECT_EQ(p.entitlement, c.kind == HomePlan::Kind::serving ? std::optional(e) : std::nullopt);
    EXPECT_FALSE(p.stale);
  }
}

TEST_F(HomeSummaries, ThePlanRowIsStaleAfterFiveMinutes) {
  model.planCardValue = PlanCard::failed();
  const struct {
    std::optional<qint64> age;  // seconds
    bool stale;
  } cases[] = {{{}, false}, {0, false}, {300, false}, {301, true}, {86'400, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.age.value_or(-1));
    // An age of 300 s is still fresh, 301 s is stale; without a fetch time there is no note.
    model.entitlementAtValue =
        c.age ? std::optional(model.nowValue.addSecs(-*c.age)) : std::nullopt;
    const HomePlan p(model);
    // stale is optional text, not a flag. Fatal, since the branch below relies on it.
    ASSERT_EQ(p.stale.has_value(), c.stale);
    if (!c.stale) {
      EXPECT_EQ(p.a11y, T(u"home.chip.failed"_s));
      continue;
    }
    const QString note =
        core::L(u"common.updatedAt"_s, {{u"time"_s, core::L->time(*model.entitlementAtValue)}});
    EXPECT_EQ(p.stale, note);
    EXPECT_EQ(p.a11y, T(u"home.chip.failed"_s) + u", "_s + note);
  }
}

TEST_F(HomeSummaries, TappingThePlanRefreshesOrOpensThePlan) {
  // Without an entitlement: a forced refresh on the next turn, and no navigation.
  HomePlan::tap(model);
  EXPECT_TRUE(model.pathValue.isEmpty());
  EXPECT_EQ(model.calls, QStringList{u"later"_s});
  model.calls.clear();
  model.runPending();
  EXPECT_EQ(model.calls, QStringList{u"refreshEntitlement true"_s});

  // With one: the plan screen on top of whatever is open; each tap adds it.
  model.entitlementValue = plan(u"active"_s, true);
  model.pathValue = {model::Route::settings};
  HomePlan::tap(model);
  HomePlan::tap(model);
  EXPECT_EQ(model.pathValue,
            (QList{model::Route::settings, model::Route::plan, model::Route::plan}));
  EXPECT_TRUE(model.pending.empty());
}

}  // namespace
}  // namespace ui
