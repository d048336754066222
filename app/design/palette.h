// The colour palette: named colour tokens with a light, a dark and a signal value, read from
// "tokens.json".
#pragma once

#include <expected>
#include <functional>

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>

#include "core/compat.h"
#include "design/look.h"

namespace design {

// A colour whose value a provider computes each time it is resolved, so that one
// lookup follows a later change of the appearance.
class DynamicColor {
 public:
  using Provider = std::function<QColor(const core::MacTraits&)>;
  explicit DynamicColor(Provider provider) : provider_(std::move(provider)) {}
  static DynamicColor fixed(QColor color);

  [[nodiscard]] QColor resolve(const core::MacTraits& traits) const { return provider_(traits); }

 private:
  Provider provider_;
};

class Palette {
 public:
  using Map = QHash<QString, QColor>;

  // What a token missing from any map draws in: loud enough to be noticed in review.
  static const QColor kMissing;

  // The palette of a "tokens.json" text; the error says what is wrong with it.
  static std::expected<Palette, QString> fromJSON(const QByteArray& json);
  // The palette of the file; the error names the file.
  static std::expected<Palette, QString> load(const QString& path);

  // "#" and six hex digits (opaque) or eight (with alpha); digits that do not parse
  // read as 0.
  [[nodiscard]] static QColor parseColor(const QString& text);

  // The token's colour: fixed in the signal look, following the appearance in the
  // pulse look; kMissing when any map lacks the name.
  [[nodiscard]] DynamicColor token(const QString& name, AppStyle style) const;
  [[nodiscard]] QColor color(const QString& name, AppStyle style,
                             const core::MacTraits& traits) const {
    return token(name, style).resolve(traits);
  }
  // Every name that some map holds, sorted.
  [[nodiscard]] QStringList names() const;

  [[nodiscard]] const Map& light() const { return light_; }
  [[nodiscard]] const Map& dark() const { return dark_; }
  [[nodiscard]] const Map& signal() const { return signal_; }

  // `P`: the process's palette, from the bundle's "tokens.json" on first use. The file
  // is part of the application: without it the process stops, naming the file.
  static const Palette& shared();

 private:
  Map light_;
  Map dark_;
  Map signal_;
};

}  // namespace design
