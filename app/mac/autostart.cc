#include "mac/autostart.h"

#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace mac {
namespace {

// One argument of an Exec line, quoted: inside the quotes '"', '`', '$' and '\' take a
// backslash; then every backslash is doubled, as the entry's string escaping asks, and
// '%' is doubled so that no field code expands from a path.
QString execArgument(const QString& argument) {
  QString quoted;
  for (const QChar c : argument) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    quoted += c;
  }
  quoted.replace(u"\\"_s, u"\\\\"_s).replace(u"%"_s, u"%%"_s);
  return u'"' + quoted + u'"';
}

// Whether the entry's "[Desktop Entry]" group says Hidden=true.
bool hidden(const QString& text) {
  bool inEntry = false;
  for (const QString& raw : text.split(u'\n')) {
    const QString line = raw.trimmed();
    if (line.startsWith(u'[')) {
      inEntry = line == u"[Desktop Entry]"_s;
      continue;
    }
    if (!inEntry) continue;
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0 || line.first(equals).trimmed() != u"Hidden"_s) continue;
    return line.sliced(equals + 1).trimmed() == u"true"_s;
  }
  return false;
}

}  // namespace

XdgAutostart::XdgAutostart(QString folder, QString executable)
    : folder_(std::move(folder)), executable_(std::move(executable)) {}

QString XdgAutostart::defaultFolder() {
  const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  const QString base = QDir::isAbsolutePath(config) ? config : QDir::homePath() + u"/.config"_s;
  return QDir::cleanPath(base + u"/autostart"_s);
}

QString XdgAutostart::entry(const QString& executable) {
  return u"[Desktop Entry]\n"
         u"Type=Application\n"
         u"Name=TolvoVPN\n"
         u"Exec=%1 %2\n"
         u"Terminal=false\n"
         u"X-GNOME-Autostart-enabled=true\n"_s.arg(execArgument(executable),
                                                   QLatin1StringView(core::kAutostartFlag));
}

QString XdgAutostart::entryPath() const {
  return QDir(folder_).filePath(QLatin1StringView(kEntryName));
}

std::expected<void, XdgAutostart::Error> XdgAutostart::registerApp() {
  // A line break would end the Exec line and let the rest of the path add keys.
  if (executable_.isEmpty() || executable_.contains(u'\n') || executable_.contains(u'\r'))
    return std::unexpected(Error{u"unusable executable path"_s});
  if (!QDir().mkpath(folder_)) return std::unexpected(Error{u"cannot create "_s + folder_});
  QSaveFile file(entryPath());
  if (!file.open(QIODevice::WriteOnly) || file.write(entry(executable_).toUtf8()) < 0 ||
      !file.commit())
    return std::unexpected(Error{file.errorString()});
  return {};
}

std::expected<void, XdgAutostart::Error> XdgAutostart::unregisterApp() {
  QFile file(entryPath());
  if (!file.exists()) return {};
  if (!file.remove()) return std::unexpected(Error{file.errorString()});
  return {};
}

XdgAutostart::Status XdgAutostart::status() const {
  QFile file(entryPath());
  if (!file.open(QIODevice::ReadOnly)) return Status::notRegistered;
  return hidden(QString::fromUtf8(file.readAll())) ? Status::notRegistered : Status::enabled;
}

void XdgAutostart::openSystemSettingsLoginItems() {
  // Never reached: the desktop starts autostart entries without asking.
}

}  // namespace mac
