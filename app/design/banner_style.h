// The colours and symbol of each banner kind.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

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

// `BannerStyles.of(kind)` for QML: a kind's symbol and palette token names, as a map with
// the members "symbol", "background" and "foreground".
class BannerStyles final : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  Q_INVOKABLE [[nodiscard]] static QVariantMap of(design::BannerKind kind);
};

}  // namespace design
