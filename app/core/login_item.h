// The launch-at-login switch: registering the application as a login item and
// mirroring the system's status.
#pragma once

#include <expected>
#include <memory>

#include <QObject>
#include <QString>

namespace core {

// The argument the login item starts the application with; the application delegate
// reads it to start quietly in the menu bar.
inline constexpr char kAutostartFlag[] = "--autostart";

// The system's facility for the application's own login item. Implemented per
// platform; tests use a fake.
class LoginService {
 public:
  enum class Status {
    notRegistered,
    enabled,
    requiresApproval,  // the user must allow the item in the system's settings
    notFound,
  };
  // A registration or unregistration that failed; the text is for logs only.
  struct Error {
    QString what;
    bool operator==(const Error&) const = default;
  };

  virtual ~LoginService() = default;
  virtual std::expected<void, Error> registerApp() = 0;
  virtual std::expected<void, Error> unregisterApp() = 0;
  [[nodiscard]] virtual Status status() const = 0;
  // Opens the login-items page of the system's settings.
  virtual void openSystemSettingsLoginItems() = 0;
};

// The object behind the settings pane's launch-at-login switch. UI thread only; the
// service calls are synchronous. Each flag is announced only when its value changes.
class LoginItem final : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool on READ on WRITE setOn NOTIFY onChanged)
  Q_PROPERTY(bool failed READ failed WRITE setFailed NOTIFY failedChanged)

 public:
  explicit LoginItem(std::shared_ptr<LoginService> service, QObject* parent = nullptr);

  [[nodiscard]] bool on() const { return on_; }
  // The pane sets it from the service's status each time it is shown.
  void setOn(bool on);
  [[nodiscard]] bool failed() const { return failed_; }
  void setFailed(bool failed);

  // Registers (true) or unregisters (false) the application. A failure sets `failed`;
  // a registration that waits for the user's approval is no failure and opens the
  // system's login-items page instead. `on` then follows the service's status.
  Q_INVOKABLE void set(bool on);

  // Reads the service's status into `on`.
  Q_INVOKABLE void refresh();

 Q_SIGNALS:
  void onChanged(bool on);
  void failedChanged(bool failed);

 private:
  std::shared_ptr<LoginService> service_;
  bool on_ = false;
  bool failed_ = false;
};

}  // namespace core
