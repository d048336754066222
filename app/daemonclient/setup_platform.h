// What installing the daemon asks of the system: administrator rights, the list of VPNs.
#pragma once

#include <memory>

#include <QByteArray>
#include <QCoroTask>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include "daemonclient/process.h"

// The daemon set-up's log: subsystem "org.tolvo.helperapp", category "helper".
Q_DECLARE_LOGGING_CATEGORY(lcHelperSetup)

namespace daemonclient {

// How administrator rights are obtained.
enum class AdminTool {
  Osascript,  // macOS: an AppleScript "do shell script ... with administrator privileges"
  Pkexec,     // Linux: polkit's pkexec, with the argument vector as it stands
};

// The AppleScript that runs `items` (the program, then its arguments) as root. Each
// item is quoted for the shell by AppleScript itself, so spaces, quotes and
// backslashes reach the program unchanged; the prompt heads the password dialog.
QString adminScript(const QStringList& items, const QString& prompt);

// The command that runs `program` with `arguments` under administrator rights. pkexec
// shows a dialog of its own and takes no prompt.
ProcessCommand adminCommand(AdminTool tool, const QString& program, const QStringList& arguments,
                            const QString& prompt);

// Runs an administrator command to its end; true exactly when it exited with status
// 0. A failure that ran is logged with `verb` and what the command wrote to
// standard error; one that could not start is not logged.
QCoro::Task<bool> runAsAdmin(std::shared_ptr<ProcessRunner> runner, ProcessCommand command,
                             QString verb);

// The system's list of network connections, as macOS prints it.
ProcessCommand vpnListCommand();

// Whether a listing shows a connected service that names "org.tolvo": a line that
// holds both "(Connected)" and "org.tolvo". Other vendors' VPNs do not count.
bool listsConnectedVPN(const QByteArray& listing);

// Runs the listing and reads it; a listing that cannot be run shows nothing.
QCoro::Task<bool> connectedVPNListed(std::shared_ptr<ProcessRunner> runner);

}  // namespace daemonclient
