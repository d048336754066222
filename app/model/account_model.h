// What the blocked, device-code and password screens read of the application model and
// the requests they make themselves.
#pragma once

#include <expected>
#include <optional>

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include "api/api.h"
#include "core/account.h"

namespace model {

// AppModel implements it; tests pass a fake. Everything runs on the UI thread, and the
// model outlives every screen that holds it, so a request's continuation may still use
// it after its screen has gone.
class AccountModel {
 public:
  template <typename T>
  using Result = std::expected<T, api::APIError>;

  virtual ~AccountModel() = default;

  // ---- The service, through the model's client ----
  // A code with which another device signs in to this account.
  virtual QCoro::Task<Result<core::SignInCode>> signInCode() = 0;
  // The signed-in account as the service has it now.
  virtual QCoro::Task<Result<core::User>> me() = 0;
  // Gives the account the password `password`, proven by the e-mailed `code`.
  virtual QCoro::Task<Result<core::User>> setPassword(QString code, QString password) = 0;
  // Asks the service to e-mail a one-time code to `email` for `purpose`.
  virtual QCoro::Task<Result<void>> otpRequest(QString email, QString purpose) = 0;
  // Tells the service that this device signs out; removes nothing here.
  virtual QCoro::Task<Result<void>> logout() = 0;
  // Deletes the account with the e-mailed `code`; on success this computer returns to its
  // first run and the model shows the deleted stage. A refusal changes nothing.
  virtual QCoro::Task<Result<void>> deleteAccount(QString code) = 0;

  // ---- The model ----
  [[nodiscard]] virtual const std::optional<core::User>& user() const = 0;
  virtual void setUser(std::optional<core::User> value) = 0;
  virtual void setDeletion(std::optional<core::DeletionResult> value) = 0;
  // Stops the tunnel, whatever state it is in.
  virtual void stopTunnel() = 0;
  // Wipes the account's session on this device, the blocked flag and the user with it.
  virtual void clearSession() = 0;
  // Opens a mail to support that names this device.
  virtual void openSupport() = 0;
  // The message for a failed request of these screens; a rate limit also starts the
  // countdown of `blockedUntil`.
  virtual QString signInOptionError(const api::APIError& error) = 0;
  // Starts the countdown of a rate-limited answer and gives its message.
  virtual QString rateLimited(const api::APIError& error) = 0;
  [[nodiscard]] virtual const QDateTime& blockedUntil() const = 0;
  // Shows a transient message in the window.
  virtual void setToast(std::optional<QString> value) = 0;
  // The model's clock.
  [[nodiscard]] virtual QDateTime now() const = 0;

 protected:
  AccountModel() = default;
  AccountModel(const AccountModel&) = default;
  AccountModel& operator=(const AccountModel&) = default;
};

}  // namespace model
