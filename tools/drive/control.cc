/*
 * Lets another program drive the running application over a local socket: text commands arrive one
 * to a line and become property reads and writes, method calls and mouse clicks on live Qt
 * objects. A line passes from readLines to run, which looks up its target by name and hands the
 * work to read, invoke or press; values return through toJson and text, and reply writes them.
 * Targets are looked up again for each command, so no pointer to one outlives it. A wait may be
 * answered later: it joins waiters_, which pollWaiters checks on a timer until it is met, late or
 * its client is gone.
 */
#include "tools/drive/control.h"

#include <algorithm>
#include <cstring>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>

// How the platform hands a mouse's events to a window; exported by Qt GUI for its own
// test library, whose event path (hover, press, release, double-click timing) it is.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button,
                                      QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);

namespace drive {

using namespace Qt::StringLiterals;

namespace {

// How many levels of a nested value are answered. An outermost list is converted at depth 4 and
// its items at 3; whatever would be converted at 0 becomes null, which also bounds the recursion.
constexpr int kDepth = 4;

// A value that matches no key, as a combination of flags may not, goes out as its number.
QJsonValue enumJson(const QMetaEnum& meta, qint64 value) {
  if (const char* key = meta.valueToKey(int(value))) return QString::fromLatin1(key);
  return QJsonValue(value);
}

// The enumeration a variant of enum type belongs to; invalid when it is not registered
// with its enclosing class.
QMetaEnum enumOf(QMetaType type) {
  const QMetaObject* meta = type.metaObject();
  if (meta == nullptr) return {};
  QByteArray name = type.name();
  // Enumerators are listed under their bare names, so "ui::Row::Kind" is looked up as "Kind".
  // Without a colon lastIndexOf gives -1, and the whole name is kept.
  name = name.mid(name.lastIndexOf(':') + 1);
  const int index = meta->indexOfEnumerator(name.constData());
  return index < 0 ? QMetaEnum() : meta->enumerator(index);
}

// Reads an enum's number from the variant's own storage. The copy must be as wide as the enum's
// underlying type, since reading four bytes of a one-byte enum would run past its value; other
// sizes are left to QVariant's conversion.
qint64 enumValue(const QVariant& value) {
  switch (value.metaType().sizeOf()) {
    case 1: {
      qint8 v = 0;
      std::memcpy(&v, value.constData(), 1);
      return v;
    }
    case 2: {
      qint16 v = 0;
      std::memcpy(&v, value.constData(), 2);
      return v;
    }
    case 4: {
      qint32 v = 0;
      std::memcpy(&v, value.constData(), 4);
      return v;
    }
    default:
      return value.toLongLong();
  }
}

// Declared ahead because gadgetJson and toJson call each other.
QJsonValue toJson(const QVariant& value, int depth);

// Turns a value type with properties into an object keyed by property name. Enum properties skip
// the depth limit, as they cannot nest; the others are converted one level deeper.
QJsonValue gadgetJson(const QMetaObject* meta, const void* gadget, int depth) {
  QJsonObject object;
  for (int i = 0; i < meta->propertyCount(); ++i) {
    const QMetaProperty property = meta->property(i);
    const QVariant v = property.readOnGadget(gadget);
    object.insert(QString::fromLatin1(property.name()),
                  property.isEnumType() ? enumJson(property.enumerator(), enumValue(v))
                                        : toJson(v, depth - 1));
  }
  return object;
}

// Converts by kind, the special ones first: enums by key, gadgets by property, containers item by
// item, and the rest by Qt's own conversion. An invalid variant and a value below the depth limit
// both become null.
QJsonValue toJson(const QVariant& value, int depth) {
  if (!value.isValid() || depth <= 0) return QJsonValue::Null;
  const QMetaType type = value.metaType();
  if (type.flags() & QMetaType::IsEnumeration) {
    const QMetaEnum meta = enumOf(type);
    return meta.isValid() ? enumJson(meta, enumValue(value)) : QJsonValue(enumValue(value));
  }
  if (type.flags() & QMetaType::IsGadget) {
    return gadgetJson(type.metaObject(), value.constData(), depth);
  }
  // A QObject is answered by its class name alone, so a reply never walks from object to object
  // through their properties. Its own properties are reached by naming it in a path.
  if (type.flags() & QMetaType::PointerToQObject) {
    const QObject* object = value.value<QObject*>();
    return object ? QJsonValue(QString::fromLatin1(object->metaObject()->className()))
                  : QJsonValue::Null;
  }
  if (type.id() == QMetaType::QVariantList || type.id() == QMetaType::QStringList) {
    QJsonArray array;
    for (const QVariant& item : value.toList()) array.append(toJson(item, depth - 1));
    return array;
  }
  if (type.id() == QMetaType::QVariantMap) {
    QJsonObject object;
    const QVariantMap map = value.toMap();
    for (auto it = map.begin(); it != map.end(); ++it)
      object.insert(it.key(), toJson(it.value(), depth - 1));
    return object;
  }
  // Where JSON would have null but the type has a string form, the string is answered, even an
  // empty one.
  const QJsonValue json = QJsonValue::fromVariant(value);
  if (json.isNull() && value.canConvert<QString>()) return value.toString();
  return json;
}

// A property's value as the commands answer it.
QJsonValue propertyJson(const QMetaProperty& property, const QVariant& value) {
  return property.isEnumType() ? enumJson(property.enumerator(), enumValue(value))
                               : toJson(value, kDepth);
}

// Compares the name with the class and each of its base classes, so a base's name finds the
// derived objects too. "Foo" accepts "Foo", "ui::Foo", and the names QML generates for its own
// types, such as "Foo_QMLTYPE_12" and "Foo_QML_3".
bool matches(const QMetaObject* meta, const QString& name) {
  const QByteArray wanted = name.toUtf8();
  for (; meta != nullptr; meta = meta->superClass()) {
    const QByteArray cls(meta->className());
    if (cls == wanted || cls.endsWith("::" + wanted) || cls.startsWith(wanted + "_QMLTYPE_") ||
        cls.startsWith(wanted + "_QML_")) {
      return true;
    }
  }
  return false;
}

// Whether `object` is on screen: its window is shown and the item it is in is visible.
bool shown(QObject* object) {
  // The nearest item or window going up the parents decides, starting with the object itself. An
  // object with neither above it counts as not shown.
  for (QObject* o = object; o != nullptr; o = o->parent()) {
    if (auto* item = qobject_cast<QQuickItem*>(o)) {
      return item->isVisible() && item->window() != nullptr && item->window()->isVisible();
    }
    if (auto* window = qobject_cast<QWindow*>(o)) return window->isVisible();
  }
  return false;
}

// Gathers the object and all below it, parents before children. An item's visual children may
// belong to another QObject parent, so both kinds of child are followed; `seen` keeps an object
// reached by both ways from being listed twice and ends any loop.
void collect(QObject* object, QSet<QObject*>& seen, QList<QObject*>& out) {
  if (object == nullptr || seen.contains(object)) return;
  seen.insert(object);
  out.append(object);
  for (QObject* child : object->children()) collect(child, seen, out);
  if (auto* item = qobject_cast<QQuickItem*>(object)) {
    for (QQuickItem* child : item->childItems()) collect(child, seen, out);
  }
  if (auto* window = qobject_cast<QQuickWindow*>(object)) collect(window->contentItem(), seen, out);
}

// The application's top-level Qt Quick windows, hidden ones included; pick is what prefers a shown
// object.
QList<QQuickWindow*> windows() {
  QList<QQuickWindow*> out;
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (auto* quick = qobject_cast<QQuickWindow*>(window)) out.append(quick);
  }
  return out;
}

// Finds a QML singleton by "Module/Type". The type is looked up as version 1.0 of its module, and
// its instance comes from the first window whose QML engine has one, so without such a window the
// answer is null.
QObject* singleton(const QString& name) {
  const qsizetype slash = name.indexOf(u'/');
  const QByteArray module = name.left(slash).toUtf8();
  const QByteArray type = name.mid(slash + 1).toUtf8();
  const int id = qmlTypeId(module.constData(), 1, 0, type.constData());
  if (id < 0) return nullptr;
  for (QQuickWindow* window : windows()) {
    if (QQmlEngine* engine = qmlEngine(window)) {
      if (auto* object = engine->singletonInstance<QObject*>(id)) return object;
    }
  }
  return nullptr;
}

// The first of `all` that `wanted` accepts, a shown one before any hidden one.
template <typename Wanted>
QObject* pick(const QList<QObject*>& all, Wanted wanted) {
  QObject* hidden = nullptr;
  for (QObject* object : all) {
    if (!wanted(object)) continue;
    if (shown(object)) return object;
    if (hidden == nullptr) hidden = object;
  }
  return hidden;
}

// "Type", "Type#objectName" or "#objectName" in the windows' trees.
QObject* inTrees(const QString& name) {
  QSet<QObject*> seen;
  QList<QObject*> all;
  for (QQuickWindow* window : windows()) collect(window, seen, all);
  const qsizetype hash = name.indexOf(u'#');
  const QString type = name.left(hash);
  if (hash < 0) return pick(all, [&](QObject* o) { return matches(o->metaObject(), type); });
  const QString objectName = name.mid(hash + 1);
  if (!type.isEmpty()) {
    QObject* within = pick(all, [&](QObject* o) { return matches(o->metaObject(), type); });
    if (within == nullptr) return nullptr;
    // The search by object name starts over inside the chosen object. The set has to be emptied
    // first, or collect would take everything there as already visited and gather nothing.
    seen.clear();
    all.clear();
    collect(within, seen, all);
  }
  return pick(all, [&](QObject* o) { return o->objectName() == objectName; });
}

// The application's menu-bar item, which belongs to the application object.
QObject* statusItem() {
  QObject* app = QCoreApplication::instance();
  if (app == nullptr) return nullptr;
  for (QObject* child : app->children()) {
    if (matches(child->metaObject(), u"StatusTray"_s)) return child;
  }
  return nullptr;
}

// An unknown name gives an invalid property, which is neither valid nor writable, so callers can
// test the result directly.
QMetaProperty propertyOf(const QMetaObject* meta, const QString& name) {
  const int index = meta->indexOfProperty(name.toUtf8().constData());
  return index < 0 ? QMetaProperty() : meta->property(index);
}

// The public method `name` of `object` taking `arguments` arguments.
QMetaMethod methodOf(const QObject* object, const QString& name, int arguments) {
  const QMetaObject* meta = object->metaObject();
  // Goes from the last method to the first: a class's own methods come after its bases', so the
  // most derived one of that name and argument count is found.
  for (int i = meta->methodCount() - 1; i >= 0; --i) {
    const QMetaMethod method = meta->method(i);
    if (method.access() == QMetaMethod::Public && method.methodType() != QMetaMethod::Signal &&
        method.name() == name.toUtf8() && method.parameterCount() == arguments) {
      return method;
    }
  }
  return {};
}

// Runs a method by name and answers with its return value as text, or with no text when there is
// none. The presence of `argument`, not its content, decides between the forms with one parameter
// and with none.
Control::Answer invoke(QObject* object, const QString& name, std::optional<QVariant> argument) {
  const QMetaMethod method = methodOf(object, name, argument ? 1 : 0);
  if (!method.isValid()) return {false, u"no method %1 with that many arguments"_s.arg(name)};
  QVariant returned;
  QGenericReturnArgument out;
  // The call writes its result straight into `returned`, so the variant must already hold a value
  // of exactly the return type and must live until the call is over.
  if (method.returnMetaType().isValid() && method.returnMetaType().id() != QMetaType::Void) {
    returned = QVariant(method.returnMetaType());
    out = QGenericReturnArgument(method.returnMetaType().name(), returned.data());
  }
  bool ok = false;
  if (argument) {
    // The generic argument is a bare pointer with a type name, so the value is first converted to
    // the parameter's type: the text "12" becomes the number 12 for an int. A text that does not
    // convert ends the command before anything runs.
    QVariant value = *argument;
    if (value.metaType() != method.parameterMetaType(0) &&
        !value.convert(method.parameterMetaType(0))) {
      return {false, u"the argument is no %1"_s.arg(
                         QString::fromLatin1(method.parameterMetaType(0).name()))};
    }
    // A direct call runs to its end here, so the return value is there to be answered.
    ok = method.invoke(object, Qt::DirectConnection, out,
                       QGenericArgument(value.typeName(), value.constData()));
  } else {
    ok = method.invoke(object, Qt::DirectConnection, out);
  }
  if (!ok) return {false, u"%1 did not run"_s.arg(name)};
  return {true, returned.isValid() ? text(toJson(returned, kDepth)) : QString()};
}

// The line's first `count` words and the rest of it.
QStringList words(const QString& line, int count) {
  QStringList out;
  qsizetype at = 0;
  while (out.size() < count) {
    while (at < line.size() && line[at].isSpace()) ++at;
    if (at >= line.size()) break;
    qsizetype end = at;
    while (end < line.size() && !line[end].isSpace()) ++end;
    out.append(line.mid(at, end - at));
    at = end;
  }
  while (at < line.size() && line[at].isSpace()) ++at;
  // The rest is appended even when empty, so the list always has a first element. "set Foo title
  // two words" with a count of 3 gives "set", "Foo", "title" and "two words"; with fewer words
  // than asked for, the empty rest follows the last of them.
  out.append(line.mid(at));
  return out;
}

}  // namespace

// Resolves a name to an object, or null. The base is a type or object name in the windows, or
// "Module/Type" for a singleton; dotted parts after it are followed as properties that hold
// objects.
QObject* find(const QString& name) {
  // A singleton's module name has dots of its own: the path starts after its type name.
  // An object name may have dots too ("device.d-1"): it runs to the end.
  const qsizetype slash = name.indexOf(u'/');
  // In "App.Core/Model.conn" the search starts at the slash, at 8, and finds the dot at 14, so the
  // base is "App.Core/Model" and the path "conn". With -1 for no dot, left() returns the whole
  // name.
  const qsizetype dot = name.contains(u'#') ? -1 : name.indexOf(u'.', slash < 0 ? 0 : slash);
  const QString base = name.left(dot);
  QObject* object = slash < 0 ? inTrees(base) : singleton(base);
  const QStringList path = dot < 0 ? QStringList() : name.mid(dot + 1).split(u'.');
  for (const QString& part : path) {
    if (object == nullptr) break;
    // A missing property, or one that holds no object, gives null here, and the next turn ends the
    // loop.
    object = object->property(part.toUtf8().constData()).value<QObject*>();
  }
  return object;
}

// Reads a dotted path, stepping through gadgets by value and through objects by pointer. No value
// means that the path leads nowhere, while a property that exists but is null comes back as JSON
// null.
std::optional<QJsonValue> read(QObject* object, const QString& path) {
  const QStringList parts = path.split(u'.');
  QMetaProperty property = propertyOf(object->metaObject(), parts.first());
  if (!property.isValid()) return std::nullopt;
  QVariant value = property.read(object);
  for (qsizetype i = 1; i < parts.size(); ++i) {
    const QMetaType type = value.metaType();
    if (type.flags() & QMetaType::IsGadget) {
      property = propertyOf(type.metaObject(), parts[i]);
      if (!property.isValid()) return std::nullopt;
      value = property.readOnGadget(value.constData());
    } else if (auto* inner = value.value<QObject*>()) {
      property = propertyOf(inner->metaObject(), parts[i]);
      if (!property.isValid()) return std::nullopt;
      value = property.read(inner);
    } else {
      return std::nullopt;
    }
  }
  // `property` has kept step with `value`, since it is the last property that knows the enum's
  // keys.
  return propertyJson(property, value);
}

// Strings go out without quotes, so the text "true" and the boolean true read the same. Fifteen
// digits hide the tail of binary fractions, 0.1 + 0.2 giving "0.3", and keep whole numbers of up
// to 15 digits exact.
QString text(const QJsonValue& value) {
  if (value.isString()) return value.toString();
  if (value.isArray())
    return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
  if (value.isObject())
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
  if (value.isBool()) return value.toBool() ? u"true"_s : u"false"_s;
  if (value.isDouble()) return QString::number(value.toDouble(), 'g', 15);
  return u"null"_s;
}

// Sets up the timer and the server without starting either: pollWaiters starts the timer once
// there is something to wait for.
Control::Control(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)) {
  poll_.setInterval(50);
  connect(&poll_, &QTimer::timeout, this, &Control::pollWaiters);
  connect(&server_, &QLocalServer::newConnection, this, &Control::accept);
  // Made while the application object is still being built: listen once its loop runs.
  QTimer::singleShot(0, this, &Control::listen);
}

// A socket file left by a run that ended abruptly would make listening fail, so it is removed
// first. If listening still fails, the application goes on with a warning and cannot be driven.
void Control::listen() {
  QLocalServer::removeServer(socketPath_);
  // Only the user the application runs as may drive it.
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_.listen(socketPath_)) {
    qWarning("tolvodrive: cannot listen on %s: %s", qUtf8Printable(socketPath_),
             qUtf8Printable(server_.errorString()));
  }
}

void Control::accept() {
  // One signal may find several connections pending, so all are taken. Each socket deletes itself
  // once its client disconnects.
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readLines(socket); });
  }
}

// Handles every complete line that has arrived; a partial one stays in the socket's buffer until
// its newline comes. Blank lines get no answer. A pending wait does not hold up the lines after
// it, so their answers can come before its own.
void Control::readLines(QLocalSocket* socket) {
  while (socket->canReadLine()) {
    const QString line = QString::fromUtf8(socket->readLine()).trimmed();
    if (line.isEmpty()) continue;
    const Answer answer = run(line, socket);
    if (!answer.pending) reply(socket, answer);
  }
}

void Control::reply(QLocalSocket* socket, const Answer& answer) {
  // The client may have left while its command ran or its wait was pending.
  if (socket == nullptr || socket->state() != QLocalSocket::ConnectedState) return;
  QString line = answer.ok ? u"ok"_s : u"error"_s;
  // Line breaks inside an answer become spaces, because the client takes one line as one answer.
  if (!answer.text.isEmpty()) line += u' ' + QString(answer.text).replace(u'\n', u' ');
  socket->write(line.toUtf8() + '\n');
  // Sends the answer now rather than on a later turn of the event loop, which the command itself
  // may have told to quit.
  socket->flush();
}

// Carries out one command line. Missing words read as empty strings from QStringList::value, so an
// incomplete command falls through to the ordinary "no object" or "no property" errors.
Control::Answer Control::run(const QString& line, QLocalSocket* socket) {
  const QString command = words(line, 1).first();
  if (command == u"ping") return {true, {}};

  if (command == u"get") {
    const QStringList w = words(line, 3);
    QObject* object = find(w.value(1));
    if (object == nullptr) return {false, u"no object %1"_s.arg(w.value(1))};
    const auto value = read(object, w.value(2));
    if (!value) return {false, u"no property %1"_s.arg(w.value(2))};
    return {true, text(*value)};
  }

  if (command == u"set") {
    const QStringList w = words(line, 3);
    QObject* object = find(w.value(1));
    if (object == nullptr) return {false, u"no object %1"_s.arg(w.value(1))};
    // The property is looked up on the object itself, without a path: to set a nested one, the
    // dots belong in the object's name.
    const QMetaProperty property = propertyOf(object->metaObject(), w.value(2));
    if (!property.isWritable()) return {false, u"no writable property %1"_s.arg(w.value(2))};
    // The value is the rest of the line, spaces included, and Qt converts it from text to the
    // property's type; the write fails when it cannot.
    if (!property.write(object, w.value(3))) return {false, u"%1 refused it"_s.arg(w.value(2))};
    return {true, {}};
  }

  if (command == u"call") {
    const QStringList w = words(line, 3);
    QObject* object = find(w.value(1));
    if (object == nullptr) return {false, u"no object %1"_s.arg(w.value(1))};
    std::optional<QVariant> argument;
    // The argument is the rest of the line. An empty one counts as none, so this command cannot
    // pass an empty string.
    if (!w.value(3).isEmpty()) argument = QVariant(w.value(3));
    return invoke(object, w.value(2), argument);
  }

  if (command == u"rows" || command == u"rowcall") {
    const QStringList w = words(line, 6);
    auto* list = qobject_cast<QAbstractItemModel*>(find(w.value(1)));
    if (list == nullptr) return {false, u"no list %1"_s.arg(w.value(1))};
    const QHash<int, QByteArray> roles = list->roleNames();
    if (command == u"rows") {
      QJsonArray rows;
      for (int row = 0; row < list->rowCount(); ++row) {
        QJsonObject object;
        for (auto it = roles.begin(); it != roles.end(); ++it) {
          object.insert(QString::fromUtf8(it.value()),
                        toJson(list->data(list->index(row, 0), it.key()), kDepth));
        }
        rows.append(object);
      }
      return {true, text(rows)};
    }
    // "rowcall List id=7 kind Panel choose" finds the first row whose id reads "7" and calls
    // choose on Panel with that row's kind. Only the first equals sign separates, so the wanted
    // text may contain others, but no spaces.
    const qsizetype equals = w.value(2).indexOf(u'=');
    const int matchRole = roles.key(w.value(2).left(equals).toUtf8(), -1);
    const QString wanted = w.value(2).mid(equals + 1);
    const int role = roles.key(w.value(3).toUtf8(), -1);
    if (equals < 0 || matchRole < 0 || role < 0) return {false, u"no such roles"_s};
    QObject* object = find(w.value(4));
    if (object == nullptr) return {false, u"no object %1"_s.arg(w.value(4))};
    for (int row = 0; row < list->rowCount(); ++row) {
      const QModelIndex index = list->index(row, 0);
      if (text(toJson(list->data(index, matchRole), kDepth)) != wanted) continue;
      // The role's value is passed as the model gives it, not as text, so its type is kept.
      // Returning at once also means that the list is not read again after a call that may have
      // changed it.
      return invoke(object, w.value(5), list->data(index, role));
    }
    return {false, u"no row with %1"_s.arg(w.value(2))};
  }

  if (command == u"wait") {
    const QStringList w = words(line, 5);
    bool ok = false;
    const qint64 ms = w.value(4).toLongLong(&ok);
    // The expected text is a single word. With "two words" in its place, "words" lands where the
    // milliseconds belong and the command is refused.
    if (!ok || !w.value(5).isEmpty()) return {false, u"wait <object> <prop> <text> <ms>"_s};
    // The names are stored, not the object, so a wait may begin before its target exists. A time
    // of zero or less is kept as deadline 0, which means no limit.
    waiters_.append({socket, w.value(1), w.value(2), w.value(3),
                     ms > 0 ? QDateTime::currentMSecsSinceEpoch() + ms : 0});
    // Checks at once, so a condition that already holds is answered without waiting for the timer;
    // it also starts the timer if a waiter remains.
    pollWaiters();
    return {.ok = true, .pending = true};  // answered when met
  }

  if (command == u"press") {
    const QStringList w = words(line, 2);
    QObject* object = find(w.value(1));
    if (object == nullptr) return {false, u"no object %1"_s.arg(w.value(1))};
    return press(object, w.value(1));
  }

  if (command == u"tray") {
    QObject* item = statusItem();
    if (item == nullptr) return {false, u"no menu-bar item"_s};
    // Emits the item's signal directly, so what is connected to it runs as for a click.
    if (!QMetaObject::invokeMethod(item, "triggered", Qt::DirectConnection))
      return {false, u"the menu-bar item takes no click"_s};
    return {true, {}};
  }

  if (command == u"shot") {
    const QStringList w = words(line, 2);
    // The path is one word and the rest of the line names the window. The image is written as PNG
    // whatever the path's ending.
    const QString name = w.value(2).isEmpty() ? u"MainScene"_s : w.value(2);
    auto* window = qobject_cast<QQuickWindow*>(find(name));
    if (window == nullptr) return {false, u"no window %1"_s.arg(name)};
    const QImage image = window->grabWindow();
    if (image.isNull() || !image.save(w.value(1), "PNG"))
      return {false, u"cannot write %1"_s.arg(w.value(1))};
    return {true, {}};
  }

  return {false, u"unknown command %1"_s.arg(command)};
}

// Clicks the middle of an item through the window's own event handling. The event goes to a point,
// not to the item, so the checks come first: a hidden, disabled or out-of-view item could
// otherwise be reported as pressed without having received anything.
Control::Answer Control::press(QObject* object, const QString& name) {
  auto* item = qobject_cast<QQuickItem*>(object);
  if (item == nullptr) return {false, u"%1 is no item"_s.arg(name)};
  if (!shown(item)) return {false, u"%1 is not shown"_s.arg(name)};
  if (!item->isEnabled()) return {false, u"%1 is disabled"_s.arg(name)};
  QQuickWindow* window = item->window();
  // The centre is mapped through the item's position and transforms: an unscaled 100 by 40 item at
  // (20, 10) in the scene is pressed at (70, 30).
  const QPointF local = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
  if (!QRectF(QPointF(0, 0), QSizeF(window->size())).contains(local))
    return {false, u"%1 lies outside its window"_s.arg(name)};
  const QPointF global = window->mapToGlobal(local);
  // As a pointer arrives, goes down and comes up; a second apart from the last click, and
  // on the monotonic clock that a desktop's own events also count in.
  const auto now = int(QDeadlineTimer::current().deadline() & 0x7fffffff);
  // After a press at 50000, one at 50200 is stamped 51000, too late to make a double click; one at
  // 90000 keeps 90000. The times never go back, even when the 31 bits kept of the clock wrap
  // round.
  mouseTime_ = std::max(mouseTime_ + 1000, now);
  qt_handleMouseEvent(window, local, global, Qt::NoButton, Qt::NoButton, QEvent::MouseMove,
                      Qt::NoModifier, mouseTime_);
  qt_handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton,
                      QEvent::MouseButtonPress, Qt::NoModifier, mouseTime_ + 1);
  // The first button argument is what is still held after the event, the second what changed. The
  // stamps make it a press of 59 ms, with no real delay.
  qt_handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton,
                      QEvent::MouseButtonRelease, Qt::NoModifier, mouseTime_ + 60);
  return {true, {}};
}

// Answers and removes the waiters that are met, late or without a client, then runs the timer only
// while some remain. With checks 50 ms apart, a timeout can be noticed that much after its
// deadline.
void Control::pollWaiters() {
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  for (qsizetype i = 0; i < waiters_.size();) {
    const Waiter& waiter = waiters_[i];
    // Stands in for a missing object or property, so waiting for the text "nothing" is met once
    // the target is gone, and a timeout says what was last seen.
    QString last = u"nothing"_s;
    if (QObject* object = find(waiter.target)) {
      if (const auto value = read(object, waiter.path)) last = text(*value);
    }
    const bool met = last == waiter.expected;
    const bool late = waiter.deadline > 0 && now >= waiter.deadline;
    if (waiter.socket.isNull() || met || late) {
      // A condition met on the same check that passes the deadline still counts as met. A waiter
      // whose client has gone is dropped without an answer.
      if (met) {
        reply(waiter.socket, {true, {}});
      } else if (late) {
        reply(waiter.socket, {false, u"timed out; %1 reads %2"_s.arg(waiter.path, last)});
      }
      // `waiter` refers into the list and is no longer valid after this, so the reply has to come
      // first. The index stays, as the next waiter moves into its place.
      waiters_.removeAt(i);
    } else {
      ++i;
    }
  }
  if (waiters_.isEmpty()) {
    poll_.stop();
  } else if (!poll_.isActive()) {
    // Started only when idle, because starting a running timer begins its interval anew, and
    // frequent new waits would keep putting off the check.
    poll_.start();
  }
}

}  // namespace drive
