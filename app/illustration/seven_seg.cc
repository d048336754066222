#include "illustration/seven_seg.h"

#include <array>

#include <QFontMetricsF>

#include "design/look.h"
#include "illustration/paint.h"

namespace illustration {
namespace {

using namespace Qt::StringLiterals;

constexpr std::array<std::pair<char16_t, const char16_t*>, 7> kOutlines{{
    {u'a', u"2.40,1.70 4.10,0.00 13.90,0.00 15.60,1.70 13.90,3.40 4.10,3.40"},
    {u'b', u"16.30,2.40 18.00,4.10 18.00,13.60 16.30,15.30 14.60,13.60 14.60,4.10"},
    {u'c', u"16.30,16.70 18.00,18.40 18.00,27.90 16.30,29.60 14.60,27.90 14.60,18.40"},
    {u'd', u"2.40,30.30 4.10,28.60 13.90,28.60 15.60,30.30 13.90,32.00 4.10,32.00"},
    {u'e', u"1.70,16.70 3.40,18.40 3.40,27.90 1.70,29.60 0.00,27.90 0.00,18.40"},
    {u'f', u"1.70,2.40 3.40,4.10 3.40,13.60 1.70,15.30 0.00,13.60 0.00,4.10"},
    {u'g', u"2.40,16.00 4.10,14.30 13.90,14.30 15.60,16.00 13.90,17.70 4.10,17.70"},
}};

constexpr std::array<const char16_t*, 10> kDigits{u"abcdef",  u"bc",    u"abged",  u"abgcd",
                                                  u"fgbc",    u"afgcd", u"afgedc", u"abc",
                                                  u"abcdefg", u"abcdfg"};

const QRectF kDot(22, 28.6, 3.4, 3.4);

struct Segment {
  char16_t letter;
  QPainterPath path;
};

// Built once; read-only afterwards.
const std::array<Segment, 7>& segments() {
  static const std::array<Segment, 7> table = [] {
    std::array<Segment, 7> result;
    for (size_t i = 0; i < kOutlines.size(); ++i)
      result[i] = {kOutlines[i].first, SevenSeg::poly(QStringView(kOutlines[i].second))};
    return result;
  }();
  return table;
}

void fill(QPainter& painter, const QPainterPath& path, const QColor& color, double opacity) {
  const paint::Saved saved(painter);
  paint::multiplyOpacity(painter, opacity);
  painter.fillPath(path, color);
}

void drawText(QPainter& painter, const QString& text, const QColor& color, double opacity,
              double width, const Scene& scene) {
  const QString face = design::faceName(scene.fonts.look, QFont::Medium, true);
  const design::Face resolved =
      design::resolveFace(face).value_or(design::Face{face, QFont::Medium});
  QFont font = paint::fontInUnits(resolved.family, resolved.weight, 28, painter);
  const double measured =
      QFontMetricsF(font).boundingRect(QRectF(0, 0, 2000, 200), 0, text).width();
  if (measured > width + 20)
    font = paint::fontInUnits(resolved.family, resolved.weight,
                              28 * std::max((width + 20) / measured, 0.3), painter);
  const paint::Saved saved(painter);
  paint::multiplyOpacity(painter, opacity);
  painter.setFont(font);
  painter.setPen(color);
  painter.drawText(QRectF(width / 2 - 1000, 16 - 100, 2000, 200), Qt::AlignCenter, text);
}

}  // namespace

QPainterPath SevenSeg::poly(QStringView outline) {
  QPainterPath path;
  bool first = true;
  for (QStringView piece : outline.split(u' ', Qt::SkipEmptyParts)) {
    QList<double> numbers;
    for (QStringView part : piece.split(u',')) {
      bool ok = false;
      const double value = part.toDouble(&ok);
      if (ok) numbers.push_back(value);
    }
    if (numbers.size() < 2) continue;
    const QPointF point(numbers[0], numbers[1]);
    if (first)
      path.moveTo(point);
    else
      path.lineTo(point);
    first = false;
  }
  path.closeSubpath();
  return path;
}

std::optional<QList<SevenSeg::Cell>> SevenSeg::cells(const QString& version) {
  QList<Cell> result;
  for (QChar c : version) {
    if (c == u'.') {
      if (result.isEmpty()) return std::nullopt;
      result.last().dot = true;
    } else if (c >= u'0' && c <= u'9') {
      result.push_back({QString::fromUtf16(kDigits[c.unicode() - u'0']), false});
    } else {
      return std::nullopt;
    }
  }
  return result;
}

int SevenSeg::cellCount(const UpdateVersions& versions) {
  const auto count = [](const QString& v) {
    const auto list = cells(v);
    return list ? static_cast<int>(list->size()) : 3;
  };
  return std::max(count(versions.oldVersion), count(versions.newVersion));
}

void SevenSeg::draw(QPainter& painter, const UpdateVersions& versions, double p,
                    const Scene& scene) {
  const auto old = cells(versions.oldVersion);
  const auto next = cells(versions.newVersion);
  const QColor unlit = scene.color(u"border"_s);
  const QColor before = scene.color(u"textSecondary"_s);
  const QColor after = scene.color(u"accent"_s);

  if (!old || !next) {
    const double w = width(cellCount(versions));
    if (p < 1) drawText(painter, versions.oldVersion, before, 1 - p, w, scene);
    if (p > 0) drawText(painter, versions.newVersion, after, p, w, scene);
    return;
  }

  const paint::Saved slanted(painter);
  painter.setTransform(kSlant, true);
  const qsizetype n = std::max(old->size(), next->size());
  for (qsizetype i = 0; i < n; ++i) {
    const paint::Saved cell(painter);
    painter.translate(kPitch * static_cast<double>(i), 0);
    const Cell* o = i < old->size() ? &(*old)[i] : nullptr;
    const Cell* m = i < next->size() ? &(*next)[i] : nullptr;
    for (const Segment& segment : segments()) {
      painter.fillPath(segment.path, unlit);
      if (o != nullptr && o->segs.contains(segment.letter) && p < 1)
        fill(painter, segment.path, before, 1 - p);
      if (m != nullptr && m->segs.contains(segment.letter) && p > 0)
        fill(painter, segment.path, after, p);
    }
    QPainterPath dot;
    dot.addRect(kDot);
    if (o != nullptr && o->dot && p < 1) fill(painter, dot, before, 1 - p);
    if (m != nullptr && m->dot && p > 0) fill(painter, dot, after, p);
  }
}

}  // namespace illustration
