// The login item on a Linux desktop: an XDG autostart entry that starts the application
// with the autostart flag.
#pragma once

#include <QString>

#include "core/login_item.h"

namespace mac {

// Registering writes "<folder>/TolvoVPN.desktop", unregistering removes it; the item
// is enabled while the entry exists and is not hidden. The desktop asks for no
// approval, so `requiresApproval` never occurs here.
class XdgAutostart final : public core::LoginService {
 public:
  static constexpr char kEntryName[] = "TolvoVPN.desktop";

  // `folder` is the autostart folder, `executable` the program the entry starts.
  XdgAutostart(QString folder, QString executable);

  // "$XDG_CONFIG_HOME/autostart", or "~/.config/autostart" when that is unset or not
  // absolute, as the desktop's own lookup does.
  [[nodiscard]] static QString defaultFolder();
  // The entry's text for this executable.
  [[nodiscard]] static QString entry(const QString& executable);

  [[nodiscard]] QString entryPath() const;

  std::expected<void, Error> registerApp() override;
  std::expected<void, Error> unregisterApp() override;
  [[nodiscard]] Status status() const override;
  void openSystemSettingsLoginItems() override;

 private:
  QString folder_;
  QString executable_;
};

}  // namespace mac
