// Version numbers as slanted seven-segment figures, cross-fading from the installed version to
// the new one; versions of other characters as monospaced text with the same cross-fade.
#pragma once

#include <optional>

#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include "illustration/scene.h"

namespace illustration {

class SevenSeg {
 public:
  SevenSeg() = delete;

  // One digit: the letters of its lit segments, and whether a "." follows it.
  struct Cell {
    QString segs;
    bool dot = false;
    bool operator==(const Cell&) const = default;
  };

  // A cell is 18 × 32 figure units; cells stand 29 apart.
  static constexpr double kPitch = 29;
  static constexpr double kHeight = 32;
  // Leaning forward by 6°: the top of a cell 3 units right, its bottom a little left.
  static inline const QTransform kSlant{1, 0, -0.10510423526567646, 1, 3, 0};

  // A closed path through the points of an outline ("x,y x,y …").
  static QPainterPath poly(QStringView outline);
  // The cells of a version: ASCII digits, each optionally followed by dots. Nothing for any
  // other character or a leading "."; an empty text gives no cells.
  static std::optional<QList<Cell>> cells(const QString& version);
  // The cells a pair takes: the larger count, a version that cannot be shown counting 3.
  static int cellCount(const UpdateVersions& versions);
  // The figure's nominal width, 29·n − 7.
  static double width(int cells) { return kPitch * cells - 7; }

  // Draws both versions into the cells at progress p (0: old alone, 1: new alone), in
  // figure units, leaving the painter as it was.
  static void draw(QPainter& painter, const UpdateVersions& versions, double p, const Scene& scene);
};

}  // namespace illustration
