// One running application per user: a later launch asks the running one to reveal its
// main window, then ends.
#pragma once

#include <expected>

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>

namespace mac {

// A local socket only this user can reach. The first launch listens on it; a later one
// sends the one fixed message and is told to end. A socket left behind by a crashed run
// answers no one and is replaced. Nothing a peer sends beyond the fixed message is used.
// UI thread.
class SingleInstance final : public QObject {
  Q_OBJECT

 public:
  enum class Role { primary, secondary };

  // The whole message a later launch sends.
  static const QByteArray kReveal;

  // The user's socket: "tolvovpn-<uid>" in XDG_RUNTIME_DIR, else in the temporary folder.
  static QString defaultPath();

  explicit SingleInstance(QString path, QObject* parent = nullptr);

  // Listens, or hands over to a live instance (secondary). An error when the socket
  // belongs to another user or cannot be made.
  std::expected<Role, QString> claim();

 Q_SIGNALS:
  // A later launch asked for the main window.
  void revealRequested();

 private:
  void accept();

  QString path_;
  QLocalServer server_;
};

}  // namespace mac
