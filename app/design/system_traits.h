// What the desktop says about appearance, motion and text size, each with an override for tests and
// screenshots.
#pragma once

#include <optional>

#include <QObject>

#include "core/compat.h"
#include "core/defaults.h"
#include "design/typography.h"

namespace design {

// The appearance is the one the application prefers, else the desktop palette's (a dark
// window colour means dark).
// Reduce motion and the text size are settings of ours, kept in the shared defaults.
// UI thread.
class SystemTraits final : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool dark READ isDark NOTIFY appearanceChanged)
  Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)
  Q_PROPERTY(design::TypeSize typeSize READ typeSize NOTIFY typeSizeChanged)

 public:
  explicit SystemTraits(core::Defaults& defaults, QObject* parent = nullptr);
  static SystemTraits& shared();

  [[nodiscard]] core::MacTraits traits() const;
  [[nodiscard]] bool isDark() const {
    return traits().userInterfaceStyle == core::MacTraits::Style::dark;
  }
  [[nodiscard]] bool reduceMotion() const;
  [[nodiscard]] TypeSize typeSize() const;

  void setReduceMotion(bool on);
  void setTypeSize(TypeSize size);

  // The appearance the application's windows ask for (its theme), over the desktop's;
  // nothing follows the desktop.
  void preferAppearance(std::optional<core::MacTraits::Style> style);

  // Overrides win over the desktop, the preference and the settings until cleared with
  // nothing.
  void overrideAppearance(std::optional<core::MacTraits::Style> style);
  void overrideReduceMotion(std::optional<bool> on);
  void overrideTypeSize(std::optional<TypeSize> size);

 Q_SIGNALS:
  void appearanceChanged();
  void reduceMotionChanged();
  void typeSizeChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  [[nodiscard]] core::MacTraits::Style desktopStyle() const;
  // Emits appearanceChanged when the effective appearance moved from `before`.
  void announceAppearance(core::MacTraits before);
  void onDefaultsChanged(const QString& key);

  core::Defaults& defaults_;
  std::optional<core::MacTraits::Style> appearanceOverride_;
  std::optional<core::MacTraits::Style> preferredAppearance_;
  std::optional<bool> reduceMotionOverride_;
  std::optional<TypeSize> typeSizeOverride_;
  core::MacTraits lastTraits_;
};

}  // namespace design
