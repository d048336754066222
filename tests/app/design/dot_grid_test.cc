// The dot grid: which dots an area gets, none in a strip of 8 points or less, and the
// picture the item paints.
#include "design/dot_grid.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>

namespace design {
namespace {

// The centres of the path's dots, from their bounding squares.
std::vector<QPointF> centres(const QPainterPath& path) {
  std::vector<QPointF> out;
  for (const QPolygonF& polygon : path.toSubpathPolygons())
    out.push_back(polygon.boundingRect().center());
  return out;
}

TEST(DotGrid, DotsLieEverySixteenPointsStrictlyInsideTheArea) {
  const struct {
    QSizeF size;
    int columns;
    int rows;
  } cases[] = {
      {{8, 100}, 0, 7},   {{100, 8}, 7, 0}, {{8.5, 8.5}, 1, 1}, {{24, 24}, 1, 1},
      {{24.5, 40}, 2, 2}, {{0, 0}, 0, 0},   {{-5, 50}, 0, 3},   {{320, 200}, 20, 12},
  };
  for (const auto& c : cases) {
    const auto dots = centres(dotGridPath(c.size));
    ASSERT_EQ(dots.size(), size_t(c.columns * c.rows)) << c.size.width() << "x" << c.size.height();
    for (const QPointF& p : dots) {
      EXPECT_NEAR(std::fmod(p.x() - 8, 16), 0, 1e-6);
      EXPECT_NEAR(std::fmod(p.y() - 8, 16), 0, 1e-6);
      EXPECT_LT(p.x(), c.size.width());
      EXPECT_LT(p.y(), c.size.height());
    }
  }
  const QRectF first = dotGridPath({20, 20}).boundingRect();
  EXPECT_EQ(first, QRectF(7, 7, 2, 2)) << "one dot of diameter 2 centred on (8, 8)";
}

TEST(DotGrid, ThroughTheEdgesTheFarRowAndColumnMayLieOnThem) {
  const struct {
    QSizeF size;
    QList<double> xs;
    QList<double> ys;
  } cases[] = {
      {{40, 24}, {8, 24, 40}, {8, 24}},
      {{39.9, 23.9}, {8, 24}, {8}},
      {{8, 8}, {8}, {8}},
      {{7.9, 100}, {}, {8, 24, 40, 56, 72, 88}},
  };
  for (const auto& c : cases) {
    QList<QPointF> expected;
    for (double y : c.ys)
      for (double x : c.xs) expected.push_back({x, y});
    const auto dots = centres(dotGridPath(c.size, DotEdges::through));
    EXPECT_EQ(QList<QPointF>(dots.begin(), dots.end()), expected)
        << c.size.width() << "x" << c.size.height();
  }
}

// How two pictures differ: the pixels drawn in one only, and the largest difference in any
// channel of any pixel.
struct Difference {
  int drawnInOneOnly = 0;
  int largest = 0;
};

Difference difference(const QImage& a, const QImage& b) {
  Difference out;
  for (int y = 0; y < a.height(); ++y) {
    const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      if ((qAlpha(pa[x]) == 0) != (qAlpha(pb[x]) == 0)) ++out.drawnInOneOnly;
      out.largest =
          std::max({out.largest, std::abs(qRed(pa[x]) - qRed(pb[x])),
                    std::abs(qGreen(pa[x]) - qGreen(pb[x])), std::abs(qBlue(pa[x]) - qBlue(pb[x])),
                    std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
    }
  }
  return out;
}

// The grid draws the pixels that filling the whole path would, on a device of any pixel
// ratio, scaled and moved by its painter, with the dots cut at the area's far edges.
TEST(DotGrid, PaintsThePixelsOfTheWholePath) {
  const struct {
    QSizeF size;
    double ratio;  // the device's pixel ratio
    double scale;  // the painter's own
    QPointF offset;
    bool through;
  } cases[] = {
      {{940, 680}, 1, 1, {0, 0}, false},   {{940, 680}, 2, 1, {0, 0}, false},
      {{100.5, 61}, 1, 1, {3, 5}, false},  {{100.5, 61}, 2, 1, {3, 5}, true},
      {{40, 24}, 1, 1, {0, 0}, true},      {{72, 40}, 1.5, 1, {0, 0}, false},
      {{72, 40}, 1, 1.25, {2, 0}, true},   {{72, 40}, 1.1, 1, {0, 0}, false},
      {{72, 40}, 1, 1, {0.5, 0.25}, true}, {{9, 9}, 2, 1, {0, 0}, false},
      {{8, 100}, 1, 1, {0, 0}, false},
  };
  for (const auto& c : cases) {
    const QSize pixels(int(std::ceil((c.size.width() * c.scale + c.offset.x() + 4) * c.ratio)),
                       int(std::ceil((c.size.height() * c.scale + c.offset.y() + 4) * c.ratio)));
    const QColor colour(40, 120, 200, 180);
    const auto draw = [&](const std::function<void(QPainter&)>& paint) {
      QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(c.ratio);
      image.fill(Qt::transparent);
      QPainter painter(&image);
      painter.translate(c.offset);
      painter.scale(c.scale, c.scale);
      paint(painter);
      return image;
    };
    const QImage expected = draw([&](QPainter& painter) {
      painter.setRenderHint(QPainter::Antialiasing, true);
      painter.fillPath(dotGridPath(c.size, c.through ? DotEdges::through : DotEdges::inside),
                       colour);
    });
    const QImage painted = draw([&](QPainter& painter) {
      paintDotGrid(&painter, c.size, c.through ? DotEdges::through : DotEdges::inside, colour);
    });
    // The rasterizer flattens a circle a little differently at each place, so the path's own
    // dots differ by a few levels of coverage from one another; the same pixels are drawn.
    const Difference d = difference(painted, expected);
    EXPECT_EQ(d.drawnInOneOnly, 0)
        << c.size.width() << "x" << c.size.height() << " at " << c.ratio << "/" << c.scale;
    EXPECT_LE(d.largest, 12) << c.size.width() << "x" << c.size.height() << " at " << c.ratio << "/"
                             << c.scale;
  }
}

// The item in a window: its dots where the path has them, in its colour, cut at its own
// edges, and drawn again as its colour, edge rule and size change.
TEST(DotGrid, TheItemShowsTheGridCutAtItsEdges) {
  QQuickWindow window;
  window.setColor(Qt::white);
  window.resize(160, 110);
  DotGrid grid(window.contentItem());
  grid.setPosition({3, 5});
  grid.setSize({100.5, 61});
  grid.setColor(QColor(200, 10, 10));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  const auto expected = [&] {
    QImage image(window.size() * window.devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(window.devicePixelRatio());
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(grid.position());
    painter.setClipRect(QRectF(QPointF(0, 0), grid.size()));
    painter.fillPath(
        dotGridPath(grid.size(), grid.throughEdges() ? DotEdges::through : DotEdges::inside),
        grid.color());
    return image;
  };
  const auto matches = [&](const char* what) {
    QImage shown;
    // The window draws its next frame once it has one to draw.
    const bool same = QTest::qWaitFor(
        [&] {
          shown = window.grabWindow().convertToFormat(QImage::Format_ARGB32_Premultiplied);
          const Difference d = difference(shown, expected());
          return d.drawnInOneOnly == 0 && d.largest <= 12;
        },
        2000);
    const Difference d = difference(shown, expected());
    EXPECT_TRUE(same) << what << ": " << d.drawnInOneOnly << " pixels drawn in one only, "
                      << d.largest << " the largest difference";
  };
  matches("at first");
  grid.setThroughEdges(true);
  grid.setSize({104, 69});
  matches("through the edges, the far dots cut in half");
  grid.setColor(QColor(10, 120, 10, 128));
  matches("in a new colour");
  grid.setSize({7.5, 40});
  matches("with no dots at all");
}

}  // namespace
}  // namespace design
