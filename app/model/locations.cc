// The model's location list, its latency measurements, favourites and the fastest choice.
#include <vector>

#include "core/keys.h"
#include "model/app_model.h"

namespace model {
namespace {

constexpr qint64 kFreshMsecs = 60'000;      // the list is asked for at most once a minute
constexpr qint64 kProbeAgeMsecs = 300'000;  // a row is measured again after five minutes
constexpr qsizetype kProbesAtOnce = 6;      // so that a long list does not flood the network

// The location with the lowest value of `measure` among those that have one; the
// earlier one on a tie.
template <typename Measure>
std::optional<core::Location> lowest(const QList<core::Location>& pool, Measure measure) {
  std::optional<core::Location> best;
  std::optional<double> bestValue;
  for (const core::Location& l : pool) {
    const std::optional<double> value = measure(l);
    if (!value) continue;
    if (!bestValue || *value < *bestValue) {
      best = l;
      bestValue = value;
    }
  }
  return best;
}

}  // namespace

QCoro::Task<> AppModel::loadLocations(bool force) {
  if (!force && locationsLoaded_ && ledger_.locationsAt.msecsTo(env_.now()) < kFreshMsecs) {
    co_return;
  }
  const QPointer<AppModel> self(this);
  setLoadingLocations(true);
  // A conditional request yields nothing when the list is unchanged; a failure of
  // any kind counts the same and is not reported.
  auto answer = co_await api_->locations(!force);
  if (!self) co_return;
  if (answer && *answer) {
    const QList<core::Location> all = (*answer)->all();
    setLocations(all);
    for (const QString& kind : selections_.keys()) {
      const core::RowKey row = selections_.value(kind);
      if (location(row)) continue;
      auto kept = selections_;
      kept.remove(kind);
      setSelections(std::move(kept));
    }
  }
  ledger_.locationsAt = env_.now();
  setLocationsLoaded(true);
  setLoadingLocations(false);
}

QCoro::Task<> AppModel::probeLatency() {
  switch (conn_.kind()) {
    case Conn::Kind::connecting:
    case Conn::Kind::connected:
    case Conn::Kind::reasserting:
    case Conn::Kind::disconnecting:
      co_return;  // a measurement through or around a changing tunnel means nothing
    case Conn::Kind::disconnected:
    case Conn::Kind::error:
      break;
  }
  const QDateTime now = env_.now();
  QList<core::Location> due;
  for (const core::Location& l : locations_) {
    if (!l.probe) continue;
    const auto last = ledger_.latencyAt.constFind(l.id());
    if (last != ledger_.latencyAt.cend() && last->msecsTo(now) <= kProbeAgeMsecs) continue;
    due.push_back(l);
  }
  // Marked before any probe starts, so an overlapping call leaves these rows alone.
  for (const core::Location& l : due) ledger_.latencyAt.insert(l.id(), now);

  const QPointer<AppModel> self(this);
  for (qsizetype first = 0; first < due.size(); first += kProbesAtOnce) {
    // Each probe starts at once and applies its answer as it comes; the wave ends
    // when all of them have.
    std::vector<QCoro::Task<>> wave;
    for (const core::Location& l : due.mid(first, kProbesAtOnce)) {
      wave.push_back(probe(l.id(), *l.probe));
    }
    for (auto& task : wave) co_await task;
    if (!self) co_return;
  }
}

QCoro::Task<> AppModel::probe(core::RowKey row, core::Location::Probe target) {
  const QPointer<AppModel> self(this);
  const auto measure = env_.measure;  // the model may be gone when it answers
  const std::optional<int> ms = co_await measure(target.host, static_cast<int>(target.port));
  if (!self) co_return;
  auto latency = latency_;
  if (ms) {
    latency.insert(row, *ms);
  } else {
    latency.remove(row);
  }
  setLatency(std::move(latency));
}

std::optional<core::RowKey> AppModel::selection() const {
  const auto found = selections_.constFind(effectiveKind());
  if (found == selections_.cend()) return std::nullopt;
  return *found;
}

QList<core::Location> AppModel::rows() const {
  const QString kind = effectiveKind();
  QList<core::Location> out;
  for (const core::Location& l : locations_) {
    if (l.kind == kind) out.push_back(l);
  }
  return out;
}

std::optional<core::Location> AppModel::location(const std::optional<core::RowKey>& row) const {
  if (!row) return std::nullopt;
  for (const core::Location& l : locations_) {
    if (l.locationId == row->id && l.kind == row->kind) return l;
  }
  return std::nullopt;
}

void AppModel::toggleFavorite(const core::RowKey& row) {
  auto favorites = favorites_;
  if (favorites.contains(row)) {
    favorites.removeAll(row);
  } else {
    favorites.push_back(row);
  }
  setFavorites(std::move(favorites));
}

std::optional<core::Location> AppModel::fastest(const QList<core::Location>& locations,
                                                const QString& kind,
                                                const QMap<core::RowKey, int>& latency) {
  QList<core::Location> recommended;
  QList<core::Location> available;
  QList<core::Location> unlocked;
  for (const core::Location& l : locations) {
    if (l.kind != kind || l.locked) continue;
    unlocked.push_back(l);
    if (l.available) available.push_back(l);
    // Recommended stays recommended while the service calls it unavailable.
    if (l.recommended) recommended.push_back(l);
  }
  if (!recommended.isEmpty()) {
    const auto measured = lowest(recommended, [&](const core::Location& l) {
      const auto found = latency.constFind(l.id());
      return found == latency.cend() ? std::nullopt : std::optional<double>(*found);
    });
    return measured ? measured : std::optional(recommended.front());
  }
  const auto byLoad = [](const core::Location& l) { return std::optional<double>(l.load); };
  if (!available.isEmpty()) return lowest(available, byLoad);
  return lowest(unlocked, byLoad);
}

}  // namespace model
