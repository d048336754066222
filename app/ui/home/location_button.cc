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
  if (!location.latency && stretch && running) face.chips = location.protocols;
  face.kind = location.kind;
  face.a11y = location.a11y;
  face.enabled = !conn.is(Kind::disconnecting);
  face.leadingPadding = stretch ? 20 : 12;
  face.minHeight = stretch ? 52 : 40;
  return face;
}

QString locationButtonBackground(bool stretch, bool hovered) {
  return stretch && hovered ? QStringLiteral("surfaceAlt") : QString();
}

MacLocationButtonState::MacLocationButtonState(QObject* parent) : QObject(parent) {
  connect(&core::L10n::shared(), &core::L10n::langChanged, this, &MacLocationButtonState::refresh);
}

QObject* MacLocationButtonState::model() const { return model_.data(); }

void MacLocationButtonState::setModel(QObject* model) {
  auto* app = qobject_cast<model::AppModel*>(model);
  if (app == model_) return;
  model_ = app;
  watch();
  Q_EMIT modelChanged();
  refresh();
}

void MacLocationButtonState::setHomeModel(model::HomeModel* home) {
  home_ = home;
  refresh();
}

void MacLocationButtonState::setRegionNames(const core::RegionNames& names) {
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
  Q_EMIT faceChanged();
}

void MacLocationButtonState::pick() {
  if (model_) model_->setShowPicker(true);
}

void MacLocationButtonState::watch() {
  for (const QMetaObject::Connection& c : std::as_const(watches_)) disconnect(c);
  watches_.clear();
  if (!model_) return;
  using M = model::AppModel;
  // Everything the location reads.
  for (void (M::*signal)() : {&M::connChanged, &M::resultChanged, &M::upProtocolChanged,
                              &M::locationsChanged, &M::latencyChanged, &M::effectiveKindChanged,
                              &M::selectionChanged, &M::targetChanged, &M::targetIsFastestChanged})
    watches_.push_back(connect(model_.data(), signal, this, &MacLocationButtonState::refresh));
}

void MacLocationButtonState::refresh() {
  // The application model is watched for going away; a fixture's outlives the state.
  const model::HomeModel* home = model_ ? static_cast<model::HomeModel*>(model_.data()) : home_;
  if (!home) return;
  face_ = locationButtonFace(HomeLocation(*home, *names_), home->conn(), stretch_);
  Q_EMIT faceChanged();
}

}  // namespace ui
