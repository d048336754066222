/*
 * Builds the application model from its stored state and keeps that state in step with the daemon,
 * the service and the screens. The constructor makes the back ends, loads the stored fields,
 * reconciles them with this build, wires the callbacks and then starts the path monitor. The
 * setters go through assign() with the field's signal, and many then write the field to the
 * preferences. Setters for settings that a running tunnel has already taken also restart it,
 * reapply its routes or change its arming. stage() keeps no state: it derives the screen from the
 * fields, and wire() ties their signals to stageChanged. Tunnel tasks start from the event loop
 * through later() and hold the back end themselves, because it may outlive the model.
 */
#include "model/app_model.h"

#include <QFile>
#include <QMetaObject>
#include <QQmlEngine>

#include "core/json.h"
#include "core/keys.h"
#include "core/l10n.h"
#include "model/vault_keys.h"
#include "shared/auto_mode.h"
#include "shared/direct_routes.h"
#include "shared/network_key.h"
#include "shared/on_demand.h"

namespace model {
namespace {

// Shown when the service ends the session.
const QString kSessionRevokedTitle = QStringLiteral("error.SESSION_REVOKED.title");

// In seconds, as addSecs() in snoozeTry() takes them: 24 * 60 * 60 = 86,400, one day.
constexpr qint64 kStealthSnooze = 86'400;

// The earliest time there is: no limit before it.
QDateTime distantPast() { return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC); }

}  // namespace

// The stores are dereferenced in the initialiser list, so the environment must bring defaults, a
// vault and a setup, and they must outlive the model.
AppModel::AppModel(Environment environment, QObject* parent)
    : QObject(parent),
      env_(std::move(environment)),
      waits_(new core::Waits(this)),
      d_(*env_.defaults),
      vault_(*env_.vault),
      setup_(*env_.setup) {
  // Fills in for whichever of the two pauses the environment leaves out; one that it brings is
  // kept. The lambda holds the waits object, not the model.
  const auto ownSleep = [waits = waits_](std::chrono::milliseconds pause) {
    return waits->sleep(pause);
  };
  if (!env_.sleep) env_.sleep = ownSleep;
  if (!env_.tick) env_.tick = ownSleep;
  // Starting values of the fields that are not stored.
  updateNow_ = env_.now();
  // Year 1 lies before any present time, so no countdown is running at the start, and the ledger's
  // times read as long past without needing a null case.
  blockedUntil_ = distantPast();
  ledger_.updateTriedAt = distantPast();
  ledger_.locationsAt = distantPast();
  ledger_.broadcastsAt = distantPast();
  ledger_.reportsAt = distantPast();

  // The back ends come before everything below: wire() dereferences the client and the tunnel, and
  // stage() may ask the tunnel whether it is installed.
  monitor_ = env_.monitor();
  api_ = env_.api();
  tunnel_ = env_.tunnel();

  // The order counts. reconcile() judges the privacy version and the entitlement that load() has
  // just read, and wire() comes after both, so the field signals of this first load do not yet set
  // off stageChanged.
  load();
  reconcile();
  wire();
  wireServerKind();
  wireAccountClock();
  offerBundledRoutes();

  // The handler runs on the monitor's thread; the monitor is stopped before the model
  // goes, and a hand-over still queued then is dropped with the model.
  monitor_->start([this](const PathReport& report) {
    // The values are taken out of the report here, and the queued call carries copies of them, so
    // nothing refers to the report once the handler has returned.
    const QString kind = shared::NetworkKey::interface(report.path);
    const bool satisfied = report.satisfied;
    QMetaObject::invokeMethod(
        this, [this, satisfied, kind] { takePath(satisfied, kind); }, Qt::QueuedConnection);
  });
}

// Takes the model apart in a fixed order: pending vault writes finish first, which blocks this
// thread; then the monitor goes, because its handler captures the bare model pointer; the tunnel
// closes last, from the destroyed signal.
AppModel::~AppModel() {
  // Vault work still running uses the stores, which outlive the model but not for long
  // once it goes; a vault write ends within the daemon's timeout.
  for (QFuture<void>& work : vaultWork_) work.waitForFinished();
  monitor_.reset();
  // The model's tasks waiting on the tunnel hold it, so it may outlive the model: it is
  // closed once the model's QPointers read null, and those tasks then end.
  connect(this, &QObject::destroyed, [tunnel = tunnel_] { tunnel->close(); });
}

// Fills the fields from the preferences, the vault and the shared settings. A list or map that is
// absent or does not decode becomes empty, while an optional field stays without a value, so a
// first run and a damaged store both give a usable model.
void AppModel::load() {
  namespace keys = core::keys;
  // Each through assign(), so that a second load tells the observers what changed; the
  // store is only read here.
  const auto take = [this](auto& field, auto value, void (AppModel::*changed)()) {
    assign(field, std::move(value), changed);
  };
  take(onboarded_, d_.value(keys::onboarded), &AppModel::onboardedChanged);
  take(acceptedPrivacy_, d_.get(keys::privacy), &AppModel::acceptedPrivacyChanged);
  take(user_, d_.codable<core::User>(keys::user), &AppModel::userChanged);
  take(entitlement_, d_.codable<core::Entitlement>(keys::entitlement),
       &AppModel::entitlementChanged);
  take(entitlementAt_, d_.get(keys::entitlementAt), &AppModel::entitlementAtChanged);
  take(locations_,
       d_.codable<QList<core::Location>>(keys::locations).value_or(QList<core::Location>()),
       &AppModel::locationsChanged);
  take(plans_, d_.codable<core::PlanList>(keys::plans), &AppModel::plansChanged);
  std::optional<QString> device;
  // The device id lives in the vault, not in the preferences, as the UTF-8 bytes that
  // storeDeviceID() writes. Without an entry the field has no value.
  if (const auto id = vault_.get(vault::kDeviceId)) device = QString::fromUtf8(*id);
  take(deviceID_, std::move(device), &AppModel::deviceIDChanged);
  take(selections_,
       d_.codable<QMap<QString, core::RowKey>>(keys::selection)
           .value_or(QMap<QString, core::RowKey>()),
       &AppModel::selectionsChanged);
  take(favorites_, d_.codable<QList<core::RowKey>>(keys::favorites).value_or(QList<core::RowKey>()),
       &AppModel::favoritesChanged);
  take(recents_, d_.codable<QList<core::RowKey>>(keys::recents).value_or(QList<core::RowKey>()),
       &AppModel::recentsChanged);
  // Only the two named protocols are a preference; anything else is the automatic
  // order, and the stored text is left as it is.
  const QString protocol = d_.value(keys::protocol);
  // The condition is the whole "or", so "vless-reality" is kept as it is, while a text such as
  // "other" becomes "auto".
  take(protocolPref_,
       protocol == u"wireguard" || protocol == u"vless-reality" ? protocol : QStringLiteral("auto"),
       &AppModel::protocolPrefChanged);
  take(stealthOn_, d_.value(keys::stealthOn), &AppModel::stealthOnChanged);
  take(tryNormalAfter_, d_.get(keys::tryNormalAfter), &AppModel::tryNormalAfterChanged);
  // Text this build does not know reads as the default, the automatic choice.
  take(serverType_, serverTypeFrom(d_.value(keys::serverType)).value_or(ServerType::automatic),
       &AppModel::serverTypeChanged);
  take(switchBack_, shared::AutoMemory::switchBack(d_), &AppModel::switchBackChanged);
  take(switchDuring_, shared::AutoMemory::switchDuring(d_), &AppModel::switchDuringChanged);
  take(notifyMoves_, shared::AutoMemory::notify(d_), &AppModel::notifyMovesChanged);
  take(autoNetworks_, shared::AutoMemory::networks(d_), &AppModel::autoNetworksChanged);
  take(killSwitch_, d_.value(keys::killSwitch), &AppModel::killSwitchChanged);
  take(onDemand_, shared::OnDemand::on(d_), &AppModel::onDemandChanged);
  take(directSites_, shared::DirectSites::on(d_), &AppModel::directSitesChanged);
  take(clientCountry_, d_.value(keys::clientCountry), &AppModel::clientCountryChanged);
  take(showRecents_, d_.value(keys::showRecents), &AppModel::showRecentsChanged);
  take(theme_, d_.value(keys::theme), &AppModel::themeChanged);
  take(vpnExplained_, d_.value(keys::vpnExplained), &AppModel::vpnExplainedChanged);
  take(changeBlockedUntil_, d_.get(keys::changeBlockedUntil), &AppModel::changeBlockedUntilChanged);
  take(shield_, d_.codable<core::ShieldSettings>(keys::shield), &AppModel::shieldChanged);
  take(broadcasts_,
       d_.codable<QList<core::Broadcast>>(keys::broadcasts).value_or(QList<core::Broadcast>()),
       &AppModel::broadcastsChanged);
  // The list needs a name: begin() and end() below must come from one and the same object, which
  // two separate reads would not give.
  const QStringList dismissed = d_.get(keys::broadcastsDismissed).value_or(QStringList());
  take(dismissedBroadcasts_, QSet<QString>(dismissed.begin(), dismissed.end()),
       &AppModel::dismissedBroadcastsChanged);
  // An update answer counts only for the build it was fetched for; the stored copy stays.
  std::optional<core::AppUpdate> update = d_.codable<core::AppUpdate>(keys::appUpdate);
  // An answer fetched for build 41 is dropped when build 42 loads it, so the new build does not
  // start by offering an update meant for its predecessor.
  if (update && update->build != env_.build) update.reset();
  take(appUpdate_, std::move(update), &AppModel::appUpdateChanged);
}

// Brings what load() read in line with the running build, and writes the outcome back. It needs
// the loaded fields, so it cannot run before load().
void AppModel::reconcile() {
  // What is new is shown after an update: a stored promise stands; otherwise a build
  // newer than the last run's, or, before builds were recorded, an earlier user.
  if (d_.get(core::keys::whatsNewPending) == true) {
    // An optional without a value is not equal to true, so both a missing promise and a stored
    // false go on to the build comparison.
    whatsNewPending_ = true;
  } else if (const auto last = d_.get(core::keys::lastRunBuild)) {
    // With 40 recorded and 41 running this is true; with 41 and 41 it is false, and so it is after
    // going back from 41 to 40.
    whatsNewPending_ = *last < env_.build;
  } else {
    // No build on record means either a new installation, which has accepted no privacy version
    // and gets false, or a user from before builds were recorded, who has accepted one and gets
    // true.
    whatsNewPending_ = acceptedPrivacy_.has_value();
  }
  // The promise has to be stored along with the build. Once 41 is recorded, the next start
  // compares 41 with 41, and without the stored promise a notice not yet seen would be lost.
  d_.set(core::keys::whatsNewPending, whatsNewPending_);
  d_.set(core::keys::lastRunBuild, env_.build);

  // An entitlement stored before it carried its own fetch time takes the stored one.
  // With none loaded this writes none, so data that did not decode is gone.
  if (!entitlement_ || !entitlement_->fetchedAt) {
    // When no separate time was stored either, the entitlement stays without one and is simply
    // written back unchanged.
    if (entitlement_) entitlement_->fetchedAt = entitlementAt_;
    d_.setCodable(core::keys::entitlement, entitlement_);
  }
}

// Connects the client and the tunnel to the model, and the fields to the signals derived from
// them. Called once, from the constructor: a second call would double the signal connections.
void AppModel::wire() {
  // The callbacks hold this guarded pointer instead of the model, since the tunnel, at least, may
  // outlive it. Each one checks the pointer first and does nothing, or gives a neutral answer,
  // once the model has gone.
  const QPointer<AppModel> self(this);
  api_->onSessionRevoked = [self] {
    if (self) self->sessionRevoked();
  };
  api_->onBlocked = [self] {
    if (self) self->accountBlocked();
  };
  // Without a model the answer is "down". The check has to stand first, because the status is read
  // through the model.
  api_->tunnelDown = [self] { return !self || core::tunnelDown(self->tunnel_->status()); };
  api_->interfaceType = [self] { return self ? self->interfaceType_ : QStringLiteral("other"); };
  api_->onSuccess = [self](std::optional<qint64> hostsVersion) {
    if (self) self->afterSuccess(hostsVersion);
  };
  // True only for the current privacy version: no acceptance, an acceptance of another version and
  // a model that has gone all give false.
  api_->mayIdentify = [self] { return self && self->acceptedPrivacy_ == kCurrentPrivacyVersion; };
  tunnel_->setOnStatus([self](core::TunnelStatus status) {
    if (self) self->tunnelChanged(status);
  });

  // These fields are inputs of stage(), which has no stored value that could announce its own
  // change. A new field read there belongs in this list too, or the screen stays on the old stage
  // until something else changes.
  for (const auto signal :
       {&AppModel::blockedChanged, &AppModel::deletionChanged, &AppModel::onboardedChanged,
        &AppModel::acceptedPrivacyChanged, &AppModel::userChanged, &AppModel::entitlementChanged,
        &AppModel::vpnExplainedChanged}) {
    connect(this, signal, this, &AppModel::stageChanged);
  }
  connect(&setup_, &daemonclient::HelperSetup::stateChanged, this, &AppModel::stageChanged);
  connect(this, &AppModel::appUpdateChanged, this, &AppModel::updateStateChanged);
  connect(this, &AppModel::updateNowChanged, this, &AppModel::updateStateChanged);
}

// Offers the routes shipped with the application. A file that cannot be opened or decoded is
// passed over without a message, and the model starts without the offer.
void AppModel::offerBundledRoutes() {
  QFile file(env_.bundledDirectRoutes);
  if (!file.open(QIODevice::ReadOnly)) return;
  const auto routes = core::JSONDecoder::api().decode<shared::DirectRoutes>(file.readAll());
  if (routes) offerRoutes(*routes);
}

void AppModel::offerRoutes(const shared::DirectRoutes& routes) {
  // An empty path in the environment leaves the choice of file to DirectRoutes; a given path
  // redirects the offer to that file.
  if (env_.directRoutesFile.isEmpty()) {
    shared::DirectRoutes::offer(routes);
  } else {
    shared::DirectRoutes::offer(routes, env_.directRoutesFile);
  }
}

// The second half of the monitor's hand-over, run on the model's thread. The new interface kind is
// in place before the signal goes out, so a slot that reads the model, and the client's
// interfaceType callback, see the new value.
void AppModel::takePath(bool satisfied, const QString& interfaceKind) {
  setOnline(satisfied);
  const bool moved = interfaceType_ != interfaceKind;
  interfaceType_ = interfaceKind;
  if (moved) Q_EMIT effectiveKindChanged();
}

// The first condition that holds wins, so the order is the priority. A blocked account shows the
// blocked stage even if it was never onboarded, and a helper that needs installing comes before
// the sign-in.
Stage AppModel::stage() const {
  using State = daemonclient::HelperSetup::State;
  if (blocked_) return Stage::blocked;
  if (deletion_) return Stage::deleted;
  if (!onboarded_) return Stage::onboarding;
  if (acceptedPrivacy_ != kCurrentPrivacyVersion) return Stage::privacy;
  // Unknown and Busy pass like Ready, so a helper that has not answered yet, or is at work, does
  // not throw the user back to the setup screen. Without a default branch, a compiler that checks
  // enum switches can point out a state added later.
  switch (setup_.state()) {
    case State::NeedsInstall:
    case State::Installing:
    case State::NotInApplications:
    case State::OtherVPN:
    case State::Failed:
      return Stage::vpnPermission;
    case State::Unknown:
    case State::Ready:
    case State::Busy:
      break;
  }
  if (!user_) return Stage::signIn;
  // Home needs no explanation when there is no serving entitlement or when the VPN was explained
  // before. What remains is a serving entitlement without the explanation: it goes home if the
  // tunnel is installed, else to the permission stage.
  if (!entitlement_ || !entitlement_->serving || vpnExplained_) return Stage::home;
  return tunnel_->installed() ? Stage::home : Stage::vpnPermission;
}

// For work that resumes after a wait: it keeps the attempt number it started with and asks here
// before touching the model. Work of attempt 3 is stale once the ledger says 4. The pointer is
// tested first because the ledger goes with the model.
bool AppModel::stale(const QPointer<AppModel>& model, int attempt) {
  return !model || model->ledger_.attempt != attempt;
}

// Starts the work from the event loop, after the calling setter has finished; if the model goes
// first, Qt drops the queued call. The closure dies as soon as the call returns, while its task
// may still be waiting, so pass a plain lambda that returns a member coroutine, as arm() does. A
// lambda that is itself a coroutine would lose its captures at the first wait.
void AppModel::later(std::function<QCoro::Task<>()> work) {
  QMetaObject::invokeMethod(
      this, [work = std::move(work)] { work(); }, Qt::QueuedConnection);
}

// ---- Persistence ----

void AppModel::storeTextSet(const core::Key<QStringList>& key, const QSet<QString>& value) {
  QStringList texts(value.begin(), value.end());
  texts.sort();  // no order is promised; a sorted list keeps the file steady
  d_.set(key, texts);
}

// ---- Fields ----

void AppModel::setOnboarded(bool value) {
  // The pattern of the stored fields: assign first, then store from the field, because the
  // argument may have been moved away. A slot that answers the signal directly can therefore run
  // before the store has the new value.
  assign(onboarded_, value, &AppModel::onboardedChanged);
  d_.set(core::keys::onboarded, onboarded_);
}

void AppModel::setAcceptedPrivacy(std::optional<QString> value) {
  assign(acceptedPrivacy_, std::move(value), &AppModel::acceptedPrivacyChanged);
  storeOptional(core::keys::privacy, acceptedPrivacy_);
}

void AppModel::setUser(std::optional<core::User> value) {
  // Notify::always asks for the signal even when the new value equals the old one, for observers
  // that wait for an answer to arrive and not just for a difference.
  assign(user_, std::move(value), &AppModel::userChanged, Notify::always);
  d_.setCodable(core::keys::user, user_);
}

void AppModel::setEntitlementAt(std::optional<QDateTime> value) {
  assign(entitlementAt_, std::move(value), &AppModel::entitlementAtChanged);
  storeOptional(core::keys::entitlementAt, entitlementAt_);
}

void AppModel::setEntitlementFailed(bool value) {
  assign(entitlementFailed_, value, &AppModel::entitlementFailedChanged);
}

void AppModel::setLocations(QList<core::Location> value) {
  assign(locations_, std::move(value), &AppModel::locationsChanged);
  d_.setCodable(core::keys::locations, locations_);
}

void AppModel::setPlans(std::optional<core::PlanList> value) {
  assign(plans_, std::move(value), &AppModel::plansChanged, Notify::always);
  d_.setCodable(core::keys::plans, plans_);
}

void AppModel::setSelections(QMap<QString, core::RowKey> value) {
  assign(selections_, std::move(value), &AppModel::selectionsChanged);
  d_.setCodable(core::keys::selection, selections_);
}

void AppModel::setFavorites(QList<core::RowKey> value) {
  assign(favorites_, std::move(value), &AppModel::favoritesChanged);
  d_.setCodable(core::keys::favorites, favorites_);
}

void AppModel::setRecents(QList<core::RowKey> value) {
  assign(recents_, std::move(value), &AppModel::recentsChanged);
  d_.setCodable(core::keys::recents, recents_);
}

void AppModel::setProtocolPref(QString value) {
  assign(protocolPref_, std::move(value), &AppModel::protocolPrefChanged);
  d_.set(core::keys::protocol, protocolPref_);
}

void AppModel::setTryNormalAfter(std::optional<QDateTime> value) {
  assign(tryNormalAfter_, std::move(value), &AppModel::tryNormalAfterChanged);
  storeOptional(core::keys::tryNormalAfter, tryNormalAfter_);
}

void AppModel::setSwitchBack(bool value) {
  assign(switchBack_, value, &AppModel::switchBackChanged);
  d_.set(core::keys::serverTypeSwitchBack, switchBack_);
}

void AppModel::setSwitchDuring(bool value) {
  assign(switchDuring_, value, &AppModel::switchDuringChanged);
  d_.set(core::keys::serverTypeSwitchDuring, switchDuring_);
}

void AppModel::setAutoNetworks(QList<shared::AutoEntry> value) {
  // Changes the field alone. load() reads this list through AutoMemory, and nothing is written
  // back here, so a value set only this way does not outlast the run.
  assign(autoNetworks_, std::move(value), &AppModel::autoNetworksChanged);
}

void AppModel::setServerNotice(std::optional<ServerNotice> value) {
  assign(serverNotice_, std::move(value), &AppModel::serverNoticeChanged);
}

void AppModel::setBusyMovedFrom(std::optional<QString> value) {
  assign(busyMovedFrom_, std::move(value), &AppModel::busyMovedFromChanged);
}

void AppModel::setTryingStealth(bool value) {
  assign(tryingStealth_, value, &AppModel::tryingStealthChanged);
}

void AppModel::setOpenServerType(bool value) {
  assign(openServerType_, value, &AppModel::openServerTypeChanged);
}

void AppModel::setClientCountry(QString value) {
  assign(clientCountry_, std::move(value), &AppModel::clientCountryChanged);
}

void AppModel::setShowRecents(bool value) {
  assign(showRecents_, value, &AppModel::showRecentsChanged);
  d_.set(core::keys::showRecents, showRecents_);
}

void AppModel::setTheme(QString value) {
  assign(theme_, std::move(value), &AppModel::themeChanged);
  d_.set(core::keys::theme, theme_);
}

void AppModel::setVpnExplained(bool value) {
  assign(vpnExplained_, value, &AppModel::vpnExplainedChanged);
  d_.set(core::keys::vpnExplained, vpnExplained_);
}

void AppModel::setChangeBlockedUntil(std::optional<QDateTime> value) {
  assign(changeBlockedUntil_, std::move(value), &AppModel::changeBlockedUntilChanged);
  storeOptional(core::keys::changeBlockedUntil, changeBlockedUntil_);
}

void AppModel::setBroadcasts(QList<core::Broadcast> value) {
  assign(broadcasts_, std::move(value), &AppModel::broadcastsChanged);
  d_.setCodable(core::keys::broadcasts, broadcasts_);
}

void AppModel::setDismissedBroadcasts(QSet<QString> value) {
  assign(dismissedBroadcasts_, std::move(value), &AppModel::dismissedBroadcastsChanged);
  storeTextSet(core::keys::broadcastsDismissed, dismissedBroadcasts_);
}

void AppModel::setTrying(bool value) { assign(trying_, value, &AppModel::tryingChanged); }

void AppModel::setNormalTry(std::optional<core::Location> value) {
  assign(normalTry_, std::move(value), &AppModel::normalTryChanged);
}

void AppModel::setOffer(std::optional<ConnectOffer> value) {
  assign(offer_, std::move(value), &AppModel::offerChanged);
}

void AppModel::setResult(std::optional<core::ConnectResult> value) {
  assign(result_, std::move(value), &AppModel::resultChanged, Notify::always);
}

void AppModel::setTarget(std::optional<core::RowKey> value) {
  assign(target_, std::move(value), &AppModel::targetChanged);
}

void AppModel::setTargetIsFastest(bool value) {
  assign(targetIsFastest_, value, &AppModel::targetIsFastestChanged);
}

void AppModel::setConnectedAt(std::optional<QDateTime> value) {
  assign(connectedAt_, std::move(value), &AppModel::connectedAtChanged);
}

void AppModel::setUp(qint64 value) { assign(up_, value, &AppModel::upChanged); }

void AppModel::setDown(qint64 value) { assign(down_, value, &AppModel::downChanged); }

void AppModel::setUpRate(double value) { assign(upRate_, value, &AppModel::upRateChanged); }

void AppModel::setDownRate(double value) { assign(downRate_, value, &AppModel::downRateChanged); }

void AppModel::setUpProtocol(std::optional<QString> value) {
  assign(upProtocol_, std::move(value), &AppModel::upProtocolChanged);
}

void AppModel::setStillTrying(bool value) {
  assign(stillTrying_, value, &AppModel::stillTryingChanged);
}

void AppModel::setLatency(QMap<core::RowKey, int> value) {
  assign(latency_, std::move(value), &AppModel::latencyChanged);
}

void AppModel::setOnline(bool value) { assign(online_, value, &AppModel::onlineChanged); }

void AppModel::setToast(std::optional<QString> value) {
  assign(toast_, std::move(value), &AppModel::toastChanged);
}

void AppModel::setPath(QList<Route> value) {
  assign(path_, std::move(value), &AppModel::pathChanged);
}

void AppModel::setShowPicker(bool value) {
  assign(showPicker_, value, &AppModel::showPickerChanged);
}

void AppModel::setSheet(std::optional<SheetKind> value) {
  assign(sheet_, std::move(value), &AppModel::sheetChanged);
}

void AppModel::setAppUpdate(std::optional<core::AppUpdate> value) {
  // Not stored here, unlike most fields that load() reads; the preferences keep the copy they
  // have.
  assign(appUpdate_, std::move(value), &AppModel::appUpdateChanged);
}

void AppModel::setUpdateNow(QDateTime value) {
  assign(updateNow_, std::move(value), &AppModel::updateNowChanged);
}

void AppModel::setUpdateProgress(std::optional<double> value) {
  assign(updateProgress_, std::move(value), &AppModel::updateProgressChanged);
}

void AppModel::setWhatsNewPending(bool value) {
  // The promise that reconcile() stored is left as it is, so clearing the field alone would bring
  // the notice back at the next start.
  assign(whatsNewPending_, value, &AppModel::whatsNewPendingChanged);
}

void AppModel::setAlert(std::optional<AlertInfo> value) {
  assign(alert_, std::move(value), &AppModel::alertChanged, Notify::always);
}

void AppModel::setDevices(std::optional<core::DeviceList> value) {
  assign(devices_, std::move(value), &AppModel::devicesChanged, Notify::always);
}

void AppModel::setBlocked(bool value) { assign(blocked_, value, &AppModel::blockedChanged); }

void AppModel::setDeletion(std::optional<core::DeletionResult> value) {
  assign(deletion_, std::move(value), &AppModel::deletionChanged, Notify::always);
}

void AppModel::setLoadingLocations(bool value) {
  assign(loadingLocations_, value, &AppModel::loadingLocationsChanged);
}

void AppModel::setLocationsLoaded(bool value) {
  assign(locationsLoaded_, value, &AppModel::locationsLoadedChanged);
}

void AppModel::setShieldPending(QSet<QString> value) {
  assign(shieldPending_, std::move(value), &AppModel::shieldPendingChanged);
}

void AppModel::setShieldUnreachable(bool value) {
  assign(shieldUnreachable_, value, &AppModel::shieldUnreachableChanged);
}

void AppModel::setBlockedUntil(QDateTime value) {
  assign(blockedUntil_, std::move(value), &AppModel::blockedUntilChanged);
}

void AppModel::setActive(bool value) { assign(active_, value, &AppModel::activeChanged); }

void AppModel::setToastText(const QString& text) {
  // An empty text takes the message away, which lets callers without an optional type clear it
  // too.
  setToast(text.isEmpty() ? std::nullopt : std::optional(text));
}

void AppModel::setEntitlement(std::optional<core::Entitlement> value) {
  assign(entitlement_, std::move(value), &AppModel::entitlementChanged);
  d_.setCodable(core::keys::entitlement, entitlement_);
}

void AppModel::setStealthOn(bool value) {
  // Read before the assignment, so that only the step from off to on counts: setting true again
  // while stealth is on does not push the day further out.
  const bool was = stealthOn_;
  assign(stealthOn_, value, &AppModel::stealthOnChanged);
  d_.set(core::keys::stealthOn, stealthOn_);
  // Who just chose stealth is not asked to leave it for a day.
  if (!was && value) snoozeTry(kStealthSnooze);
}

// Keeps the stealth switch in line with the chosen type: stealth turns it on, normal turns it off,
// automatic leaves it alone. Going from normal to stealth thus also starts the day's snooze in
// setStealthOn(). The type is assigned first, so observers of the stealth signal already see the
// new one.
void AppModel::assignServerType(ServerType value) {
  assign(serverType_, value, &AppModel::serverTypeChanged);
  d_.set(core::keys::serverType, rawValue(serverType_));
  if (serverType_ == ServerType::stealth && !stealthOn_) setStealthOn(true);
  if (serverType_ == ServerType::normal && stealthOn_) setStealthOn(false);
}

void AppModel::setNotifyMoves(bool value) {
  assign(notifyMoves_, value, &AppModel::notifyMovesChanged);
  d_.set(core::keys::serverTypeNotify, notifyMoves_);
  // The notice of the migrated setting is no move notice: it stays.
  if (!value && serverNotice_ && serverNotice_->kind() != ServerNotice::Kind::migrated) {
    setServerNotice(std::nullopt);
  }
}

// An unchanged value is stored again but sets nothing off. A changed one restarts a running
// tunnel, since it took the setting when it started; otherwise the tunnel is disarmed, and a start
// under way is also marked for a second hand-over.
void AppModel::setKillSwitch(bool value) {
  const bool was = killSwitch_;
  assign(killSwitch_, value, &AppModel::killSwitchChanged);
  d_.set(core::keys::killSwitch, killSwitch_);
  if (was == value) return;
  if (conn_.runs()) {
    // The running tunnel took the old setting: start the same row again with the new one.
    std::optional<core::RowKey> row = target_;
    // The result names the row that was connected, so it takes precedence over the target, which
    // serves only when there is no result.
    if (result_) row = core::RowKey{result_->locationId, result_->kind};
    // A start that took the fastest location stays the fastest choice on screen.
    const bool fastest = targetIsFastest_;
    // restart() may call back after the model has gone, hence the guarded pointer, and the row and
    // the flag are copied now, before the restart can change the fields they come from.
    const QPointer<AppModel> self(this);
    restart([self, row, fastest] {
      if (!self) return;
      self->connectTo(row);
      // Set after connectTo(), which is given a row and cannot tell from it that the fastest
      // location was the choice.
      self->ledger_.tap.fastest = fastest;
    });
    return;
  }
  // A start already handed over carries the old setting: the preferences go again
  // once it is up, so the tunnel runs with the switch the screen shows.
  if (conn_.is(Conn::Kind::connecting)) ledger_.routesStale = true;
  disarm();
}

// Only a real change reaches the tunnel. Turning it on with no tunnel up just stores the
// preference, because arm() then returns early; turning it off disarms in any state.
void AppModel::setOnDemand(bool value) {
  const bool was = onDemand_;
  assign(onDemand_, value, &AppModel::onDemandChanged);
  d_.set(core::keys::onDemandOn, onDemand_);
  if (was == value) return;
  if (value) {
    arm();
  } else {
    disarm();
  }
}

// Unlike the kill switch, this needs no restart: a running tunnel takes new routes in place. A
// start under way is marked so that they follow, and with neither, the stored preference is the
// only change.
void AppModel::setDirectSites(bool value) {
  const bool was = directSites_;
  assign(directSites_, value, &AppModel::directSitesChanged);
  d_.set(core::keys::directSites, directSites_);
  if (was == value) return;
  if (conn_.runs()) {
    tunnel_->reapplyRoutes();
  } else if (conn_.is(Conn::Kind::connecting)) {
    ledger_.routesStale = true;
  }
}

void AppModel::setShield(std::optional<core::ShieldSettings> value) {
  assign(shield_, std::move(value), &AppModel::shieldChanged);
  d_.setCodable(core::keys::shield, shield_);
  // Stamped on each call, even with equal settings, and without settings the time goes too, so no
  // age is left for something that is not there.
  storeOptional(core::keys::shieldAt, shield_ ? std::optional(env_.now()) : std::nullopt);
}

void AppModel::setDeviceID(std::optional<QString> value) { storeDeviceID(std::move(value)); }

// The result is the vault's answer to the write; setDeviceID() ignores it. The field and its
// observers have the new id by then, whatever the vault says.
bool AppModel::storeDeviceID(std::optional<QString> value) {
  assign(deviceID_, std::move(value), &AppModel::deviceIDChanged);
  // Written and announced every time: the tunnel side then hands the daemon the
  // account as it stands.
  return vault_.set(vault::kDeviceId,
                    deviceID_ ? std::optional(deviceID_->toUtf8()) : std::nullopt);
}

// connAboutToChange goes out while conn_ still holds the old state, so a slot can read what is
// about to be left; connChanged follows with the new one. A value equal to the current one sends
// no advance signal. The normal try is refreshed last because it has to see the new state.
void AppModel::setConn(Conn value) {
  if (conn_ != value) Q_EMIT connAboutToChange(conn_);
  assign(conn_, std::move(value), &AppModel::connChanged);
  refreshNormalTry(env_.now());
}

// ---- Actions ----

void AppModel::snoozeTry(qint64 seconds) {
  // A snooze can only lengthen the wait. At 12:00, 3,600 seconds give 13:00: a limit at 18:00
  // stays, one at 12:30 moves to 13:00, and with none set the distant past loses the comparison.
  const QDateTime until = env_.now().addSecs(seconds);
  setTryNormalAfter(std::max(tryNormalAfter_.value_or(distantPast()), until));
}

// Arms only with the preference on, a signed-in user, no hold and a tunnel that is up; otherwise
// it returns without a word. The hold counts by the key's presence, whatever its value.
void AppModel::arm() {
  if (!onDemand_ || !user_) return;
  if (d_.contains(core::keys::onDemandHold)) return;
  if (!core::tunnelUp(tunnel_->status())) return;
  later([this] { return armTunnel(); });
}

void AppModel::disarm() {
  later([this] { return disarmTunnel(); });
}

QCoro::Task<> AppModel::armTunnel() {
  const auto tunnel = tunnel_;  // the back end may outlive the model
  co_await tunnel->arm();
}

QCoro::Task<> AppModel::disarmTunnel() {
  // The local copy keeps the back end alive across the wait, and the model is not touched after
  // it.
  const auto tunnel = tunnel_;
  co_await tunnel->disarm();
}

// Settles the arming for the state found. Without a user, or while a hold is stored, it disarms; a
// tunnel that is up or coming up is left alone; one that is not up is disarmed if a stop reason is
// stored. Every read of the model comes before a wait, because the model may be gone when the task
// resumes.
QCoro::Task<> AppModel::releaseHold() {
  const auto tunnel = tunnel_;
  const core::TunnelStatus status = tunnel->status();
  if (!user_ || d_.contains(core::keys::onDemandHold)) {
    co_await tunnel->disarm();
    co_return;
  }
  if (status == core::TunnelStatus::connecting || status == core::TunnelStatus::connected ||
      status == core::TunnelStatus::reasserting) {
    co_return;
  }
  if (d_.contains(core::keys::tunnelStopReason)) co_await tunnel->disarm();
}

// Several requests may be refused for the same ended session. The first clears the user, so later
// calls return at once and neither stop the tunnel nor show the message again.
void AppModel::sessionRevoked() {
  if (!user_) return;
  tunnel_->stop();
  clearSession();
  setToast(core::L(kSessionRevokedTitle));
}

// The user and the session stay, unlike after a revoked session; the flag alone is enough, since
// stage() tests it before everything else.
void AppModel::accountBlocked() {
  setBlocked(true);
  tunnel_->stop();
}

// ---- Members that later work builds ----

std::optional<core::Location> AppModel::fastestLocation(const QString& kind) const {
  return fastest(locations_, kind, latency_);
}

// Makes the model and its value types known to QML. The singleton is the given object itself, not
// a copy, so it must live as long as the engine uses it. Call this before loading any QML that
// imports the module.
void registerQml(AppModel& model) {
  qRegisterMetaType<Conn>();
  qRegisterMetaType<ConnectOffer>();
  qRegisterMetaType<ServerNotice>();
  qRegisterMetaType<AlertInfo>();
  qRegisterMetaType<PlanCard>();
  qmlRegisterUncreatableMetaObject(model::staticMetaObject, "Tolvo.Model", 1, 0, "Model",
                                   QStringLiteral("The model's enumerations only"));
  qmlRegisterSingletonInstance("Tolvo.Model", 1, 0, "AppModel", &model);
}

}  // namespace model
