// Motion times and numeric thresholds from "tokens.json", the animation presets and the connect
// ring's dimensions.
#pragma once

#include <QEasingCurve>
#include <QJsonObject>
#include <QObject>
#include <QString>

namespace design {

// The bundle's "tokens.json".
QString tokensPath();

// The decoded "tokens.json"; lookups never fail, a missing member or one of the wrong
// kind gives the default.
class Tokens {
 public:
  explicit Tokens(QJsonObject root) : root_(std::move(root)) {}
  // The file's object; empty when it is missing, unreadable, not JSON or not an object.
  static Tokens fromFile(const QString& path);
  // The bundle's tokens, read once on first use.
  static const Tokens& shared();

  // "motion" → "connect" → name, in milliseconds; returns seconds.
  [[nodiscard]] double connect(const QString& name, double defaultMs) const;
  // "threshold" → name.
  [[nodiscard]] double threshold(const QString& name, double defaultValue) const;

  // Seconds until a connect attempt shows its still-trying hint.
  [[nodiscard]] double stillTrying() const {
    return connect(QStringLiteral("stillTryingAfterMs"), 8000);
  }

 private:
  QJsonObject root_;
};

// Thresholds that the location list and the plan meters compare with.
struct Sz {
  double loadMid = 0.6;
  double loadHigh = 0.8;
  double stealthLowRemaining = 0.1;

  static Sz from(const Tokens& tokens);
  static const Sz& shared();
  // 3 from loadHigh, 2 from loadMid, else 1.
  [[nodiscard]] int loadLevel(double load) const;
};

// An animation preset: a critically damped spring or an ease-out curve.
class AnimationPreset {
  Q_GADGET
  Q_PROPERTY(Curve curve MEMBER curve CONSTANT)
  Q_PROPERTY(double seconds MEMBER seconds CONSTANT)
  Q_PROPERTY(double dampingFraction MEMBER dampingFraction CONSTANT)
  Q_PROPERTY(int duration READ durationMs CONSTANT)
  Q_PROPERTY(QEasingCurve easing READ easing CONSTANT)

 public:
  enum class Curve { spring, easeOut };
  Q_ENUM(Curve)

  Curve curve = Curve::easeOut;
  double seconds = 0;  // a spring's response, a curve's duration
  double dampingFraction = 1.0;

  // Milliseconds, for QML's animations.
  [[nodiscard]] int durationMs() const { return qRound(seconds * 1000); }
  // A spring without bounce settles like a cubic ease-out over its response.
  [[nodiscard]] QEasingCurve easing() const { return QEasingCurve(QEasingCurve::OutCubic); }
  bool operator==(const AnimationPreset&) const = default;
};

inline constexpr auto kSpring = AnimationPreset::Curve::spring;
inline constexpr auto kEaseOut = AnimationPreset::Curve::easeOut;
inline const AnimationPreset vxPress{kSpring, 0.25, 1.0};
inline const AnimationPreset vxSettle{kSpring, 0.35, 1.0};
inline const AnimationPreset vxFast{kEaseOut, 0.18, 1.0};
inline const AnimationPreset vxBase{kEaseOut, 0.25, 1.0};

// The connect ring's dimensions in points.
class RingSize {
  Q_GADGET
  Q_PROPERTY(double button MEMBER button CONSTANT)
  Q_PROPERTY(double ring MEMBER ring CONSTANT)
  Q_PROPERTY(double halo MEMBER halo CONSTANT)
  Q_PROPERTY(double stroke MEMBER stroke CONSTANT)
  Q_PROPERTY(double glyph MEMBER glyph CONSTANT)

 public:
  double button = 168;
  double ring = 216;
  double halo = 280;
  double stroke = 6;
  double glyph = 56;
  bool operator==(const RingSize&) const = default;
};

// What the windows and the menu-bar panel draw the ring with.
inline const RingSize kHomeRing{168, 216, 280, 6, 56};

}  // namespace design
