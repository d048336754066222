// The test-only control over a small QML scene of its own: objects found by type (the shown
// one first), singletons and property paths; values unwrapped from gadgets and
// enumerations; and the line commands as a client on the socket sees them.
#include "tools/drive/control.h"

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QLocalSocket>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/harness/qt_printers.h"

namespace probe {

// A value type with no object identity: `face.tone` can only be read by stepping through the
// gadget's own meta-object, and a read of the whole `face` gives JSON with both properties.
class Face {
  Q_GADGET
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(Tone tone MEMBER tone)

 public:
  // Q_ENUM puts the enumerator names into the meta-object, so a read gives `loud` and not its
  // number.
  enum class Tone { plain, loud };
  Q_ENUM(Tone)

  QString name;
  Tone tone = Tone::plain;
};

// The object most commands aim at. `text` is its one writable property: a MEMBER property marked
// CONSTANT gets no setter, which is why `set Panel mode idle` is refused while `set Panel text`
// works.
class Panel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString text MEMBER text NOTIFY changed)
  Q_PROPERTY(probe::Face face MEMBER face CONSTANT)
  Q_PROPERTY(Mode mode MEMBER mode CONSTANT)
  Q_PROPERTY(QString taken MEMBER taken CONSTANT)

 public:
  enum class Mode { idle, busy };
  Q_ENUM(Mode)

  using QObject::QObject;
  Q_INVOKABLE int twice(int value) const { return 2 * value; }
  // Keeps the argument so that a later `get Panel taken` shows what a call passed; CONSTANT stops
  // writes through the property, not this direct one.
  Q_INVOKABLE void take(const QString& value) { taken = value; }

  QString text;
  // Neither this tone nor the mode below is its enumeration's first value, so a read that fell
  // back to zero would show up as `plain` or `idle`.
  Face face{QStringLiteral("ring"), Face::Tone::loud};
  Mode mode = Mode::busy;
  QString taken;

 Q_SIGNALS:
  void changed();
};

// The application's menu-bar item as the control meets it: a child of the application
// object with the primary-click signal.
class StatusTray : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 Q_SIGNALS:
  void triggered();
};

}  // namespace probe

namespace {

using drive::Control;

QString q(const char* text) { return QString::fromUtf8(text); }

// Positions and order carry the tests. The hidden panel comes before the shown one, so taking the
// first match would give the wrong object; it is hidden through its parent. The covered button's
// centre (65, 20) lies inside the later, hence higher, cover, which spans 45 to 85 by 5 to 35. The
// window's centre (60, 45) is left bare for the colour check.
constexpr char kScene[] = R"(
import QtQuick
import Probe

Window {
    width: 120
    height: 90
    visible: true
    color: "#3366cc"
    property QtObject hidden: hiddenPanel
    property QtObject list: rows

    Item {
        visible: false
        Panel { id: hiddenPanel; objectName: "hidden" }
    }
    Item {
        Panel { objectName: "shown" }
    }
    // Buttons a click reaches only through the window: the lower one lies under a cover.
    MouseArea {
        objectName: "button"
        x: 10; y: 10; width: 30; height: 20
        property int clicks: 0
        onClicked: clicks++
    }
    MouseArea {
        objectName: "covered"
        x: 50; y: 10; width: 30; height: 20
        property int clicks: 0
        onClicked: clicks++
    }
    MouseArea {
        objectName: "cover"
        x: 45; y: 5; width: 40; height: 30
        property int clicks: 0
        onClicked: clicks++
    }
    Item {
        enabled: false
        MouseArea { objectName: "disabled"; x: 10; y: 50; width: 20; height: 20 }
    }
    MouseArea { objectName: "outside"; x: 130; y: 10; width: 20; height: 20 }
    Item {
        visible: false
        MouseArea { objectName: "unseen"; width: 20; height: 20 }
    }
    ListModel {
        id: rows
        ListElement { key: "a"; value: "A" }
        ListElement { key: "b"; value: "B" }
    }
}
)";

// Gives each test a fresh folder, engine and shown scene, while the type registrations and the
// `Store` object last for the process. Tests that need the socket make their own Control on
// `drive.sock` in that folder, the path `ask` connects to.
class DriveControl : public ::testing::Test {
 protected:
  // Registrations are process-wide, so they are made once, and before any scene is loaded, since
  // its `import Probe` depends on them.
  static void SetUpTestSuite() {
    qmlRegisterType<probe::Panel>("Probe", 1, 0, "Panel");
    qmlRegisterSingletonInstance("Probe", 1, 0, "Store", store());
  }
  static QObject* store() {
    // One static object for all callers, so a test can compare the found singleton with it by
    // address.
    static QObject object;
    object.setObjectName(QStringLiteral("store"));
    return &object;
  }

  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    // QML names a file's root type after the file, so this name is what makes `ProbeScene`
    // findable.
    const QString path = folder.filePath(q("ProbeScene.qml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kScene);
    // Closing flushes the text to disk before the component reads it.
    file.close();
    QQmlComponent component(&engine, QUrl::fromLocalFile(path));
    // `create` hands its object to the caller, hence the owning pointer. A scene that fails to
    // load leaves it null, and the next check prints the QML errors.
    window.reset(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  // Sends `line` over a connection of its own and gives the answer's line.
  QString ask(const QString& line, int ms = 3000) {
    QLocalSocket socket;
    // The control listens once the event loop turns.
    const bool connected = QTest::qWaitFor(
        [&] {
          // An attempt made before the control listens fails and falls back to unconnected, so it
          // is repeated; one still under way is left alone.
          if (socket.state() == QLocalSocket::UnconnectedState)
            socket.connectToServer(folder.filePath(q("drive.sock")));
          return socket.state() == QLocalSocket::ConnectedState;
        },
        ms);
    // Failures come back as bracketed text, so the caller's comparison fails and prints the
    // reason.
    if (!connected) return q("(not connected)");
    socket.write(line.toUtf8() + '\n');
    // The wait runs the event loop, which the control, living in this same process, needs in order
    // to answer.
    if (!QTest::qWaitFor([&] { return socket.canReadLine(); }, ms)) return q("(no answer)");
    return QString::fromUtf8(socket.readLine()).trimmed();
  }

  // Members are destroyed in reverse order: the window goes before the engine that made it, and
  // the folder last.
  QTemporaryDir folder;
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
};

TEST_F(DriveControl, FindsObjectsByTypeSingletonAndPathPreferringTheShownOne) {
  QObject* shown = drive::find(q("Panel"));
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->objectName(), q("shown"));
  EXPECT_EQ(drive::find(q("probe::Panel")), shown);
  // The QML file's own type, and an object property from there.
  EXPECT_EQ(drive::find(q("ProbeScene")), window.get());
  // A path reaches the hidden panel, which a search by type passes over in favour of the shown
  // one.
  QObject* hidden = drive::find(q("ProbeScene.hidden"));
  ASSERT_TRUE(hidden);
  EXPECT_EQ(hidden->objectName(), q("hidden"));
  EXPECT_EQ(drive::find(q("Probe/Store")), store());
  EXPECT_EQ(drive::find(q("Probe/Nothing")), nullptr);
  // Type names must match whole; a prefix finds nothing.
  EXPECT_EQ(drive::find(q("Pane")), nullptr);
  EXPECT_EQ(drive::find(q("ProbeScene.nothing")), nullptr);
  // By object name, anywhere or inside a type; the name runs to the end.
  EXPECT_EQ(drive::find(q("#shown")), shown);
  EXPECT_EQ(drive::find(q("ProbeScene#hidden")), hidden);
  // The name is looked for inside the object the type resolves to, here the shown panel, not
  // across all panels.
  EXPECT_EQ(drive::find(q("Panel#hidden")), nullptr);
  EXPECT_EQ(drive::find(q("#nobody")), nullptr);
  EXPECT_EQ(drive::find(q("Nothing#shown")), nullptr);
  EXPECT_EQ(drive::find(q("#shown.text")), nullptr);
}

TEST_F(DriveControl, ReadsGadgetsEnumerationsAndPaths) {
  QObject* panel = drive::find(q("Panel"));
  ASSERT_TRUE(panel);
  // An empty `text` marks a path that must not resolve, such as a step beyond an enumeration
  // value.
  const struct {
    const char* path;
    std::optional<QString> text;
  } cases[] = {
      {"mode", q("busy")},
      {"face", q(R"({"name":"ring","tone":"loud"})")},
      {"face.tone", q("loud")},
      {"face.name", q("ring")},
      {"objectName", q("shown")},
      {"missing", std::nullopt},
      {"face.missing", std::nullopt},
      {"mode.deeper", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto value = drive::read(panel, q(c.path));
    // Must stop the test on a mismatch, because the lines below dereference both optionals.
    ASSERT_EQ(value.has_value(), c.text.has_value()) << c.path;
    if (value) {
      EXPECT_EQ(drive::text(*value), *c.text) << c.path;
    }
  }
  // What the window shows through an object property: its size, as numbers.
  const auto width = drive::read(window.get(), q("width"));
  ASSERT_TRUE(width);
  EXPECT_EQ(drive::text(*width), q("120"));
}

TEST_F(DriveControl, AnswersEachCommandOnItsLine) {
  Control control(folder.filePath(q("drive.sock")));
  const struct {
    const char* line;
    const char* answer;
  } cases[] = {
      {"ping", "ok"},
      {"set Panel text hello there", "ok"},
      {"get Panel text", "ok hello there"},
      {"get Panel face.tone", "ok loud"},
      {"set Panel mode idle", "error no writable property mode"},
      {"call Panel twice 21", "ok 42"},
      {"call Panel twice x", "error the argument is no int"},
      {"call Panel nothing", "error no method nothing with that many arguments"},
      {"get Nobody text", "error no object Nobody"},
      {"get Panel nothing", "error no property nothing"},
      {"rowcall ProbeScene.list key=b value Panel take", "ok"},
      {"get Panel taken", "ok B"},
      {"rowcall ProbeScene.list key=c value Panel take", "error no row with key=c"},
      {"rows ProbeScene.list", R"(ok [{"key":"a","value":"A"},{"key":"b","value":"B"}])"},
      {"wait Panel text hello", "error wait <object> <prop> <text> <ms>"},
      {"wait Panel text later 50", "error timed out; text reads hello there"},
      {"frobnicate", "error unknown command frobnicate"},
  };
  // The cases run in order on one panel: `hello there` set by the second is still what the
  // timed-out wait reports, and `B` is read after the row call stored it.
  for (const auto& c : cases) EXPECT_EQ(ask(q(c.line)), q(c.answer)) << c.line;
}

// The control does whatever its client asks: only the user the application runs as may
// reach it, whatever the umask.
TEST_F(DriveControl, OnlyItsOwnUserMayConnect) {
  // With no umask to strip bits, the 0700 found below must come from the control itself. It stays
  // cleared until the ping is answered, because the socket is only created once the event loop
  // runs.
  const mode_t before = ::umask(0);
  Control control(folder.filePath(q("drive.sock")));
  ASSERT_EQ(ask(q("ping")), q("ok"));
  ::umask(before);
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(folder.filePath(q("drive.sock"))).constData(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  // The mask drops the file-type bits, leaving the permissions.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(info.st_uid, ::getuid());
}

TEST_F(DriveControl, APressClicksThroughTheWindowAtTheItemsCentre) {
  Control control(folder.filePath(q("drive.sock")));
  const struct {
    const char* line;
    const char* answer;
  } cases[] = {
      {"press #button", "ok"},
      {"get #button clicks", "ok 1"},
      // Apart in time: two presses are two clicks, not a double click.
      {"press #button", "ok"},
      {"get #button clicks", "ok 2"},
      // What covers a control takes its click, as with a mouse.
      {"press #covered", "ok"},
      {"get #covered clicks", "ok 0"},
      {"get #cover clicks", "ok 1"},
      {"press #disabled", "error #disabled is disabled"},
      {"press #outside", "error #outside lies outside its window"},
      {"press #unseen", "error #unseen is not shown"},
      {"press Panel", "error Panel is no item"},
      {"press #nobody", "error no object #nobody"},
  };
  // Click counts carry over from case to case. A covered press still answers `ok`: the click was
  // delivered, only to the cover, so the counts tell where it landed.
  for (const auto& c : cases) EXPECT_EQ(ask(q(c.line)), q(c.answer)) << c.line;
}

TEST_F(DriveControl, TheTrayCommandClicksTheApplicationsMenuBarItem) {
  Control control(folder.filePath(q("drive.sock")));
  // Asked before the item below exists, to get the error answer first.
  EXPECT_EQ(ask(q("tray")), q("error no menu-bar item"));
  probe::StatusTray tray(QCoreApplication::instance());
  int clicks = 0;
  QObject::connect(&tray, &probe::StatusTray::triggered, [&clicks] { ++clicks; });
  EXPECT_EQ(ask(q("tray")), q("ok"));
  EXPECT_EQ(clicks, 1);
}

TEST_F(DriveControl, AWaitAnswersOnceTheValueComesAndAShotWritesTheWindow) {
  Control control(folder.filePath(q("drive.sock")));
  QObject* panel = drive::find(q("Panel"));
  ASSERT_TRUE(panel);
  // Fires while `ask` below is running the event loop, so the wait is already pending or about to
  // start when the text changes.
  QTimer::singleShot(150, panel, [panel] { panel->setProperty("text", q("later")); });
  // A limit of 0 does not time out at once: the answer comes after the change at about 150 ms,
  // within the 3 s `ask` allows.
  EXPECT_EQ(ask(q("wait Panel text later 0")), q("ok"));

  const QString png = folder.filePath(q("shot.png"));
  EXPECT_EQ(ask(q("shot %1 ProbeScene").arg(png)), q("ok"));
  const QImage image(png);
  ASSERT_FALSE(image.isNull());
  // The image is in device pixels: at a ratio of 2 it is 240 by 180, which divides back to 120 by
  // 90.
  EXPECT_EQ(image.size() / window->devicePixelRatio(), QSize(120, 90));
  EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(0x33, 0x66, 0xcc));
  // The folder `none` does not exist, so the write must fail and the answer names the path.
  EXPECT_EQ(ask(q("shot %1/none/x.png ProbeScene").arg(folder.path())),
            q("error cannot write %1/none/x.png").arg(folder.path()));
}

}  // namespace

#include "control_test.moc"
