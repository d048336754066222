// Renders one fixture state offscreen, in a chosen language, look and appearance, at a
// fixed reading of the animation clock, so that the same options give the same image.
#pragma once

#include <optional>

#include <QImage>
#include <QStringList>

#include "core/compat.h"
#include "design/enums.h"
#include "screenshots/registry.h"

namespace screenshots {

struct Options {
  QString lang = QStringLiteral("en");
  core::MacTraits::Style appearance = core::MacTraits::Style::light;
  design::AppStyle look = design::AppStyle::pulse;
  std::optional<design::TypeSize> typeSize;
  bool reduceMotion = false;
  // The animation clock's reading when the picture is taken, from the view's creation.
  double seconds = 1.0;
};

struct Rendering {
  QImage image;
  // Every warning Qt or the QML engine gave while the view loaded and drew.
  QStringList warnings;
};

// Makes the design, localisation and control types known to QML and takes over the
// animation clock. One per process, after the application object, on its thread.
class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  Rendering render(const State& state, const Options& options);

 private:
  class Clock;
  class Pins;
  Clock* clock_;
};

// Null, or one colour throughout: the view drew nothing over its background.
bool blank(const QImage& image);

}  // namespace screenshots
