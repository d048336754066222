#include "daemonclient/setup_platform.h"

#include <algorithm>

// One name for the subsystem and its category. The set-up writes warnings: the
// level that the Mac's system log keeps by default.
Q_LOGGING_CATEGORY(lcHelperSetup, "org.tolvo.helperapp.helper", QtInfoMsg)

namespace daemonclient {
namespace {

// A text as an AppleScript string literal's content: backslashes first, so that the
// ones added before quotes are not doubled again.
QString escapedForAppleScript(QString text) {
  text.replace(u'\\', QStringLiteral("\\\\"));
  text.replace(u'"', QStringLiteral("\\\""));
  return text;
}

}  // namespace

QString adminScript(const QStringList& items, const QString& prompt) {
  QStringList quoted;
  quoted.reserve(items.size());
  for (const QString& item : items) {
    quoted << QStringLiteral("quoted form of \"") + escapedForAppleScript(item) + u'"';
  }
  // AppleScript's concatenation with one space between the quoted items.
  return QStringLiteral("do shell script ") + quoted.join(QStringLiteral(" & \" \" & ")) +
         QStringLiteral(" with prompt \"") + escapedForAppleScript(prompt) +
         QStringLiteral("\" with administrator privileges");
}

ProcessCommand adminCommand(AdminTool tool, const QString& program, const QStringList& arguments,
                            const QString& prompt) {
  const QStringList items = QStringList{program} + arguments;
  switch (tool) {
    case AdminTool::Osascript:
      return {QStringLiteral("/usr/bin/osascript"),
              {QStringLiteral("-e"), adminScript(items, prompt)}};
    case AdminTool::Pkexec:
      break;
  }
  return {QStringLiteral("/usr/bin/pkexec"), items};
}

QCoro::Task<bool> runAsAdmin(std::shared_ptr<ProcessRunner> runner, ProcessCommand command,
                             QString verb) {
  const std::optional<ProcessOutput> output = co_await runner->run(std::move(command));
  if (!output) co_return false;
  if (output->succeeded()) co_return true;
  // The dialog cancelled, a wrong password or the installer's own error: its words.
  qCWarning(lcHelperSetup).noquote()
      << QStringLiteral("helper %1: %2").arg(verb, QString::fromUtf8(output->err).trimmed());
  co_return false;
}

ProcessCommand vpnListCommand() {
  return {QStringLiteral("/usr/sbin/scutil"), {QStringLiteral("--nc"), QStringLiteral("list")}};
}

bool listsConnectedVPN(const QByteArray& listing) {
  // Invalid UTF-8 becomes replacement characters and cannot make up either word.
  const QStringList lines = QString::fromUtf8(listing).split(u'\n', Qt::SkipEmptyParts);
  return std::ranges::any_of(lines, [](const QString& line) {
    return line.contains(u"(Connected)") && line.contains(u"org.tolvo");
  });
}

QCoro::Task<bool> connectedVPNListed(std::shared_ptr<ProcessRunner> runner) {
  // The listing's exit status says nothing the lines do not.
  const std::optional<ProcessOutput> output = co_await runner->run(vpnListCommand());
  co_return output&& listsConnectedVPN(output->out);
}

}  // namespace daemonclient
