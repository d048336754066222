// A test-only control of the running application: line commands on a local socket that
// do what a user does through the views' public properties and invokable methods, and
// read back what the windows show.
#pragma once

#include <optional>

#include <QJsonValue>
#include <QList>
#include <QLocalServer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class QLocalSocket;
class QQuickWindow;

namespace drive {

// An object is named by its type: a QML singleton as "Module/Name" ("Tolvo.Model/AppModel"),
// anything in a window's tree by its class name with or without namespace ("SignInFlow")
// or the file name of a QML type ("MainScene"), preferring what is visible; "#name" after
// a type picks the item of that object name inside it ("PrivacyView#accept"), and alone
// one anywhere ("#accept"), the object name running to the end; ".prop" after any other
// name follows an object property ("MainScene.commands").
//
// One command a line, one answer a line: "ok[ <value>]" or "error <why>". Values are
// compact JSON, except that strings and enumerations come as their bare text.
//   ping
//   get <object> <prop[.prop...]>          a property; gadgets and enumerations unwrapped
//   set <object> <prop> <text...>          writes the rest of the line, converted
//   call <object> <method> [<text...>]     a method with no argument or one
//   rows <list>                            a list model's rows, by role name
//   rowcall <list> <role>=<text> <role> <object> <method>
//                                          calls the method with the role's value in the
//                                          first row whose first role reads <text>
//   wait <object> <prop> <text> <ms>       answers once the property reads <text>; an
//                                          error after <ms> (0: no limit)
//   press <item>                           a click at the item's centre as a mouse gives it
//                                          to the item's window: a move there, a press and
//                                          a release; refused for an item that is not
//                                          shown, is disabled or lies outside its window
//   tray                                   the primary click on the application's menu-bar
//                                          item, as the desktop reports it
//   shot <path> [<window>]                 the window (the main scene unless named) as PNG
class Control final : public QObject {
  Q_OBJECT

 public:
  explicit Control(QString socketPath, QObject* parent = nullptr);

  // The answer to one command line; `wait` answers through `reply` later.
  struct Answer {
    bool ok = false;
    QString text;
    bool pending = false;  // answered later
  };

 private:
  struct Waiter {
    QPointer<QLocalSocket> socket;
    QString target;
    QString path;
    QString expected;
    qint64 deadline = 0;  // 0: none
  };

  void listen();
  void accept();
  void readLines(QLocalSocket* socket);
  void reply(QLocalSocket* socket, const Answer& answer);
  Answer run(const QString& line, QLocalSocket* socket);
  void pollWaiters();
  Answer press(QObject* object, const QString& name);

  QString socketPath_;
  QLocalServer server_;
  QList<Waiter> waiters_;
  QTimer poll_;
  // The clock of the synthesised mouse: clicks far enough apart never make a double click.
  int mouseTime_ = 0;
};

// The object a name stands for, as described above; null when none is found.
QObject* find(const QString& name);
// The value at a dotted property path of `object`, as a command answers it.
std::optional<QJsonValue> read(QObject* object, const QString& path);
QString text(const QJsonValue& value);

}  // namespace drive
