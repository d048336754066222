#include "daemonclient/helper_setup.h"

#include <memory>

#include <QCoreApplication>
#include <QCoroSignal>
#include <QFileInfo>
#include <QPointer>
#include <QThread>

#include "core/bundle_info.h"
#include "core/l10n.h"
#include "daemonclient/keychain.h"
#include "daemonclient/process.h"
#include "daemonclient/setup_platform.h"
#include "tolvo_build.h"

namespace daemonclient {
namespace {

using State = HelperSetup::State;

// An exchange's failure as the log shows it.
QString describe(const Error& error) {
  if (const auto* coding = std::get_if<core::CodingError>(&error)) return coding->text();
  const auto& failure = std::get<Failure>(error);
  switch (failure.kind) {
    case Failure::Kind::Refused:
      return QStringLiteral("refused(\"%1\")").arg(failure.word);
    case Failure::Kind::Unreachable:
      return QStringLiteral("unreachable");
    case Failure::Kind::NotRoot:
      return QStringLiteral("notRoot");
    case Failure::Kind::Invalid:
      break;
  }
  return QStringLiteral("invalid");
}

// The daemon does not accept this application as its caller: an installation
// recorded another executable or code hash. Reinstalling is the answer; no news.
bool refusedThisApp(const Error& error) {
  const auto* failure = std::get_if<Failure>(&error);
  return failure != nullptr && failure->kind == Failure::Kind::Refused && failure->word == u"app";
}

}  // namespace

HelperSetup::Environment HelperSetup::Environment::system() {
  const QString bundle = bundleOf(QCoreApplication::applicationFilePath());
  const QString helper = bundledHelperOf(bundle);
#if defined(Q_OS_MACOS)
  constexpr AdminTool kAdminTool = AdminTool::Osascript;
#else
  constexpr AdminTool kAdminTool = AdminTool::Pkexec;
#endif
  auto runner = std::make_shared<SystemProcessRunner>();

  Environment env;
  env.bundlePath = bundle;
  env.applicationsFolder = QString::fromUtf8(tolvo::kApplicationsFolder);
  env.expectedBuild = core::BundleInfo::main().helperBuild.value_or(QString());
  env.send = [ipc = HelperIPC()](Request request, std::chrono::milliseconds timeout) {
    return ipc.send(std::move(request), timeout);
  };
#if defined(Q_OS_MACOS)
  env.otherVPNConnected = [runner] { return connectedVPNListed(runner); };
#else
  // Linux keeps no list of VPN services to consult.
  env.otherVPNConnected = []() -> QCoro::Task<bool> { co_return false; };
#endif
  env.runAsAdmin = [runner, helper](QStringList arguments, QString prompt) {
    QString verb = arguments.value(0);
    return daemonclient::runAsAdmin(runner, adminCommand(kAdminTool, helper, arguments, prompt),
                                    std::move(verb));
  };
  // A new daemon keeps its own vault: the copy read from the old one is dropped.
  env.dropVaultCache = [] { Keychain::shared().dropCache(); };
  env.localize = [](const QString& key) { return core::L(key); };
  return env;
}

HelperSetup::HelperSetup(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)), waits_(new core::Waits(this)) {
  if (!env_.sleep) {
    env_.sleep = [waits = waits_](std::chrono::milliseconds pause) { return waits->sleep(pause); };
  }
}

HelperSetup& HelperSetup::shared() {
  Q_ASSERT(QCoreApplication::instance() != nullptr &&
           QThread::currentThread() == QCoreApplication::instance()->thread());
  // Never destroyed: tasks of the whole run may still hold it when main() returns.
  static HelperSetup* const instance = new HelperSetup(Environment::system());
  return *instance;
}

QString HelperSetup::bundleOf(const QString& executablePath) {
  const QFileInfo exe(executablePath);
  const QString macOS = exe.path();                   // <bundle>/Contents/MacOS
  const QString contents = QFileInfo(macOS).path();   // <bundle>/Contents
  const QString bundle = QFileInfo(contents).path();  // <bundle>
  if (QFileInfo(macOS).fileName() == u"MacOS" && QFileInfo(contents).fileName() == u"Contents" &&
      bundle.endsWith(u".app")) {
    return bundle;
  }
  return executablePath;
}

QString HelperSetup::bundledHelperOf(const QString& bundlePath) {
  if (bundlePath.endsWith(u".app")) {
    return bundlePath + QStringLiteral("/Contents/Helpers/tolvo-helper");
  }
  return QFileInfo(bundlePath).path() + QStringLiteral("/tolvo-helper");
}

void HelperSetup::setState(State state) {
  if (state_ == state) return;
  state_ = state;
  Q_EMIT stateChanged(state_);
}

void HelperSetup::setBlocked(bool blocked) {
  if (blocked_ == blocked) return;
  blocked_ = blocked;
  Q_EMIT blockedChanged(blocked_);
}

void HelperSetup::clearBusy() {
  if (state_ == State::Busy) setState(State::Ready);
}

void HelperSetup::complain(const QString& complaint) {
  // The readiness poll checks every second: the log hears of a change only.
  if (complaint == complaint_) return;
  complaint_ = complaint;
  if (!complaint.isEmpty()) qCWarning(lcHelperSetup).noquote() << complaint;
}

QCoro::Task<> HelperSetup::check() {
  // An installer's run is followed by checks of its own; none competes with it.
  if (state_ == State::Installing) co_return;
  if (!env_.bundlePath.startsWith(env_.applicationsFolder)) {
    setState(State::NotInApplications);
    co_return;
  }

  QPointer<HelperSetup> self(this);
  const bool otherVPN = co_await env_.otherVPNConnected();
  // An installation that began meanwhile owns the state until it has ended.
  if (!self || state_ == State::Installing) co_return;
  if (otherVPN) {
    setState(State::OtherVPN);
    co_return;
  }

  Request request;
  request.op = QStringLiteral("state");
  const Reply reply = co_await env_.send(std::move(request), kStateTimeout);
  if (!self || state_ == State::Installing) co_return;

  if (!reply) {
    complain(refusedThisApp(reply.error())
                 ? QString()
                 : QStringLiteral("helper check: %1").arg(describe(reply.error())));
    setState(State::NeedsInstall);
    co_return;
  }
  // A reply that carries "busy" still names the daemon's build.
  if (reply->build && *reply->build == env_.expectedBuild) {
    complain({});
    setState(State::Ready);
  } else {
    complain(QStringLiteral("helper build %1, app %2")
                 .arg(reply->build.value_or(QStringLiteral("-")), env_.expectedBuild));
    setState(State::NeedsInstall);
  }
  setBlocked(reply->blocked.value_or(false));
}

QCoro::Task<HelperSetup::Outcome> HelperSetup::joinInstallation() {
  const bool ready = co_await qCoro(this, &HelperSetup::installationEnded);
  if (ready) co_return Outcome{};
  co_return std::unexpected(NotReady{});
}

QCoro::Task<HelperSetup::Outcome> HelperSetup::install() {
  // Two screens may ask at once: the second shares the first one's run and prompt.
  if (installationRunning_) co_return co_await joinInstallation();

  QPointer<HelperSetup> self(this);
  co_await check();
  if (!self) co_return std::unexpected(NotReady{});
  if (installationRunning_) co_return co_await joinInstallation();
  if (state_ == State::NotInApplications || state_ == State::OtherVPN) {
    co_return std::unexpected(NotReady{});
  }
  if (state_ == State::Ready) co_return Outcome{};

  installationRunning_ = true;
  setState(State::Installing);
  const QStringList arguments{QStringLiteral("install"), QStringLiteral("-app"), env_.bundlePath};
  const bool installed =
      co_await env_.runAsAdmin(arguments, env_.localize(QString::fromUtf16(kPromptKey)));
  if (!self) co_return std::unexpected(NotReady{});

  // Unknown, so that the checks below run: they do nothing while `installing`.
  setState(State::Unknown);
  for (int i = 0; i < kInstallChecks; ++i) {
    co_await check();
    if (!self) co_return std::unexpected(NotReady{});
    if (state_ == State::Ready) break;
    co_await env_.sleep(kInstallCheckPause);
    if (!self) co_return std::unexpected(NotReady{});
  }
  // The daemon may be a new one with its own vault file: read it afresh.
  env_.dropVaultCache();

  // Both are needed: after a failed installer the daemon that answers is the one
  // that ran before, which happens to carry our build.
  const bool ready = installed && state_ == State::Ready;
  if (!ready && state_ != State::NotInApplications && state_ != State::OtherVPN) {
    setState(State::Failed);
  }
  installationRunning_ = false;
  Q_EMIT installationEnded(ready);
  if (ready) co_return Outcome{};
  co_return std::unexpected(NotReady{});
}

QCoro::Task<> HelperSetup::waitReady() {
  QPointer<HelperSetup> self(this);
  while (state_ != State::Ready && state_ != State::Busy) {
    if (state_ != State::Installing) {
      co_await check();
      if (!self) co_return;
    }
    if (state_ == State::Ready) break;
    co_await env_.sleep(kReadyPause);
    if (!self) co_return;
  }
  env_.dropVaultCache();
}

}  // namespace daemonclient
