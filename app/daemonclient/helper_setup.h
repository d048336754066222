// Installing or upgrading the privileged daemon, and knowing whether it can serve this app.
#pragma once

#include <chrono>
#include <expected>
#include <functional>

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/waits.h"
#include "daemonclient/helper_ipc.h"

namespace daemonclient {

// One object for the whole run, living on the UI thread; every change of `state`
// and `blocked` happens there and is announced only when the value changes.
//
// The daemon counts as ready when it answers "state" with exactly the build this
// application carries. Installing runs the daemon executable inside the bundle as
// "install -app <bundle>" with administrator rights; upgrading is the same step.
class HelperSetup : public QObject {
  Q_OBJECT
  Q_PROPERTY(State state READ state WRITE setState NOTIFY stateChanged)
  Q_PROPERTY(bool blocked READ blocked WRITE setBlocked NOTIFY blockedChanged)

 public:
  enum class State {
    Unknown,            // no check has finished yet, or an installation's checks run
    Ready,              // the daemon answers with the expected build
    NeedsInstall,       // no answer, a refusal, a failed exchange, or another build
    Installing,         // the administrator's run of the installer is under way
    NotInApplications,  // the application lies outside the applications folder
    OtherVPN,           // the system lists a connected VPN service naming "org.tolvo"
    Failed,             // the last installation did not end with a ready daemon
    Busy,               // the daemon serves another user's tunnel (set by the tunnel controller)
  };
  Q_ENUM(State)

  // Why install() ended without a ready daemon; `state` tells the user what happened.
  struct NotReady {
    bool operator==(const NotReady&) const = default;
  };
  using Outcome = std::expected<void, NotReady>;

  // Checks after an installer's run: at most this many, this far apart.
  static constexpr int kInstallChecks = 20;
  static constexpr std::chrono::milliseconds kInstallCheckPause{250};
  // The readiness poll's period.
  static constexpr std::chrono::milliseconds kReadyPause{1000};
  // The time one "state" exchange may take.
  static constexpr std::chrono::milliseconds kStateTimeout{3000};
  // The localisation key of the administrator prompt.
  static constexpr char16_t kPromptKey[] = u"mac.helper.install.prompt";

  // Everything the set-up reads of the world. Each function is a seam: tests pass
  // fakes, system() the real thing. None may be empty but `sleep`.
  struct Environment {
    QString bundlePath;          // the application bundle (its executable where there is none)
    QString applicationsFolder;  // the bundle must lie under it; ends with "/"
    QString expectedBuild;       // the daemon build this application carries
    // One exchange with the daemon.
    std::function<QCoro::Task<Reply>(Request, std::chrono::milliseconds)> send;
    // Whether the system lists a connected VPN service naming "org.tolvo".
    std::function<QCoro::Task<bool>()> otherVPNConnected;
    // Runs the bundled daemon executable with these arguments as administrator,
    // under this prompt; true when it exited with status 0.
    std::function<QCoro::Task<bool>(QStringList, QString)> runAsAdmin;
    // A pause between checks; none: a pause of this object's own, ended when it goes.
    std::function<QCoro::Task<>(std::chrono::milliseconds)> sleep;
    // Forgets the in-memory copy of the vault, so the next access loads it afresh
    // from the daemon that now runs.
    std::function<void()> dropVaultCache;
    // The text of a localisation key in the current language.
    std::function<QString(const QString&)> localize;

    // This machine's: the running bundle, the build's applications folder and daemon
    // build, the daemon's socket, the platform's administrator tool and VPN list,
    // timers, the process's vault and the localisation.
    static Environment system();
  };

  explicit HelperSetup(Environment environment, QObject* parent = nullptr);

  // The application's one instance with the system's environment, made on first use
  // on the UI thread and kept for the whole run.
  static HelperSetup& shared();

  // The bundle that holds an executable at "<bundle>.app/Contents/MacOS/<name>";
  // any other executable stands for itself, as the daemon's installer takes it.
  static QString bundleOf(const QString& executablePath);
  // The daemon executable that a bundle carries: "Contents/Helpers/tolvo-helper"
  // inside a bundle, "tolvo-helper" beside an executable that stands for itself.
  static QString bundledHelperOf(const QString& bundlePath);

  [[nodiscard]] State state() const { return state_; }
  // Written by the tunnel controller too (a start refused as busy).
  void setState(State state);
  [[nodiscard]] bool blocked() const { return blocked_; }
  // Written by the tunnel controller's polled replies and the reply to "open" too.
  void setBlocked(bool blocked);

  [[nodiscard]] const Environment& environment() const { return env_; }

  // Re-evaluates `state`, and `blocked` when the daemon answers. Does nothing while
  // an installer runs.
  QCoro::Task<> check();

  // Installs or upgrades the daemon, then checks until it reports our build. Ready
  // only when the installer exited with 0 and a check found our build. A call while
  // an installation runs does not start another: it waits for that one and shares
  // its outcome, so the user is asked for a password once.
  QCoro::Task<Outcome> install();

  // Checks once per period until the daemon is ready or busy, then drops the vault
  // cache. While an installation runs it only waits; it keeps checking in every
  // other state for as long as this object lives.
  QCoro::Task<> waitReady();

  // `busy` becomes `ready`; any other state stays.
  void clearBusy();

 Q_SIGNALS:
  void stateChanged(daemonclient::HelperSetup::State state);
  void blockedChanged(bool blocked);
  // An installation has ended; those who joined it learn its outcome here.
  void installationEnded(bool ready);

 private:
  QCoro::Task<Outcome> joinInstallation();
  // Logs what the last check found wrong, when it differs from what the check before
  // found; an empty complaint (nothing wrong, or nothing worth telling) logs nothing.
  void complain(const QString& complaint);

  Environment env_;
  // The default pauses; a child, so that they end after this object's QPointers read null.
  core::Waits* waits_;
  State state_ = State::Unknown;
  bool blocked_ = false;
  // From the installer's start to its last check: later callers join it.
  bool installationRunning_ = false;
  // What the last check logged as wrong; empty when it found nothing to tell.
  QString complaint_;
};

}  // namespace daemonclient
