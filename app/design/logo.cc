#include "design/logo.h"

#include <QPainter>
#include <QTransform>

#include "design/svg_path.h"

namespace design {
namespace {

using namespace Qt::StringLiterals;

// The artwork, in the design box: a thick arch around (36, 30.8), open at the bottom
// between x 23.2 and 48.8; a stem below it with a rounded lower-left corner; and the
// tip, a bar with a round top that drops onto the stem.
constexpr auto kArch =
    u"M23.20 52.16 C13.60 46.40 9.02 34.95 12.00 24.16 C14.99 13.37 24.81 5.90 36.00 5.90 "
    u"C47.19 5.90 57.01 13.37 60.00 24.16 C62.98 34.95 58.40 46.40 48.80 52.16 L48.80 32.40 "
    u"C49.42 27.45 47.13 22.58 42.91 19.91 C38.69 17.23 33.31 17.23 29.09 19.91 "
    u"C24.87 22.58 22.58 27.45 23.20 32.40 Z";
constexpr auto kStem = u"M28.77 43.77 H43.59 V66 H36.18 C32.09 66 28.77 62.68 28.77 58.59 Z";
constexpr auto kTip =
    u"M28.77 37.59 V31.41 C28.77 27.32 32.09 24 36.18 24 C40.27 24 43.59 27.32 43.59 31.41 "
    u"V37.59 Z";

struct Outline {
  QPainterPath still;
  QPainterPath tip;
};

const Outline& outline() {
  static const Outline parsed = [] {
    QPainterPath still = logoPieces().arch;
    still.addPath(logoPieces().stem);
    return Outline{still, logoPieces().tip};
  }();
  return parsed;
}

QPainterPath winding(QPainterPath path) {
  path.setFillRule(Qt::WindingFill);
  return path;
}

}  // namespace

const LogoPieces& logoPieces() {
  static const LogoPieces parsed{winding(parseSvgPath(kArch)), winding(parseSvgPath(kStem)),
                                 winding(parseSvgPath(kTip))};
  return parsed;
}

QPainterPath logoPath(const QRectF& rect, double tipY) {
  const Outline& parts = outline();
  QPainterPath path = parts.still;
  path.addPath(parts.tip.translated(0, tipY));
  const double s = std::min(rect.width() / kLogoBox.width(), rect.height() / kLogoBox.height());
  QTransform transform;
  transform.translate(rect.left() + (rect.width() - kLogoBox.width() * s) / 2,
                      rect.top() + (rect.height() - kLogoBox.height() * s) / 2);
  transform.scale(s, s);
  transform.translate(-kLogoBox.left(), -kLogoBox.top());
  return transform.map(path);
}

LogoShape::LogoShape(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
  connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void LogoShape::setTipY(double tipY) {
  if (tipY_ == tipY) return;
  tipY_ = tipY;
  Q_EMIT tipYChanged();
  update();
}

void LogoShape::setColor(const QColor& color) {
  if (color_ == color) return;
  color_ = color;
  Q_EMIT colorChanged();
  update();
}

void LogoShape::paint(QPainter* painter) {
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->fillPath(logoPath(QRectF(QPointF(0, 0), size()), tipY_), color_);
}

}  // namespace design
