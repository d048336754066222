// The brand's two images, "AppIdentityIcon" and "LogoType", and the item that draws a bundled
// image scaled to fit, tinted as a template or clipped to rounded corners.
#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QSize>
#include <QString>

namespace design {

// The bundled image of an artwork name; empty for a name the bundle lacks.
[[nodiscard]] QString artworkPath(const QString& name);

// The image at the largest size that fits `size` with its proportions kept, centred, at
// `scale` device pixels a point. A `tint` with any alpha draws it as a template (its shape
// in that colour); a `cornerFraction` above 0 clips it to a rounded square whose radius is
// that fraction of the shorter side. A null image when the file does not render.
[[nodiscard]] QImage renderArtwork(const QString& path, QSizeF size, double scale, QColor tint,
                                   double cornerFraction);

class ArtworkImage : public QQuickPaintedItem {
  Q_OBJECT
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
  Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY changed)
  Q_PROPERTY(double cornerFraction READ cornerFraction WRITE setCornerFraction NOTIFY changed)

 public:
  explicit ArtworkImage(QQuickItem* parent = nullptr);

  [[nodiscard]] const QString& name() const { return name_; }
  void setName(const QString& name);
  [[nodiscard]] QColor tint() const { return tint_; }
  void setTint(const QColor& tint);
  [[nodiscard]] double cornerFraction() const { return cornerFraction_; }
  void setCornerFraction(double fraction);

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void changed();

 private:
  QString name_;
  QColor tint_ = Qt::transparent;
  double cornerFraction_ = 0;
};

}  // namespace design
