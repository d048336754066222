// Entry point of TolvoVPN: the application object, one run per user, the delegate with the
// one model, the QML engine and the windows.
#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QFileInfo>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QUrl>

#include "core/bundle_info.h"
#include "core/compat.h"
#include "core/l10n.h"
#include "daemonclient/helper_tunnel.h"
#include "design/fonts.h"
#include "design/look.h"
#include "design/palette.h"
#include "design/system_traits.h"
#include "design/theme.h"
#include "design/tokens.h"
#include "mac/app_delegate.h"
#include "mac/autostart.h"
#include "mac/desktop_shims.h"
#include "mac/first_frame.h"
#include "mac/freedesktop_notifier.h"
#include "mac/mail_launcher.h"
#include "mac/menu_language.h"
#include "mac/scenes.h"
#include "mac/single_instance.h"
#include "mac/status_item.h"
#include "mac/status_tray.h"
#include "model/system.h"
#include "ui/common/mail_app.h"
#include "ui/register.h"
#include "ui/settings/general_pane.h"

Q_IMPORT_QML_PLUGIN(Tolvo_UiPlugin)

#ifdef __linux__
#include <sys/prctl.h>
#endif

int main(int argc, char** argv) {
#ifdef __linux__
  // Not dumpable: the daemon accepts only a caller that cannot be inspected or traced, and
  // the tokens and keys this process holds stay out of core dumps.
  ::prctl(PR_SET_DUMPABLE, 0);
#endif
  QApplication app(argc, argv);
  // The configuration folder, and so the shared defaults, follow these names.
  QApplication::setOrganizationName(QStringLiteral("Tolvo"));
  QApplication::setApplicationName(QStringLiteral("TolvoVPN"));
  QApplication::setApplicationVersion(core::BundleInfo::main().shortVersion.value_or(QString()));

  // One run per user: a later launch asks the running one for its main window and ends.
  mac::SingleInstance instance(mac::SingleInstance::defaultPath());
  const auto role = instance.claim();
  if (role == mac::SingleInstance::Role::secondary) return 0;
  if (!role)
    qWarning("TolvoVPN runs without its single-instance socket: %s", qUtf8Printable(role.error()));

  // The palette is part of the application: without it no view can draw.
  if (auto palette = design::Palette::load(design::tokensPath()); !palette) {
    qCritical("TolvoVPN cannot start: %s", qUtf8Printable(palette.error()));
    return 1;
  }
  design::Fonts::substituteSystemFonts();
  ui::registerQmlTypes();
  core::UIApplication::shared().install(std::make_shared<mac::XdgURLOpener>());
  core::UIAccessibility::install(
      std::make_shared<mac::AlertAnnouncer>(&QAccessible::updateAccessibility));
  core::UIFeedback::install(std::make_shared<mac::SilentHaptics>());
  core::UIPasteboard::install(std::make_shared<mac::QtClipboard>());
  // Lives as long as the process: a launch may still be running at the end.
  static daemonclient::SystemProcessRunner mailRunner;
  ui::MailApp::install(std::make_shared<mac::XdgMailLauncher>(mac::XdgMailLauncher::Environment{
      .runner = &mailRunner,
      .dataDirs = [] { return mac::XdgMailLauncher::xdgDataDirs(); },
      .isFile = [](const QString& path) { return QFileInfo(path).isFile(); }}));

  // The menus and standard dialogs follow the application's language from the next launch.
  mac::MenuLanguage::sync();

  // The shell brings forward the main window, which the scenes make below.
  QPointer<mac::Scenes> scenes;
  mac::DesktopShell shell(
      [&scenes]() -> QWindow* { return scenes ? scenes->mainWindow() : nullptr; });
  mac::FreedesktopNotifier notifier([] { return QDBusConnection::sessionBus(); },
                                    QCoreApplication::applicationName());
  // The daemon's own notices reach the user through the delegate, which exists only once
  // the model (and so the tunnel) does.
  QPointer<mac::AppDelegate> notices;
  model::AppModel::Environment environment = model::systemEnvironment();
  environment.workspace = std::make_shared<mac::DesktopWorkspace>();
  // The model cannot read the design tokens itself: the hint's delay is handed down.
  environment.stillTrying =
      std::chrono::milliseconds(qRound64(design::Tokens::shared().stillTrying() * 1000));
  environment.askNotifications = [&notifier] { notifier.askPermission(); };
  environment.tunnel = [&notices] {
    auto tunnel = daemonclient::HelperTunnel::Environment::system();
    tunnel.notify = [&notices](const QString& body) {
      if (notices) notices->postStopped(body);
    };
    tunnel.postMove = [&notices](const shared::AutoNotice& notice) {
      if (notices) notices->postMove(notice);
    };
    return std::make_shared<daemonclient::HelperTunnel>(std::move(tunnel));
  };
  mac::AppDelegate delegate(std::make_unique<model::AppModel>(std::move(environment)), shell,
                            &notifier);
  notices = &delegate;
  // The general pane's launch-at-login switch, and what follows a language choice there.
  ui::GeneralPaneServices::install(
      {.login = std::make_shared<mac::XdgAutostart>(mac::XdgAutostart::defaultFolder(),
                                                    QCoreApplication::applicationFilePath()),
       .languageApplied = [actions = QPointer<mac::AppDelegate>(&delegate)] {
         mac::MenuLanguage::sync();
         if (actions) actions->registerActions();
       }});
  model::registerQml(delegate.model());
  QQmlEngine engine;
  // Where the application's QML modules are compiled in; Qt 6.4 does not look there by
  // itself.
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  // Before the launch: the scenes install the main window's opener, so that a reopen or a
  // notification answered at launch finds a window.
  mac::Scenes windows(engine, delegate);
  scenes = &windows;
  bool loaded = true;
  QObject::connect(&windows, &mac::Scenes::failed, [&loaded](const QString& error) {
    qCritical("TolvoVPN cannot show its windows: %s", qUtf8Printable(error));
    loaded = false;
  });
  QObject::connect(&instance, &mac::SingleInstance::revealRequested, &delegate,
                   &mac::AppDelegate::reopen);
  // The status item, drawn in the text colour: desktop trays do not recolour templates. Its
  // click opens the panel under it. A child of the application object, where a driving
  // tool finds the item whose click it gives.
  mac::QtStatusTray tray(&app);
  mac::StatusItem status(
      delegate, tray,
      {.tint =
           [] {
             return design::Palette::shared().color(QStringLiteral("text"), design::AppStyle::pulse,
                                                    design::SystemTraits::shared().traits());
           },
       .syncMenuLanguage = [] { mac::MenuLanguage::sync(); },
       .togglePanel = [&tray,
                       &windows] { windows.togglePanel(tray.iconGeometry(), QCursor::pos()); }});
  QObject::connect(&design::SystemTraits::shared(), &design::SystemTraits::appearanceChanged,
                   &status, &mac::StatusItem::refresh);
  // Decides first whether this launch stays hidden: the main window's appearance below
  // depends on it.
  delegate.launch(QCoreApplication::arguments());
  status.launched();
  // The main window opens at launch, unless the status item's check opened it already; a
  // launch as login item closes it again at once.
  if (windows.mainWindow() == nullptr) windows.openMain();
  if (!loaded) return 1;

  // For the start-up test: quit once the main window has drawn its first frame.
  if (!mac::quitAfterFirstFrameIfAsked(windows.mainWindow())) return 1;
  return QApplication::exec();
}
