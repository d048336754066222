// The desktop's mail application: the handler of "mailto:" as xdg-mime names it, started
// from its desktop entry with gio.
#pragma once

#include <functional>
#include <optional>

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include "daemonclient/process.h"
#include "ui/common/mail_app.h"

namespace mac {

class XdgMailLauncher final : public ui::MailAppLauncher {
 public:
  struct Environment {
    daemonclient::ProcessRunner* runner = nullptr;  // required; outlives the launcher
    // The folders that hold "applications/", most important first.
    std::function<QStringList()> dataDirs;
    std::function<bool(const QString& path)> isFile;
  };

  explicit XdgMailLauncher(Environment environment) : env_(std::move(environment)) {}

  void launch() override;
  // The whole launch, for its caller to await: whether gio was asked to start an entry.
  QCoro::Task<bool> run();

  // The desktop entry's path for the handler's id, the first one found; none for an id
  // that is not a plain desktop file name.
  [[nodiscard]] std::optional<QString> entryPath(const QString& desktopId) const;
  // $XDG_DATA_HOME (else ~/.local/share), then $XDG_DATA_DIRS (else /usr/local/share and
  // /usr/share).
  [[nodiscard]] static QStringList xdgDataDirs();

 private:
  Environment env_;
};

}  // namespace mac
