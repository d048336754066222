#include "design/banner_style.h"

#include <QMetaEnum>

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
      break;
  }
  return {.symbol = u"info.circle.fill"_s,
          .background = u"surfaceAlt"_s,
          .foreground = u"textSecondary"_s};
}

std::optional<BannerKind> bannerKindFrom(const QString& text) {
  bool ok = false;
  const int value = QMetaEnum::fromType<BannerKind>().keyToValue(text.toLatin1().constData(), &ok);
  if (!ok) return std::nullopt;
  return static_cast<BannerKind>(value);
}

}  // namespace design
