// The base of the application's view-models: a typed model, one setModel, and change
// notification derived from what the view-model reads.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

namespace model {
class AppModel;
}
Q_MOC_INCLUDE("model/app_model.h")

namespace ui {

// No hand-kept lists of model signals: whenever the model announces a change (a property's
// notify signal, or any signal without arguments named "…Changed"), or the language or the
// look changes, the view-model's own properties are read again and only the notify signals
// of those whose values differ are emitted. A model value added tomorrow is heard without a
// change here. UI thread.
class ViewModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(model::AppModel* model READ model WRITE setModel NOTIFY modelChanged)

 public:
  explicit ViewModel(QObject* parent = nullptr);
  ~ViewModel() override;

  // Out of line: the model is only declared here.
  [[nodiscard]] model::AppModel* model() const;
  void setModel(model::AppModel* model);

  // Reads the properties again and emits the notify signal of each whose value changed
  // since the last reading. Subclasses call it after a change of their own inputs.
  Q_SLOT void refresh();

 Q_SIGNALS:
  void modelChanged();

 protected:
  // Event reactions to the model (a sheet raised, an alert posted): typed connections to
  // `model` with `scope` as their context, dropped when the model is replaced. Called
  // with each new model before the first reading.
  virtual void connectModel(model::AppModel& model, QObject& scope);
  // What the view-model keeps between readings (a chosen notice, a cached list) is brought
  // up to date here, before its properties are read again.
  virtual void update() {}
  // The traffic figures (bytes and rates, each way) change every second while connected.
  // Reading every view-model again on each tick cost about 26 ms with the sidebar's rows
  // alive (tolvo-bench-views), so only a view-model that shows them hears them: it calls
  // this in its constructor.
  void hearTraffic() { traffic_ = true; }

 private:
  struct Reading {
    int signal;
    QVariant value;
  };
  [[nodiscard]] QList<Reading> read() const;

  QPointer<model::AppModel> model_;
  QList<QMetaObject::Connection> watches_;
  // The context of the subclass's event reactions: deleting it drops them all.
  QObject* scope_ = nullptr;
  QList<Reading> last_;
  bool read_ = false;
  bool traffic_ = false;
};

// A view-model that tests also drive through a narrow port of the model (a fake): the port
// handed in stands in for the application model, and must outlive what it starts.
template <typename Port>
class PortedViewModel : public ViewModel {
 public:
  using ViewModel::ViewModel;

  void setPort(Port* port) {
    if (port_ == port) return;
    port_ = port;
    refresh();
  }

 protected:
  [[nodiscard]] Port* port() const {
    if (port_ != nullptr) return port_;
    return model();
  }

 private:
  Port* port_ = nullptr;
};

}  // namespace ui
