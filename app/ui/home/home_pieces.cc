/*
 * Turns plan kinds, server kinds, press states and traffic numbers into the text keys, palette
 * tokens and lists that QML draws, and registers the home types with QML. The rules are free
 * functions and static methods that depend on their arguments; HomePieces forwards to them, so C++
 * and QML callers get the same answer. registerHome() has to run before QML that imports
 * Tolvo.Home is loaded.
 */
#include "ui/home/home_pieces.h"

#include <QQmlEngine>

#include "model/app_model.h"

#include "ui/home/details_sheet.h"
#include "ui/home/home_caption.h"
#include "ui/home/home_plan_view.h"
#include "ui/home/home_readouts.h"
#include "ui/home/location_button.h"
#include "ui/home/signal_pieces.h"
#include "ui/status/home_banner.h"
#include "ui/status/home_status_view.h"

namespace ui {

using namespace Qt::StringLiterals;

// Serving returns early with `shown` still false; the other cases break out and reach the line
// that sets it. A new kind needs its own case, or it would be shown with the default style and no
// text key.
PlanLineFace planLineFace(HomePlan::Kind kind) {
  PlanLineFace face;
  switch (kind) {
    case HomePlan::Kind::serving:
      return face;
    case HomePlan::Kind::blocked:
      face.dot = true;
      face.color = u"dangerText"_s;
      break;
    case HomePlan::Kind::loading:
      face.key = u"common.loading"_s;
      face.color = u"textSecondary"_s;
      break;
    case HomePlan::Kind::failed:
      face.key = u"home.chip.failed"_s;
      face.color = u"text"_s;
      break;
    case HomePlan::Kind::none:
      face.key = u"home.chip.none"_s;
      face.typeStyle = u"headline"_s;
      face.semibold = true;
      face.color = u"accentText"_s;
      break;
  }
  face.shown = true;
  return face;
}

// The key is built from the kind, so each kind needs a text under "home.mode.". "normal" gives
// "home.mode.normal" in the neutral colours, as does any kind other than "stealth".
ModeTagFace modeTagFace(const QString& kind) {
  const bool stealth = kind == u"stealth";
  return {u"home.mode."_s + kind, stealth ? u"accentText"_s : u"textSecondary"_s,
          stealth ? u"accentSoft"_s : u"surfaceAlt"_s};
}

// A press on a row without fill gives 0.98; with fill, with reduced motion or at rest the size
// stays 1.
double HomeRowPress::scale(bool pressed, bool fill, bool reduceMotion) {
  return pressed && !fill && !reduceMotion ? 0.98 : 1;
}

// Reduced motion plays no part here, so a press still shows as dimming when the shrinking is off.
double HomeRowPress::opacity(bool pressed, bool fill) { return pressed && !fill ? 0.85 : 1; }

// The counterpart of scale and opacity: a pressed fill row keeps both at 1 and gets this
// background instead.
QString HomeRowPress::background(bool pressed, bool fill) {
  return pressed && fill ? u"surfaceAlt"_s : QString();
}

PlanLineFace HomePieces::planLine(const QString& kind) const {
  using K = HomePlan::Kind;
  static const QHash<QString, K> kinds = {{u"blocked"_s, K::blocked},
                                          {u"serving"_s, K::serving},
                                          {u"loading"_s, K::loading},
                                          {u"failed"_s, K::failed},
                                          {u"none"_s, K::none}};
  // An unknown name shows nothing rather than a wrong line.
  return planLineFace(kinds.value(kind, K::serving));
}

namespace {

// Readout is a plain struct without meta-object data, so QML could not read its fields; each one
// becomes a map. The views look values up by these key names, so a rename has to be made on both
// sides.
QVariantList readoutList(const QList<Readout>& readouts) {
  QVariantList out;
  for (const Readout& r : readouts)
    out.append(QVariantMap{{u"icon"_s, r.icon}, {u"label"_s, r.label}, {u"value"_s, r.value}});
  return out;
}

}  // namespace

// Rates come down first but byte counts up first. Swapped arguments of the same type still
// compile, so keep the order in mind at each call.
QVariantList HomePieces::readouts(double downRate, double upRate, qint64 up, qint64 down) const {
  return readoutList(pulseReadouts(downRate, upRate, up, down));
}

QVariantList HomePieces::signalReadouts(double downRate, double upRate, qint64 up,
                                        qint64 down) const {
  // The `ui::` is needed: the bare name would find this method first, which returns a QVariantList
  // and not the readouts to convert.
  return readoutList(ui::signalReadouts(downRate, upRate, up, down));
}

QString HomePieces::readoutsA11y(double downRate, double upRate, qint64 up, qint64 down) const {
  return readoutsA11yValue(pulseReadouts(downRate, upRate, up, down));
}

void HomePieces::openDetails(QObject* model) const {
  // A null object or one of another type makes the cast null, and the tap then does nothing.
  if (auto* app = qobject_cast<model::AppModel*>(model)) app->setSheet(model::SheetKind::details);
}

bool HomePieces::stacked(design::TypeSize size) const { return readoutsStacked(size); }

bool HomePieces::planTopStacked(design::TypeSize size, double leadWidth, double room) const {
  // A lead exactly as wide as the room still fits: 160 in 160 stays on one row, 161 splits it.
  return readoutsStacked(size) || leadWidth > room;
}

QString HomePieces::timerPlaceholder(const QString& shown, const QString& lang) const {
  return ui::timerPlaceholder(shown, lang);
}

void registerHome() {
  // The static's initialiser runs the registrations on the first call only, even with several
  // threads calling; the value it holds has no other use.
  static const bool once = [] {
    constexpr const char* kUri = "Tolvo.Home";
    qmlRegisterType<HomeCaptionState>(kUri, 1, 0, "HomeCaptionState");
    qmlRegisterType<PulseTimerState>(kUri, 1, 0, "PulseTimerState");
    qmlRegisterType<MacLocationButtonState>(kUri, 1, 0, "MacLocationButtonState");
    qmlRegisterType<HomeNoticeCard>(kUri, 1, 0, "HomeNoticeCard");
    qmlRegisterType<HomePlanView>(kUri, 1, 0, "HomePlanView");
    qmlRegisterType<HomeStatusView>(kUri, 1, 0, "HomeStatusView");
    qmlRegisterType<DetailsSheetState>(kUri, 1, 0, "DetailsSheetState");
    qmlRegisterType<SignalLampState>(kUri, 1, 0, "SignalLampState");
    qmlRegisterType<SignalTraceItem>(kUri, 1, 0, "SignalTraceItem");
    qmlRegisterSingletonType<SignalRulesObject>(
        kUri, 1, 0, "SignalRules",
        [](QQmlEngine*, QJSEngine*) -> QObject* { return new SignalRulesObject(); });
    // QML can read the enums of this meta object but not create an instance; the text is the error
    // reported on an attempt.
    qmlRegisterUncreatableMetaObject(HomeCaptionRules::staticMetaObject, kUri, 1, 0,
                                     "HomeCaptionRules", u"rules only"_s);
    // The engine takes ownership of the object the factory returns, so it must be a fresh one and
    // not a shared instance.
    qmlRegisterSingletonType<HomePieces>(
        kUri, 1, 0, "HomePieces",
        [](QQmlEngine*, QJSEngine*) -> QObject* { return new HomePieces(); });
    return true;
  }();
  (void)once;
}

}  // namespace ui
