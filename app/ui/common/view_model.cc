#include "ui/common/view_model.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QSet>

#include "core/l10n.h"
#include "design/look.h"
#include "model/app_model.h"

namespace ui {

namespace {

// The model's traffic figures, heard only by the view-models that ask.
bool isTraffic(const QMetaMethod& signal) {
  static const QList<QByteArray> names{"upChanged", "downChanged", "upRateChanged",
                                       "downRateChanged"};
  return names.contains(signal.name());
}

}  // namespace

ViewModel::ViewModel(QObject* parent) : QObject(parent) {
  connect(&core::L10n::shared(), &core::L10n::langChanged, this, &ViewModel::refresh);
  connect(&design::Look::shared(), &design::Look::styleChanged, this, &ViewModel::refresh);
}

ViewModel::~ViewModel() = default;

model::AppModel* ViewModel::model() const { return model_.data(); }

void ViewModel::setModel(model::AppModel* model) {
  if (model == model_) return;
  for (const QMetaObject::Connection& c : std::as_const(watches_)) disconnect(c);
  watches_.clear();
  delete scope_;
  scope_ = nullptr;
  model_ = model;
  if (model) {
    const QMetaObject* meta = model->metaObject();
    const QMetaMethod slot = staticMetaObject.method(staticMetaObject.indexOfSlot("refresh()"));
    // Every change the model announces: its properties' notify signals, and the signals
    // without arguments named for a change of a value it keeps outside any property (the
    // selections, the latencies, the connection's start). QObject's own are left out.
    QSet<int> heard;
    const auto hear = [&](int signal) {
      if (signal < 0 || heard.contains(signal)) return;
      if (!traffic_ && isTraffic(meta->method(signal))) return;
      heard.insert(signal);
      watches_.push_back(connect(model, meta->method(signal), this, slot));
    };
    for (int i = 0; i < meta->propertyCount(); ++i) hear(meta->property(i).notifySignalIndex());
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
      const QMetaMethod method = meta->method(i);
      if (method.methodType() == QMetaMethod::Signal && method.parameterCount() == 0 &&
          method.name().endsWith("Changed"))
        hear(i);
    }
    scope_ = new QObject(this);
    connectModel(*model, *scope_);
    // A model that goes leaves none: the view shows the empty state, not the last values.
    // After the event reactions, so that theirs run first.
    watches_.push_back(connect(model, &QObject::destroyed, this, [this] {
      Q_EMIT modelChanged();
      refresh();
    }));
  }
  Q_EMIT modelChanged();
  refresh();
}

void ViewModel::connectModel(model::AppModel& /*model*/, QObject& /*scope*/) {}

QList<ViewModel::Reading> ViewModel::read() const {
  QList<Reading> out;
  const QMetaObject* meta = metaObject();
  const int own = staticMetaObject.indexOfSignal("modelChanged()");
  // QObject's own (the object name) are not the view's.
  for (int i = staticMetaObject.propertyOffset(); i < meta->propertyCount(); ++i) {
    const QMetaProperty property = meta->property(i);
    const int signal = property.notifySignalIndex();
    if (signal < 0 || signal == own || property.isConstant()) continue;
    out.push_back({signal, property.read(this)});
  }
  return out;
}

void ViewModel::refresh() {
  update();
  QList<Reading> now = read();
  QList<int> changed;
  for (qsizetype i = 0; i < now.size(); ++i) {
    const bool differs = !read_ || i >= last_.size() || !(now[i].value == last_[i].value);
    if (differs && !changed.contains(now[i].signal)) changed.push_back(now[i].signal);
  }
  last_ = std::move(now);
  read_ = true;
  // A notify signal carries no arguments here: the view reads the property again.
  for (const int signal : std::as_const(changed)) {
    const QMetaMethod method = metaObject()->method(signal);
    Q_ASSERT_X(method.parameterCount() == 0, "ViewModel", "notify signals take no arguments");
    if (method.parameterCount() == 0) method.invoke(this, Qt::DirectConnection);
  }
}

}  // namespace ui
