#include "screenshots/render.h"

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantAnimation>

#include "app/model/fakes.h"
#include "core/l10n.h"
#include "design/look.h"
#include "design/motion_clock.h"
#include "design/palette.h"
#include "design/system_traits.h"
#include "design/theme.h"
#include "illustration/hero_canvas.h"
#include "model/app_model.h"
#include "ui/controls/helper_cards.h"
#include "ui/register.h"

namespace screenshots {

using namespace Qt::StringLiterals;

// Animations read this clock, which moves only when the renderer steps it, in steps of
// equal length: a view is drawn at the same moment of every animation each time. It runs
// from the renderer's start to its end (an endless animation keeps it going): a stopped
// driver would hand the animation system back to the wall clock between renderings.
class Renderer::Clock final : public QAnimationDriver {
 public:
  static constexpr qint64 kStepMs = 10;

  Clock() {
    install();
    keepRunning_.setDuration(1000);
    keepRunning_.setLoopCount(-1);
    keepRunning_.setStartValue(0.0);
    keepRunning_.setEndValue(1.0);
    keepRunning_.start();
  }
  ~Clock() override {
    keepRunning_.stop();
    uninstall();
  }

  [[nodiscard]] qint64 elapsed() const override { return now_; }
  [[nodiscard]] qint64 reading() const { return now_; }

  void run(qint64 ms) {
    const qint64 end = now_ + ms;
    while (now_ < end) {
      now_ = std::min(now_ + kStepMs, end);
      advance();
      QCoreApplication::processEvents();
    }
  }

 private:
  qint64 now_ = 0;
  QVariantAnimation keepRunning_;
};

namespace {

// The model behind the `AppModel` singleton of the rendering in progress.
model::AppModel* current = nullptr;

QStringList* collected = nullptr;

void collect(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  if (collected != nullptr) collected->push_back(text);
}

void registerModel() {
  qmlRegisterUncreatableMetaObject(model::staticMetaObject, "Tolvo.Model", 1, 0, "Model",
                                   u"The model's enumerations only"_s);
  // Asked once per engine, and every rendering has an engine of its own.
  qmlRegisterSingletonType<model::AppModel>(
      "Tolvo.Model", 1, 0, "AppModel", [](QQmlEngine*, QJSEngine*) -> QObject* {
        QQmlEngine::setObjectOwnership(current, QQmlEngine::CppOwnership);
        return current;
      });
}

QString frameSource(const State& state) {
  return uR"(import QtQuick
import Tolvo.App
import Tolvo.Commands
import Tolvo.Design
import Tolvo.Illustration
import Tolvo.Model
import Tolvo.Panel
import Tolvo.Screenshots
import Tolvo.Sidebar
import Tolvo.Ui

Localized {
    width: %1
    height: %2 > 0 ? %2 : stage.childrenRect.height + 32
    Item {
        id: stage
        x: 16
        y: 16
        width: parent.width - 32
        height: %2 > 0 ? %2 - 32 : childrenRect.height
%3
    }
}
)"_s.arg(state.width)
      .arg(state.height)
      .arg(state.qml);
}

void apply(const State& state, const Options& options) {
  core::L10n::shared().setLang(options.lang);
  design::Look::shared().setStyle(options.look);
  auto& traits = design::SystemTraits::shared();
  traits.overrideAppearance(options.appearance);
  traits.overrideReduceMotion(options.reduceMotion || state.reduceMotion);
  traits.overrideTypeSize(options.typeSize.value_or(design::kDefaultTypeSize));
}

}  // namespace

// The illustrations read the renderer's clock instead of the wall's, counted from the
// view's creation and held at the state's moment, so that the settling step before the
// picture does not move them.
class Renderer::Pins {
 public:
  Pins(QQuickItem* root, const Clock& clock, qint64 moment)
      : clock_(clock), begin_(clock.reading()), moment_(moment) {
    collect(root);
    pin();
  }
  // Every illustration reads the clock again now; its next frame shows that reading.
  void pin() const {
    for (illustration::HeroCanvas* canvas : canvases_)
      canvas->setNow([this, canvas] {
        // A canvas without a start shows its end whatever the time; any instant serves.
        const QDateTime start = canvas->updateStart().isValid()
                                    ? canvas->updateStart()
                                    : QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
        return start.addMSecs(std::min(clock_.reading() - begin_, moment_));
      });
  }

 private:
  void collect(QQuickItem* item) {
    if (auto* canvas = qobject_cast<illustration::HeroCanvas*>(item)) canvases_.push_back(canvas);
    for (QQuickItem* child : item->childItems()) collect(child);
  }

  const Clock& clock_;
  qint64 begin_;
  qint64 moment_;
  QList<illustration::HeroCanvas*> canvases_;
};

Renderer::Renderer() {
  ui::registerQmlTypes();
  registerSampleTypes();
  registerModel();
  clock_ = new Clock();
  // Drawings that read the time read this clock too.
  design::MotionClock::override([clock = clock_] { return double(clock->elapsed()) / 1000; });
}

Renderer::~Renderer() {
  design::MotionClock::override(nullptr);
  delete clock_;
}

Rendering Renderer::render(const State& state, const Options& options) {
  Rendering out;
  collected = &out.warnings;
  const QtMessageHandler previous = qInstallMessageHandler(&collect);
  apply(state, options);
  // A state that hands the views a daemon set-up of its own takes it back: the next one
  // starts without it, as it would alone.
  ui::exposeHelperSetup(nullptr);
  model::testing::ModelBench bench;
  std::unique_ptr<model::AppModel> model = bench.make();
  current = model.get();
  if (state.setUp) {
    Fixture fixture{*model};
    state.setUp(fixture);
  }

  // A fresh engine for each rendering: nothing a view left in one reaches the next.
  auto engine = std::make_unique<QQmlEngine>();
  engine->setOutputWarningsToStandardError(false);
  engine->addImportPath(u"qrc:/qt/qml"_s);
  QObject::connect(engine.get(), &QQmlEngine::warnings, [&out](const QList<QQmlError>& errors) {
    for (const QQmlError& e : errors) out.warnings.push_back(e.toString());
  });
  {
    QQmlComponent component(engine.get());
    // A local name that no file has: nothing is read from it, warnings name the state.
    component.setData(frameSource(state).toUtf8(),
                      QUrl::fromLocalFile(u"/tolvo-screenshots/%1.qml"_s.arg(state.id())));
    std::unique_ptr<QObject> root(component.create());
    for (const QQmlError& e : component.errors()) out.warnings.push_back(e.toString());
    if (auto* item = qobject_cast<QQuickItem*>(root.get())) {
      QQuickWindow window;
      // The look a state's set-up chose, if it chose one.
      window.setColor(design::Palette::shared().color(u"bg"_s, design::Look::shared().style(),
                                                      design::SystemTraits::shared().traits()));
      item->setParentItem(window.contentItem());
      window.resize(qCeil(item->width()), qCeil(item->height()));
      window.show();
      // Animations register with the clock through queued calls: all of them are in before
      // it moves, so each starts at the same reading in every rendering.
      const qint64 moment = qRound64(state.seconds.value_or(options.seconds) * 1000);
      const Pins pins(item, *clock_, moment);
      for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
      clock_->run(moment);
      // A view whose height follows its content has it by now.
      window.resize(qCeil(item->width()), qCeil(item->height()));
      pins.pin();
      clock_->run(Clock::kStepMs);
      out.image = window.grabWindow();
      // The items go before the window they are drawn in.
      root.reset();
    }
  }
  engine.reset();
  current = nullptr;
  // The fake service answers after a turn of the event loop: let requests a view started
  // finish while their model lives, so that no answer lands in the next state's rendering.
  QDeadlineTimer settle(20);
  while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  model.reset();
  qInstallMessageHandler(previous);
  collected = nullptr;
  return out;
}

bool blank(const QImage& image) {
  if (image.isNull()) return true;
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb first = argb.pixel(0, 0);
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x)
      if (line[x] != first) return false;
  }
  return true;
}

}  // namespace screenshots
