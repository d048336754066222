// The per-device card's stacked bar: one segment per device, 2 apart, in one rounded shape
// that clips whatever would run past it.
#pragma once

#include <QColor>
#include <QList>
#include <QQuickPaintedItem>
#include <QVariantList>

namespace ui {

// Segments laid from the left edge (the right when mirrored) in the order given; drawn again when a
// property changes. Decoration: its hosts hide it from accessibility.
class DeviceBar : public QQuickPaintedItem {
  Q_OBJECT
  // Segment widths in points.
  Q_PROPERTY(QVariantList widths READ widths WRITE setWidths NOTIFY changed)
  // One colour per segment.
  Q_PROPERTY(QVariantList colors READ colors WRITE setColors NOTIFY changed)
  Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY changed)
  // Laid from the right edge, for a right-to-left language.
  Q_PROPERTY(bool mirrored READ mirrored WRITE setMirrored NOTIFY changed)

 public:
  static constexpr double kGap = 2;

  explicit DeviceBar(QQuickItem* parent = nullptr);

  [[nodiscard]] const QVariantList& widths() const { return widths_; }
  void setWidths(const QVariantList& widths);
  [[nodiscard]] const QVariantList& colors() const { return colors_; }
  void setColors(const QVariantList& colors);
  [[nodiscard]] double radius() const { return radius_; }
  void setRadius(double radius);
  [[nodiscard]] bool mirrored() const { return mirrored_; }
  void setMirrored(bool mirrored);

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void changed();

 private:
  QVariantList widths_;
  QVariantList colors_;
  double radius_ = 0;
  bool mirrored_ = false;
};

}  // namespace ui
