// The application's menu commands: About, Settings, Quit, Find, Connect or disconnect,
// Refresh and Contact support, with their titles and when each may run. The menu bar and
// the shortcuts bind to it; every decision runs without a window.
#pragma once

#include <functional>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include "model/commands_model.h"
#include "model/home_model.h"
#include "ui/common/commands.h"
#include "ui/status/home_status_view.h"

namespace model {
class AppModel;
}

namespace ui {

class AppCommands : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
  // The connect item's title: what a tap on the ring would do.
  Q_PROPERTY(QString connectTitle READ connectTitle NOTIFY changed)
  // Find and Refresh: only at home.
  Q_PROPERTY(bool atHome READ atHome NOTIFY changed)
  Q_PROPERTY(bool connectEnabled READ connectEnabled NOTIFY changed)
  // The About dialog's version line, with the build number.
  Q_PROPERTY(QString versionText READ versionText NOTIFY changed)

 public:
  explicit AppCommands(QObject* parent = nullptr);

  [[nodiscard]] QObject* model() const;
  // The application model, watched; any other object leaves the commands without one.
  void setModel(QObject* model);
  // A fixture's models; they must outlive the commands. Nothing watches them: the owner
  // calls update() after a change.
  void setPort(model::CommandsModel* commands, model::HomeModel* home);
  // Where the window and process commands go; the shared commands unless told.
  void setCommands(Commands* commands) { actions_ = commands; }

  [[nodiscard]] const QString& connectTitle() const { return connectTitle_; }
  [[nodiscard]] bool atHome() const { return atHome_; }
  [[nodiscard]] bool connectEnabled() const { return connectEnabled_; }
  [[nodiscard]] QString versionText() const;

  Q_INVOKABLE void about();
  Q_INVOKABLE void settings();
  Q_INVOKABLE void quit();
  // Reveals the main window, then asks it for the location search.
  Q_INVOKABLE void find();
  // The ring's action. A disconnect never brings the main window forward; a connect with
  // the main window out of view reveals it first.
  Q_INVOKABLE void connectOrDisconnect();
  // Fetches the entitlement and the locations afresh, then measures latencies; one after
  // the other, in a task of its own.
  Q_INVOKABLE void refresh();
  Q_INVOKABLE void contactSupport();

  // Reads the models again.
  void update();

 Q_SIGNALS:
  void modelChanged();
  void changed();

 private:
  void read();

  using Alive = std::function<bool()>;
  static QCoro::Task<> refreshAll(Alive alive, model::CommandsModel* commands,
                                  model::HomeModel* home);

  QPointer<model::AppModel> app_;
  model::CommandsModel* commands_ = nullptr;
  model::HomeModel* home_ = nullptr;
  [[nodiscard]] Commands& actions() const { return actions_ ? *actions_ : Commands::shared(); }

  QPointer<Commands> actions_;
  HomeStatusView status_;
  QList<QMetaObject::Connection> watches_;
  QString connectTitle_;
  bool atHome_ = false;
  bool connectEnabled_ = false;
};

// Registers AppCommands for QML under "Tolvo.Commands"; once per process.
void registerCommands();

}  // namespace ui
