#include "mac/status_tray.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace mac {

QtStatusTray::QtStatusTray(QObject* parent)
    : StatusTray(parent),
      // Without a status area there is nothing to make: the fallback Qt would try talks
      // to an X server that may not be there.
      available_(QSystemTrayIcon::isSystemTrayAvailable()) {
  if (!available_) return;
  menu_ = std::make_unique<QMenu>();
  icon_ = new QSystemTrayIcon(this);
  icon_->setContextMenu(menu_.get());
  connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
    if (why == QSystemTrayIcon::Trigger) Q_EMIT triggered();
  });
}

QtStatusTray::~QtStatusTray() {
  // The icon goes first: it must not point at a menu that is gone.
  delete icon_;
}

QRect QtStatusTray::iconGeometry() const { return icon_ ? icon_->geometry() : QRect(); }

void QtStatusTray::setIcon(const QIcon& icon) {
  if (!icon_) return;
  icon_->setIcon(icon);
  // Shown once it has an icon: an item without one is refused.
  if (!icon_->isVisible()) icon_->show();
}

void QtStatusTray::setName(const QString& name) {
  if (icon_) icon_->setToolTip(name);
}

void QtStatusTray::setEntries(QList<Entry> entries) {
  if (!menu_) return;
  menu_->clear();
  for (Entry& entry : entries) {
    QAction* action = menu_->addAction(entry.title);
    connect(action, &QAction::triggered, this, std::move(entry.action));
  }
}

}  // namespace mac
