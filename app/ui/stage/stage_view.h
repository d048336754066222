// The stage view's frame: which screen each stage of the application shows, and whether
// it fills the content area or sits in the stage card, at what width and corner radius.
#pragma once

#include <QObject>
#include <QString>

#include "design/enums.h"
#include "model/values.h"

namespace ui {

struct StageFrame {
  static constexpr double kHeaderHeight = 52;
  static constexpr double kWordmarkHeight = 20;
  static constexpr double kCardBottomPadding = 24;

  // The view that hosts the stage's screen; empty for `home`, which shows nothing.
  [[nodiscard]] static QString screen(model::Stage stage);
  // The card's width; 0 for a screen that fills the content area and for none.
  [[nodiscard]] static double cardWidth(model::Stage stage);
  [[nodiscard]] static double cardRadius(design::AppStyle look);
};

// StageFrame for the view, as the QML singleton `StageFrame` of "Tolvo.Screens".
class StageFrameObject : public QObject {
  Q_OBJECT
  Q_PROPERTY(double headerHeight READ headerHeight CONSTANT)
  Q_PROPERTY(double wordmarkHeight READ wordmarkHeight CONSTANT)
  Q_PROPERTY(double cardBottomPadding READ cardBottomPadding CONSTANT)

 public:
  using QObject::QObject;
  [[nodiscard]] static double headerHeight() { return StageFrame::kHeaderHeight; }
  [[nodiscard]] static double wordmarkHeight() { return StageFrame::kWordmarkHeight; }
  [[nodiscard]] static double cardBottomPadding() { return StageFrame::kCardBottomPadding; }
  Q_INVOKABLE [[nodiscard]] static QString screen(int stage) {
    return StageFrame::screen(model::Stage(stage));
  }
  Q_INVOKABLE [[nodiscard]] static double cardWidth(int stage) {
    return StageFrame::cardWidth(model::Stage(stage));
  }
  Q_INVOKABLE [[nodiscard]] static double cardRadius(design::AppStyle look) {
    return StageFrame::cardRadius(look);
  }
};

}  // namespace ui
