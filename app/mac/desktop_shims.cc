#include "mac/desktop_shims.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QWindow>

namespace mac {
namespace {

using namespace Qt::StringLiterals;

// An alert whose name is the announced text; its parent is the window it is posted in.
class AlertInterface final : public QAccessibleObject {
 public:
  explicit AlertInterface(QObject* object) : QAccessibleObject(object) {}

  [[nodiscard]] QAccessibleInterface* parent() const override {
    QObject* owner = object()->parent();
    return owner != nullptr ? QAccessible::queryAccessibleInterface(owner) : nullptr;
  }
  [[nodiscard]] int childCount() const override { return 0; }
  [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
  [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  [[nodiscard]] QString text(QAccessible::Text kind) const override {
    return kind == QAccessible::Name ? object()->property("announcement").toString() : QString();
  }
  [[nodiscard]] QAccessible::Role role() const override { return QAccessible::AlertMessage; }
  [[nodiscard]] QAccessible::State state() const override { return {}; }
};

const QString kAnnouncementName = u"TolvoAnnouncement"_s;

QAccessibleInterface* alertFactory(const QString& /*className*/, QObject* object) {
  if (object != nullptr && object->objectName() == kAnnouncementName)
    return new AlertInterface(object);
  return nullptr;
}

}  // namespace

void XdgURLOpener::openURL(const QUrl& url) {
  QProcess::startDetached(u"xdg-open"_s, {url.toString(QUrl::FullyEncoded)});
}

std::optional<QString> QtClipboard::text() const {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (data == nullptr || !data->hasText()) return std::nullopt;
  return data->text();
}

void QtClipboard::clear() { QGuiApplication::clipboard()->clear(); }

void QtClipboard::setText(const QString& text) {
  auto* data = new QMimeData;
  data->setText(text);
  QGuiApplication::clipboard()->setMimeData(data);  // the clipboard owns it
}

AlertAnnouncer::AlertAnnouncer(Post post) : post_(std::move(post)) {
  QAccessible::installFactory(alertFactory);
}

AlertAnnouncer::~AlertAnnouncer() {
  QAccessible::removeFactory(alertFactory);
  delete source_;
}

void AlertAnnouncer::announce(const QString& text, int priority) {
  QObject* owner = QGuiApplication::focusWindow();
  if (owner == nullptr) owner = QCoreApplication::instance();
  delete source_;
  source_ = new QObject(owner);
  source_->setObjectName(kAnnouncementName);
  source_->setProperty("announcement", text);
  source_->setProperty("priority", priority);
  QAccessibleEvent event(source_.data(), QAccessible::Alert);
  post_(&event);
}

}  // namespace mac
