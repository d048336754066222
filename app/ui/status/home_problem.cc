/*
 * Turns a failed connection, a blocked plan or a lost network into the banner value the home
 * screen shows. A connection error goes through errorProblem, which sends the expired-plan code to
 * the plan banners and looks other codes up in an ordered table of text keys, icons and button
 * roles. Buttons are closures that point at the model, so building a banner changes nothing in it,
 * and the model must outlive the banner. Texts are looked up while the banner is built, so a
 * language change shows only in a newly built one.
 */
#include "ui/status/home_problem.h"

#include "core/l10n.h"

namespace ui {
namespace {

using design::BannerKind;
using model::ConnectOffer;

// The code of a plan that no longer serves.
constexpr QStringView kPlanExpired = u"PLAN_EXPIRED";

// Passes no row to connectTo, so the button is not tied to the location that just failed.
HomeAction retryAction(model::HomeModel& model) {
  return {core::L(QStringLiteral("common.tryAgain")), [m = &model] { m->connectTo(std::nullopt); }};
}

// The label is fixed from the offer as it stands now, but the closure keeps no copy of it:
// takeOffer() works from the model at the time of the tap. A banner kept after the offer changes
// would show the old label, so build a new one then.
std::optional<HomeAction> offerAction(model::HomeModel& model) {
  const std::optional<ConnectOffer>& offer = model.offer();
  if (!offer) return std::nullopt;
  QString label;
  switch (offer->kind()) {
    case ConnectOffer::Kind::connectTo:
      // A row gone from the list still offers its button, naming no city.
      label =
          core::L(QStringLiteral("home.action.connectTo"),
                  {{QStringLiteral("city"), listedCity(model, offer->row()).value_or(QString())}});
      break;
    case ConnectOffer::Kind::connectStealth:
      label = core::L(QStringLiteral("home.action.connectStealth"));
      break;
    case ConnectOffer::Kind::connectNormally:
      label = core::L(QStringLiteral("home.action.connectNormally"));
      break;
    case ConnectOffer::Kind::connectNormalServer:
      label = core::L(QStringLiteral("home.action.connectNormalServer"));
      break;
  }
  return HomeAction{label, [m = &model] { m->takeOffer(); }};
}

HomeProblem onHoldProblem() {
  return {BannerKind::danger,
          QStringLiteral("creditcard"),
          core::L(QStringLiteral("error.PLAN_EXPIRED.onHold")),
          core::L(QStringLiteral("problem.onHold.body")),
          {},
          {},
          {}};
}

HomeProblem expiredProblem() {
  return {BannerKind::danger,
          QStringLiteral("calendar.badge.exclamationmark"),
          core::L(QStringLiteral("error.PLAN_EXPIRED.title")),
          core::L(QStringLiteral("problem.expired.body")),
          {},
          {},
          {}};
}

// What a row's main button does.
enum class Primary { offerElseRetry, retry, allowVpn };

// Title and body are localisation keys, not shown text; errorProblem looks them up. The views own
// nothing, so they must point at literals or other storage that lasts as long as the row.
struct ErrorRow {
  QStringView code;
  BannerKind kind;
  QStringView icon;
  QStringView title;
  QStringView body;  // empty: none
  Primary primary;
  bool offerSecond;  // the offer, when there is one, as the second button
};

// In order; the first row whose code matches decides. The plan rows come before it.
const ErrorRow kErrorRows[] = {
    {u"MACHINE_FULL",
     BannerKind::warning,
     u"mappin.slash",
     u"error.MACHINE_FULL.title",
     {},
     Primary::offerElseRetry,
     false},
    {u"LOCATION_UNAVAILABLE",
     BannerKind::warning,
     u"mappin.slash",
     u"error.LOCATION_UNAVAILABLE.title",
     {},
     Primary::offerElseRetry,
     false},
    {u"local.ALL_BUSY", BannerKind::warning, u"mappin.slash", u"error.MACHINE_FULL.title",
     u"error.local.ALL_BUSY.title", Primary::offerElseRetry, false},
    {u"PROVISION_TIMEOUT",
     BannerKind::warning,
     u"mappin.slash",
     u"error.PROVISION_TIMEOUT.title",
     {},
     Primary::retry,
     false},
    {u"local.VPN_PERMISSION",
     BannerKind::warning,
     u"lock.shield",
     u"error.local.VPN_PERMISSION.title",
     {},
     Primary::allowVpn,
     false},
    {u"local.SERVER_UNREACHABLE", BannerKind::danger, u"wifi.exclamationmark",
     u"error.local.SERVER_UNREACHABLE.title", u"problem.unreachable.body", Primary::retry, false},
    {u"local.API_UNREACHABLE",
     BannerKind::danger,
     u"icloud.slash",
     u"error.local.API_UNREACHABLE.title",
     {},
     Primary::retry,
     true},
    {u"generic",
     BannerKind::danger,
     u"exclamationmark.triangle",
     u"error.generic",
     {},
     Primary::retry,
     false},
};

// A code nobody listed, such as one the service adds later.
constexpr ErrorRow kUnknownCode = {{},
                                   BannerKind::danger,
                                   u"exclamationmark.triangle",
                                   u"error.connect.generic",
                                   {},
                                   Primary::retry,
                                   false};

// Returns a reference to constant data with static lifetime, so callers may keep it. The
// comparison is exact: "machine_full" matches no row and gets kUnknownCode.
const ErrorRow& rowFor(const QString& code) {
  for (const ErrorRow& row : kErrorRows) {
    if (row.code == code) return row;
  }
  return kUnknownCode;
}

}  // namespace

QString displayText(const core::LocalizedText& text) { return text.resolved(core::L->lang()); }

// Both id and kind must match, because a location with the same id but another kind is a different
// row.
std::optional<QString> listedCity(const model::HomeModel& model, const core::RowKey& row) {
  for (const core::Location& location : model.locations()) {
    if (location.locationId == row.id && location.kind == row.kind) {
      return displayText(location.city);
    }
  }
  return std::nullopt;
}

HomeProblem errorProblem(const QString& code, model::HomeModel& model) {
  // Must come before the table lookup: kErrorRows has no row for this code, so it would otherwise
  // end as the unknown-code banner. Without an entitlement, the expired banner is used.
  if (code == kPlanExpired) {
    const std::optional<core::Entitlement>& e = model.entitlement();
    return e && e->status == u"on_hold" ? onHoldProblem() : expiredProblem();
  }
  const ErrorRow& row = rowFor(code);
  HomeProblem problem;
  problem.kind = row.kind;
  problem.icon = row.icon.toString();
  problem.title = core::L(row.title.toString());
  // An empty key leaves the body unset, so a reader can tell "no body" from an empty text.
  if (!row.body.isEmpty()) problem.body = core::L(row.body.toString());
  switch (row.primary) {
    case Primary::offerElseRetry:
      // The offer takes the place of the retry instead of joining it. For "local.ALL_BUSY" with a
      // stealth offer the one button connects with stealth; with no offer it is "try again".
      problem.primary = offerAction(model);
      if (!problem.primary) problem.primary = retryAction(model);
      break;
    case Primary::retry:
      problem.primary = retryAction(model);
      break;
    case Primary::allowVpn:
      // Runs the same call as the retry button; only the label differs.
      problem.primary = HomeAction{core::L(QStringLiteral("home.action.allowVpn")),
                                   [m = &model] { m->connectTo(std::nullopt); }};
      break;
  }
  // With no offer this stays unset and the retry stands alone.
  if (row.offerSecond) problem.secondary = offerAction(model);
  return problem;
}

// Judges the entitlement's status alone, whatever the connection does; a missing entitlement is no
// problem here.
std::optional<HomeProblem> planProblem(const model::HomeModel& model) {
  const std::optional<core::Entitlement>& e = model.entitlement();
  if (!e) return std::nullopt;
  if (e->status == u"on_hold") return onHoldProblem();
  if (e->status == u"expired" || e->status == u"revoked") return expiredProblem();
  return std::nullopt;
}

HomeProblem offlineProblem() {
  return {BannerKind::neutral,
          QStringLiteral("wifi.slash"),
          core::L(QStringLiteral("home.offline")),
          core::L(QStringLiteral("problem.offline.body")),
          {},
          {},
          {}};
}

}  // namespace ui
