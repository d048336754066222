/*
 * Maps the state of a panel row or button to palette tokens, opacity and radius. The free
 * functions hold the rules, while the two face objects keep the state and work out each look
 * afresh when read. One changed signal, sent when a flag, the fill or the theme changes, therefore
 * tells views to read everything again.
 */
#include "design/panel_styles.h"

namespace design {

using namespace Qt::StringLiterals;

double panelCornerRadius(AppStyle look) { return look == AppStyle::signal ? 3 : 6; }

std::optional<QString> panelRowBackground(bool filled, bool hovered, bool pressed) {
  if (filled) return std::nullopt;
  if (hovered || pressed) return u"surfaceAlt"_s;
  return std::nullopt;
}

double panelRowOpacity(bool pressed) { return pressed ? 0.8 : 1; }

PanelButtonLook panelButtonLook(bool primary, bool pressed) {
  if (primary) return {pressed ? u"accentPressed"_s : u"accent"_s, u"textOnAccent"_s, 1};
  return {u"surface"_s, u"text"_s, pressed ? 0.7 : 1};
}

namespace {

// Serves both face classes, and stays silent when the value is the same so that views do not read
// again for nothing.
template <class Face>
void assign(Face* face, bool& field, bool value) {
  if (field == value) return;
  field = value;
  Q_EMIT face->changed();
}

}  // namespace

PanelRowFace::PanelRowFace(ControlTheme theme, QObject* parent) : QObject(parent), theme_(theme) {
  theme_.watch(this, [this] { Q_EMIT changed(); });
}

void PanelRowFace::setFilled(bool value) { assign(this, filled_, value); }
void PanelRowFace::setHovered(bool value) { assign(this, hovered_, value); }
void PanelRowFace::setPressed(bool value) { assign(this, pressed_, value); }

void PanelRowFace::setFill(const QColor& value) {
  if (fill_ == value) return;
  fill_ = value;
  Q_EMIT changed();
}

QColor PanelRowFace::background() const {
  // A filled row's colour is a plain QColor, not a token, so it bypasses the theme; past this line
  // only hover and press matter.
  if (filled_) return fill_;
  const auto token = panelRowBackground(filled_, hovered_, pressed_);
  return token ? theme_.color(*token) : QColor(Qt::transparent);
}

PanelButtonFace::PanelButtonFace(ControlTheme theme, QObject* parent)
    : QObject(parent), theme_(theme) {
  theme_.watch(this, [this] { Q_EMIT changed(); });
}

void PanelButtonFace::setPrimary(bool value) { assign(this, primary_, value); }
void PanelButtonFace::setPressed(bool value) { assign(this, pressed_, value); }

QColor PanelButtonFace::background() const {
  return theme_.color(panelButtonLook(primary_, pressed_).background);
}

QColor PanelButtonFace::textColor() const {
  return theme_.color(panelButtonLook(primary_, pressed_).text);
}

}  // namespace design
