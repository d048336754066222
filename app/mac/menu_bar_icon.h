// The status item's icon: the connection's state in four template drawings of the logo.
#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QRectF>

#include "model/values.h"

namespace mac {

enum class MenuBarState { off, busy, on, error };

// The state the icon shows for the home screen's connection state.
[[nodiscard]] MenuBarState menuBarState(const model::Conn& conn);

// Draws the state's template into `rect` (in image points), black at full opacity unless
// the drawing says otherwise; the badge of `error` is placed for an 18-point square. False,
// with nothing drawn, without a painter that paints.
bool drawMenuBarState(MenuBarState state, QPainter* painter, const QRectF& rect);

class MenuBarImages {
 public:
  MenuBarImages() = delete;

  // The state's template image, 18 points square, drawn at whatever size it is asked
  // for. The four icons are made on first use and are the same objects on every lookup.
  [[nodiscard]] static const QIcon& of(MenuBarState state);
};

// The template's alpha at 18 and 36 pixels in `color`: desktop trays do not recolour.
[[nodiscard]] QIcon tintedIcon(const QIcon& templ, const QColor& color);

}  // namespace mac
