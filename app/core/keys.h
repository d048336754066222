// The one registry of shared-defaults keys: each key's name and type, written once.
#pragma once

#include <optional>

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include "core/defaults.h"

// Every key the application and its tunnel back ends keep in the shared defaults is
// declared here and nowhere else; code reads and writes it through Defaults::get,
// value and set. A key that needs a fallback is a KeyOr. Families whose names are
// built at run time have one function each.
//
// These are namespace-scope objects initialised at start-up: read them from
// functions, not from the initialiser of another namespace-scope object.
namespace core::keys {

using TextMap = QMap<QString, QString>;

// ---- preferences the user sets ----
// The interface language's code.
inline const KeyOr<QString> lang{{QStringLiteral("lang")}, QStringLiteral("en")};
// The look: "pulse" or "signal"; anything else reads as pulse.
inline const Key<QString> style{QStringLiteral("style")};
// The application's own reduce-motion setting (the desktop has none to read).
inline const KeyOr<bool> reduceMotion{{QStringLiteral("reduceMotion")}, false};
// The text size's name ("large", "accessibility2" ...); an unknown one reads as the default.
inline const Key<QString> typeSize{QStringLiteral("typeSize")};
// "auto", "wireguard" or "vless-reality".
inline const KeyOr<QString> protocol{{QStringLiteral("protocol")}, QStringLiteral("auto")};
inline const KeyOr<bool> killSwitch{{QStringLiteral("killSwitch")}, false};
// Local sites bypass the tunnel.
inline const KeyOr<bool> directSites{{QStringLiteral("directSites")}, true};
// "auto", "stealth" or "normal".
inline const KeyOr<QString> serverType{{QStringLiteral("serverType")}, QStringLiteral("auto")};
inline const KeyOr<bool> serverTypeMigrated{{QStringLiteral("serverType.migrated")}, false};
inline const Key<bool> serverTypeSwitchBack{QStringLiteral("serverType.switchBack")};
inline const KeyOr<bool> serverTypeSwitchDuring{{QStringLiteral("serverType.switchDuring")}, false};
inline const KeyOr<bool> serverTypeNotify{{QStringLiteral("serverType.notify")}, true};
inline const Key<QDateTime> serverTypeStealthUntil{QStringLiteral("serverType.stealthUntil")};
// The location last used per kind ("normal", "stealth").
inline const Key<TextMap> serverTypeTargets{QStringLiteral("serverType.targets")};
// A list of shared::AutoEntry: the kind that worked on each network.
inline const Key<Json> serverTypeNetworks{QStringLiteral("serverType.networks")};
// The network keys on which a move to stealth was told, the most recent last; at most 50.
inline const Key<QStringList> serverTypeToStealthShown{QStringLiteral("serverType.toStealthShown")};
// A shared::AutoNotice: the last automatic move between kinds.
inline const Key<Json> serverTypeNotice{QStringLiteral("serverType.notice")};

inline const KeyOr<bool> showRecents{{QStringLiteral("showRecents")}, true};
// "system", "light" or "dark".
inline const KeyOr<QString> theme{{QStringLiteral("theme")}, QStringLiteral("system")};

// ---- the application's own store: the language of its menus and dialogs ----
// Kept in line with the application's language; read by the platform at the next launch.
inline const Key<QStringList> appleLanguages{QStringLiteral("AppleLanguages")};
inline const Key<bool> appleTextDirection{QStringLiteral("AppleTextDirection")};
inline const Key<bool> forceRightToLeft{QStringLiteral("NSForceRightToLeftWritingDirection")};

// ---- the application model's own state ----
inline const KeyOr<bool> onboarded{{QStringLiteral("onboarded")}, false};
// The version of the privacy terms the user accepted.
inline const Key<QString> privacy{QStringLiteral("privacy")};
inline const KeyOr<bool> vpnExplained{{QStringLiteral("vpnExplained")}, false};
// A core::User: the signed-in account.
inline const Key<Json> user{QStringLiteral("user")};
// A list of core::Location.
inline const Key<Json> locations{QStringLiteral("locations")};
// A core::PlanList.
inline const Key<Json> plans{QStringLiteral("plans")};
// A map of kind ("normal", "stealth") to core::RowKey: the chosen row per kind.
inline const Key<Json> selection{QStringLiteral("selection")};
// Lists of core::RowKey.
inline const Key<Json> favorites{QStringLiteral("favorites")};
inline const Key<Json> recents{QStringLiteral("recents")};
// The stealth switch of accounts without the automatic server type.
inline const KeyOr<bool> stealthOn{{QStringLiteral("stealthOn")}, false};
// No offer of a normal server before this time.
inline const Key<QDateTime> tryNormalAfter{QStringLiteral("tryNormalAfter")};
// Device changes are refused until this time.
inline const Key<QDateTime> changeBlockedUntil{QStringLiteral("changeBlockedUntil")};
// A core::ShieldSettings, and when it was stored.
inline const Key<Json> shield{QStringLiteral("shield")};
inline const Key<QDateTime> shieldAt{QStringLiteral("shieldAt")};
// A list of core::Broadcast, and the ids of those dismissed (in no order).
inline const Key<Json> broadcasts{QStringLiteral("broadcasts")};
inline const Key<QStringList> broadcastsDismissed{QStringLiteral("broadcastsDismissed")};
// A core::AppUpdate: the last update answer.
inline const Key<Json> appUpdate{QStringLiteral("appUpdate")};
// The value of appUpdateSeen when the last successful check began, and when it began.
inline const KeyOr<qint64> appUpdateFetchedV{{QStringLiteral("appUpdateFetchedV")}, 0};
inline const Key<QDateTime> appUpdateAt{QStringLiteral("appUpdateAt")};
// The release build the user put off, and until when.
inline const Key<qint64> updateSnoozedBuild{QStringLiteral("updateSnoozedBuild")};
inline const Key<QDateTime> updateSnoozedUntil{QStringLiteral("updateSnoozedUntil")};
inline const Key<bool> whatsNewPending{QStringLiteral("whatsNewPending")};
// The build number of the last run.
inline const Key<qint64> lastRunBuild{QStringLiteral("lastRunBuild")};

// ---- connect on demand ----
inline const KeyOr<bool> onDemandOn{{QStringLiteral("onDemand.on")}, false};
inline const KeyOr<bool> onDemandArmed{{QStringLiteral("onDemand.armed")}, false};
inline const Key<QString> onDemandHold{QStringLiteral("onDemand.hold")};
inline const Key<qint64> onDemandFailures{QStringLiteral("onDemand.failures")};
inline const Key<QDateTime> onDemandFailedAt{QStringLiteral("onDemand.failedAt")};

// ---- what the service told us ----
// Two capital letters; "ZZ" when the service has not placed us.
inline const KeyOr<QString> clientCountry{{QStringLiteral("clientCountry")}, QStringLiteral("ZZ")};
inline const Key<QDateTime> clientCountryAt{QStringLiteral("clientCountryAt")};
// The service's opinion of our network, per interface type ("wifi", "cellular", "other").
Key<QString> clientNetwork(const QString& interface);
Key<QDateTime> clientNetworkAt(const QString& interface);
inline const Key<QDateTime> lastSyncAt{QStringLiteral("lastSyncAt")};
// The highest build the service has offered.
inline const KeyOr<qint64> appUpdateSeen{{QStringLiteral("appUpdateSeen")}, 0};
inline const Key<QString> directRoutesETag{QStringLiteral("directRoutesETag")};
// When the direct-route list was last fetched successfully (a 304 too).
inline const Key<QDateTime> directRoutesFetchedAt{QStringLiteral("directRoutesFetchedAt")};
// A shared::ApiHostsPayload: the signed host list's verified copy.
inline const Key<Json> apiHosts{QStringLiteral("apiHosts")};
// When the last fetch of the host list started, and the version announced then; absent
// when none was announced.
inline const Key<QDateTime> apiHostsFetchedAt{QStringLiteral("apiHostsFetchedAt")};
inline const Key<qint64> apiHostsTriedVersion{QStringLiteral("apiHostsTriedVersion")};
inline const Key<QString> lastGoodHost{QStringLiteral("lastGoodHost")};
inline const Key<QDateTime> lastGoodHostAt{QStringLiteral("lastGoodHostAt")};
// The account's entitlement as the service sent it, and the widget's copy of the plan.
inline const Key<Json> entitlement{QStringLiteral("entitlement")};
inline const Key<QDateTime> entitlementAt{QStringLiteral("entitlementAt")};
inline const Key<Json> widgetPlan{QStringLiteral("widget.plan")};
inline const Key<QDateTime> widgetPlanAt{QStringLiteral("widget.planAt")};
// The widget's copy of the account's usage, and the records of what the activity display
// was last sent; all belong to the signed-in account and go with it.
inline const Key<Json> widgetUsage{QStringLiteral("widget.usage")};
inline const Key<QDateTime> widgetUsageAt{QStringLiteral("widget.usageAt")};
inline const Key<Json> islandSent{QStringLiteral("island.sent")};
inline const Key<QDateTime> islandSentAt{QStringLiteral("island.sentAt")};
inline const Key<Json> islandUpdateSent{QStringLiteral("island.updateSent")};

// ---- cached connection answers ----
// The location of the last answer cached per kind.
Key<QString> lastConfig(const QString& kind);
// When the answer for a location and kind was cached.
Key<QDateTime> configAt(const QString& locationID, const QString& kind);
// "<location id>.<kind>" of a name of the configAt family; nothing for any other name.
std::optional<QString> configAtSuffix(const QString& name);
inline const Key<QDateTime> prefetchAt{QStringLiteral("prefetchAt")};
// The permission to post notifications has been asked for.
inline const KeyOr<bool> notificationsAsked{{QStringLiteral("notificationsAsked")}, false};
// When the user last declined the suggestion to connect with stealth.
inline const Key<QDateTime> stealthSuggestNotNowAt{QStringLiteral("stealthSuggestNotNowAt")};

// ---- memories the tunnel keeps ----
// A list of shared::RememberedStep.
inline const Key<Json> protocolMemory{QStringLiteral("protocolMemory")};
// A list of shared::ConnectionReport waiting to be sent.
inline const Key<Json> reportQueue{QStringLiteral("reportQueue")};
// A shared::StartPlan, consumed by the next start.
inline const Key<Json> startPlan{QStringLiteral("startPlan")};

// ---- the running tunnel, mirrored from its back end ----
inline const Key<QString> tunnelProtocol{QStringLiteral("tunnel.protocol")};
inline const Key<QDateTime> tunnelStableSince{QStringLiteral("tunnel.stableSince")};
inline const Key<bool> tunnelTrying{QStringLiteral("tunnel.trying")};
// "<location id>|<kind>".
inline const Key<QString> tunnelRow{QStringLiteral("tunnel.row")};
inline const Key<bool> tunnelStartVoid{QStringLiteral("tunnel.startVoid")};
// A shared::NormalTry::Outcome.
inline const Key<Json> tunnelTryOutcome{QStringLiteral("tunnel.tryOutcome")};
// The code of the last notice, and the localised body shown for each code.
inline const Key<QString> tunnelNotice{QStringLiteral("tunnel.notice")};
Key<QString> tunnelNoticeBody(const QString& code);
// The texts of a move back to a normal server; the title keeps its "{city}" placeholder.
inline const Key<QString> tunnelNoticeMoveTitle{QStringLiteral("tunnel.notice.toNormal.title")};
inline const Key<QString> tunnelNoticeMoveBody{QStringLiteral("tunnel.notice.toNormal.body")};
inline const Key<QString> tunnelStopReason{QStringLiteral("tunnel.stopReason")};
inline const Key<QString> tunnelStopRow{QStringLiteral("tunnel.stopRow")};
inline const Key<QDateTime> tunnelStoppedItselfAt{QStringLiteral("tunnel.stoppedItselfAt")};
// The id of the last batch of news taken from the daemon, and from the extension.
inline const Key<QString> helperBatch{QStringLiteral("helper.batch")};
inline const Key<QString> bridgeBatch{QStringLiteral("bridge.batch")};
// When the extension's current session began.
inline const Key<QDateTime> bridgeSession{QStringLiteral("bridge.session")};

}  // namespace core::keys
