// The note rows' marks and the deadline's icon as QML items, on the illustration clock the screen
// hands down.
#pragma once

#include "illustration/hero_canvas.h"

namespace illustration {

// `TickMark`: row `i`'s ruler, its tick growing from `delay` seconds into the timeline.
class TickMarkItem : public HeroCanvas {
  Q_OBJECT
  Q_PROPERTY(int i READ row WRITE setRow NOTIFY markChanged)
  Q_PROPERTY(double delay READ delay WRITE setDelay NOTIFY markChanged)

 public:
  explicit TickMarkItem(QQuickItem* parent = nullptr);
  [[nodiscard]] int row() const { return row_; }
  void setRow(int row);
  [[nodiscard]] double delay() const { return delay_; }
  void setDelay(double delay);

 Q_SIGNALS:
  void markChanged();

 private:
  void redraw();
  int row_ = 0;
  double delay_ = 0;
};

// `BitMark`: the bracketed square, filling from `delay` seconds into the timeline, or filled
// from the first frame when `still`.
class BitMarkItem : public HeroCanvas {
  Q_OBJECT
  Q_PROPERTY(double delay READ delay WRITE setDelay NOTIFY markChanged)
  Q_PROPERTY(bool still READ still WRITE setStill NOTIFY markChanged)

 public:
  explicit BitMarkItem(QQuickItem* parent = nullptr);
  [[nodiscard]] double delay() const { return delay_; }
  void setDelay(double delay);
  [[nodiscard]] bool still() const { return still_; }
  void setStill(bool still);

 Q_SIGNALS:
  void markChanged();

 private:
  void redraw();
  double delay_ = 0;
  bool still_ = false;
};

// `DeadlineIcon`: the deadline line's icon of design `design` ("H" or "I"); the instrument
// one does not move, and its view pauses it.
class DeadlineIconItem : public HeroCanvas {
  Q_OBJECT
  Q_PROPERTY(QString design READ design WRITE setDesign NOTIFY iconChanged)

 public:
  explicit DeadlineIconItem(QQuickItem* parent = nullptr);
  [[nodiscard]] QString design() const { return design_; }
  void setDesign(const QString& design);

 Q_SIGNALS:
  void iconChanged();

 private:
  void redraw();
  QString design_ = QStringLiteral("H");
};

}  // namespace illustration
