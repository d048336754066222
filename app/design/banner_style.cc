/*
 * Chooses a banner's symbol and its two colours from its kind. The colours are names, not values,
 * so whoever uses them must look them up.
 */
#include "design/banner_style.h"

namespace design {

using namespace Qt::StringLiterals;

BannerStyle bannerStyle(BannerKind kind) {
  switch (kind) {
    case BannerKind::warning:
      return {.symbol = u"exclamationmark.triangle.fill"_s,
              .background = u"warningSoft"_s,
              .foreground = u"warningText"_s};
    case BannerKind::danger:
      return {.symbol = u"exclamationmark.octagon.fill"_s,
              .background = u"dangerSoft"_s,
              .foreground = u"dangerText"_s};
    case BannerKind::neutral:
      // Neutral shares the return below the switch, which also covers a value outside the
      // enumerators.
      break;
  }
  return {.symbol = u"info.circle.fill"_s,
          .background = u"surfaceAlt"_s,
          .foreground = u"textSecondary"_s};
}

// Readers find these entries by text, so the compiler does not catch a renamed key.
QVariantMap BannerStyles::of(BannerKind kind) {
  const BannerStyle style = bannerStyle(kind);
  return {{u"symbol"_s, style.symbol},
          {u"background"_s, style.background},
          {u"foreground"_s, style.foreground}};
}

}  // namespace design
