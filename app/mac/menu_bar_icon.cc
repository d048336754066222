#include "mac/menu_bar_icon.h"

#include <array>
#include <memory>

#include <QIconEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QTransform>

#include "design/logo.h"

namespace mac {
namespace {

using Kind = model::Conn::Kind;

// The logo's design space onto the image: as tall as the image, centred across it.
QTransform logoTransform(const QRectF& rect) {
  const double s = rect.height() / design::kLogoBox.height();
  QTransform t;
  t.translate(rect.left() + (rect.width() - design::kLogoBox.width() * s) / 2, rect.top());
  t.scale(s, s);
  t.translate(-design::kLogoBox.left(), -design::kLogoBox.top());
  return t;
}

QPainterPath mapped(const QTransform& t, const QPainterPath& path) {
  QPainterPath out = t.map(path);
  out.setFillRule(Qt::WindingFill);
  return out;
}

// How far the tip sits lower in the busy drawing, in design units.
constexpr double kBusyTipDrop = 3.09;
// The outline's stroke; only its inner half shows inside the clip.
constexpr double kOutlineWidth = 2.2;

// The arch as an outline, the stem and the tip solid.
void drawOff(QPainter& p, const QTransform& t) {
  const design::LogoPieces& logo = design::logoPieces();
  const QPainterPath arch = mapped(t, logo.arch);
  p.save();
  p.setClipPath(arch);
  p.strokePath(arch, QPen(Qt::black, kOutlineWidth));
  p.restore();
  p.fillPath(mapped(t, logo.stem), Qt::black);
  p.fillPath(mapped(t, logo.tip), Qt::black);
}

// The exclamation badge, in the points of an 18-point image: a clear ring, a black disc,
// and the mark cut out of it.
void drawBadge(QPainter& p, const QRectF& rect) {
  p.save();
  p.translate(rect.topLeft());
  p.setPen(Qt::NoPen);
  p.setCompositionMode(QPainter::CompositionMode_Clear);
  p.setBrush(Qt::black);
  p.drawEllipse(QRectF(9.2, 8.7, 9.6, 9.6));
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.drawEllipse(QRectF(10.4, 9.9, 7.2, 7.2));
  p.setCompositionMode(QPainter::CompositionMode_Clear);
  p.drawRect(QRectF(13.5, 11.3, 1.0, 2.7));
  p.drawRect(QRectF(13.5, 14.6, 1.0, 1.0));
  p.restore();
}

// Draws on demand at the size asked, as the menu bar's drawing handler does.
class TemplateEngine final : public QIconEngine {
 public:
  explicit TemplateEngine(MenuBarState state) : state_(state) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode /*mode*/,
             QIcon::State /*state*/) override {
    // The drawing is laid out in the points of an 18-point image.
    constexpr double kPoints = 18;
    painter->save();
    painter->translate(rect.topLeft());
    painter->scale(rect.width() / kPoints, rect.height() / kPoints);
    drawMenuBarState(state_, painter, QRectF(0, 0, kPoints, kPoints));
    painter->restore();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    painter.end();
    return QPixmap::fromImage(std::move(image));
  }

  [[nodiscard]] QSize actualSize(const QSize& size, QIcon::Mode /*mode*/,
                                 QIcon::State /*state*/) override {
    return size;
  }

  [[nodiscard]] QIconEngine* clone() const override { return new TemplateEngine(state_); }

 private:
  MenuBarState state_;
};

}  // namespace

MenuBarState menuBarState(const model::Conn& conn) {
  switch (conn.kind()) {
    case Kind::disconnected:
      return MenuBarState::off;
    case Kind::connecting:
    case Kind::reasserting:
    case Kind::disconnecting:
      return MenuBarState::busy;
    case Kind::connected:
      return MenuBarState::on;
    case Kind::error:
      return MenuBarState::error;
  }
  return MenuBarState::off;
}

bool drawMenuBarState(MenuBarState state, QPainter* painter, const QRectF& rect) {
  if (painter == nullptr || !painter->isActive()) return false;
  QPainter& p = *painter;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  const QTransform t = logoTransform(rect);
  const design::LogoPieces& logo = design::logoPieces();
  switch (state) {
    case MenuBarState::off:
      drawOff(p, t);
      break;
    case MenuBarState::busy:
      p.fillPath(mapped(t, logo.arch), QColor::fromRgbF(0, 0, 0, 0.45));
      p.fillPath(mapped(t, logo.stem), Qt::black);
      p.fillPath(mapped(t, logo.tip.translated(0, kBusyTipDrop)), Qt::black);
      break;
    case MenuBarState::on: {
      // One path, so that the tip resting on the stem leaves no seam.
      QPainterPath whole = design::logoPath(rect, design::kLogoTipTravel);
      whole.setFillRule(Qt::WindingFill);
      p.fillPath(whole, Qt::black);
      break;
    }
    case MenuBarState::error:
      drawOff(p, t);
      drawBadge(p, rect);
      break;
  }
  p.restore();
  return true;
}

const QIcon& MenuBarImages::of(MenuBarState state) {
  static const std::array<QIcon, 4> images{
      QIcon(new TemplateEngine(MenuBarState::off)), QIcon(new TemplateEngine(MenuBarState::busy)),
      QIcon(new TemplateEngine(MenuBarState::on)), QIcon(new TemplateEngine(MenuBarState::error))};
  return images.at(static_cast<std::size_t>(state));
}

QIcon tintedIcon(const QIcon& templ, const QColor& color) {
  QIcon icon;
  for (const int side : {18, 36}) {
    QImage image = templ.pixmap(QSize(side, side))
                       .toImage()
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    icon.addPixmap(QPixmap::fromImage(std::move(image)));
  }
  return icon;
}

}  // namespace mac
