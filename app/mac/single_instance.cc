#include "mac/single_instance.h"

#include <unistd.h>

#include <memory>

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>

namespace mac {

using namespace Qt::StringLiterals;

namespace {

constexpr int kConnectMs = 500;
constexpr int kWriteMs = 1000;
// A peer that says nothing in this time is dropped.
constexpr int kReadMs = 2000;

}  // namespace

const QByteArray SingleInstance::kReveal = QByteArrayLiteral("reveal\n");

QString SingleInstance::defaultPath() {
  QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (dir.isEmpty() || !QFileInfo(dir).isDir()) dir = QDir::tempPath();
  return QDir(dir).filePath(u"tolvovpn-%1"_s.arg(::getuid()));
}

SingleInstance::SingleInstance(QString path, QObject* parent)
    : QObject(parent), path_(std::move(path)) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

std::expected<SingleInstance::Role, QString> SingleInstance::claim() {
  const QFileInfo existing(path_);
  if (existing.exists()) {
    // In a shared folder someone else may have put a socket there: neither talk to it
    // nor take it away.
    if (existing.ownerId() != ::getuid())
      return std::unexpected(u"%1 belongs to another user"_s.arg(path_));
    QLocalSocket probe;
    probe.connectToServer(path_);
    if (probe.waitForConnected(kConnectMs)) {
      probe.write(kReveal);
      probe.waitForBytesWritten(kWriteMs);
      probe.disconnectFromServer();
      return Role::secondary;
    }
    // Nobody answers: the socket of a run that ended without removing it.
    QLocalServer::removeServer(path_);
  }
  if (!server_.listen(path_))
    return std::unexpected(u"cannot listen on %1: %2"_s.arg(path_, server_.errorString()));
  return Role::primary;
}

void SingleInstance::accept() {
  while (QLocalSocket* peer = server_.nextPendingConnection()) {
    connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    QTimer::singleShot(kReadMs, peer, [peer] { peer->abort(); });
    auto got = std::make_shared<QByteArray>();
    connect(peer, &QLocalSocket::readyRead, this, [this, peer, got] {
      // Read no more than the message; a peer that sends anything else is dropped.
      got->append(peer->read(kReveal.size() - got->size()));
      if (!kReveal.startsWith(*got) || peer->bytesAvailable() > 0) {
        peer->abort();
        return;
      }
      if (*got == kReveal) {
        peer->disconnectFromServer();
        Q_EMIT revealRequested();
      }
    });
  }
}

}  // namespace mac
