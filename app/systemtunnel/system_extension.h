// Activation of the packet-tunnel system extension, as an observable state callers can wait on.
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <optional>

#include <QCoroTask>
#include <QObject>
#include <QString>

namespace systemtunnel {

// The system's error for a failed activation: its domain and code.
struct ActivationError {
  QString domain;
  qint64 code = 0;
};

// The error domain of the system's extension manager; code 3 there means the
// application does not lie where extensions may be activated from.
inline constexpr const char* kExtensionErrorDomain = "OSSystemExtensionErrorDomain";

// The answers the system gives to one activation request, delivered on the UI thread.
class ActivationDelegate {
 public:
  enum class Replacement { cancel, replace };
  enum class Result { completed, willCompleteAfterReboot };

  virtual ~ActivationDelegate() = default;
  virtual Replacement replacingExtension(const QString& existingVersion,
                                         const QString& newVersion) = 0;
  virtual void needsUserApproval() = 0;
  virtual void finished(Result result) = 0;
  virtual void failed(const ActivationError& error) = 0;

 protected:
  ActivationDelegate() = default;
  ActivationDelegate(const ActivationDelegate&) = default;
  ActivationDelegate& operator=(const ActivationDelegate&) = default;
};

// The system's extension manager: takes activation requests, answers them later.
class ExtensionManager {
 public:
  virtual ~ExtensionManager() = default;
  // Submits an activation request for the extension; the answers go to `delegate`.
  virtual void submitActivation(const QString& identifier, ActivationDelegate& delegate) = 0;

 protected:
  ExtensionManager() = default;
  ExtensionManager(const ExtensionManager&) = default;
  ExtensionManager& operator=(const ExtensionManager&) = default;
};

// Waits on the UI thread without blocking it.
using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;
Sleep realSleep();

// Asks the system to activate the extension and tracks the outcome. Used on the UI
// thread only; several callers may wait in activate() at once and see one request.
class SystemExtension final : public QObject, public ActivationDelegate {
  Q_OBJECT

 public:
  enum class State {
    idle,
    activating,
    active,
    needsApproval,
    needsRestart,
    notInApplications,
    failed
  };
  Q_ENUM(State)

  // activate() failed: the extension is not active.
  struct NotActive {
    bool operator==(const NotActive&) const = default;
  };

  static constexpr int kRounds = 600;
  static constexpr std::chrono::milliseconds kRound{100};

  SystemExtension(ExtensionManager& manager, QString identifier, Sleep sleep = realSleep(),
                  QObject* parent = nullptr);

  [[nodiscard]] State state() const { return state_; }
  [[nodiscard]] bool pending() const { return pending_; }

  // Returns once the extension is active: submits a request unless one is pending or
  // the system waits for a restart, then waits up to 600 rounds of 0.1 s while the
  // state is activating or needs approval.
  QCoro::Task<std::expected<void, NotActive>> activate();

  // The state an activation error stands for.
  static State stateFor(const ActivationError& error);

  Replacement replacingExtension(const QString& existingVersion,
                                 const QString& newVersion) override;
  void needsUserApproval() override;
  void finished(Result result) override;
  void failed(const ActivationError& error) override;

 Q_SIGNALS:
  // Only when the state actually changes.
  void stateChanged(systemtunnel::SystemExtension::State state);

 private:
  void setState(State state);

  ExtensionManager& manager_;
  const QString identifier_;
  const Sleep sleep_;
  State state_ = State::idle;
  bool pending_ = false;  // a submitted request awaits its final answer
};

}  // namespace systemtunnel
