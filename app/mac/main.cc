// Entry point of TolvoVPN: the application object, the delegate with the one model, the QML
// engine and the main window.
#include <QAccessible>
#include <QApplication>
#include <QDBusConnection>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QUrl>

#include "core/bundle_info.h"
#include "core/compat.h"
#include "core/l10n.h"
#include "daemonclient/helper_tunnel.h"
#include "design/fonts.h"
#include "design/palette.h"
#include "design/theme.h"
#include "design/tokens.h"
#include "illustration/hero_canvas.h"
#include "mac/app_delegate.h"
#include "mac/desktop_shims.h"
#include "mac/first_frame.h"
#include "mac/freedesktop_notifier.h"
#include "mac/menu_language.h"
#include "model/system.h"
#include "ui/helper_cards.h"
#include "ui/l10n_binding.h"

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

  // The palette is part of the application: without it no view can draw.
  if (auto palette = design::Palette::load(design::tokensPath()); !palette) {
    qCritical("TolvoVPN cannot start: %s", qUtf8Printable(palette.error()));
    return 1;
  }
  design::Fonts::substituteSystemFonts();
  ui::exposeL10n(core::L10n::shared());
  design::registerQmlTypes();
  ui::registerHelperCards();
  illustration::registerQmlTypes();
  core::UIApplication::shared().install(std::make_shared<mac::XdgURLOpener>());
  core::UIAccessibility::install(
      std::make_shared<mac::AlertAnnouncer>(&QAccessible::updateAccessibility));

  // The menus and standard dialogs follow the application's language from the next launch.
  mac::MenuLanguage::sync();

  QPointer<QWindow> mainWindow;
  mac::DesktopShell shell([&mainWindow] { return mainWindow.data(); });
  mac::FreedesktopNotifier notifier(QDBusConnection::sessionBus(),
                                    QCoreApplication::applicationName());
  // The daemon's own notices reach the user through the delegate, which exists only once
  // the model (and so the tunnel) does.
  QPointer<mac::AppDelegate> notices;
  model::AppModel::Environment environment = model::systemEnvironment();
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
  model::registerQml(delegate.model());
  // Until the windows install their own opener: the one main window, shown and raised.
  delegate.openMainWindow = [&mainWindow] {
    if (!mainWindow) return;
    mainWindow->show();
    mainWindow->raise();
  };
  // Decides first whether this launch stays hidden: the main window's appearance below
  // depends on it.
  delegate.launch(QCoreApplication::arguments());

  QQmlApplicationEngine engine;
  // Where the application's QML modules are compiled in; Qt 6.4 does not look there by
  // itself.
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tolvo/Ui/MainWindow.qml")));
  if (engine.rootObjects().isEmpty()) return 1;
  mainWindow = qobject_cast<QWindow*>(engine.rootObjects().constFirst());
  if (mainWindow) delegate.mainWindowAppeared(mainWindow);

  // For the start-up test: quit once the main window has drawn its first frame.
  if (!mac::quitAfterFirstFrameIfAsked(engine)) return 1;
  return QApplication::exec();
}
