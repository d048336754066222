/*
 * Answers what a location row and the fastest entry display by asking the application model anew
 * on each read. A location row stores only its key: location() looks it up, and the getters built
 * on it fall back to an empty or neutral value when there is no model or no such location. The
 * choice, the favourite mark and the latency are looked up by the key itself, without that step.
 * Wording and load levels come from the sidebar's shared free functions.
 */
#include "ui/sidebar/sidebar_row_state.h"

#include "core/l10n.h"
#include "model/app_model.h"
#include "ui/sidebar/sidebar_rows.h"
#include "ui/sidebar/sidebar_sections.h"

namespace ui {

using namespace Qt::StringLiterals;

namespace {

// An invalid variant reaches QML as undefined, which keeps a missing measurement apart from a
// measured 0.
QVariant orUndefined(const std::optional<int>& ms) { return ms ? QVariant(*ms) : QVariant(); }

}  // namespace

SidebarRowWatch::SidebarRowWatch(QObject* parent) : ViewModel(parent) {}

void SidebarRowWatch::setRegionNames(const core::RegionNames& names) {
  names_ = &names;
  refresh();
}

// ---- A location row ----

void SidebarLocationState::setLocationId(const QString& id) {
  // Id and kind are set one at a time, so a row given a new key passes through the new id with the
  // old kind. The getters must cope with such a key naming nothing.
  if (id == key_.id) return;
  key_.id = id;
  refresh();
}

void SidebarLocationState::setLocationKind(const QString& kind) {
  if (kind == key_.kind) return;
  key_.kind = kind;
  refresh();
}

std::optional<core::Location> SidebarLocationState::location() const {
  if (!app()) return std::nullopt;
  return app()->location(key_);
}

QString SidebarLocationState::countryCode() const {
  const auto loc = location();
  return loc ? loc->countryCode : QString();
}

QString SidebarLocationState::city() const {
  const auto loc = location();
  return loc ? sidebarCityName(*loc, core::L->lang()) : QString();
}

QString SidebarLocationState::country() const {
  const auto loc = location();
  return loc ? countryName(names(), loc->countryCode, core::L->locale()) : QString();
}

// An empty selection equals no key, so a row is not marked while the choice is automatic.
bool SidebarLocationState::chosen() const { return app() && app()->selection() == key_; }

bool SidebarLocationState::favorite() const { return app() && app()->favorites().contains(key_); }

bool SidebarLocationState::available() const {
  const auto loc = location();
  return loc && loc->available;
}

bool SidebarLocationState::p2p() const {
  const auto loc = location();
  return loc && loc->p2p;
}

std::optional<int> SidebarLocationState::latencyMs() const {
  if (!app()) return std::nullopt;
  const auto it = app()->latency().constFind(key_);
  return it == app()->latency().cend() ? std::nullopt : std::optional(*it);
}

QVariant SidebarLocationState::latency() const { return orUndefined(latencyMs()); }

bool SidebarLocationState::paused() const { return app() && sidebarTunnelUp(app()->conn()); }

// A row without a location reports 1, the same as the lowest load.
int SidebarLocationState::level() const {
  const auto loc = location();
  return loc ? sidebarLoadLevel(loc->load) : 1;
}

QString SidebarLocationState::favoriteText() const {
  return core::L(favorite() ? u"picker.favorite.remove"_s : u"picker.favorite.add"_s);
}

QString SidebarLocationState::tooltip() const {
  const auto loc = location();
  return loc ? sidebarRowTooltip(*loc) : QString();
}

// The label takes the latency from latencyMs() whether or not the row is paused.
QString SidebarLocationState::label() const {
  const auto loc = location();
  return loc ? sidebarRowLabel(*loc, latencyMs(), names(), core::L->locale(), core::L->lang())
             : QString();
}

QString SidebarLocationState::value() const {
  const auto loc = location();
  return loc ? sidebarRowValue(*loc) : QString();
}

void SidebarLocationState::toggleFavorite() {
  // Only an empty id is stopped here; a key whose location is not listed is still passed on.
  if (app() && !key_.id.isEmpty()) app()->toggleFavorite(key_);
}

// ---- The fastest entry ----

std::optional<core::Location> SidebarFastestState::pick() const {
  if (!app()) return std::nullopt;
  return model::AppModel::fastest(app()->locations(), app()->effectiveKind(), app()->latency());
}

bool SidebarFastestState::selected() const { return app() && !app()->selection(); }

QString SidebarFastestState::line() const {
  return sidebarFastestLine(pick(), names(), core::L->locale(), core::L->lang());
}

// A pick exists only when there is a model, so app() needs no second check after the early return.
QVariant SidebarFastestState::latency() const {
  const auto loc = pick();
  if (!loc) return {};
  const auto it = app()->latency().constFind(core::RowKey{loc->locationId, loc->kind});
  return it == app()->latency().cend() ? QVariant() : QVariant(*it);
}

}  // namespace ui
