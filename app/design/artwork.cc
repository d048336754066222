/*
 * Finds a bundled SVG by name, rasterises it and paints it in a Qt Quick item. A changed property
 * or size only schedules a repaint; paint then looks up the file and renders it afresh at the
 * window's pixel ratio, keeping no image between paints.
 */
#include "design/artwork.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSvgRenderer>

namespace design {

using namespace Qt::StringLiterals;

QString artworkPath(const QString& name) {
  const QString path = u":/bundle/artwork/%1.svg"_s.arg(name);
  return QFile::exists(path) ? path : QString();
}

QImage renderArtwork(const QString& path, QSizeF size, double scale, QColor tint,
                     double cornerFraction) {
  QSvgRenderer renderer(path);
  // An item without an area yet ends here, and drawing the resulting null image paints nothing.
  if (!renderer.isValid() || size.isEmpty()) return {};
  const QSizeF natural = renderer.viewBoxF().size();
  // A 200 by 100 drawing in a 100 by 100 area becomes 100 by 50, placed at (0, 25).
  const QSizeF fitted = natural.scaled(size, Qt::KeepAspectRatio);
  const QRectF target(
      QPointF((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted);

  // The buffer counts device pixels while the painter works in points: 100 by 50 at scale 2
  // allocates 200 by 100.
  QImage image((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  // A new QImage holds uninitialised pixels, and the tint below relies on zero alpha outside the
  // shape.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  if (cornerFraction > 0) {
    const double radius = cornerFraction * std::min(fitted.width(), fitted.height());
    QPainterPath clip;
    clip.addRoundedRect(target, radius, radius);
    painter.setClipPath(clip);
  }
  renderer.render(&painter, target);
  if (tint.alpha() > 0) {
    // A template: keep the drawn shape, in the tint.
    painter.setClipping(false);
    // SourceIn multiplies the tint by the alpha already drawn, so soft edges and rounded corners
    // survive although clipping is off.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), size), tint);
  }
  return image;
}

ArtworkImage::ArtworkImage(QQuickItem* parent) : QQuickPaintedItem(parent) {
  connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
  connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

// All three properties share the changed signal, so setting one makes bindings on the others read
// again too.
void ArtworkImage::setName(const QString& name) {
  if (name_ == name) return;
  name_ = name;
  Q_EMIT changed();
  update();
}

void ArtworkImage::setTint(const QColor& tint) {
  if (tint_ == tint) return;
  tint_ = tint;
  Q_EMIT changed();
  update();
}

void ArtworkImage::setCornerFraction(double fraction) {
  if (cornerFraction_ == fraction) return;
  cornerFraction_ = fraction;
  Q_EMIT changed();
  update();
}

void ArtworkImage::paint(QPainter* painter) {
  const QString path = artworkPath(name_);
  if (path.isEmpty()) {
    qWarning("No artwork named %s", qPrintable(name_));
    return;
  }
  const double scale = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1.0;
  const QImage image = renderArtwork(path, size(), scale, tint_, cornerFraction_);
  painter->drawImage(QPointF(0, 0), image);
}

}  // namespace design
