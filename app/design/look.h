// The look the user picked ("pulse" or "signal") and the face names each look sets text in.
#pragma once

#include <QFont>
#include <QObject>
#include <QString>

#include "core/defaults.h"
#include "design/enums.h"

namespace design {

// The stored text of a look, and the look of a stored text (anything but "signal" is pulse).
QString styleText(AppStyle style);
AppStyle styleFrom(const QString& text);

// The face name of a look for a weight: bold and heavier, semibold, medium, or any
// other weight; the monospaced faces have a semibold and a regular only.
QString faceName(AppStyle style, QFont::Weight weight, bool mono);

// The current look, kept in the shared defaults under "style". UI thread.
class Look final : public QObject {
  Q_OBJECT
  Q_PROPERTY(AppStyle style READ style WRITE setStyle NOTIFY styleChanged)
  Q_PROPERTY(bool signal READ isSignal NOTIFY styleChanged)

 public:
  // Starts from the stored look; writes nothing.
  explicit Look(core::Defaults& defaults, QObject* parent = nullptr);

  // The one instance, over the shared defaults; created on first use.
  static Look& shared();

  [[nodiscard]] AppStyle style() const { return style_; }
  [[nodiscard]] bool isSignal() const { return style_ == AppStyle::signal; }
  // Stores the look on every call, the same one too; observers hear only of a change.
  void setStyle(AppStyle style);

  // The current look's face name for a weight (QFont::Weight) and the monospaced flag.
  Q_INVOKABLE [[nodiscard]] QString font(int weight, bool mono) const {
    return faceName(style_, static_cast<QFont::Weight>(weight), mono);
  }

 Q_SIGNALS:
  void styleChanged();

 private:
  core::Defaults& defaults_;
  AppStyle style_;
};

}  // namespace design
