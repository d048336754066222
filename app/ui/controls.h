// The C++ side of the shared controls as QML sees it: the module "Tolvo.Controls".
#pragma once

#include <QObject>
#include <QVariantMap>

namespace ui {

// `BannerStyles.of(kind)`: a banner kind's symbol and palette token names, by the kind's
// text; an unknown kind warns and draws as neutral.
class BannerStyles final : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  Q_INVOKABLE [[nodiscard]] QVariantMap of(const QString& kind) const;
};

// Makes the symbol item and the hosts' view-models importable as "Tolvo.Controls".
// Call once, before the first QML engine loads a view.
void registerControls();

}  // namespace ui
