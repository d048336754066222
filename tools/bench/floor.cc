// The floor for the application's start and memory: what any menu-bar Qt Quick application of
// its kind loads before it can show anything (the widgets application with a tray icon, a
// Qt Quick Controls window with a menu bar, the bundled fonts, ICU's first number and date
// formatter, libcrypto), showing one text in a window of the main window's size. With
// TOLVO_QUIT_AFTER_FIRST_FRAME set it ends once that frame is drawn, as the application does.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFontDatabase>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QResource>
#include <QSystemTrayIcon>

#include <openssl/evp.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>

#include "mac/first_frame.h"

namespace {

using namespace Qt::StringLiterals;

// The fonts compiled in, registered where they lie as the application registers them.
void registerBundledFonts() {
  const auto files = QDir(u":/bundle"_s).entryInfoList({u"*.ttf"_s}, QDir::Files, QDir::Name);
  for (const QFileInfo& file : files) {
    const QResource resource(file.filePath());
    if (resource.compressionAlgorithm() == QResource::NoCompression) {
      QFontDatabase::addApplicationFontFromData(
          QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size()));
    } else {
      QFontDatabase::addApplicationFont(file.filePath());
    }
  }
}

// A number and a date through ICU, in the application's default locale.
QString formattedWithIcu() {
  const icu::Locale locale = icu::Locale::createFromName("en_GB");
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString number = icu::number::NumberFormatter::withLocale(locale)
                                        .grouping(UNUM_GROUPING_OFF)
                                        .precision(icu::number::Precision::maxFraction(1))
                                        .formatDouble(12.5, status)
                                        .toString(status);
  icu::SimpleDateFormat dates(icu::UnicodeString(u"d MMM"), locale, status);
  icu::UnicodeString date;
  dates.format(static_cast<UDate>(QDateTime::currentMSecsSinceEpoch()), date);
  if (U_FAILURE(status)) return {};
  const auto text = [](const icu::UnicodeString& s) {
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
  };
  return text(number) + u' ' + text(date);
}

// libcrypto loaded and used once, as the application's keys and pins use it.
QString digestHead() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  const char data[] = "floor";
  if (EVP_Digest(data, sizeof data - 1, digest, &size, EVP_sha256(), nullptr) != 1) return {};
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), 4).toHex());
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  registerBundledFonts();

  // The tray icon, where the desktop has a status area.
  std::unique_ptr<QMenu> menu;
  std::unique_ptr<QSystemTrayIcon> tray;
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    menu = std::make_unique<QMenu>();
    menu->addAction(u"Quit"_s, &app, &QCoreApplication::quit);
    tray = std::make_unique<QSystemTrayIcon>();
    tray->setContextMenu(menu.get());
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::black);
    tray->setIcon(QIcon(pixmap));
    tray->show();
  }

  QQmlApplicationEngine engine;
  engine.rootContext()->setContextProperty(u"shownText"_s,
                                           formattedWithIcu() + u' ' + digestHead());
  engine.loadData(QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Controls

Window {
    width: 940
    height: 680 + bar.height
    visible: true

    MenuBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        Menu {
            title: "File"
            MenuItem { text: "Quit"; onTriggered: Qt.quit() }
        }
    }

    Text {
        anchors.centerIn: parent
        font.family: "Geist"
        font.pixelSize: 15
        text: shownText
    }
}
)"));
  if (engine.rootObjects().isEmpty()) return 1;
  if (!mac::quitAfterFirstFrameIfAsked(engine)) return 1;
  return QApplication::exec();
}
