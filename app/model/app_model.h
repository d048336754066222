// The application's one model: its stored state, its persistence and its wiring to the service and
// the tunnel.
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

#include <QCoroTask>
#include <QCoroTimer>
#include <QDateTime>
#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <QtConcurrentRun>

#include "api/api.h"
#include "core/account.h"
#include "core/app_update.h"
#include "core/broadcast.h"
#include "core/connect_result.h"
#include "core/defaults.h"
#include "core/device.h"
#include "core/entitlement.h"
#include "core/l10n.h"
#include "core/location.h"
#include "core/plan.h"
#include "core/shield.h"
#include "core/tunnel.h"
#include "core/waits.h"
#include "core/workspace.h"
#include "daemonclient/helper_setup.h"
#include "model/account_model.h"
#include "model/commands_model.h"
#include "model/environment.h"
#include "model/home_model.h"
#include "model/ledger.h"
#include "model/path_monitor.h"
#include "model/plan_model.h"
#include "model/retry_after.h"
#include "model/settings_model.h"
#include "model/sidebar_model.h"
#include "model/sign_in_model.h"
#include "model/tap.h"
#include "model/updates.h"
#include "model/values.h"
#include "shared/api_hosts.h"
#include "shared/auto_entry.h"
#include "shared/auto_mode.h"
#include "shared/curl_transport.h"
#include "shared/direct_routes.h"
#include "shared/secret_store.h"
#include "tunnelstate/latency.h"

namespace model {

class ConnectFailuresTest;
namespace testing {
struct Inside;
}  // namespace testing

// The privacy terms in force; accepting them stores this version.
inline const QString kCurrentPrivacyVersion = QStringLiteral("2026-11-23");

// Every screen reads this object and calls its actions; it lives on the UI thread
// for the whole run, and every field is read and written there.
//
// An assignment stores the value, tells the observers only when it changed (every
// time for user, plans, result, alert, devices and deletion, whose changes the views
// cannot see by comparing), then persists the field and runs its reaction on every
// assignment, an equal value too. Each persisted field is written when assigned,
// never in bulk. Work that outlives a call starts on the next turn of the event loop
// through later(), and each of its continuations checks that the model still lives.
class AppModel final : public QObject,
                       public HomeModel,
                       public SidebarModel,
                       public SignInModel,
                       public AccountModel,
                       public PlanModel,
                       public CommandsModel,
                       public SettingsModel {
  Q_OBJECT
  Q_PROPERTY(model::Stage stage READ stage NOTIFY stageChanged)
  Q_PROPERTY(QString toast READ toastText WRITE setToastText NOTIFY toastChanged)
  Q_PROPERTY(bool onboarded READ onboarded WRITE setOnboarded NOTIFY onboardedChanged)
  Q_PROPERTY(bool entitlementFailed READ entitlementFailed WRITE setEntitlementFailed NOTIFY
                 entitlementFailedChanged)
  Q_PROPERTY(
      QString protocolPref READ protocolPref WRITE setProtocolPref NOTIFY protocolPrefChanged)
  Q_PROPERTY(bool stealthOn READ stealthOn WRITE setStealthOn NOTIFY stealthOnChanged)
  Q_PROPERTY(
      model::ServerType serverType READ serverType WRITE setServerType NOTIFY serverTypeChanged)
  Q_PROPERTY(bool switchBack READ switchBack WRITE setSwitchBack NOTIFY switchBackChanged)
  Q_PROPERTY(bool switchDuring READ switchDuring WRITE setSwitchDuring NOTIFY switchDuringChanged)
  Q_PROPERTY(bool notifyMoves READ notifyMoves WRITE setNotifyMoves NOTIFY notifyMovesChanged)
  Q_PROPERTY(
      bool tryingStealth READ tryingStealth WRITE setTryingStealth NOTIFY tryingStealthChanged)
  Q_PROPERTY(
      bool openServerType READ openServerType WRITE setOpenServerType NOTIFY openServerTypeChanged)
  Q_PROPERTY(bool killSwitch READ killSwitch WRITE setKillSwitch NOTIFY killSwitchChanged)
  Q_PROPERTY(bool onDemand READ onDemand WRITE setOnDemand NOTIFY onDemandChanged)
  Q_PROPERTY(bool directSites READ directSites WRITE setDirectSites NOTIFY directSitesChanged)
  Q_PROPERTY(
      QString clientCountry READ clientCountry WRITE setClientCountry NOTIFY clientCountryChanged)
  Q_PROPERTY(bool showRecents READ showRecents WRITE setShowRecents NOTIFY showRecentsChanged)
  Q_PROPERTY(QString theme READ theme WRITE setTheme NOTIFY themeChanged)
  Q_PROPERTY(bool vpnExplained READ vpnExplained WRITE setVpnExplained NOTIFY vpnExplainedChanged)
  Q_PROPERTY(model::Conn conn READ conn WRITE setConn NOTIFY connChanged)
  Q_PROPERTY(bool trying READ trying WRITE setTrying NOTIFY tryingChanged)
  Q_PROPERTY(bool targetIsFastest READ targetIsFastest WRITE setTargetIsFastest NOTIFY
                 targetIsFastestChanged)
  Q_PROPERTY(qint64 up READ up WRITE setUp NOTIFY upChanged)
  Q_PROPERTY(qint64 down READ down WRITE setDown NOTIFY downChanged)
  Q_PROPERTY(double upRate READ upRate WRITE setUpRate NOTIFY upRateChanged)
  Q_PROPERTY(double downRate READ downRate WRITE setDownRate NOTIFY downRateChanged)
  Q_PROPERTY(bool stillTrying READ stillTrying WRITE setStillTrying NOTIFY stillTryingChanged)
  Q_PROPERTY(bool online READ online WRITE setOnline NOTIFY onlineChanged)
  Q_PROPERTY(bool showPicker READ showPicker WRITE setShowPicker NOTIFY showPickerChanged)
  Q_PROPERTY(QDateTime updateNow READ updateNow WRITE setUpdateNow NOTIFY updateNowChanged)
  Q_PROPERTY(bool whatsNewPending READ whatsNewPending WRITE setWhatsNewPending NOTIFY
                 whatsNewPendingChanged)
  Q_PROPERTY(model::UpdateState updateState READ updateState NOTIFY updateStateChanged)
  Q_PROPERTY(bool blocked READ blocked WRITE setBlocked NOTIFY blockedChanged)
  Q_PROPERTY(bool loadingLocations READ loadingLocations WRITE setLoadingLocations NOTIFY
                 loadingLocationsChanged)
  Q_PROPERTY(bool locationsLoaded READ locationsLoaded WRITE setLocationsLoaded NOTIFY
                 locationsLoadedChanged)
  Q_PROPERTY(bool shieldUnreachable READ shieldUnreachable WRITE setShieldUnreachable NOTIFY
                 shieldUnreachableChanged)
  Q_PROPERTY(
      QDateTime blockedUntil READ blockedUntil WRITE setBlockedUntil NOTIFY blockedUntilChanged)
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  Q_PROPERTY(bool autoOn READ autoOn NOTIFY entitlementChanged)
  Q_PROPERTY(QString effectiveKind READ effectiveKind NOTIFY effectiveKindChanged)
  Q_PROPERTY(bool stealthSetting READ stealthSetting NOTIFY effectiveKindChanged)
  Q_PROPERTY(QString networkKind READ networkKind NOTIFY effectiveKindChanged)
  Q_PROPERTY(QString webURL READ webURL CONSTANT)

 public:
  // What the model reads of the world, what one tap shares, and its bookkeeping.
  using Environment = model::Environment;
  using Tap = model::Tap;
  using Ledger = model::Ledger;

  // Builds the collaborators and loads the stored state; asks nothing of the
  // service and, of the daemon, only the vault read for the device id.
  explicit AppModel(Environment environment, QObject* parent = nullptr);
  ~AppModel() override;

  [[nodiscard]] api::API& api() const { return *api_; }
  [[nodiscard]] core::TunnelController& tunnel() const { return *tunnel_; }
  [[nodiscard]] core::Defaults& defaults() const { return d_; }
  [[nodiscard]] shared::SecretVault& vault() const { return vault_; }
  // The kind of the current network interface, "wifi" or "other"; tells nobody.
  [[nodiscard]] QString interfaceType() const { return interfaceType_; }
  // The model's clock; views that count down to a time of the model read it.
  [[nodiscard]] QDateTime now() const override { return env_.now(); }

  // Which screen the main window shows.
  [[nodiscard]] Stage stage() const override;

  // Whether the work begun for `attempt` must drop its results: the model is gone,
  // or a newer attempt began meanwhile.
  [[nodiscard]] static bool stale(const QPointer<AppModel>& model, int attempt);

  // Starts `work` on the next turn of the event loop, unless the model is gone by
  // then. Every task the model starts goes through here, so a task never runs
  // inside the assignment or call that asked for it.
  void later(std::function<QCoro::Task<>()> work);

  // ---- Fields ----
  [[nodiscard]] bool onboarded() const { return onboarded_; }
  [[nodiscard]] const std::optional<QString>& acceptedPrivacy() const { return acceptedPrivacy_; }
  [[nodiscard]] const std::optional<core::User>& user() const override { return user_; }
  [[nodiscard]] const std::optional<core::Entitlement>& entitlement() const { return entitlement_; }
  [[nodiscard]] const std::optional<QDateTime>& entitlementAt() const { return entitlementAt_; }
  [[nodiscard]] bool entitlementFailed() const { return entitlementFailed_; }
  [[nodiscard]] const QList<core::Location>& locations() const override { return locations_; }
  [[nodiscard]] const std::optional<core::PlanList>& plans() const { return plans_; }
  [[nodiscard]] const QMap<QString, core::RowKey>& selections() const { return selections_; }
  [[nodiscard]] const QList<core::RowKey>& favorites() const override { return favorites_; }
  [[nodiscard]] const QList<core::RowKey>& recents() const override { return recents_; }
  [[nodiscard]] const QString& protocolPref() const { return protocolPref_; }
  [[nodiscard]] bool stealthOn() const { return stealthOn_; }
  [[nodiscard]] const std::optional<QDateTime>& tryNormalAfter() const { return tryNormalAfter_; }
  [[nodiscard]] ServerType serverType() const override { return serverType_; }
  [[nodiscard]] bool switchBack() const { return switchBack_; }
  [[nodiscard]] bool switchDuring() const { return switchDuring_; }
  [[nodiscard]] bool notifyMoves() const { return notifyMoves_; }
  [[nodiscard]] const QList<shared::AutoEntry>& autoNetworks() const { return autoNetworks_; }
  [[nodiscard]] const std::optional<ServerNotice>& serverNotice() const { return serverNotice_; }
  [[nodiscard]] const std::optional<QString>& busyMovedFrom() const { return busyMovedFrom_; }
  [[nodiscard]] bool tryingStealth() const { return tryingStealth_; }
  [[nodiscard]] bool openServerType() const { return openServerType_; }
  [[nodiscard]] bool killSwitch() const { return killSwitch_; }
  [[nodiscard]] bool onDemand() const { return onDemand_; }
  [[nodiscard]] bool directSites() const { return directSites_; }
  [[nodiscard]] const QString& clientCountry() const { return clientCountry_; }
  [[nodiscard]] bool showRecents() const override { return showRecents_; }
  [[nodiscard]] const QString& theme() const { return theme_; }
  [[nodiscard]] bool vpnExplained() const { return vpnExplained_; }
  [[nodiscard]] const std::optional<QDateTime>& changeBlockedUntil() const {
    return changeBlockedUntil_;
  }
  [[nodiscard]] const std::optional<core::ShieldSettings>& shield() const { return shield_; }
  [[nodiscard]] const QList<core::Broadcast>& broadcasts() const { return broadcasts_; }
  [[nodiscard]] const QSet<QString>& dismissedBroadcasts() const { return dismissedBroadcasts_; }
  [[nodiscard]] const std::optional<QString>& deviceID() const override { return deviceID_; }
  [[nodiscard]] const Conn& conn() const override { return conn_; }
  [[nodiscard]] bool trying() const { return trying_; }
  [[nodiscard]] const std::optional<core::Location>& normalTry() const { return normalTry_; }
  [[nodiscard]] const std::optional<ConnectOffer>& offer() const { return offer_; }
  [[nodiscard]] const std::optional<core::ConnectResult>& result() const override {
    return result_;
  }
  [[nodiscard]] const std::optional<core::RowKey>& target() const override { return target_; }
  [[nodiscard]] bool targetIsFastest() const override { return targetIsFastest_; }
  [[nodiscard]] const std::optional<QDateTime>& connectedAt() const { return connectedAt_; }
  [[nodiscard]] qint64 up() const { return up_; }
  [[nodiscard]] qint64 down() const { return down_; }
  [[nodiscard]] double upRate() const { return upRate_; }
  [[nodiscard]] double downRate() const { return downRate_; }
  [[nodiscard]] const std::optional<QString>& upProtocol() const { return upProtocol_; }
  [[nodiscard]] bool stillTrying() const { return stillTrying_; }
  [[nodiscard]] const QMap<core::RowKey, int>& latency() const { return latency_; }
  [[nodiscard]] bool online() const { return online_; }
  [[nodiscard]] const std::optional<QString>& toast() const { return toast_; }
  [[nodiscard]] const QList<Route>& path() const { return path_; }
  [[nodiscard]] bool showPicker() const { return showPicker_; }
  [[nodiscard]] const std::optional<SheetKind>& sheet() const { return sheet_; }
  [[nodiscard]] const std::optional<core::AppUpdate>& appUpdate() const { return appUpdate_; }
  [[nodiscard]] const QDateTime& updateNow() const { return updateNow_; }
  [[nodiscard]] const std::optional<double>& updateProgress() const { return updateProgress_; }
  [[nodiscard]] bool whatsNewPending() const { return whatsNewPending_; }
  [[nodiscard]] const std::optional<AlertInfo>& alert() const { return alert_; }
  [[nodiscard]] const std::optional<core::DeviceList>& devices() const { return devices_; }
  [[nodiscard]] bool blocked() const { return blocked_; }
  [[nodiscard]] const std::optional<core::DeletionResult>& deletion() const { return deletion_; }
  [[nodiscard]] bool loadingLocations() const override { return loadingLocations_; }
  [[nodiscard]] bool locationsLoaded() const override { return locationsLoaded_; }
  [[nodiscard]] const QSet<QString>& shieldPending() const { return shieldPending_; }
  [[nodiscard]] bool shieldUnreachable() const { return shieldUnreachable_; }
  [[nodiscard]] const QDateTime& blockedUntil() const override { return blockedUntil_; }
  // The service's web address; screens append a path such as "/privacy".
  [[nodiscard]] const QString& webURL() const override { return env_.webURL; }
  [[nodiscard]] bool active() const { return active_; }
  [[nodiscard]] QString toastText() const { return toast_.value_or(QString()); }
  void setToastText(const QString& text);

  void setOnboarded(bool value);
  void setAcceptedPrivacy(std::optional<QString> value);
  void setUser(std::optional<core::User> value) override;
  void setEntitlement(std::optional<core::Entitlement> value);
  void setEntitlementAt(std::optional<QDateTime> value);
  void setEntitlementFailed(bool value);
  void setLocations(QList<core::Location> value);
  void setPlans(std::optional<core::PlanList> value);
  void setSelections(QMap<QString, core::RowKey> value);
  void setFavorites(QList<core::RowKey> value);
  void setRecents(QList<core::RowKey> value) override;
  void setProtocolPref(QString value);
  void setStealthOn(bool value);
  void setTryNormalAfter(std::optional<QDateTime> value);
  // The field serverType itself, with the stealth switch kept in step: stealth turns
  // it on, normal off. Screens call setServerType(), which also reacts.
  void assignServerType(ServerType value);
  void setSwitchBack(bool value);
  void setSwitchDuring(bool value);
  void setNotifyMoves(bool value);
  void setAutoNetworks(QList<shared::AutoEntry> value);
  void setServerNotice(std::optional<ServerNotice> value);
  void setBusyMovedFrom(std::optional<QString> value);
  void setTryingStealth(bool value);
  void setOpenServerType(bool value);
  void setKillSwitch(bool value);
  void setOnDemand(bool value);
  void setDirectSites(bool value);
  void setClientCountry(QString value);
  void setShowRecents(bool value);
  void setTheme(QString value);
  void setVpnExplained(bool value);
  void setChangeBlockedUntil(std::optional<QDateTime> value);
  void setShield(std::optional<core::ShieldSettings> value);
  void setBroadcasts(QList<core::Broadcast> value);
  void setDismissedBroadcasts(QSet<QString> value);
  void setDeviceID(std::optional<QString> value);
  void setConn(Conn value);
  void setTrying(bool value);
  void setNormalTry(std::optional<core::Location> value);
  void setOffer(std::optional<ConnectOffer> value);
  void setResult(std::optional<core::ConnectResult> value);
  void setTarget(std::optional<core::RowKey> value);
  void setTargetIsFastest(bool value);
  void setConnectedAt(std::optional<QDateTime> value);
  void setUp(qint64 value);
  void setDown(qint64 value);
  void setUpRate(double value);
  void setDownRate(double value);
  void setUpProtocol(std::optional<QString> value);
  void setStillTrying(bool value);
  void setLatency(QMap<core::RowKey, int> value);
  void setOnline(bool value);
  void setToast(std::optional<QString> value) override;
  void setPath(QList<Route> value);
  void setShowPicker(bool value) override;
  void setSheet(std::optional<SheetKind> value);
  void setAppUpdate(std::optional<core::AppUpdate> value);
  void setUpdateNow(QDateTime value);
  void setUpdateProgress(std::optional<double> value);
  void setWhatsNewPending(bool value);
  void setAlert(std::optional<AlertInfo> value);
  void setDevices(std::optional<core::DeviceList> value);
  void setBlocked(bool value);
  void setDeletion(std::optional<core::DeletionResult> value) override;
  void setLoadingLocations(bool value);
  void setLocationsLoaded(bool value);
  void setShieldPending(QSet<QString> value);
  void setShieldUnreachable(bool value);
  void setBlockedUntil(QDateTime value);
  void setActive(bool value);

  // ---- Actions ----

  // Puts the next normal-server offer at least `seconds` from now; never earlier.
  void snoozeTry(qint64 seconds);

  // Withdraws the tunnel side's connect-on-demand rule where the state asks for it.
  QCoro::Task<> releaseHold();

  // ---- Start-up and refresh ----

  // Brings the model up, once per process: waits for the daemon, takes over a tunnel
  // that already runs, runs the first refresh, then replays a notification action that
  // arrived meanwhile.
  QCoro::Task<> start();
  // The refresh cycle: at start-up, on activation, after a stop with a reason and after
  // privacy acceptance. Every step runs whatever the earlier ones did; runs may overlap,
  // and each step's own window or guard holds off duplicate requests.
  QCoro::Task<> foreground();
  // Fetches the entitlement unless the last fetch is less than 10 s old (a fetch time
  // ahead of the clock counts as fresh) and `force` is false. Never fails: a failure
  // keeps what is known and only flags the failure while nothing is.
  QCoro::Task<> refreshEntitlement(bool force) override;
  // The account's usage report from the service: the client's answer, unchanged.
  QCoro::Task<UsageOutcome> usage() override;
  // Fetches the direct-route list at most once a day, one request at a time; only a
  // fetch that succeeded (a 304 too) counts for the day.
  QCoro::Task<> loadDirectRoutes(QDateTime now);
  // The action of a notification the user answered. Before start() has finished it is
  // kept for start() to replay (a later one replaces it); afterwards it runs only at
  // home with a signed-in user.
  void notificationAction(const QString& identifier);
  // The account has the automatic server type.
  [[nodiscard]] bool autoOn() const;

  // ---- Sign-in and privacy ----

  // Both sign-ins fail with the service's error unchanged and then change nothing.
  using SignInOutcome = SignInModel::Outcome;
  QCoro::Task<SignInOutcome> signInWithCode(QString email, QString code) override;
  QCoro::Task<SignInOutcome> signInWithPassword(QString email, QString password) override;
  // Asks the service to e-mail a one-time code; its answer, unchanged.
  QCoro::Task<SignInOutcome> otpRequest(QString email, QString purpose) override;
  // The account screens' own requests: the client's answers, unchanged.
  QCoro::Task<Result<core::SignInCode>> signInCode() override;
  QCoro::Task<Result<core::User>> me() override;
  QCoro::Task<Result<core::User>> setPassword(QString code, QString password) override;
  QCoro::Task<Result<void>> logout() override;
  void stopTunnel() override;
  // The message for a failed step of the device-code and password screens; a rate
  // limit also starts the countdown.
  QString signInOptionError(const api::APIError& error) override;
  template <typename Other>
  QString signInOptionError(const Other& /*not the service's*/) {
    return genericError();
  }
  // Records acceptance of the current terms; the service hears of it at sign-in or on
  // the next refresh.
  void acceptPrivacy();
  // Starts the countdown of a rate-limited answer (`blockedUntil`) and gives its
  // message. Every rate-limited answer goes through here.
  QString rateLimited(const api::APIError& error) override;
  // A wait as the user reads it: seconds below a minute, then whole minutes, then
  // whole hours, a started unit counting as one. Clamped as RetryAfter does.
  static QString waitText(qint64 seconds);

  // ---- Locations, latency and the fastest choice ----

  // Fetches the location list, unless `force` is false and the last attempt ended
  // less than 60 s ago; not forced, it asks for changes only. Rows that vanished
  // leave the selections; favourites, recents and latencies keep them.
  QCoro::Task<> loadLocations(bool force) override;
  // Measures every location whose row was last probed more than 300 s ago, 6 at a
  // time, unless a tunnel is up or changing. Returns when all have answered.
  QCoro::Task<> probeLatency() override;
  // The selected row of the kind in force.
  [[nodiscard]] std::optional<core::RowKey> selection() const override;
  // The locations of the kind in force, in list order.
  [[nodiscard]] QList<core::Location> rows() const override;
  // The first location that the row names.
  [[nodiscard]] std::optional<core::Location> location(
      const std::optional<core::RowKey>& row) const override;
  void toggleFavorite(const core::RowKey& row);
  // The location of `kind` to use when none is chosen: of the recommended unlocked
  // ones the lowest latency (else the first of them); otherwise the lowest load of
  // the available unlocked ones, then of any unlocked one. Ties keep list order.
  static std::optional<core::Location> fastest(const QList<core::Location>& locations,
                                               const QString& kind,
                                               const QMap<core::RowKey, int>& latency);

  // ---- Server type and the kind in force ----

  // Whether the settings ask for stealth on the current network.
  [[nodiscard]] bool stealthSetting() const override;
  // The kind remembered for the current network, "normal" or "stealth".
  [[nodiscard]] QString networkKind() const;
  // The kind in force, "normal" or "stealth": the setting, unless this cycle's stealth
  // allowance is used up.
  [[nodiscard]] QString effectiveKind() const override;
  // The server type the user chose; the same value
  // changes nothing. Also the property's writer.
  void setServerType(ServerType value);
  // The stealth switch of accounts without the server type "auto".
  void setStealth(bool on);
  // After a setting change: reloads the locations, and moves the tunnel to the kind
  // now in force (keeps it, restarts it, or only disarms while it is down).
  void kindChanged(const QString& from);
  // Once, when the service first offers "auto": the stealth switch becomes the
  // per-network memory. Stays pending while "auto" is not offered.
  void migrateServerType(const QDateTime& now);
  // Stores, per kind, the location the tunnel side would use for it.
  void publishTargets();

  // ---- Devices, language and support ----

  // Registers this computer, in the place of the device `replacing` when given. True
  // when the device id and the connect token are stored. Never fails otherwise: every
  // other outcome is told through the sheet, the alert or the toast.
  QCoro::Task<bool> registerDevice(std::optional<QString> replacing);
  // A new connect token for the registered device; a device the service no longer
  // knows is registered afresh. True when a token is stored.
  QCoro::Task<bool> reissueConnectToken(QString deviceID);
  // The account's devices; a failure keeps the list and says nothing.
  QCoro::Task<> loadDevices();
  // Removes a device, then fetches the list and the entitlement whatever the answer.
  QCoro::Task<> removeDevice(QString id);
  // Switches the interface language now and tells the service the account's locale on
  // the next turn, as the language then stands.
  Q_INVOKABLE void setLanguage(const QString& code);
  // Opens the prefilled support mail for this device.
  Q_INVOKABLE void openSupport() override;
  // The prefilled support mail, with this device's id when there is one.
  [[nodiscard]] static QUrl supportMail(const std::optional<QString>& deviceID);

  // ---- Connect road ----

  // The connect ring: disconnects what runs or is starting, ignores a tap while
  // disconnecting, and otherwise connects with the automatic choice, or says that the
  // computer is offline.
  Q_INVOKABLE void tapRing() override;
  // A user's connection to `row`, or to the road's own choice without one: a new tap.
  void connectTo(std::optional<core::RowKey> row) override;
  // Ends every attempt and stops the tunnel (or, when it is down already, only
  // withdraws the reconnect rule).
  Q_INVOKABLE void disconnect() override;
  // Takes the one-tap offer; without one, connects with the automatic choice.
  void takeOffer() override;
  // A location picked in a list becomes the selection of its kind (none removes the
  // selection of the kind in force); a running or starting connection moves to it.
  void select(std::optional<core::RowKey> row) override;
  // One attempt within the current tap (a retry on the next server or the other kind):
  // resets what the screen shows and runs it.
  void go(std::optional<core::RowKey> row);
  // Ends the current attempt with the error `code`.
  void fail(const QString& code);
  // The code word for a service code with no handling of its own: "generic" for the
  // codes whose own text would mislead, "connect.generic" for the rest.
  [[nodiscard]] static QString connectFallback(const QString& code);
  // The alternative to offer for the busy row `failed`: the closest (else least loaded)
  // usable location of its kind, ties kept in list order; for a stealth row without
  // one, connecting normally; else none.
  [[nodiscard]] static std::optional<ConnectOffer> busyOffer(
      const core::RowKey& failed, const QList<core::Location>& all,
      const QMap<core::RowKey, int>& latency);
  // While a stealth connection is recorded, keeps the credentials of the fastest normal
  // location once a day, for a later start without the service. Silent.
  QCoro::Task<> prefetchNormal();
  // May a stored answer be started without the service: a serving plan, a successful
  // exchange within the last 7 days, and a plan that renews or has not ended.
  [[nodiscard]] static bool offlineAllowed(const core::Entitlement& entitlement,
                                           const std::optional<QDateTime>& lastSyncAt,
                                           const QDateTime& now);

  // The automatic-mode facts of a live entitlement at `now`.
  [[nodiscard]] shared::AutoGate gate(const std::optional<core::Entitlement>& entitlement,
                                      const QDateTime& now) const;
  // The row to use for `kind` given a selected row: the row itself when listed in its
  // own kind; the same location in the other kind only when available and unlocked.
  [[nodiscard]] std::optional<core::RowKey> autoTarget(
      const QString& kind, const std::optional<core::RowKey>& row) const;
  // Stops the tunnel and runs `start` once it is down (or after about 5 s), unless
  // another attempt began meanwhile.
  void restart(std::function<void()> start);
  // Reads the stored per-network memory into autoNetworks.
  void reloadAuto();
  // The user's word on one remembered network: "auto" lifts its pin (timed or not) and
  // leaves the kind to the automatic rules; "stealth" or "normal" pins it to that kind for
  // good. A network no longer remembered, or any other id, changes nothing. A running
  // connection is not touched.
  void setNetworkChoice(const QString& network, const QString& choice);
  // Forgets every remembered network at once.
  void forgetNetworks();

  // ---- Texts for the tunnel side ----

  // Writes the texts the tunnel side shows by itself, in the current language, over what
  // is there: the stop texts, the stealth cut-over, the on-demand stop and the move
  // notice (its title with "{city}" left in).
  void publishNotices();
  // Withdraws the stop texts again: while the application runs it tells of stops itself.
  void silenceExtension();

  // ---- Updates ----

  // What the adopted answer means now: judged at `updateNow`, so a deadline that
  // passes takes effect at the next presentation.
  [[nodiscard]] UpdateState updateState() const override;
  // Asks the service for an update, once the current terms are accepted and a check is
  // due: six hours after the last successful one, or a minute after the last attempt
  // once the service has announced a newer update. One at a time; a failure changes
  // nothing and is not shown.
  QCoro::Task<> loadAppUpdate();
  // Adopts and stores an answer, then presents it.
  void applyUpdate(core::AppUpdate update);
  // Brings the sheets in line with the answer at `now`: a blocking state closes any
  // sheet; what is new is shown once after an update; an optional update is offered
  // once per run unless its build is put off.
  void presentUpdate(const QDateTime& now);
  // Closes the sheet and puts the offered build off for three days; a critical update
  // cannot be put off.
  Q_INVOKABLE void snoozeUpdate();
  // Whether a what's-new sheet is owed; stored every time.
  void setWhatsNew(bool pending);
  // Downloads the offered release on the next turn when it is newer than this build,
  // whether it is required or optional.
  Q_INVOKABLE void runUpdate();
  // Fetches the release's "universal" image into the private update folder, checks its
  // length and SHA-256 against the answer and shows it, then offers to quit; without a
  // valid image opens the download page instead. Ignored while a download runs;
  // `updateProgress` follows the bytes and is absent again at every end.
  QCoro::Task<> downloadUpdate(core::AppRelease release);
  // The name a release's image is kept under.
  [[nodiscard]] static QString updateFileName(qint64 build);

  // ---- After service calls ----

  // The bookkeeping after every successful answer, with the host-list version it
  // announced: mirrors the client's country, and starts (without waiting for them) the
  // host-list fetch when due, the update check when a newer update was announced, and a
  // report send at most once a minute while a user is signed in.
  void afterSuccess(std::optional<qint64> hostsVersion);
  // Posts one batch of queued connection reports, one send at a time. The batch leaves
  // the queue when the service took it or refused it as invalid; otherwise it stays.
  QCoro::Task<> sendReports();

  // ---- Shield ----

  // Fetches the shield settings unless the stored ones are less than 60 s old (a stamp
  // ahead of the clock counts as fresh) and `force` is false. Silent; only a failure to
  // reach the service marks the shield unreachable, and only a success clears that.
  QCoro::Task<> loadShield(bool force);
  // Switches one listed, unlocked category, one change per category at a time. While
  // the shield is unreachable, only through a running tunnel. The settings change only
  // with the service's answer; failures are told through the toast.
  QCoro::Task<> setShield(QString id, bool on);
  // Acknowledges the current defaults version; with `open`, then opens the shield
  // screen. A failure is told through the toast and opens nothing.
  QCoro::Task<> ackShieldDefaults(bool open) override;
  // The home card's text while new defaults await acknowledgement under the current
  // terms; none otherwise.
  [[nodiscard]] std::optional<QString> shieldCardText() const override;
  struct BlockReport {
    bool sent = false;
    // The localisation key of the message for the address field; other failures go
    // to the toast.
    std::optional<QString> inlineError;
  };
  // Reports a site blocked wrongly, by the host name in `site`, with `note` cut to its
  // first 500 characters as the user sees them. No host in `site`: nothing is sent.
  QCoro::Task<BlockReport> reportBlock(QString site, QString note);

  // ---- Tunnel status and stop reasons ----

  // The tunnel side's status report, turned into `conn`: a fresh connection resets the
  // counters, records its row and starts the statistics loop; a tunnel that goes down
  // ends the loop, or fails the attempt, or hands its stop code on.
  void tunnelChanged(core::TunnelStatus status);
  // The stop code the tunnel side left, removed as it is read; none the second time.
  std::optional<QString> takeStopReason();
  // Answers a stop code. Ends without effect when another attempt began during one of
  // its waits.
  QCoro::Task<> handleStopReason(QString code);
  // A row from its stored text "<id>|<kind>": exactly two non-empty pieces, empty
  // pieces dropped; none otherwise.
  [[nodiscard]] static std::optional<core::RowKey> rowKey(const std::optional<QString>& text);
  // The configuration the tunnel runs: `current` when it is that row, else the cached
  // answer of the row; without a usable row `current`, else the newest cached answer of
  // `kind` (or of normal when there is none of `kind`); none when nothing decodes.
  [[nodiscard]] static std::optional<core::ConnectResult> runningResult(
      const std::optional<QString>& row, const std::optional<core::ConnectResult>& current,
      const QString& kind, shared::SecretStore& vault, const core::Defaults& defaults,
      const QDateTime& now);

  // ---- The normal-server trial and automatic moves ----

  // Follows the tunnel side's try and running row, and offers a normal location while
  // a stealth connection has held for 3 minutes and nothing speaks against it.
  void refreshNormalTry(const QDateTime& now);
  // The offer's try: puts the next offer a day off and asks the tunnel to try it.
  void tryNormalServer() override;
  // Answers the outcome of a try once the connection allows: a question after a try that
  // worked, a toast after one that did not.
  void takeTryOutcome();
  // The answers to that question: stealth off with the normal server kept (or started),
  // or back to stealth with no offer for 30 days.
  void keepNormal(const core::ConnectResult& result);
  void backToStealth(const QString& back);
  // Records in the network's memory the kind an automatic connection came up on, and
  // tells of a move.
  void autoCameUp();
  // Tells of a move, "toNormal" or "toStealth", unless the user turned notices off; a
  // move to stealth only the first time on the network.
  void tell(const QString& move, const core::RowKey& row, const QString& network);
  // Takes a move the tunnel side made.
  void takeAutoNotice();
  // Takes the tunnel side's move off stealth because the allowance ran out.
  void takeTunnelNotice();
  // Pins the network to stealth for 30 days (or an earlier longer pin), and connects on
  // stealth, restarting what runs.
  void keepStealth() override;

  // The fastest location of `kind` among the loaded ones.
  [[nodiscard]] std::optional<core::Location> fastestLocation(const QString& kind) const override;
  // ---- Sign-out, account deletion, broadcasts and the plan card ----

  // Removes this device from the account first when `alsoRemove` is set and a device id
  // is known, tells the service of the sign-out, stops the tunnel and wipes the session.
  // The service's answers are ignored: the wipe happens offline too.
  QCoro::Task<> signOut(bool alsoRemove) override;
  // Wipes what belongs to the signed-in account; the installation id and the WireGuard
  // key stay, as do the settings that belong to this computer. Ends every attempt.
  void clearSession() override;
  // Deletes the account at the service with the e-mailed `code`, then returns this
  // computer to its first run. A refusal comes back unchanged and changes nothing.
  QCoro::Task<api::API::Done> deleteAccount(QString code) override;
  // Refreshes the service's notices unless the last successful fetch is less than an
  // hour old. Silent: a failure keeps the list, and the next call asks again.
  QCoro::Task<> loadBroadcasts();
  // The notice to show now: the latest started of those meant for this platform and
  // country, current and not dismissed. Computed; bannerChanged() tells of changes.
  [[nodiscard]] std::optional<core::Broadcast> banner() const override;
  // Closes a notice for good.
  void dismissBroadcast(const QString& id) override;
  // The plan card of the model's entitlement at the model's clock; planCardChanged()
  // tells of changes.
  [[nodiscard]] PlanCard planCard() const override;
  // The plan card of `entitlement` at `now`; `failed`: the last fetch failed.
  [[nodiscard]] static PlanCard planCard(const std::optional<core::Entitlement>& entitlement,
                                         bool failed, const QDateTime& now);
  // The account's plan: the entitlement's, else the active one of the stored plan list.
  [[nodiscard]] std::optional<core::Plan> plan() const;

 Q_SIGNALS:
  void stageChanged();
  // Sent with the current state just before a different one is stored.
  void connAboutToChange(const model::Conn& old);
  void onboardedChanged();
  void acceptedPrivacyChanged();
  void userChanged();
  void entitlementChanged();
  void entitlementAtChanged();
  void entitlementFailedChanged();
  void locationsChanged();
  void plansChanged();
  void selectionsChanged();
  void favoritesChanged();
  void recentsChanged();
  void protocolPrefChanged();
  void stealthOnChanged();
  void tryNormalAfterChanged();
  void serverTypeChanged();
  void switchBackChanged();
  void switchDuringChanged();
  void notifyMovesChanged();
  void autoNetworksChanged();
  void serverNoticeChanged();
  void busyMovedFromChanged();
  void tryingStealthChanged();
  void openServerTypeChanged();
  void killSwitchChanged();
  void onDemandChanged();
  void directSitesChanged();
  void clientCountryChanged();
  void showRecentsChanged();
  void themeChanged();
  void vpnExplainedChanged();
  void changeBlockedUntilChanged();
  void shieldChanged();
  void broadcastsChanged();
  void dismissedBroadcastsChanged();
  void deviceIDChanged();
  void connChanged();
  void tryingChanged();
  void normalTryChanged();
  void offerChanged();
  void resultChanged();
  void targetChanged();
  void targetIsFastestChanged();
  void connectedAtChanged();
  void upChanged();
  void downChanged();
  void upRateChanged();
  void downRateChanged();
  void upProtocolChanged();
  void stillTryingChanged();
  void latencyChanged();
  void onlineChanged();
  void toastChanged();
  void pathChanged();
  void showPickerChanged();
  void sheetChanged();
  void appUpdateChanged();
  void updateNowChanged();
  void updateProgressChanged();
  void whatsNewPendingChanged();
  // The adopted answer or the time it is judged at changed.
  void updateStateChanged();
  void alertChanged();
  void devicesChanged();
  void blockedChanged();
  void deletionChanged();
  // An input of banner() or planCard() changed, or the clock crossed a time at which
  // one of them may read differently.
  void bannerChanged();
  void planCardChanged();
  void loadingLocationsChanged();
  void locationsLoadedChanged();
  void shieldPendingChanged();
  void shieldUnreachableChanged();
  void blockedUntilChanged();
  void activeChanged();
  // An input of effectiveKind, stealthSetting or networkKind changed: the settings,
  // the entitlement, the memory, the interface or its stored network.
  void effectiveKindChanged();
  void rowsChanged();
  // A new tap began, toward `row`; none: the automatic choice. Sent before its first
  // attempt starts.
  void connectRequested(const std::optional<core::RowKey>& row);
  void selectionChanged();

 private:
  // Drives the failure handling the way a stopped tunnel and the status handling do.
  friend class ConnectFailuresTest;
  // The bookkeeping, which no screen reads, for tests to look into.
  friend struct testing::Inside;

  enum class Notify { onChange, always };

  template <typename T>
  void assign(T& field, T value, void (AppModel::*changed)(), Notify notify = Notify::onChange) {
    bool differs = true;
    if constexpr (std::equality_comparable<T>) {
      differs = notify == Notify::always || !(field == value);
    }
    field = std::move(value);
    if (differs) Q_EMIT(this->*changed)();
  }

  // None removes the key.
  template <typename T>
  void storeOptional(const core::Key<T>& key, const std::optional<T>& value) {
    if (value) {
      d_.set(key, *value);
    } else {
      d_.remove(key);
    }
  }
  void storeTextSet(const core::Key<QStringList>& key, const QSet<QString>& value);

  // Construction, step by step.
  // Reads every field the shared defaults or the vault keep; run again after the wipe
  // of an account deletion, so that screens, tunnel starts and the store agree.
  void load();
  void reconcile();
  void wire();
  void offerBundledRoutes();
  // Keeps `routes` as the direct-route file when they are newer than the kept ones.
  void offerRoutes(const shared::DirectRoutes& routes);
  void takePath(bool satisfied, const QString& interfaceKind);
  void wireServerKind();

  // The device id's field and its vault entry; whether the vault took it.
  bool storeDeviceID(std::optional<QString> value);
  // Runs `work` with the vault and the shared defaults on the worker that carries the
  // daemon's exchanges, and awaits it: a vault write blocks for as long as the daemon
  // takes to answer. `closed` when the model goes first, which waits for the work to
  // end: the stores are only lent to the model. Each is awaited before the next
  // begins, so the writes keep their order.
  //
  // Callers name the work before they await it: a temporary in the awaited call's
  // arguments would be destroyed twice by this compiler once the call suspends.
  template <typename T>
  using VaultWork = std::function<T(shared::SecretVault&, core::Defaults&)>;
  template <typename T>
  QCoro::Task<T> inVault(VaultWork<T> work, T closed) {
    QFuture<T> running = QtConcurrent::run(
        QThreadPool::globalInstance(), [vault = &vault_, defaults = &d_, work = std::move(work)] {
          return work(*vault, *defaults);
        });
    vaultWork_.removeIf([](const QFuture<void>& f) { return f.isFinished(); });
    vaultWork_.push_back(QFuture<void>(running));
    return waits_->await(std::move(running), std::move(closed));
  }
  // The device id, its connect token and every kept answer go: the service has forgotten
  // this device. False when the model went meanwhile.
  QCoro::Task<bool> forgetDevice();
  // The registration's description of this computer with its WireGuard public key,
  // making and storing a new key pair when asked or when none usable is stored. None
  // when the key or the installation id cannot be kept: nothing may be sent then.
  QCoro::Task<std::optional<QJsonObject>> deviceBody(bool newKey);
  // One registration request, or a swap in the place of `replacing`.
  QCoro::Task<api::API::Outcome<core::RegisteredDevice>> sendRegistration(
      QJsonObject body, std::optional<QString> replacing);
  // Tells the user why a registration was refused.
  QCoro::Task<> registrationRefused(api::APIError error);
  // Tells the service the account's locale for the current language.
  QCoro::Task<> sendLocale();

  // After a successful sign-in: the account's data, and the device when serving.
  QCoro::Task<> signedIn();
  static QCoro::Task<SignInOutcome> signedInWith(QPointer<AppModel> self,
                                                 api::API::Outcome<core::User> user);
  // Brings the service's record of the accepted terms up to date.
  QCoro::Task<> sendPrivacyAgain();
  // Takes a fetched entitlement, and reloads the whole location list when serving
  // began or changed.
  void apply(core::Entitlement entitlement);
  // The key the normal-server offer is spread by: the device, else the installation.
  [[nodiscard]] QString spreadKey();
  [[nodiscard]] static QString genericError();

  // The connect road. Every step after a wait first checks that its attempt is still
  // the current one, and ends without a trace when it is not.
  // The attempt numbered `attempt`: entitlement, kind and location, device, daemon,
  // then the credentials and the start.
  QCoro::Task<> run(int attempt, std::optional<core::RowKey> row);
  // The automatic decision of this tap for the current network at `now`.
  shared::AutoPlan autoPlan(const QDateTime& now);
  // The service's credentials, with one resend after a provisioning time-out and one
  // after a fresh registration of a revoked device.
  QCoro::Task<api::API::Outcome<api::API::Connection>> requestConfig(int attempt,
                                                                     QString locationId,
                                                                     QString kind);
  // Fetches and keeps the credentials of `place`, or a stored answer while the service
  // is out of reach, and starts them. `chosen`: the place came from the user's row or
  // selection rather than the fastest pick.
  QCoro::Task<> fetchAndStart(int attempt, core::Location place, QString kind, bool chosen);
  // Hands `result` to the tunnel, then shows the still-trying hint and gives up in time.
  QCoro::Task<> startTunnel(int attempt);
  // How the road's failures end. Each step after a wait first checks that its attempt
  // is still the current one: a disconnect or a newer tap meanwhile has the last word.
  // A service refusal of the credentials request for `target`.
  QCoro::Task<> connectFailed(api::APIError error, core::RowKey target);
  // The stealth allowance is used up: refreshes the plan, then connects normally.
  QCoro::Task<> stealthUsed();
  // Continues the tap on the other kind or the next server of the same kind; true when
  // it started a new attempt.
  bool goOn(const QString& code, const core::RowKey& failed);
  // A server is full or unavailable; `fromStop`: reported by a tunnel that had been up,
  // which never moves by itself.
  QCoro::Task<> busy(QString code, core::RowKey failed, bool fromStop);
  // Where a move to stealth from `failed` goes: the stealth location of the same id when
  // usable, else the fastest usable stealth location; none when there is none.
  [[nodiscard]] std::optional<core::RowKey> stealthTarget(const core::RowKey& failed) const;
  // The tunnel of the current attempt did not come up.
  void tunnelFailed();
  // The stealth suggestion after repeated normal failures, when it is due.
  void suggestStealth(const QDateTime& now);
  // Starts the kept normal configuration as a new attempt without the service.
  void connectStoredNormal();
  // Keeps `data` under its normal row first, dated `now`, then starts it.
  QCoro::Task<> startStoredNormal(int attempt, core::ConnectResult result, QByteArray data,
                                  QDateTime now);

  // Fetches the signed host list and offers it to the kept one.
  QCoro::Task<> fetchApiHosts();

  // Tunnel status: the steps of a fresh connection and of a tunnel that went down.
  void freshConnection();
  QCoro::Task<> refreshAfterUp();
  void tunnelDown();
  // Withdraws the reconnect rule, then handles `reason`, unless a tap came meanwhile.
  void show(QString reason);
  // Handles `reason` on the next turn, unless attempt `attempt` is over by then.
  QCoro::Task<> handleStop(int attempt, QString reason, bool disarmFirst);
  // Every condition of a normal-server offer at `now`, but the automatic mode's.
  [[nodiscard]] bool normalTryDue(const QDateTime& now) const;
  QCoro::Task<> askTry(QString locationId);
  // Writes `entry` first in the per-network memory, pruned at `at`, and reloads it.
  void remember(const shared::AutoEntry& entry, const QDateTime& at);
  // Starts the statistics loop in place of a running one.
  void pollStats();
  QCoro::Task<> statsLoop(int run);

  // The reactions that go to the tunnel back end.
  void arm();
  void disarm();
  QCoro::Task<> armTunnel();
  QCoro::Task<> disarmTunnel();
  QCoro::Task<> keepTunnel(core::ConnectResult result, QString configRef);
  QCoro::Task<> startWhenDown(int attempt, std::function<void()> start);
  QCoro::Task<> probe(core::RowKey row, core::Location::Probe target);
  void sessionRevoked();
  void accountBlocked();

  // Removes every shared-defaults key but the language and the on-demand state, and
  // every vault key but, with `keepKey`, the WireGuard key; announces the vault once.
  static void wipeLocal(core::Defaults& defaults, shared::SecretVault& vault, bool keepKey);
  // Notifies banner and plan card watchers on each change of their inputs and at the
  // next time the clock alone changes them.
  void wireAccountClock();
  void aimAccountClock();
  [[nodiscard]] std::optional<QDateTime> nextAccountEdge() const;

  Environment env_;
  // The pauses of the model's own timers; a child, so that they end after the model's
  // QPointers read null.
  core::Waits* waits_;
  core::Defaults& d_;
  shared::SecretVault& vault_;
  daemonclient::HelperSetup& setup_;
  std::unique_ptr<PathMonitor> monitor_;
  std::unique_ptr<api::API> api_;
  std::shared_ptr<core::TunnelController> tunnel_;
  Ledger ledger_;
  // The vault work begun and perhaps not yet ended; the model waits for it as it goes.
  QList<QFuture<void>> vaultWork_;
  QString interfaceType_ = QStringLiteral("other");

  bool onboarded_ = false;
  std::optional<QString> acceptedPrivacy_;
  std::optional<core::User> user_;
  std::optional<core::Entitlement> entitlement_;
  std::optional<QDateTime> entitlementAt_;
  bool entitlementFailed_ = false;
  QList<core::Location> locations_;
  std::optional<core::PlanList> plans_;
  QMap<QString, core::RowKey> selections_;
  QList<core::RowKey> favorites_;
  QList<core::RowKey> recents_;
  QString protocolPref_ = QStringLiteral("auto");
  bool stealthOn_ = false;
  std::optional<QDateTime> tryNormalAfter_;
  ServerType serverType_ = ServerType::automatic;
  bool switchBack_ = true;
  bool switchDuring_ = false;
  bool notifyMoves_ = true;
  QList<shared::AutoEntry> autoNetworks_;
  std::optional<ServerNotice> serverNotice_;
  std::optional<QString> busyMovedFrom_;
  bool tryingStealth_ = false;
  bool openServerType_ = false;
  bool killSwitch_ = false;
  bool onDemand_ = false;
  bool directSites_ = true;
  QString clientCountry_ = QStringLiteral("ZZ");
  bool showRecents_ = true;
  QString theme_ = QStringLiteral("system");
  bool vpnExplained_ = false;
  std::optional<QDateTime> changeBlockedUntil_;
  std::optional<core::ShieldSettings> shield_;
  QList<core::Broadcast> broadcasts_;
  QSet<QString> dismissedBroadcasts_;
  std::optional<QString> deviceID_;
  Conn conn_;
  bool trying_ = false;
  std::optional<core::Location> normalTry_;
  std::optional<ConnectOffer> offer_;
  std::optional<core::ConnectResult> result_;
  std::optional<core::RowKey> target_;
  bool targetIsFastest_ = false;
  std::optional<QDateTime> connectedAt_;
  qint64 up_ = 0;
  qint64 down_ = 0;
  double upRate_ = 0;
  double downRate_ = 0;
  std::optional<QString> upProtocol_;
  bool stillTrying_ = false;
  QMap<core::RowKey, int> latency_;
  bool online_ = true;
  std::optional<QString> toast_;
  QList<Route> path_;
  bool showPicker_ = false;
  std::optional<SheetKind> sheet_;
  std::optional<core::AppUpdate> appUpdate_;
  QDateTime updateNow_;
  std::optional<double> updateProgress_;
  bool whatsNewPending_ = false;
  std::optional<AlertInfo> alert_;
  std::optional<core::DeviceList> devices_;
  bool blocked_ = false;
  std::optional<core::DeletionResult> deletion_;
  bool loadingLocations_ = false;
  bool locationsLoaded_ = false;
  QSet<QString> shieldPending_;
  bool shieldUnreachable_ = false;
  QDateTime blockedUntil_;
  bool active_ = true;
  // One timer to the next time the banner or the plan card reads differently.
  QTimer accountClock_;
  std::optional<QDateTime> accountEdge_;
};

// Makes the model the QML singleton "AppModel" of the module "Tolvo.Model", with the
// model's enumerations under "Model". Once, before the first view loads.
void registerQml(AppModel& model);

}  // namespace model
