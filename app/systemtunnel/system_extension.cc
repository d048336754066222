#include "systemtunnel/system_extension.h"

#include <QCoroTimer>
#include <QLoggingCategory>

namespace systemtunnel {
namespace {

Q_LOGGING_CATEGORY(lcExtension, "org.tolvo.extension")

}  // namespace

Sleep realSleep() {
  return
      [](std::chrono::milliseconds pause) -> QCoro::Task<void> { co_await QCoro::sleepFor(pause); };
}

SystemExtension::SystemExtension(ExtensionManager& manager, QString identifier, Sleep sleep,
                                 QObject* parent)
    : QObject(parent),
      manager_(manager),
      identifier_(std::move(identifier)),
      sleep_(std::move(sleep)) {}

QCoro::Task<std::expected<void, SystemExtension::NotActive>> SystemExtension::activate() {
  if (state_ == State::active) co_return {};
  if (!pending_ && state_ != State::needsRestart) {
    setState(State::activating);
    pending_ = true;
    manager_.submitActivation(identifier_, *this);
  }
  for (int round = 0; round < kRounds; ++round) {
    if (state_ == State::activating || state_ == State::needsApproval) co_await sleep_(kRound);
  }
  if (state_ == State::active) co_return {};
  co_return std::unexpected(NotActive{});
}

SystemExtension::State SystemExtension::stateFor(const ActivationError& error) {
  if (error.domain == QLatin1StringView(kExtensionErrorDomain) && error.code == 3) {
    return State::notInApplications;
  }
  return State::failed;
}

ActivationDelegate::Replacement SystemExtension::replacingExtension(const QString&,
                                                                    const QString&) {
  // The extension inside the application always wins over an installed one.
  return Replacement::replace;
}

void SystemExtension::needsUserApproval() { setState(State::needsApproval); }

void SystemExtension::finished(Result result) {
  pending_ = false;
  setState(result == Result::completed ? State::active : State::needsRestart);
}

void SystemExtension::failed(const ActivationError& error) {
  qCCritical(lcExtension, "activation failed: %s %lld", qUtf8Printable(error.domain),
             static_cast<long long>(error.code));
  pending_ = false;
  setState(stateFor(error));
}

void SystemExtension::setState(State state) {
  if (state_ == state) return;
  state_ = state;
  Q_EMIT stateChanged(state);
}

}  // namespace systemtunnel
