// The instrument illustration's canvases as QML items, and the values its texts follow.
#pragma once

#include <QObject>

#include "illustration/hero_canvas.h"

namespace illustration {

// The seven-segment readout, sized by its versions and, in the card, by the measured width
// of the card's first row. A version shown as text may be wider than the cells: the item
// is wider than the figure by `overhang` on either side, for its layout to take back.
class IReadout : public HeroCanvas {
  Q_OBJECT
  Q_PROPERTY(bool small READ small WRITE setSmall NOTIFY layoutChanged)
  Q_PROPERTY(double row READ row WRITE setRow NOTIFY layoutChanged)
  Q_PROPERTY(double overhang READ overhang NOTIFY layoutChanged)

 public:
  explicit IReadout(QQuickItem* parent = nullptr);
  [[nodiscard]] bool small() const { return small_; }
  void setSmall(bool small);
  [[nodiscard]] double row() const { return row_; }
  void setRow(double row);
  [[nodiscard]] double overhang() const { return overhang_; }

 Q_SIGNALS:
  void layoutChanged();

 private:
  void relayout();
  bool small_ = false;
  double row_ = 0;
  double overhang_ = 0;
};

// The card's scope panel, drawn into the item's size.
class IScope : public HeroCanvas {
  Q_OBJECT
 public:
  explicit IScope(QQuickItem* parent = nullptr);
};

// The strip: the wave beside the readout's panel, 56 points high, drawn into the item's size.
class IStrip : public HeroCanvas {
  Q_OBJECT
 public:
  explicit IStrip(QQuickItem* parent = nullptr);
};

// The card's arrow between the versions, 18 × 12.
class IArrow : public HeroCanvas {
  Q_OBJECT
 public:
  explicit IArrow(QQuickItem* parent = nullptr);
};

// The 56 × 56 mast tile at the head of a row.
class ITileItem : public HeroCanvas {
  Q_OBJECT
 public:
  explicit ITileItem(QQuickItem* parent = nullptr);
};

// `Instrument`: what the card's version texts read of the timeline.
class InstrumentObject final : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // The switch value from old to new at the clock `t`, `rm`, `arrived` for a delay.
  Q_INVOKABLE [[nodiscard]] static double switchValue(double t, bool rm, bool arrived,
                                                      double delay);
};

}  // namespace illustration
