// One application per user: a later launch reaches the running one through its socket;
// a socket left by a crashed run is replaced; nothing but the one message reveals.
#include "mac/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/model/fakes.h"

namespace mac {
namespace {

using model::testing::spinFor;
using model::testing::spinUntil;
using Role = SingleInstance::Role;

class SingleInstanceTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  // path is built from dir in its initialiser, and members are initialised in declaration order,
  // so dir has to stay above it. The folder goes with the fixture, so each test begins without a
  // socket file.
  QString path = dir.filePath(QStringLiteral("tolvovpn-test"));
};

TEST_F(SingleInstanceTest, ALaterLaunchRevealsTheFirstOnce) {
  SingleInstance first(path);
  // The spy is attached before the claim, so no reveal can go uncounted.
  QSignalSpy reveals(&first, &SingleInstance::revealRequested);
  ASSERT_EQ(first.claim(), Role::primary);
  // Only this user may connect.
  EXPECT_EQ(QFileInfo(path).permissions() &
                (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
            QFile::Permissions());

  // Waiting for the count to equal the launch number keeps the reveals apart: pass 1 waits for 1,
  // pass 2 for 2.
  for (int launch = 1; launch <= 2; ++launch) {
    SingleInstance later(path);
    EXPECT_EQ(later.claim(), Role::secondary);
    EXPECT_TRUE(spinUntil([&] { return reveals.count() == launch; }));
  }
  // An extra reveal could still be on its way, so the loop runs on for a moment before the total
  // is checked.
  spinFor(std::chrono::milliseconds(50));
  EXPECT_EQ(reveals.count(), 2);
}

TEST_F(SingleInstanceTest, TheSocketOfACrashedRunIsTakenOver) {
  // A bound socket whose owner is gone: the file stays and nobody answers.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray native = path.toLocal8Bit();
  // The strict comparison leaves at least one byte of sun_path unwritten. address{} has zeroed it,
  // so the copied path stays terminated.
  ASSERT_LT(static_cast<size_t>(native.size()), sizeof(address.sun_path));
  std::copy(native.begin(), native.end(), address.sun_path);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ::close(fd);
  ASSERT_TRUE(QFileInfo::exists(path));

  SingleInstance next(path);
  QSignalSpy reveals(&next, &SingleInstance::revealRequested);
  EXPECT_EQ(next.claim(), Role::primary);
  // Being primary is not enough: the socket taken over has to work, so a later claim must find it
  // and cause one reveal.
  SingleInstance later(path);
  EXPECT_EQ(later.claim(), Role::secondary);
  EXPECT_TRUE(spinUntil([&] { return reveals.count() == 1; }));
}

TEST_F(SingleInstanceTest, NothingButTheMessageReveals) {
  SingleInstance first(path);
  QSignalSpy reveals(&first, &SingleInstance::revealRequested);
  ASSERT_EQ(first.claim(), Role::primary);
  const QByteArray messages[] = {"show\n", "reveal", "reveal\nreveal\n", "REVEAL\n", ""};
  for (const QByteArray& message : messages) {
    QLocalSocket peer;
    peer.connectToServer(path);
    ASSERT_TRUE(peer.waitForConnected(1000));
    peer.write(message);
    peer.flush();
    // The event loop runs while the peer is still connected, so the message can be read before the
    // disconnect.
    spinFor(std::chrono::milliseconds(60));
    peer.disconnectFromServer();
  }
  spinFor(std::chrono::milliseconds(60));
  EXPECT_EQ(reveals.count(), 0);
}

TEST_F(SingleInstanceTest, ASocketOfAnotherUserIsNeitherUsedNorRemoved) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the socket to another user";
  {
    SingleInstance other(path);
    ASSERT_EQ(other.claim(), Role::primary);
    ASSERT_EQ(::chown(path.toLocal8Bit().constData(), 65534, 65534), 0);
    SingleInstance mine(path);
    const auto claimed = mine.claim();
    // An empty optional means that neither role was taken.
    EXPECT_FALSE(claimed.has_value());
    EXPECT_TRUE(QFileInfo::exists(path));
  }
}

TEST(SingleInstance, TheDefaultSocketIsTheUsersOwn) {
  // The user id in the file name keeps two users' sockets apart even within one folder.
  const QString path = SingleInstance::defaultPath();
  EXPECT_TRUE(path.endsWith(QStringLiteral("/tolvovpn-%1").arg(::getuid()))) << path.toStdString();
}

}  // namespace
}  // namespace mac
