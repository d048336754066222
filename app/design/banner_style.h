// The colours and symbol of each banner kind.
#pragma once

#include <optional>

#include <QString>

#include "design/enums.h"

namespace design {

// Palette token names and the symbol name of one kind.
struct BannerStyle {
  QString symbol;
  QString background;
  QString foreground;  // the symbol's and the text's
  bool operator==(const BannerStyle&) const = default;
};

BannerStyle bannerStyle(BannerKind kind);

// The kind of its view text ("warning", "danger", "neutral"); nothing for any other.
std::optional<BannerKind> bannerKindFrom(const QString& text);

}  // namespace design
