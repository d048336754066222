// The palette, look, tokens and type as QML sees them: the singletons P, Look, Tokens, Sz, RingSize
// and Typography.
#pragma once

#include <QColor>
#include <QFont>
#include <QJSEngine>
#include <QObject>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QScreen>

#include "core/l10n.h"
#include "design/look.h"
#include "design/palette.h"
#include "design/system_traits.h"
#include "design/tokens.h"
#include "design/typography.h"

namespace design {

// `P`: every token by name ("P.text", "P.accent", or "P[name]" for a token a view-model
// names) as a colour of the current look and appearance. The palette is never rebuilt: the
// resolved values are replaced when the look or the appearance changes, and bindings follow.
// There is deliberately no function to call from QML: a binding through a call would not be
// evaluated again when the appearance changes.
class PaletteMap final : public QQmlPropertyMap {
  Q_OBJECT

 public:
  PaletteMap(const Palette& palette, Look& look, SystemTraits& traits, QObject* parent = nullptr);

  // Any name, now; kMissing for one that some map lacks or no map has.
  [[nodiscard]] QColor color(const QString& name) const;

 private:
  void refresh();

  const Palette& palette_;
  Look& look_;
  SystemTraits& traits_;
};

// `Tokens`: the motion times, the animation presets and the still-trying delay.
class TokensObject final : public QObject {
  Q_OBJECT
  Q_PROPERTY(double stillTrying READ stillTrying CONSTANT)
  Q_PROPERTY(design::AnimationPreset vxPress READ press CONSTANT)
  Q_PROPERTY(design::AnimationPreset vxSettle READ settle CONSTANT)
  Q_PROPERTY(design::AnimationPreset vxFast READ fast CONSTANT)
  Q_PROPERTY(design::AnimationPreset vxBase READ base CONSTANT)

 public:
  explicit TokensObject(const Tokens& tokens, QObject* parent = nullptr)
      : QObject(parent), tokens_(tokens) {}
  [[nodiscard]] double stillTrying() const { return tokens_.stillTrying(); }
  Q_INVOKABLE [[nodiscard]] double connect(const QString& name, double defaultMs) const {
    return tokens_.connect(name, defaultMs);
  }
  Q_INVOKABLE [[nodiscard]] double threshold(const QString& name, double defaultValue) const {
    return tokens_.threshold(name, defaultValue);
  }
  [[nodiscard]] static AnimationPreset press() { return vxPress; }
  [[nodiscard]] static AnimationPreset settle() { return vxSettle; }
  [[nodiscard]] static AnimationPreset fast() { return vxFast; }
  [[nodiscard]] static AnimationPreset base() { return vxBase; }

 private:
  const Tokens& tokens_;
};

// `Sz`: the load and allowance thresholds.
class SzObject final : public QObject {
  Q_OBJECT
  Q_PROPERTY(double loadMid READ loadMid CONSTANT)
  Q_PROPERTY(double loadHigh READ loadHigh CONSTANT)
  Q_PROPERTY(double stealthLowRemaining READ stealthLowRemaining CONSTANT)

 public:
  explicit SzObject(Sz sz, QObject* parent = nullptr) : QObject(parent), sz_(sz) {}
  [[nodiscard]] double loadMid() const { return sz_.loadMid; }
  [[nodiscard]] double loadHigh() const { return sz_.loadHigh; }
  [[nodiscard]] double stealthLowRemaining() const { return sz_.stealthLowRemaining; }
  Q_INVOKABLE [[nodiscard]] int loadLevel(double load) const { return sz_.loadLevel(load); }

 private:
  Sz sz_;
};

// `RingSize`: the home ring's dimensions.
class RingSizeObject final : public QObject {
  Q_OBJECT
  Q_PROPERTY(double button READ button CONSTANT)
  Q_PROPERTY(double ring READ ring CONSTANT)
  Q_PROPERTY(double halo READ halo CONSTANT)
  Q_PROPERTY(double stroke READ stroke CONSTANT)
  Q_PROPERTY(double glyph READ glyph CONSTANT)

 public:
  using QObject::QObject;
  [[nodiscard]] static double button() { return kHomeRing.button; }
  [[nodiscard]] static double ring() { return kHomeRing.ring; }
  [[nodiscard]] static double halo() { return kHomeRing.halo; }
  [[nodiscard]] static double stroke() { return kHomeRing.stroke; }
  [[nodiscard]] static double glyph() { return kHomeRing.glyph; }
};

// `Typography`: the font rule for QML. `revision` changes with the language, the look,
// the text size and the screen's resolution; a binding that reads it is evaluated again then.
class TypographyObject final : public QObject {
  Q_OBJECT
  Q_PROPERTY(int revision READ revision NOTIFY changed)
  Q_PROPERTY(bool accessibilitySize READ accessibilitySize NOTIFY changed)

 public:
  TypographyObject(core::L10n& l10n, Look& look, SystemTraits& traits, bool hasVazirmatn,
                   QObject* parent = nullptr);

  [[nodiscard]] int revision() const { return revision_; }
  [[nodiscard]] bool accessibilitySize() const { return isAccessibilitySize(traits_.typeSize()); }
  // The style by its name ("body"); an unknown name is body. A weight below 0 is the
  // style's own.
  Q_INVOKABLE [[nodiscard]] QFont font(const QString& style, int weight, bool numeric,
                                       bool mono) const;
  // As above with the text size capped at `maxSize` (a TypeSize; below 0 no cap).
  Q_INVOKABLE [[nodiscard]] QFont cappedFont(const QString& style, int weight, bool numeric,
                                             bool mono, int maxSize) const;
  // The look's face at a fixed size in logical pixels, in every language and text size.
  Q_INVOKABLE [[nodiscard]] QFont fixedFont(double size, int weight, bool mono) const {
    return lookFont(look_.style(), static_cast<QFont::Weight>(weight), mono, size).font();
  }
  // The system's own face at a fixed size in logical pixels.
  Q_INVOKABLE [[nodiscard]] static QFont systemFont(double size);
  Q_INVOKABLE [[nodiscard]] double lineSpacing(const QString& style) const {
    return vxLineSpacing(typeStyleFrom(style), l10n_.lang());
  }
  [[nodiscard]] FontContext context() const;
  [[nodiscard]] static TypeStyle typeStyleFrom(const QString& name);

 Q_SIGNALS:
  void changed();

 private:
  void bump();
  void watchScreen(QScreen* screen);

  core::L10n& l10n_;
  Look& look_;
  SystemTraits& traits_;
  bool hasVazirmatn_;
  int revision_ = 0;
  QMetaObject::Connection screenWatch_;
};

// Makes the singletons above, over the process's shared objects, importable as
// "Tolvo.Design". Call once, before the first QML engine loads a view.
void registerQmlTypes();

// Registers a process-wide object as the QML singleton `name` of `uri` 1.0. Unlike an
// instance registration, which binds the object to the first engine that reads it, every
// engine gets the object (one engine at a time); no engine ever deletes it.
template <typename T>
void registerProcessSingleton(const char* uri, const char* name, T* instance) {
  qmlRegisterSingletonType<T>(uri, 1, 0, name, [instance](QQmlEngine*, QJSEngine*) -> QObject* {
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
  });
}

}  // namespace design
