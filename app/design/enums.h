// The design system's enumerations, known to QML by name.
#pragma once

#include <QObject>

namespace design {

Q_NAMESPACE

// The looks, in the order the settings list them.
enum class AppStyle { pulse, signal };
Q_ENUM_NS(AppStyle)

// The type scale.
enum class TypeStyle { display, title1, title2, headline, body, callout, footnote, caption, timer };
Q_ENUM_NS(TypeStyle)

// The user's text size, smallest first; the last five are the accessibility sizes.
enum class TypeSize {
  xSmall,
  small,
  medium,
  large,
  xLarge,
  xxLarge,
  xxxLarge,
  accessibility1,
  accessibility2,
  accessibility3,
  accessibility4,
  accessibility5,
};
Q_ENUM_NS(TypeSize)

// The kind of an in-page banner and of a home notice: it picks the banner's colours and
// symbol.
enum class BannerKind { warning, danger, neutral };
Q_ENUM_NS(BannerKind)

// The kinds of the standard button, in the order a screen ranks them.
enum class ButtonKind { primary, secondary, tertiary, destructive, destructiveText };
Q_ENUM_NS(ButtonKind)

// What the connect ring shows, in this order. Busy: connecting or reasserting; live: on or
// reasserting.
enum class HomeMarkPhase { off, connecting, on, reasserting, disconnecting, error, paused };
Q_ENUM_NS(HomeMarkPhase)

}  // namespace design
