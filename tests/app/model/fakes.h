// Stand-ins for the application model's seams: a scripted tunnel, a path monitor the
// test drives, a daemon set-up that never talks to a daemon, and a model over them.
#pragma once

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "api/api.h"
#include "app/api/api_fakes.h"
#include "app/shared/stores.h"
#include "core/json.h"
#include "core/tunnel.h"
#include "core/waits.h"
#include "daemonclient/helper_setup.h"
#include "model/app_model.h"
#include "model/path_monitor.h"

namespace model::testing {

// A tunnel back end whose status the test sets; it counts the model's calls, and
// runs `onStop` inside stop() and `onStart` inside start().
class FakeTunnel final : public core::TunnelController {
 public:
  struct Start {
    core::ConnectResult result;
    QString configRef;
    bool killSwitch = false;
  };

  core::TunnelStatus state = core::TunnelStatus::disconnected;
  bool ready = false;
  int installs = 0;
  // Set: install() fails with it; otherwise it succeeds and leaves the back end ready.
  std::optional<core::TunnelError> installError;
  // Every start handed over, in order; set `startError` and start() refuses.
  QList<Start> starts;
  std::optional<core::TunnelError> startError;
  std::function<void()> onStart;
  int arms = 0;
  int disarms = 0;
  int stops = 0;
  int reapplies = 0;
  // The configuration references the model asked to keep, in order.
  QStringList kept;
  std::function<void()> onStop;
  // What the running tunnel tells of itself.
  std::optional<QDateTime> upSince;
  std::optional<QString> protocol;
  // Each read of the counters takes the first reading left; none once they are used up.
  QList<std::optional<core::TunnelCounters>> readings;
  int counterReads = 0;
  bool holdCounters = false;
  int closes = 0;
  // The answers to tries of a normal server, and the locations asked for.
  bool takesTries = false;
  QStringList tries;

  [[nodiscard]] core::TunnelStatus status() const override { return state; }
  [[nodiscard]] const StatusHandler& onStatus() const override { return handler_; }
  void setOnStatus(StatusHandler handler) override { handler_ = std::move(handler); }
  [[nodiscard]] bool installed() const override { return ready; }
  [[nodiscard]] std::optional<QDateTime> connectedDate() const override { return upSince; }
  QCoro::Task<void> load() override { co_return; }
  QCoro::Task<std::expected<void, core::TunnelError>> install() override {
    ++installs;
    if (installError) co_return std::unexpected(*installError);
    ready = true;
    co_return {};
  }
  QCoro::Task<std::expected<void, core::TunnelError>> start(const core::ConnectResult& result,
                                                            const QString& configRef,
                                                            bool killSwitch) override {
    starts.push_back({result, configRef, killSwitch});
    if (onStart) onStart();
    if (startError) co_return std::unexpected(*startError);
    co_return {};
  }
  void stop() override {
    ++stops;
    if (onStop) onStop();
  }
  QCoro::Task<void> arm() override {
    ++arms;
    co_return;
  }
  QCoro::Task<void> disarm() override {
    ++disarms;
    co_return;
  }
  void reapplyRoutes() override { ++reapplies; }
  QCoro::Task<std::optional<core::TunnelCounters>> counters() override {
    ++counterReads;
    // Waits until closed, like a back end that does not answer.
    if (holdCounters) co_await held_.sleep(std::chrono::hours(1));
    if (readings.isEmpty()) co_return std::nullopt;
    co_return readings.takeFirst();
  }
  [[nodiscard]] std::optional<QString> upProtocol() const override { return protocol; }
  void close() override {
    ++closes;
    held_.close();
  }
  QCoro::Task<void> remove() override { co_return; }
  QCoro::Task<bool> tryNormal(const QString& locationId) override {
    tries.push_back(locationId);
    co_return takesTries;
  }
  QCoro::Task<void> keep(const core::ConnectResult&, const QString& configRef) override {
    kept.push_back(configRef);
    co_return;
  }

 private:
  StatusHandler handler_;
  core::Waits held_;
};

// Keeps the handler; the test reports paths through it, from any thread.
class FakePathMonitor final : public PathMonitor {
 public:
  void start(Handler h) override { handler = std::move(h); }
  Handler handler;
};

// A daemon set-up that answers with this application's build while `*ready` holds and
// is unreachable otherwise; its checks pause for a millisecond, so a wait for it
// leaves the event loop running.
inline std::unique_ptr<daemonclient::HelperSetup> quietSetup(const bool* ready = nullptr) {
  daemonclient::HelperSetup::Environment env;
  env.bundlePath = QStringLiteral("/Applications/TolvoVPN.app");
  env.applicationsFolder = QStringLiteral("/Applications/");
  env.expectedBuild = QStringLiteral("1");
  env.send = [ready](daemonclient::Request,
                     std::chrono::milliseconds) -> QCoro::Task<daemonclient::Reply> {
    if (ready != nullptr && *ready) {
      daemonclient::State state;
      state.v = 1;
      state.build = QStringLiteral("1");
      co_return state;
    }
    co_return std::unexpected(daemonclient::Error(daemonclient::Failure::unreachable()));
  };
  env.otherVPNConnected = []() -> QCoro::Task<bool> { co_return false; };
  env.runAsAdmin = [](QStringList, QString) -> QCoro::Task<bool> { co_return false; };
  env.sleep = [](std::chrono::milliseconds) {
    return QCoro::sleepFor(std::chrono::milliseconds(1));
  };
  env.dropVaultCache = [] {};
  env.localize = [](const QString& key) { return key; };
  return std::make_unique<daemonclient::HelperSetup>(std::move(env));
}

inline core::User someUser() {
  core::User user;
  user.id = QStringLiteral("u-1");
  user.email = QStringLiteral("a@example.com");
  user.role = QStringLiteral("user");
  user.status = QStringLiteral("active");
  return user;
}

// Past the first run and signed in: onboarded, the current terms accepted (on the user's
// record too), the VPN explained. The home screen once a plan is set.
inline void pastFirstRun(AppModel& m) {
  m.setOnboarded(true);
  m.setAcceptedPrivacy(kCurrentPrivacyVersion);
  core::User user = someUser();
  user.privacyAcceptedVersion = kCurrentPrivacyVersion;
  m.setUser(user);
  m.setVpnExplained(true);
}

inline core::Entitlement servingEntitlement(bool serving = true) {
  core::Entitlement e;
  e.status = QStringLiteral("active");
  e.serving = serving;
  e.serverTime = QDateTime(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);
  e.fetchedAt = e.serverTime;
  return e;
}

// A fixture's bytes exactly as they are in the file.
inline QByteArray fixture(const char* path) {
  QFile file(QStringLiteral(TOLVO_FIXTURES "/") + QString::fromUtf8(path));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
  return file.readAll();
}

// A service answer of 200 with `record` as its body.
template <typename T>
shared::Result okAnswer(const T& record) {
  return api::fake::answer(200, core::JSONEncoder::api().encode(record).value());
}

// A service refusal with its error code and, when given, the wait it asks for.
inline shared::Result refused(int status, const char* code,
                              std::optional<int> retryAfter = std::nullopt) {
  shared::HeaderFields headers;
  if (retryAfter) headers.append({"Retry-After", QByteArray::number(*retryAfter)});
  return api::fake::answer(status, api::fake::errorBody(code), headers);
}

// A request's JSON body as an object; empty when it has none.
inline QJsonObject bodyOf(const api::fake::Call& call) {
  return QJsonDocument::fromJson(call.body.value_or(QByteArray())).object();
}

inline void drainEvents() {
  for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
}

// Runs the event loop until `done` holds or fifteen seconds have passed; whether it held.
// The bound is far above what anything takes alone: a loaded machine (the whole suite at
// once, with the sanitizers) has taken more than five seconds for a fetch to reach the fake
// service.
inline bool spinUntil(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > 15000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// Runs the event loop for a while, so that whatever was going to happen has happened.
inline void spinFor(std::chrono::milliseconds pause) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < pause.count()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A desktop workspace that records what it was asked to do.
class FakeWorkspace final : public core::Workspace {
 public:
  QStringList shown;
  QList<QUrl> opened;
  int terminations = 0;

  void showFile(const QString& path) override { shown.push_back(path); }
  void openURL(const QUrl& url) override { opened.push_back(url); }
  void terminate() override { ++terminations; }
};

// The model's bookkeeping, which no screen reads.
struct Inside {
  static AppModel::Ledger& ledger(AppModel& model) { return model.ledger_; }
};
inline AppModel::Ledger& ledger(AppModel& model) { return Inside::ledger(model); }

// Everything a model is made of, kept by the test so that it can look inside.
struct ModelBench {
  static constexpr qint64 kBuild = 42;

  QTemporaryDir folder;
  shared::testing::TempDefaults defaults;
  shared::testing::MemoryVault vault;
  bool daemonReady = false;
  std::unique_ptr<daemonclient::HelperSetup> setup = quietSetup(&daemonReady);
  // The service; unreachable until a test answers.
  api::fake::Chain service{[](const api::fake::Call&) { return api::fake::noAnswer(); }, {}};
  // The service answers within the request instead of on a later turn, so that no
  // request is still in flight when a test's model goes.
  bool instantService = false;
  std::shared_ptr<FakeTunnel> tunnel = std::make_shared<FakeTunnel>();
  FakePathMonitor* monitor = nullptr;
  QDateTime now = QDateTime(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);
  // The latency of a probe target; by default no answer.
  std::function<QCoro::Task<std::optional<int>>(QString, int)> measure =
      [](QString, int) -> QCoro::Task<std::optional<int>> { co_return std::nullopt; };
  // Every pause the model took, and what happens at each.
  std::vector<std::chrono::milliseconds> sleeps;
  std::function<void()> onSleep;
  // The statistics loop's pause: by default a millisecond of real time, so that a running
  // loop leaves the event loop turning.
  std::function<QCoro::Task<>(std::chrono::milliseconds)> tick = [](std::chrono::milliseconds) {
    return QCoro::sleepFor(std::chrono::milliseconds(1));
  };
  int permissionRequests = 0;
  // The delay of the still-trying hint.
  std::chrono::milliseconds stillTrying{8000};
  QString bundledRoutes = QStringLiteral("/nonexistent/direct-routes.json");
  // The bundle's web address; set a test's own before `make()`.
  QString webURL = QStringLiteral("https://tolvo.test");
  // The running system's version; by default none, as on this desktop.
  std::optional<QString> osVersion;
  QString lang = QStringLiteral("en");
  // The keys a signed host list must verify under.
  shared::ApiHosts::Keys hostKeys = shared::ApiHosts::keys();
  // What the model was asked to do, in order: each tap ("connectTo", with its row's id and
  // kind) and, when watched, each presentation of the update state.
  struct Call {
    QString name;
    QVariantList args;
  };
  std::vector<Call> calls;
  // The update download's road and desktop; by default the road finds no host.
  std::function<QCoro::Task<shared::Result>(QString, shared::FileSink)> fetchFile =
      [](QString, shared::FileSink) -> QCoro::Task<shared::Result> {
    co_return std::unexpected(shared::TransportError::url(shared::UrlCode::CannotFindHost));
  };
  std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();

  // A statistics loop left paused by a test's model ends here, once its pause is over,
  // rather than outliving the test.
  ~ModelBench() { spinFor(std::chrono::milliseconds(5)); }
  ModelBench() = default;
  ModelBench(const ModelBench&) = delete;
  ModelBench& operator=(const ModelBench&) = delete;

  [[nodiscard]] QString updateFolder() const { return folder.filePath(QStringLiteral("updates")); }

  [[nodiscard]] QString keptRoutes() const {
    return folder.filePath(QStringLiteral("direct-routes.json"));
  }

  std::unique_ptr<AppModel> make() {
    AppModel::Environment env;
    env.defaults = defaults.store.get();
    env.vault = &vault;
    env.setup = setup.get();
    env.monitor = [this] {
      auto m = std::make_unique<FakePathMonitor>();
      monitor = m.get();
      return m;
    };
    env.api = [this] {
      api::API::Setup s;
      if (instantService) {
        s.send = [this](QString path, QByteArray method, std::optional<QByteArray> body,
                        shared::HeaderFields headers, double timeout,
                        bool doh) -> QCoro::Task<shared::Result> {
          service.calls.append({path, method, body, headers, timeout, doh});
          co_return service.answer(service.calls.back());
        };
      } else {
        s.send = service.send();
      }
      s.lang = [] { return QStringLiteral("en"); };
      s.now = [this] { return now; };
      s.vault = &vault;
      s.defaults = defaults.store.get();
      return std::make_unique<api::API>(std::move(s));
    };
    env.tunnel = [this] { return tunnel; };
    env.now = [this] { return now; };
    env.sleep = [this](std::chrono::milliseconds pause) -> QCoro::Task<> {
      sleeps.push_back(pause);
      if (onSleep) onSleep();
      co_return;
    };
    env.measure = [this](QString host, int port) { return measure(std::move(host), port); };
    // None: the model's own timer.
    if (tick) env.tick = [this](std::chrono::milliseconds pause) { return tick(pause); };
    env.askNotifications = [this] { ++permissionRequests; };
    env.stillTrying = stillTrying;
    env.build = kBuild;
    env.webURL = webURL;
    env.osVersion = [this] { return osVersion; };
    env.lang = [this] { return lang; };
    env.bundledDirectRoutes = bundledRoutes;
    env.directRoutesFile = keptRoutes();
    env.hostKeys = hostKeys;
    env.fetchFile = fetchFile;
    env.updateFolder = updateFolder();
    env.workspace = workspace;
    auto model = std::make_unique<AppModel>(std::move(env));
    QObject::connect(model.get(), &AppModel::connectRequested,
                     [this](const std::optional<core::RowKey>& row) {
                       QVariantList args;
                       if (row) args = {row->id, row->kind};
                       calls.push_back({QStringLiteral("connectTo"), args});
                     });
    return model;
  }

  // Records each presentation of the update state as a call "presentUpdate". The clock
  // moves on by a millisecond at each, so that the next presentation is seen too.
  void watchPresentations(AppModel& model) {
    now = now.addMSecs(1);
    QObject::connect(&model, &AppModel::updateNowChanged, &model, [this, &model] {
      calls.push_back({QStringLiteral("presentUpdate"), {model.updateNow()}});
      now = now.addMSecs(1);
    });
  }

  [[nodiscard]] QStringList callNames() const {
    QStringList names;
    for (const auto& c : calls) names.push_back(c.name);
    return names;
  }

  // The names of what the model was asked to do.
  [[nodiscard]] QStringList steps() const { return callNames(); }
};

// A location of the list: listed, available, unlocked, not recommended, with a probe
// target unless told otherwise.
struct Place {
  const char* id;
  const char* kind;
  double load = 0.5;
  bool available = true;
  bool recommended = false;
  bool locked = false;
  bool probed = true;
};

inline core::Location location(const Place& p) {
  core::Location l;
  l.locationId = QString::fromUtf8(p.id);
  l.kind = QString::fromUtf8(p.kind);
  l.load = p.load;
  l.available = p.available;
  l.recommended = p.recommended;
  l.locked = p.locked;
  if (p.probed) l.probe = core::Location::Probe{l.locationId + QStringLiteral(".probe"), 443};
  l.countryCode = core::countryFromLocationId(l.locationId);
  return l;
}

inline QList<core::Location> locations(std::initializer_list<Place> places) {
  QList<core::Location> out;
  for (const Place& p : places) out.push_back(location(p));
  return out;
}

inline core::RowKey rowKey(const char* id, const char* kind) {
  return {QString::fromUtf8(id), QString::fromUtf8(kind)};
}

}  // namespace model::testing
