// Where each lazily loaded view lives: one table from a view's name to its file's URL in
// the `Tolvo.Ui` module, so that loaders name views and never file paths.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

namespace ui {

class Views : public QObject {
  Q_OBJECT

 public:
  explicit Views(QObject* parent = nullptr) : QObject(parent) {}

  // Every view of the table by name, in the table's order.
  [[nodiscard]] static QStringList names();
  // The URL of the view `name`; empty for a name the table does not hold.
  Q_INVOKABLE [[nodiscard]] static QUrl url(const QString& name);
};

}  // namespace ui
