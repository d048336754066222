// The desktop's login item: the autostart entry written, read and removed in a
// temporary folder, and the executable's path kept one quoted argument.
#include "mac/autostart.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/harness/qt_printers.h"

namespace mac {
namespace {

using namespace Qt::StringLiterals;
using Status = core::LoginService::Status;

// Runs XdgAutostart against real files in temporary folders: registering writes a desktop entry,
// status reads it back, and unregistering deletes it. The read and write helpers go around the
// service, so a test can see the exact bytes it wrote or plant an entry for it to judge. Entry
// text and the default folder are also checked through the static functions, without registering.
QString read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Opening with WriteOnly truncates, so each call replaces the whole entry, and the file is closed
// on return. A failed ASSERT leaves only this helper; the calling test goes on.
void write(const QString& path, const QString& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text.toUtf8());
}

TEST(XdgAutostart, RegisteringWritesTheEntryAndUnregisteringRemovesIt) {
  QTemporaryDir config;
  // The folder does not exist yet: registering makes it.
  XdgAutostart service(config.filePath(u"autostart"_s), u"/opt/tolvo/bin/TolvoVPN"_s);
  // Asking for the status while the folder is missing is an ordinary case, not an error.
  EXPECT_EQ(service.status(), Status::notRegistered);

  ASSERT_TRUE(service.registerApp());
  EXPECT_EQ(service.entryPath(), config.filePath(u"autostart/TolvoVPN.desktop"_s));
  EXPECT_EQ(read(service.entryPath()),
            u"[Desktop Entry]\n"
            u"Type=Application\n"
            u"Name=TolvoVPN\n"
            u"Exec=\"/opt/tolvo/bin/TolvoVPN\" --autostart\n"
            u"Terminal=false\n"
            u"X-GNOME-Autostart-enabled=true\n"_s);
  EXPECT_EQ(service.status(), Status::enabled);

  ASSERT_TRUE(service.unregisterApp());
  EXPECT_FALSE(QFile::exists(service.entryPath()));
  EXPECT_EQ(service.status(), Status::notRegistered);
  // Nothing left to remove is no failure.
  EXPECT_TRUE(service.unregisterApp());
}

TEST(XdgAutostart, AHiddenEntryIsNotEnabledAndRegisteringReplacesIt) {
  QTemporaryDir config;
  // The folder itself is passed here and already exists, which write needs because QFile makes no
  // folders.
  XdgAutostart service(config.path(), u"/usr/bin/TolvoVPN"_s);
  struct Case {
    const char* text;
    Status status;
  };
  const Case cases[] = {
      {"[Desktop Entry]\nExec=x\nHidden=true\n", Status::notRegistered},
      {"[Desktop Entry]\nHidden = true\n", Status::notRegistered},
      {"[Desktop Entry]\nHidden=false\n", Status::enabled},
      // Only the entry's own group counts.
      {"[Desktop Entry]\nExec=x\n[Desktop Action quit]\nHidden=true\n", Status::enabled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    write(service.entryPath(), QString::fromUtf8(c.text));
    EXPECT_EQ(service.status(), c.status);
  }
  ASSERT_TRUE(service.registerApp());
  EXPECT_EQ(service.status(), Status::enabled);
}

TEST(XdgAutostart, TheExecutableStaysOneLiteralArgument) {
  struct Case {
    const char* path;
    const char* exec;
  };
  // Two layers of escaping add up. Quoting puts a backslash before $, a backquote, a double quote
  // or a backslash, and the entry's string format then doubles each backslash. One backslash in
  // the path thus becomes two, then four. A percent sign is doubled, since %f alone would be a
  // field code.
  const Case cases[] = {
      {"/home/a b/TolvoVPN", R"(Exec="/home/a b/TolvoVPN" --autostart)"},
      {"/tmp/$HOME/`id`/x", R"(Exec="/tmp/\\$HOME/\\`id\\`/x" --autostart)"},
      {"/tmp/q\"uote", R"(Exec="/tmp/q\\"uote" --autostart)"},
      {"/tmp/back\\slash", R"(Exec="/tmp/back\\\\slash" --autostart)"},
      {"/tmp/%f", R"(Exec="/tmp/%%f" --autostart)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Comparing whole lines also catches anything added before or after the expected Exec text.
    const QStringList lines = XdgAutostart::entry(QString::fromUtf8(c.path)).split(u'\n');
    EXPECT_TRUE(lines.contains(QString::fromUtf8(c.exec))) << lines.join(u'|').toStdString();
  }
}

TEST(XdgAutostart, RefusesWhatItCannotWriteSafely) {
  QTemporaryDir config;
  // A line break would add keys of its own to the entry.
  XdgAutostart broken(config.path(), u"/tmp/x\nHidden=true"_s);
  EXPECT_FALSE(broken.registerApp());
  // The refusal must leave no partly written entry behind.
  EXPECT_FALSE(QFile::exists(broken.entryPath()));

  // A file where the folder should be.
  write(config.filePath(u"blocked"_s), u"x"_s);
  XdgAutostart blocked(config.filePath(u"blocked"_s), u"/usr/bin/TolvoVPN"_s);
  EXPECT_FALSE(blocked.registerApp());
  EXPECT_EQ(blocked.status(), Status::notRegistered);
}

TEST(XdgAutostart, TheDefaultFolderFollowsXdgConfigHome) {
  const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
  // qgetenv gives an empty array both for an unset variable and for an empty one, so this flag
  // tells them apart when restoring.
  const bool had = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", "/srv/cfg");
  EXPECT_EQ(XdgAutostart::defaultFolder(), u"/srv/cfg/autostart"_s);
  // A relative value is ignored, and the folder falls back to .config under the home folder, as
  // when the variable is unset.
  qputenv("XDG_CONFIG_HOME", "relative");
  EXPECT_EQ(XdgAutostart::defaultFolder(), QDir::homePath() + u"/.config/autostart"_s);
  qunsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(XdgAutostart::defaultFolder(), QDir::homePath() + u"/.config/autostart"_s);
  // If the variable was not set before, the qunsetenv above has already restored that state.
  if (had) qputenv("XDG_CONFIG_HOME", saved);
}

}  // namespace
}  // namespace mac
