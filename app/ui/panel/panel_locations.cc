#include "ui/panel/panel_locations.h"

#include <algorithm>
#include <climits>

#include <QHash>
#include <QQmlEngine>
#include <QSet>

#include "core/l10n.h"
#include "model/app_model.h"
#include "ui/panel/panel_controller.h"
#include "ui/sidebar/sidebar_rows.h"
#include "ui/sidebar/sidebar_sections.h"

namespace ui {

using namespace Qt::StringLiterals;

namespace {

// The application model seen through the list's port.
class AppModelPort final : public model::PanelLocationsModel {
 public:
  explicit AppModelPort(model::AppModel& app) : app_(app) {}
  [[nodiscard]] const QList<core::Location>& locations() const override { return app_.locations(); }
  [[nodiscard]] QList<core::Location> rows() const override { return app_.rows(); }
  [[nodiscard]] const QMap<core::RowKey, int>& latency() const override { return app_.latency(); }
  [[nodiscard]] const QList<core::RowKey>& favorites() const override { return app_.favorites(); }
  [[nodiscard]] const QList<core::RowKey>& recents() const override { return app_.recents(); }
  [[nodiscard]] bool showRecents() const override { return app_.showRecents(); }
  [[nodiscard]] QString effectiveKind() const override { return app_.effectiveKind(); }
  [[nodiscard]] std::optional<core::RowKey> selection() const override { return app_.selection(); }
  QCoro::Task<> loadLocations(bool force) override { return app_.loadLocations(force); }
  QCoro::Task<> probeLatency() override { return app_.probeLatency(); }

 private:
  model::AppModel& app_;
};

QString textOrEmpty(const std::optional<QString>& text) { return text.value_or(QString()); }

}  // namespace

QString PanelLocationRow::label() const {
  QStringList parts{title};
  if (detail) parts.push_back(*detail);
  if (trailing) parts.push_back(*trailing);
  return parts.join(u", "_s);
}

// ---- The rules ----

QList<core::Location> PanelLocations::rows(const model::PanelLocationsModel& model) {
  QList<core::Location> byLatency = model.rows();
  const QMap<core::RowKey, int>& latency = model.latency();
  const auto sortValue = [&latency](const core::Location& location) {
    return latency.value(location.id(), INT_MAX);
  };
  std::stable_sort(byLatency.begin(), byLatency.end(),
                   [&sortValue](const core::Location& a, const core::Location& b) {
                     return sortValue(a) < sortValue(b);
                   });

  QList<core::RowKey> candidates = model.favorites();
  if (model.showRecents()) candidates += model.recents();
  for (const core::Location& location : std::as_const(byLatency))
    candidates.push_back(location.id());

  // Each key stands for the first location listed under it: walked from the end, the
  // earliest is written last.
  const QList<core::Location>& locations = model.locations();
  QHash<core::RowKey, qsizetype> first;
  for (qsizetype i = locations.size() - 1; i >= 0; --i) first.insert(locations[i].id(), i);

  const QString kind = model.effectiveKind();
  QSet<core::RowKey> kept;
  QList<core::Location> listed;
  for (const core::RowKey& key : std::as_const(candidates)) {
    if (key.kind != kind || kept.contains(key)) continue;
    kept.insert(key);
    // A favourite or recent the service no longer lists has none.
    if (const auto at = first.constFind(key); at != first.cend()) listed.push_back(locations[*at]);
  }
  return listed;
}

PanelLocationRow PanelLocations::fastestRow(const model::PanelLocationsModel& model) {
  PanelLocationRow row;
  row.title = core::L(u"picker.fastest.title"_s);
  const std::optional<core::Location> pick =
      model::AppModel::fastest(model.locations(), model.effectiveKind(), model.latency());
  if (pick) row.detail = sidebarCityName(*pick, core::L->lang());
  row.selected = !model.selection().has_value();
  return row;
}

PanelLocationRow PanelLocations::locationRow(const core::Location& location,
                                             const model::PanelLocationsModel& model,
                                             const core::RegionNames& names) {
  const core::RowKey key = location.id();
  PanelLocationRow row;
  row.code = location.countryCode;
  row.title = sidebarCityName(location, core::L->lang());
  row.detail = countryName(names, location.countryCode, core::L->locale());
  if (!location.available) {
    // Busy even when measured: the latency says nothing about a server that takes no one.
    row.trailing = core::L(u"picker.row.busy"_s);
  } else if (const auto it = model.latency().constFind(key); it != model.latency().cend()) {
    row.trailing = sidebarLatencyText(*it);
  }
  row.measured = location.available;
  row.favorite = model.favorites().contains(key);
  row.selected = model.selection() == key;
  row.key = key;
  return row;
}

QList<PanelLocationRow> PanelLocations::all(const model::PanelLocationsModel& model,
                                            const core::RegionNames& names) {
  QList<PanelLocationRow> all{fastestRow(model)};
  for (const core::Location& location : rows(model))
    all.push_back(locationRow(location, model, names));
  return all;
}

int PanelLocations::height(qsizetype locations) {
  // Compared before adding up: no count overflows the height.
  if (locations >= kMaxHeight / kRowHeight) return kMaxHeight;
  const int rows = int(std::max<qsizetype>(locations, 0)) + 1;
  return std::min(kMaxHeight, rows * kRowHeight + 2 * kInset);
}

// ---- The list ----

namespace {

// Reads the list again whenever the base hears a change of the model or the language.
class ListFollow final : public ViewModel {
 public:
  explicit ListFollow(PanelLocationList& list) : list_(list) {}

 protected:
  void update() override { list_.refresh(); }

 private:
  PanelLocationList& list_;
};

}  // namespace

PanelLocationList::PanelLocationList(QObject* parent)
    : QAbstractListModel(parent), follow_(std::make_unique<ListFollow>(*this)) {}

PanelLocationList::~PanelLocationList() {
  ++generation_;
  follow_.reset();
}

model::AppModel* PanelLocationList::model() const { return follow_->model(); }

model::PanelLocationsModel* PanelLocationList::port() const {
  // The application model is watched for going away; a fixture's outlives the list.
  if (model() != nullptr) return adapter_.get();
  return adapter_ ? nullptr : port_;
}

void PanelLocationList::setModel(model::AppModel* model) {
  if (model == this->model() && (model != nullptr || port_ == nullptr)) return;
  adapter_ = model != nullptr ? std::make_unique<AppModelPort>(*model) : nullptr;
  port_ = nullptr;
  // The follower reads the rows through the new port when its model changes; a fixture's
  // given up for no model leaves it as it was, so the rows are read here.
  if (model == follow_->model())
    refresh();
  else
    follow_->setModel(model);
  Q_EMIT modelChanged();
}

void PanelLocationList::setPort(model::PanelLocationsModel* port) {
  follow_->setModel(nullptr);
  adapter_ = nullptr;
  port_ = port;
  Q_EMIT modelChanged();
  refresh();
}

void PanelLocationList::setRegionNames(const core::RegionNames& names) {
  names_ = &names;
  refresh();
}

void PanelLocationList::setPanel(QObject* panel) {
  if (panel == panel_) return;
  panel_ = panel;
  auto* controller = qobject_cast<PanelController*>(panel);
  pick_ = nullptr;
  if (controller != nullptr) {
    pick_ = [controller = QPointer(controller)](std::optional<core::RowKey> key) {
      if (controller) controller->pick(std::move(key));
    };
  }
  Q_EMIT panelChanged();
}

void PanelLocationList::setPick(std::function<void(std::optional<core::RowKey>)> pick) {
  pick_ = std::move(pick);
}

void PanelLocationList::refresh() {
  const model::PanelLocationsModel* m = port();
  if (m == nullptr) {
    apply({});
    return;
  }
  apply(PanelLocations::all(*m, *names_));
}

void PanelLocationList::apply(QList<PanelLocationRow> next) {
  const int before = viewHeight();
  for (int i = 0; i < next.size(); ++i) {
    int at = -1;
    for (int j = i; j < rows_.size(); ++j) {
      if (rows_[j].key == next[i].key) {
        at = j;
        break;
      }
    }
    if (at < 0) {
      beginInsertRows({}, i, i);
      rows_.insert(i, next[i]);
      endInsertRows();
      continue;
    }
    if (at != i) {
      beginMoveRows({}, at, at, {}, i);
      rows_.move(at, i);
      endMoveRows();
    }
    if (rows_[i] != next[i]) {
      rows_[i] = std::move(next[i]);
      Q_EMIT dataChanged(index(i), index(i));
    }
  }
  if (rows_.size() > next.size()) {
    beginRemoveRows({}, int(next.size()), int(rows_.size()) - 1);
    rows_.resize(next.size());
    endRemoveRows();
  }
  if (viewHeight() != before) Q_EMIT viewHeightChanged();
}

int PanelLocationList::viewHeight() const {
  // The fastest row is always listed once there is a model.
  return PanelLocations::height(std::max<qsizetype>(rows_.size() - 1, 0));
}

int PanelLocationList::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(rows_.size());
}

QVariant PanelLocationList::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size()) return {};
  const PanelLocationRow& row = rows_.at(index.row());
  switch (role) {
    case FastestRole:
      return !row.key.has_value();
    case CodeRole:
      return textOrEmpty(row.code);
    case TitleRole:
      return row.title;
    case DetailRole:
      return textOrEmpty(row.detail);
    case TrailingRole:
      return textOrEmpty(row.trailing);
    case MeasuredRole:
      return row.measured;
    case FavoriteRole:
      return row.favorite;
    case SelectedRole:
      return row.selected;
    case LabelRole:
      return row.label();
    default:
      return {};
  }
}

QHash<int, QByteArray> PanelLocationList::roleNames() const {
  return {{FastestRole, "fastest"},   {CodeRole, "code"},         {TitleRole, "title"},
          {DetailRole, "detail"},     {TrailingRole, "trailing"}, {MeasuredRole, "measured"},
          {FavoriteRole, "favorite"}, {SelectedRole, "selected"}, {LabelRole, "label"}};
}

void PanelLocationList::tap(int index) {
  if (index < 0 || index >= rows_.size() || !pick_) return;
  // A copy: the pick changes the model, which changes the rows.
  const std::optional<core::RowKey> key = rows_.at(index).key;
  pick_(key);
}

void PanelLocationList::appear() {
  if (port() == nullptr) return;
  run(QPointer(this), ++generation_);
}

void PanelLocationList::leave() { ++generation_; }

QCoro::Task<> PanelLocationList::run(QPointer<PanelLocationList> self, quint64 generation) {
  // The model's calls cannot be cancelled: a run that is no longer the newest, or whose list
  // is gone, takes no further step.
  QCoro::Task<> load = self->port()->loadLocations(false);
  co_await std::move(load);
  if (!self || generation != self->generation_ || self->port() == nullptr) co_return;
  QCoro::Task<> probe = self->port()->probeLatency();
  co_await std::move(probe);
}

void registerPanelLocations() {
  static const bool once = [] {
    qmlRegisterType<PanelLocationList>("Tolvo.Panel", 1, 0, "PanelLocationList");
    return true;
  }();
  (void)once;
}

}  // namespace ui
