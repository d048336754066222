// Small pieces shared by the home views of both looks: the plan line, the server-kind tag
// and the press feedback of the home screen's rows and buttons.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

#include "design/enums.h"

#include "ui/home/home_plan.h"

namespace ui {

// What the plan line shows for a plan kind: nothing while the plan serves; otherwise a
// text (the blocked message, or a fixed key) in a type style, weight and palette colour,
// with a `danger` dot before it when blocked.
struct PlanLineFace {
  Q_GADGET
  Q_PROPERTY(bool shown MEMBER shown CONSTANT)
  Q_PROPERTY(bool dot MEMBER dot CONSTANT)
  Q_PROPERTY(QString key MEMBER key CONSTANT)
  Q_PROPERTY(QString typeStyle MEMBER typeStyle CONSTANT)
  Q_PROPERTY(bool semibold MEMBER semibold CONSTANT)
  Q_PROPERTY(QString color MEMBER color CONSTANT)

 public:
  bool shown = false;
  bool dot = false;
  QString key;  // empty: the blocked message
  QString typeStyle = QStringLiteral("callout");
  bool semibold = false;  // else medium
  QString color;
  bool operator==(const PlanLineFace&) const = default;
};
PlanLineFace planLineFace(HomePlan::Kind kind);

// The tag naming a server kind: its text key and palette colours.
struct ModeTagFace {
  Q_GADGET
  Q_PROPERTY(QString key MEMBER key CONSTANT)
  Q_PROPERTY(QString text MEMBER text CONSTANT)
  Q_PROPERTY(QString fill MEMBER fill CONSTANT)

 public:
  QString key;
  QString text;
  QString fill;
  bool operator==(const ModeTagFace&) const = default;
};
ModeTagFace modeTagFace(const QString& kind);

// The press feedback of a home row or button: a `fill` row only takes a background while
// pressed; any other dims and, unless motion is reduced, shrinks a little.
struct HomeRowPress {
  [[nodiscard]] static double scale(bool pressed, bool fill, bool reduceMotion);
  [[nodiscard]] static double opacity(bool pressed, bool fill);
  // A palette token, empty for none.
  [[nodiscard]] static QString background(bool pressed, bool fill);
};

// The pieces' rules for the views, as the QML singleton `HomePieces`.
class HomePieces : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  // `kind` is a plan kind by name: "blocked", "serving", "loading", "failed" or "none".
  Q_INVOKABLE [[nodiscard]] ui::PlanLineFace planLine(const QString& kind) const;
  Q_INVOKABLE [[nodiscard]] ui::ModeTagFace modeTag(const QString& kind) const {
    return modeTagFace(kind);
  }
  Q_INVOKABLE [[nodiscard]] double pressScale(bool pressed, bool fill, bool reduceMotion) const {
    return HomeRowPress::scale(pressed, fill, reduceMotion);
  }
  Q_INVOKABLE [[nodiscard]] double pressOpacity(bool pressed, bool fill) const {
    return HomeRowPress::opacity(pressed, fill);
  }
  Q_INVOKABLE [[nodiscard]] QString pressBackground(bool pressed, bool fill) const {
    return HomeRowPress::background(pressed, fill);
  }
  // The readouts card: [{icon, label, value}] and its spoken value, in the current language.
  Q_INVOKABLE [[nodiscard]] QVariantList readouts(double downRate, double upRate, qint64 up,
                                                  qint64 down) const;
  // The signal look's statistics after its clock: [{icon, label, value}].
  Q_INVOKABLE [[nodiscard]] QVariantList signalReadouts(double downRate, double upRate, qint64 up,
                                                        qint64 down) const;
  Q_INVOKABLE [[nodiscard]] QString readoutsA11y(double downRate, double upRate, qint64 up,
                                                 qint64 down) const;
  // The readouts' tap: the application model shows the connection details sheet.
  Q_INVOKABLE void openDetails(QObject* model) const;
  // Side-by-side arrangements stack at the accessibility text sizes.
  Q_INVOKABLE [[nodiscard]] bool stacked(design::TypeSize size) const;
  // The plan card's top row splits in two at the accessibility sizes, and wherever the
  // lead's headline would not fit beside the facts on one line.
  Q_INVOKABLE [[nodiscard]] bool planTopStacked(design::TypeSize size, double leadWidth,
                                                double room) const;
  // The timer's stand-in text of one width (see timerPlaceholder).
  Q_INVOKABLE [[nodiscard]] QString timerPlaceholder(const QString& shown,
                                                     const QString& lang) const;
};

// Registers the home views' C++ types under "Tolvo.Home". Once per process.
void registerHome();

}  // namespace ui
