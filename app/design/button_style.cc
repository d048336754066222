/*
 * Turns a button's kind and state into palette tokens and an opacity, and those tokens into
 * colours. Setters only store inputs and raise one shared signal. Getters rebuild the face on each
 * read, so a theme change needs nothing but that same signal.
 */
#include "design/button_style.h"

#include "design/hover.h"

namespace design {
namespace {

using namespace Qt::StringLiterals;

}  // namespace

double buttonRadius(AppStyle look) { return look == AppStyle::signal ? 6 : 10; }

ButtonFace buttonFace(ButtonKind kind, bool enabled, bool pressed) {
  ButtonFace face;
  switch (kind) {
    case ButtonKind::primary:
      face.background = pressed ? u"accentPressed"_s : u"accent"_s;
      face.label = u"textOnAccent"_s;
      break;
    case ButtonKind::secondary:
      face.background = u"surfaceAlt"_s;
      face.label = u"text"_s;
      break;
    case ButtonKind::tertiary:
      face.label = u"accentText"_s;
      break;
    case ButtonKind::destructive:
      face.background = u"danger"_s;
      face.label = u"textOnDanger"_s;
      break;
    case ButtonKind::destructiveText:
      face.label = u"dangerText"_s;
      break;
  }
  // Only the primary spinner sits on a coloured fill of its own text colour.
  face.spinner = kind == ButtonKind::primary ? u"textOnAccent"_s : u"text"_s;
  // Disabled is tested first, so a disabled, pressed secondary gets 0.4, not 0.7. The tokens above
  // ignore `enabled`: a disabled primary still held down keeps "accentPressed".
  if (!enabled)
    face.opacity = kDisabledOpacity;
  else if (pressed && kind != ButtonKind::primary)
    face.opacity = kPressedOpacity;
  return face;
}

ButtonStyle::ButtonStyle(ControlTheme theme, QObject* parent) : QObject(parent), theme_(theme) {
  // Passing `this` as the receiver ends the connections with the object, so the lambda cannot
  // outlive it.
  theme_.watch(this, [this] { Q_EMIT changed(); });
}

template <class T>
void ButtonStyle::assign(T& field, T value) {
  // Setting an equal value stays silent, which keeps bindings from re-evaluating for nothing.
  if (field == value) return;
  field = value;
  Q_EMIT changed();
}

void ButtonStyle::setKind(ButtonKind kind) { assign(kind_, kind); }
void ButtonStyle::setEnabled(bool enabled) { assign(enabled_, enabled); }
void ButtonStyle::setPressed(bool pressed) { assign(pressed_, pressed); }
void ButtonStyle::setHovered(bool hovered) { assign(hovered_, hovered); }

QColor ButtonStyle::drawn(const QString& token) const {
  // Returning before the tint keeps a kind without a fill fully clear under hover; only its label
  // is tinted.
  if (token.isEmpty()) return Qt::transparent;
  return atop(theme_.color(token), hoverTint(theme_.color(u"text"_s), hovered_, enabled_));
}

QColor ButtonStyle::background() const { return drawn(face().background); }
QColor ButtonStyle::label() const { return drawn(face().label); }
QColor ButtonStyle::spinner() const { return drawn(face().spinner); }

}  // namespace design
