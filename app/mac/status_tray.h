// The desktop's status area, where the application's item lives: its icon, its name, the
// primary click and a small menu for hosts that never report that click.
#pragma once

#include <functional>
#include <memory>

#include <QIcon>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

class QMenu;
class QSystemTrayIcon;

namespace mac {

class StatusTray : public QObject {
  Q_OBJECT

 public:
  struct Entry {
    QString title;
    std::function<void()> action;
  };

  ~StatusTray() override = default;

  // Whether the desktop has a status area at all.
  [[nodiscard]] virtual bool available() const = 0;
  virtual void setIcon(const QIcon& icon) = 0;
  // What assistive technologies and the tooltip say for the item.
  virtual void setName(const QString& name) = 0;
  // The context menu's entries, replacing the earlier ones.
  virtual void setEntries(QList<Entry> entries) = 0;

 Q_SIGNALS:
  // The item's primary click.
  void triggered();

 protected:
  explicit StatusTray(QObject* parent = nullptr) : QObject(parent) {}
};

// Over QSystemTrayIcon, shown from its first icon; made only where the desktop has a
// status area, which is asked once. Needs a QApplication for its menu.
class QtStatusTray final : public StatusTray {
  Q_OBJECT

 public:
  explicit QtStatusTray(QObject* parent = nullptr);
  ~QtStatusTray() override;

  [[nodiscard]] bool available() const override { return available_; }
  // Where the icon is on the screen; empty when the host does not say.
  [[nodiscard]] QRect iconGeometry() const;
  void setIcon(const QIcon& icon) override;
  void setName(const QString& name) override;
  void setEntries(QList<Entry> entries) override;

 private:
  bool available_;
  std::unique_ptr<QMenu> menu_;
  QSystemTrayIcon* icon_ = nullptr;
};

}  // namespace mac
