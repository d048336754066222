// The home banner of a connection error, of the plan and of a lost network.
#include "ui/status/home_problem.h"

#include <gtest/gtest.h>

#include "app/harness/qt_printers.h"
#include "app/ui/status/home_fake.h"
#include "core/l10n.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using design::BannerKind;
using model::ConnectOffer;
using testing::FakeHomeModel;
using testing::place;
using testing::plan;
using testing::T;

// Checks the functions that build the home banner, one for each cause: a connection error code,
// the status of the plan and a lost network. Tables pair an input with the expected kind, icon,
// texts and buttons, the texts being keys that are looked up when compared. Offer and entitlement
// are not passed as arguments but set on the fake, where the functions read them. A button is
// judged by its effect as well as its label: pressed() runs it against the fake and reports the
// calls it made, so the right words over the wrong action still fail.
class HomeProblems : public testing::HomeTest {};

// What a button says, and what tapping it asks of the model.
struct Button {
  // A key in the expected tables, but finished text in what pressed() returns, so the expected
  // side goes through T() before comparing.
  QString label;
  // All calls of one tap joined by a semicolon, so an action that makes two calls cannot pass for
  // one that makes a single call.
  QString call;
};

std::optional<Button> pressed(const std::optional<HomeAction>& action, FakeHomeModel& model) {
  if (!action) return std::nullopt;
  // Drops the calls of earlier presses, so the text describes this action alone.
  model.calls.clear();
  action->run();
  return Button{action->label, model.calls.join(u"; "_s)};
}

struct ErrorCase {
  const char* name;
  QString code;
  std::optional<ConnectOffer> offer;
  std::optional<QString> status;  // of the entitlement; none: no entitlement
  BannerKind kind;
  QString icon;
  QString title;  // keys
  // Absent means that the banner must have no body at all; an empty body would not match.
  std::optional<QString> body;
  std::optional<Button> primary;  // label as a key
  std::optional<Button> secondary;
};

TEST_F(HomeProblems, EveryErrorRowWithAndWithoutAnOffer) {
  const auto stealth = ConnectOffer::connectStealth({u"nl-ams"_s, u"stealth"_s});
  // The call has no row after it, so a retry leaves the choice of server to the model.
  const Button retry{u"common.tryAgain"_s, u"connectTo"_s};
  // The label depends on the kind of offer while the call is takeOffer for each of them, as the
  // model itself holds what was offered.
  const Button takeStealth{u"home.action.connectStealth"_s, u"takeOffer"_s};
  // The offer has three outcomes here. MACHINE_FULL, LOCATION_UNAVAILABLE and local.ALL_BUSY put
  // it in place of the retry; local.API_UNREACHABLE keeps the retry first and adds the offer
  // second; the other codes tested with one ignore it. The status matters for PLAN_EXPIRED, where
  // on_hold changes title, icon and body. Codes are matched by case, so plan_expired falls to the
  // general text even with a plan on hold.
  const std::vector<ErrorCase> cases = {
      {"on hold",
       u"PLAN_EXPIRED"_s,
       stealth,
       u"on_hold"_s,
       BannerKind::danger,
       u"creditcard"_s,
       u"error.PLAN_EXPIRED.onHold"_s,
       u"problem.onHold.body"_s,
       {},
       {}},
      {"expired without entitlement",
       u"PLAN_EXPIRED"_s,
       {},
       {},
       BannerKind::danger,
       u"calendar.badge.exclamationmark"_s,
       u"error.PLAN_EXPIRED.title"_s,
       u"problem.expired.body"_s,
       {},
       {}},
      {"expired while active",
       u"PLAN_EXPIRED"_s,
       {},
       u"active"_s,
       BannerKind::danger,
       u"calendar.badge.exclamationmark"_s,
       u"error.PLAN_EXPIRED.title"_s,
       u"problem.expired.body"_s,
       {},
       {}},
      {"full, offer",
       u"MACHINE_FULL"_s,
       stealth,
       {},
       BannerKind::warning,
       u"mappin.slash"_s,
       u"error.MACHINE_FULL.title"_s,
       {},
       takeStealth,
       {}},
      {"full, no offer",
       u"MACHINE_FULL"_s,
       {},
       {},
       BannerKind::warning,
       u"mappin.slash"_s,
       u"error.MACHINE_FULL.title"_s,
       {},
       retry,
       {}},
      {"unavailable, offer",
       u"LOCATION_UNAVAILABLE"_s,
       ConnectOffer::connectNormally(),
       {},
       BannerKind::warning,
       u"mappin.slash"_s,
       u"error.LOCATION_UNAVAILABLE.title"_s,
       {},
       Button{u"home.action.connectNormally"_s, u"takeOffer"_s},
       {}},
      {"unavailable, no offer",
       u"LOCATION_UNAVAILABLE"_s,
       {},
       {},
       BannerKind::warning,
       u"mappin.slash"_s,
       u"error.LOCATION_UNAVAILABLE.title"_s,
       {},
       retry,
       {}},
      {"all busy, offer",
       u"local.ALL_BUSY"_s,
       ConnectOffer::connectNormalServer(),
       {},
       BannerKind::warning,
       u"mappin.slash"_s,
       u"error.MACHINE_FULL.title"_s,
       u"error.local.ALL_BUSY.title"_s,
       Button{u"home.action.connectNormalServer"_s, u"takeOffer"_s},
       {}},
      {"all busy, no offer",
       u"local.ALL_BUSY"_s,
       {},
       {},
       BannerKind::warning,
       u"mappin.slash"_s,
       u"error.MACHINE_FULL.title"_s,
       u"error.local.ALL_BUSY.title"_s,
       retry,
       {}},
      {"provision timeout never offers",
       u"PROVISION_TIMEOUT"_s,
       stealth,
       {},
       BannerKind::warning,
       u"mappin.slash"_s,
       u"error.PROVISION_TIMEOUT.title"_s,
       {},
       retry,
       {}},
      {"vpn permission",
       u"local.VPN_PERMISSION"_s,
       stealth,
       {},
       BannerKind::warning,
       u"lock.shield"_s,
       u"error.local.VPN_PERMISSION.title"_s,
       {},
       Button{u"home.action.allowVpn"_s, u"connectTo"_s},
       {}},
      {"server unreachable",
       u"local.SERVER_UNREACHABLE"_s,
       stealth,
       {},
       BannerKind::danger,
       u"wifi.exclamationmark"_s,
       u"error.local.SERVER_UNREACHABLE.title"_s,
       u"problem.unreachable.body"_s,
       retry,
       {}},
      {"api unreachable, offer second",
       u"local.API_UNREACHABLE"_s,
       stealth,
       {},
       BannerKind::danger,
       u"icloud.slash"_s,
       u"error.local.API_UNREACHABLE.title"_s,
       {},
       retry,
       takeStealth},
      {"api unreachable, no offer",
       u"local.API_UNREACHABLE"_s,
       {},
       {},
       BannerKind::danger,
       u"icloud.slash"_s,
       u"error.local.API_UNREACHABLE.title"_s,
       {},
       retry,
       {}},
      {"generic",
       u"generic"_s,
       stealth,
       {},
       BannerKind::danger,
       u"exclamationmark.triangle"_s,
       u"error.generic"_s,
       {},
       retry,
       {}},
      {"case matters",
       u"plan_expired"_s,
       {},
       u"on_hold"_s,
       BannerKind::danger,
       u"exclamationmark.triangle"_s,
       u"error.connect.generic"_s,
       {},
       retry,
       {}},
      {"a code nobody listed",
       u"SOMETHING_NEW"_s,
       stealth,
       {},
       BannerKind::danger,
       u"exclamationmark.triangle"_s,
       u"error.connect.generic"_s,
       {},
       retry,
       {}},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One fake serves all rows, so offer and entitlement are assigned each time, even to nothing;
    // otherwise a row would inherit them from the row before.
    model.offerValue = c.offer;
    // Wrapping the plan in an optional gives both branches a common type, which an entitlement and
    // nullopt do not have by themselves.
    model.entitlementValue = c.status ? std::optional(plan(*c.status, false)) : std::nullopt;
    const HomeProblem p = errorProblem(c.code, model);
    EXPECT_EQ(p.kind, c.kind);
    EXPECT_EQ(p.icon, c.icon);
    EXPECT_EQ(p.title, T(c.title));
    EXPECT_EQ(p.body, c.body ? std::optional(T(*c.body)) : std::nullopt);
    EXPECT_FALSE(p.close);
    // Both buttons are pressed while this list is built, before the first comparison. Since
    // pressed() empties the log each time and returns a copy, the call of the primary does not
    // leak into the text of the secondary.
    for (const auto& [got, want] : {std::pair(pressed(p.primary, model), c.primary),
                                    std::pair(pressed(p.secondary, model), c.secondary)}) {
      ASSERT_EQ(got.has_value(), want.has_value());
      // The check above has stopped the test on a mismatch, so a missing button here was also
      // expected to be missing.
      if (!got) continue;
      EXPECT_EQ(got->label, T(want->label));
      EXPECT_EQ(got->call, want->call);
    }
    // No error button removes a notice of its own: none asks for the fast animation.
    EXPECT_FALSE(p.primary && p.primary->fast);
  }
}

TEST_F(HomeProblems, AConnectToOfferNamesTheCityOfItsListedRowElseNone) {
  // The wanted id comes three times: first as a stealth row, which must be passed over, then twice
  // as a normal row, where the first is to be taken.
  model.locationsValue = {place(u"nl-ams"_s, u"stealth"_s, u"Amsterdam (stealth)"_s),
                          place(u"de-fra"_s, u"normal"_s, u"Frankfurt"_s),
                          place(u"nl-ams"_s, u"normal"_s, u"Amsterdam"_s),
                          place(u"nl-ams"_s, u"normal"_s, u"Amsterdam again"_s)};
  const auto label = [this](const char16_t* id) {
    model.offerValue = ConnectOffer::connectTo({QString::fromUtf16(id), u"normal"_s});
    const HomeProblem p = errorProblem(u"MACHINE_FULL"_s, model);
    // The lambda returns a string, so an ASSERT cannot be used, and the return line has to deal
    // with a missing button itself.
    EXPECT_TRUE(p.primary);
    return p.primary ? p.primary->label : QString();
  };
  // An offer for nl-ams/normal skips the first two rows and stops at the third, which gives
  // Amsterdam and not Amsterdam again.
  EXPECT_EQ(label(u"nl-ams"), core::L(u"home.action.connectTo"_s, {{u"city"_s, u"Amsterdam"_s}}));
  // A row that is no longer listed does not cancel the offer: the button stays, with an empty city
  // in its label.
  EXPECT_EQ(label(u"gone"), core::L(u"home.action.connectTo"_s, {{u"city"_s, QString()}}));
}

// The status alone decides, since serving is false in each row with a plan: none and active still
// give no banner. Revoked shares the banner of expired, and Expired with a capital is not
// recognised.
TEST_F(HomeProblems, ThePlanBannerFollowsTheStatus) {
  const struct {
    std::optional<QString> status;
    std::optional<QString> icon;  // none: no banner
    QString title;
  } cases[] = {
      {{}, {}, {}},
      {u"none"_s, {}, {}},
      {u"active"_s, {}, {}},
      {u"on_hold"_s, u"creditcard"_s, u"error.PLAN_EXPIRED.onHold"_s},
      {u"expired"_s, u"calendar.badge.exclamationmark"_s, u"error.PLAN_EXPIRED.title"_s},
      {u"revoked"_s, u"calendar.badge.exclamationmark"_s, u"error.PLAN_EXPIRED.title"_s},
      {u"Expired"_s, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status.value_or(u"(no entitlement)"_s).toStdString());
    model.entitlementValue = c.status ? std::optional(plan(*c.status, false)) : std::nullopt;
    const std::optional<HomeProblem> p = planProblem(model);
    // Stops on a mismatch, so past the next line both the banner and the expected icon are
    // present.
    ASSERT_EQ(p.has_value(), c.icon.has_value());
    if (!p) continue;
    EXPECT_EQ(p->kind, BannerKind::danger);
    EXPECT_EQ(p->icon, *c.icon);
    EXPECT_EQ(p->title, T(c.title));
    // The plan banner only informs: it offers no retry and cannot be closed.
    EXPECT_FALSE(p->primary || p->secondary || p->close);
  }
}

TEST_F(HomeProblems, TheOfflineBannerIsNeutralAndHasNoButtons) {
  // Takes no model, so its words cannot depend on the connection or the plan. Whether it is shown
  // is decided by the caller.
  const HomeProblem p = offlineProblem();
  EXPECT_EQ(p.kind, BannerKind::neutral);
  EXPECT_EQ(p.icon, u"wifi.slash"_s);
  EXPECT_EQ(p.title, T(u"home.offline"_s));
  EXPECT_EQ(p.body, T(u"problem.offline.body"_s));
  EXPECT_FALSE(p.primary || p.secondary || p.close);
}

TEST_F(HomeProblems, AServiceCityFallsBackToEnglishThenToNothing) {
  core::L10n::shared().setLang(u"fa"_s);
  EXPECT_EQ(displayText({{u"en"_s, u"Paris"_s}, {u"fa"_s, u"پاریس"_s}}), u"پاریس"_s);
  // With Persian in force and no Persian text, English is taken and the German text is passed
  // over.
  EXPECT_EQ(displayText({{u"en"_s, u"Paris"_s}, {u"de"_s, u"Paris (de)"_s}}), u"Paris"_s);
  // Neither Persian nor English is there, and the German text is not used as a last resort. The
  // result is an empty text and not an error.
  EXPECT_EQ(displayText({{u"de"_s, u"Paris (de)"_s}}), QString());
}

}  // namespace
}  // namespace ui
