// A named symbol drawn in one colour: the icon primitive of every view.
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>

namespace design {

// Draws `symbol` filling the item in `color`; a symbol that points along the reading
// direction is mirrored while `rightToLeft` is set. An unknown name draws nothing and
// warns, so that a view naming a symbol outside the set fails its checks.
class SymbolItem : public QQuickPaintedItem {
  Q_OBJECT
  Q_PROPERTY(QString symbol READ symbol WRITE setSymbol NOTIFY symbolChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
  Q_PROPERTY(bool rightToLeft READ rightToLeft WRITE setRightToLeft NOTIFY rightToLeftChanged)

 public:
  explicit SymbolItem(QQuickItem* parent = nullptr);

  [[nodiscard]] QString symbol() const { return symbol_; }
  [[nodiscard]] QColor color() const { return color_; }
  [[nodiscard]] bool rightToLeft() const { return rightToLeft_; }
  void setSymbol(const QString& symbol);
  void setColor(const QColor& color);
  void setRightToLeft(bool on);

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void symbolChanged();
  void colorChanged();
  void rightToLeftChanged();

 private:
  QString symbol_;
  QColor color_ = Qt::black;
  bool rightToLeft_ = false;
};

}  // namespace design
