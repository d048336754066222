// The desktop notifier against a notification service of the test's own, on a private
// session bus run by dbus-daemon.
#include "mac/freedesktop_notifier.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "app/harness/qt_printers.h"
#include "app/mac/fakes.h"
#include "app/model/fakes.h"
#include "core/keys.h"
#include "mac/app_delegate.h"
#include "mac/local_notices.h"

namespace mac {
namespace {

using model::testing::spinFor;
using model::testing::spinUntil;

const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// A bus of the test's own: nothing else on the machine sees or answers it.
class PrivateBus {
 public:
  PrivateBus() {
    QFile config(folder_.filePath(u"bus.conf"_qs));
    EXPECT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(
        QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                       "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
                       "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                       "<auth>EXTERNAL</auth><policy context=\"default\">"
                       "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                       "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
            .arg(folder_.path())
            .toUtf8());
    config.close();
    daemon_.start(u"dbus-daemon"_qs, {u"--config-file="_qs + config.fileName(), u"--nofork"_qs,
                                      u"--print-address=1"_qs});
    EXPECT_TRUE(daemon_.waitForStarted(5000)) << daemon_.errorString().toStdString();
    EXPECT_TRUE(spinUntil([&] { return daemon_.canReadLine(); }));
    address = QString::fromUtf8(daemon_.readLine()).trimmed();
  }
  ~PrivateBus() {
    for (const QString& name : names_) QDBusConnection::disconnectFromBus(name);
    daemon_.terminate();
    daemon_.waitForFinished(5000);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // A connection of its own to the bus, as another process would have.
  QDBusConnection connect(const QString& name) {
    names_.append(name);
    return QDBusConnection::connectToBus(address, name);
  }

  QString address;

 private:
  QTemporaryDir folder_;
  QProcess daemon_;
  QStringList names_;
};

// The notification service: records each Notify call and gives ids from 1 up, and each
// CloseNotification; `replaces` off, it gives a new id even when asked to replace.
class NotificationService : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  struct Call {
    QString appName;
    uint replacesId;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int timeout;
  };
  QList<Call> calls;
  QList<uint> closed;
  bool replaces = true;

 public Q_SLOTS:
  uint Notify(const QString& appName, uint replacesId, const QString& /*icon*/,
              const QString& summary, const QString& body, const QStringList& actions,
              const QVariantMap& hints, int timeout) {
    calls.append({appName, replacesId, summary, body, actions, hints, timeout});
    return replacesId != 0 && replaces ? replacesId : ++lastId_;
  }
  void CloseNotification(uint id) { closed.append(id); }

 private:
  uint lastId_ = 0;
};

void invoke(QDBusConnection& from, uint id, const QString& action) {
  QDBusMessage signal =
      QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("ActionInvoked"));
  signal << id << action;
  from.send(signal);
}

class FreedesktopNotifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.isConnected()) << bus.address.toStdString();
    ASSERT_TRUE(server.registerObject(kPath, &service, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(server.registerService(kInterface));
    notifier.setCategories({{u"serverType.reconnect"_qs, {{u"reconnect"_qs, u"Reconnect"_qs}}}});
    QObject::connect(&notifier, &Notifier::answered,
                     [this](const QString& identifier, const QString& action) {
                       answers.append(identifier + u'/' + action);
                     });
  }

  // Posts and waits for the service's answer.
  void post(const NotificationRequest& request) {
    const auto before = service.calls.size();
    notifier.post(request);
    ASSERT_TRUE(spinUntil([&] { return service.calls.size() == before + 1; }));
    spinFor(std::chrono::milliseconds(20));
  }

  PrivateBus bus;
  QDBusConnection server = bus.connect(u"service"_qs);
  QDBusConnection stranger = bus.connect(u"stranger"_qs);
  NotificationService service;
  int opened = 0;  // how often the notifier opened its bus
  FreedesktopNotifier notifier{[this] {
                                 ++opened;
                                 return bus.connect(u"application"_qs);
                               },
                               u"TolvoVPN"_qs};
  QStringList answers;
};

TEST_F(FreedesktopNotifierTest, OpensTheBusOnceAtTheFirstPost) {
  // Categories alone, set in SetUp, need no bus.
  EXPECT_EQ(opened, 0);
  post({u"stopped"_qs, u"T"_qs, u"B"_qs, true, u"serverType.reconnect"_qs});
  EXPECT_EQ(opened, 1);
  post({u"serverType"_qs, u"T"_qs, u"B"_qs, false, std::nullopt});
  EXPECT_EQ(opened, 1);
  // Answers reach a notifier that subscribed only when it opened the bus.
  invoke(server, 1, u"reconnect"_qs);
  ASSERT_TRUE(spinUntil([&] { return !answers.isEmpty(); }));
  EXPECT_EQ(answers, QStringList{u"stopped/reconnect"_qs});
}

TEST_F(FreedesktopNotifierTest, EachIdentifierReplacesItsOwnNotification) {
  post({u"stopped"_qs, u"Title"_qs, u"Body"_qs, true, u"serverType.reconnect"_qs});
  ASSERT_EQ(service.calls.size(), 1);
  const auto& first = service.calls[0];
  EXPECT_EQ(first.appName, u"TolvoVPN"_qs);
  EXPECT_EQ(first.replacesId, 0U);
  EXPECT_EQ(first.summary, u"Title"_qs);
  EXPECT_EQ(first.body, u"Body"_qs);
  EXPECT_EQ(first.actions,
            (QStringList{u"default"_qs, QString(), u"reconnect"_qs, u"Reconnect"_qs}));
  EXPECT_EQ(first.hints.value(u"sound-name"_qs).toString(), u"message-new-instant"_qs);
  EXPECT_FALSE(first.hints.contains(u"suppress-sound"_qs));
  EXPECT_EQ(first.timeout, -1);

  // Another identifier gets a notification of its own, without sound.
  post({u"serverType"_qs, u"Moved"_qs, u"Faster"_qs, false, std::nullopt});
  EXPECT_EQ(service.calls[1].replacesId, 0U);
  EXPECT_EQ(service.calls[1].actions, (QStringList{u"default"_qs, QString()}));
  EXPECT_TRUE(service.calls[1].hints.value(u"suppress-sound"_qs).toBool());
  EXPECT_FALSE(service.calls[1].hints.contains(u"sound-name"_qs));

  post({u"stopped"_qs, u"Title"_qs, u"Again"_qs, true, std::nullopt});
  EXPECT_EQ(service.calls[2].replacesId, 1U);
  post({u"serverType"_qs, u"Moved"_qs, u"Again"_qs, false, std::nullopt});
  EXPECT_EQ(service.calls[3].replacesId, 2U);
}

TEST_F(FreedesktopNotifierTest, TwoPostsBeforeTheFirstAnswerStillReplace) {
  notifier.post({u"stopped"_qs, u"T"_qs, u"one"_qs, true, std::nullopt});
  notifier.post({u"stopped"_qs, u"T"_qs, u"two"_qs, true, std::nullopt});
  notifier.post({u"stopped"_qs, u"T"_qs, u"three"_qs, true, std::nullopt});
  ASSERT_TRUE(spinUntil([&] { return service.calls.size() == 2; }));
  spinFor(std::chrono::milliseconds(50));
  ASSERT_EQ(service.calls.size(), 2);
  // The last one waiting replaces the first; the one in between is never shown.
  EXPECT_EQ(service.calls[1].body, u"three"_qs);
  EXPECT_EQ(service.calls[1].replacesId, 1U);
}

TEST_F(FreedesktopNotifierTest, AWithdrawalClosesTheIdentifiersNotificationOnly) {
  // Nothing posted yet: nothing to close.
  notifier.withdraw(u"stopped"_qs);
  post({u"stopped"_qs, u"T"_qs, u"B"_qs, true, std::nullopt});
  post({u"serverType"_qs, u"T"_qs, u"B"_qs, false, std::nullopt});
  notifier.withdraw(u"stopped"_qs);
  ASSERT_TRUE(spinUntil([&] { return !service.closed.isEmpty(); }));
  spinFor(std::chrono::milliseconds(20));
  EXPECT_EQ(service.closed, QList<uint>{1});
  // Closed once; the next one of that identifier is a new notification.
  notifier.withdraw(u"stopped"_qs);
  post({u"stopped"_qs, u"T"_qs, u"Again"_qs, true, std::nullopt});
  EXPECT_EQ(service.calls.back().replacesId, 0U);
  EXPECT_EQ(service.closed, QList<uint>{1});
}

TEST_F(FreedesktopNotifierTest, AWithdrawalBeforeTheAnswerClosesWhatTheAnswerNames) {
  notifier.post({u"stopped"_qs, u"T"_qs, u"one"_qs, true, std::nullopt});
  notifier.post({u"stopped"_qs, u"T"_qs, u"two"_qs, true, std::nullopt});
  notifier.withdraw(u"stopped"_qs);
  ASSERT_TRUE(spinUntil([&] { return !service.closed.isEmpty(); }));
  spinFor(std::chrono::milliseconds(50));
  // The waiting one is never shown, and the one in flight goes once it has its id.
  EXPECT_EQ(service.calls.size(), 1);
  EXPECT_EQ(service.closed, QList<uint>{1});
}

TEST_F(FreedesktopNotifierTest, AServiceThatDoesNotReplaceHasTheOlderOneClosed) {
  service.replaces = false;
  post({u"stopped"_qs, u"T"_qs, u"one"_qs, true, std::nullopt});
  post({u"stopped"_qs, u"T"_qs, u"two"_qs, true, std::nullopt});
  EXPECT_EQ(service.calls.back().replacesId, 1U);
  ASSERT_TRUE(spinUntil([&] { return !service.closed.isEmpty(); }));
  EXPECT_EQ(service.closed, QList<uint>{1});
  // The one standing now is the one a later withdrawal closes.
  notifier.withdraw(u"stopped"_qs);
  ASSERT_TRUE(spinUntil([&] { return service.closed.size() == 2; }));
  EXPECT_EQ(service.closed, (QList<uint>{1, 2}));
}

TEST_F(FreedesktopNotifierTest, OnlyTheServiceAnswersForOurNotifications) {
  post({u"stopped"_qs, u"T"_qs, u"B"_qs, true, u"serverType.reconnect"_qs});
  // Someone else on the bus, or an id that is not ours: ignored.
  invoke(stranger, 1, u"reconnect"_qs);
  invoke(server, 7, u"reconnect"_qs);
  spinFor(std::chrono::milliseconds(100));
  EXPECT_TRUE(answers.isEmpty());
  invoke(server, 1, u"reconnect"_qs);
  ASSERT_TRUE(spinUntil([&] { return !answers.isEmpty(); }));
  EXPECT_EQ(answers, QStringList{u"stopped/reconnect"_qs});
}

TEST(FreedesktopNotifierWithoutService, PostsAreLostQuietly) {
  PrivateBus bus;
  FreedesktopNotifier notifier{[&bus] { return bus.connect(u"alone"_qs); }, u"TolvoVPN"_qs};
  bool answered = false;
  QObject::connect(&notifier, &Notifier::answered, [&] { answered = true; });
  notifier.post({u"stopped"_qs, u"T"_qs, u"B"_qs, true, std::nullopt});
  notifier.post({u"stopped"_qs, u"T"_qs, u"B"_qs, true, std::nullopt});
  spinFor(std::chrono::milliseconds(200));
  EXPECT_FALSE(answered);
}

// The whole road: a stop told through the bus, and "reconnect" answered while
// disconnected at home reveals the main window and connects.
TEST_F(FreedesktopNotifierTest, AReconnectAnswerRevealsTheMainWindowAndConnects) {
  model::testing::ModelBench bench;
  testing::FakeShell shell;
  AppDelegate delegate(testing::homeModel(bench, true), shell, &notifier);
  delegate.openMainWindow = [&] { shell.log.append(u"open"_qs); };
  delegate.launch({u"TolvoVPN"_qs});
  ASSERT_TRUE(spinUntil([&] { return delegate.started(); }));
  // The stop offers the reconnect action registered at start-up.
  delegate.model().setConn(model::Conn::connected());
  bench.defaults->set(core::keys::tunnelStopReason, u"SERVER_UNREACHABLE"_qs);
  delegate.model().setConn(model::Conn::disconnected());
  ASSERT_TRUE(spinUntil([&] { return service.calls.size() == 1; }));
  EXPECT_TRUE(service.calls[0].actions.contains(u"reconnect"_qs));
  spinFor(std::chrono::milliseconds(20));

  invoke(server, 1, u"reconnect"_qs);
  ASSERT_TRUE(spinUntil([&] { return bench.callNames().contains(u"connectTo"_qs); }));
  EXPECT_EQ(shell.log, (QStringList{u"regular"_qs, u"activate"_qs, u"open"_qs}));
  spinFor(std::chrono::milliseconds(50));
  QGuiApplication::setQuitOnLastWindowClosed(true);
}

}  // namespace
}  // namespace mac

#include "freedesktop_notifier_test.moc"
