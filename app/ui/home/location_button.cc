/*
 * Maps a HomeLocation and the connection state to what the location button draws, in a stretched
 * or a compact form, and holds that face for QML. The setters store their input and call
 * refresh(); update() then rebuilds the whole face from the model, the region names and the
 * stretch flag.
 */
#include "ui/home/location_button.h"

#include "core/l10n.h"
#include "model/app_model.h"

namespace ui {

using Kind = model::Conn::Kind;

LocationButtonFace locationButtonFace(const HomeLocation& location, const model::Conn& conn,
                                      bool stretch) {
  LocationButtonFace face;
  face.code = location.code;
  face.title = location.title;
  face.subtitle = location.subtitle;
  face.latency = location.latency;
  const bool running = conn.is(Kind::connected) || conn.is(Kind::reasserting);
  // Latency and chips exclude each other, and the compact form has no chips even while running.
  if (!location.latency && stretch && running) face.chips = location.protocols;
  face.kind = location.kind;
  face.a11y = location.a11y;
  // Only disconnecting disables the button; it stays enabled while a connection is being made.
  face.enabled = !conn.is(Kind::disconnecting);
  face.leadingPadding = stretch ? 20 : 12;
  face.minHeight = stretch ? 52 : 40;
  return face;
}

QString locationButtonBackground(bool stretch, bool hovered) {
  return stretch && hovered ? QStringLiteral("surfaceAlt") : QString();
}

MacLocationButtonState::MacLocationButtonState(QObject* parent) : ViewModel(parent) {}

void MacLocationButtonState::setHomeModel(model::HomeModel* home) {
  home_ = home;
  refresh();
}

void MacLocationButtonState::setRegionNames(const core::RegionNames& names) {
  // Only the address is kept, so the names must outlive this state or be replaced first.
  names_ = &names;
  refresh();
}

void MacLocationButtonState::setStretch(bool stretch) {
  if (stretch == stretch_) return;
  stretch_ = stretch;
  refresh();
}

void MacLocationButtonState::setHovered(bool hovered) {
  if (hovered == hovered_) return;
  hovered_ = hovered;
  refresh();
}

void MacLocationButtonState::pick() {
  // With just a fixture's home model there is no picker to show, and the call does nothing.
  if (model()) model()->setShowPicker(true);
}

void MacLocationButtonState::update() {
  // The application model is watched for going away; a fixture's outlives the state.
  const model::HomeModel* home = model() ? static_cast<model::HomeModel*>(model()) : home_;
  // Without a model the last face stays as it was, unlike HomePlanView, which goes back to a
  // default one.
  if (!home) return;
  face_ = locationButtonFace(HomeLocation(*home, *names_), home->conn(), stretch_);
}

}  // namespace ui
