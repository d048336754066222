// The menu-bar panel's location list: which locations it lists and in what order, what each
// row shows and hands to the panel's pick, how tall the list is, and the refresh it starts
// when it comes on screen.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QAbstractListModel>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include "core/location.h"
#include "core/region_names.h"
#include "model/panel_locations_model.h"
#include "ui/common/view_model.h"

namespace model {
class AppModel;
}

namespace ui {

// One line of the list: the fastest row, or a location.
struct PanelLocationRow {
  // The flag's country; none on the fastest row, which shows the bolt instead.
  std::optional<QString> code;
  QString title;
  // The country, or on the fastest row the city the automatic choice takes now.
  std::optional<QString> detail;
  // The latency, or the busy word.
  std::optional<QString> trailing;
  // The trailing text is set with fixed-width digits.
  bool measured = false;
  bool favorite = false;
  bool selected = false;
  // What a tap hands to the panel's pick; none picks the fastest location.
  std::optional<core::RowKey> key;

  // Title, detail and trailing text, those present, joined with ", ": what a reader hears.
  [[nodiscard]] QString label() const;

  bool operator==(const PanelLocationRow&) const = default;
};

// The rules of the list, computed afresh from the model on every call; texts in the current
// language.
struct PanelLocations {
  static constexpr int kRowHeight = 36;
  static constexpr int kInset = 5;
  static constexpr int kMaxHeight = 208;

  // The locations listed below the fastest row: the favourites in their stored order, then
  // the recents while they are shown, then every location of the kind in force by latency
  // (unmeasured last, ties in list order). Only the kind in force, each key once (its first
  // place wins), and only keys the service still lists.
  [[nodiscard]] static QList<core::Location> rows(const model::PanelLocationsModel& model);
  // The fastest row: the automatic choice's city as its detail while there is one; selected
  // while nothing is.
  [[nodiscard]] static PanelLocationRow fastestRow(const model::PanelLocationsModel& model);
  [[nodiscard]] static PanelLocationRow locationRow(const core::Location& location,
                                                    const model::PanelLocationsModel& model,
                                                    const core::RegionNames& names);
  // The fastest row, then one row for each of rows().
  [[nodiscard]] static QList<PanelLocationRow> all(const model::PanelLocationsModel& model,
                                                   const core::RegionNames& names);
  // The scroll view's height for `locations` rows below the fastest row: every row up to
  // four locations, then a fixed height that scrolls.
  [[nodiscard]] static int height(qsizetype locations);
};

// The list for a Repeater, `PanelLocationList` of "Tolvo.Panel": its rows in order, kept in
// step with the model by inserts, moves and data changes of single rows (a row keeps its view
// while latencies reorder the list), and the taps and refresh the view passes on.
class PanelLocationList : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(model::AppModel* model READ model WRITE setModel NOTIFY modelChanged)
  // The PanelController whose pick a tap calls.
  Q_PROPERTY(QObject* panel READ panel WRITE setPanel NOTIFY panelChanged)
  Q_PROPERTY(int viewHeight READ viewHeight NOTIFY viewHeightChanged)

 public:
  enum Role {
    FastestRole = Qt::UserRole + 1,
    CodeRole,
    TitleRole,
    DetailRole,
    TrailingRole,
    MeasuredRole,
    FavoriteRole,
    SelectedRole,
    LabelRole,
  };

  explicit PanelLocationList(QObject* parent = nullptr);
  // A refresh still awaiting the model sees a newer generation, or no list, and stops.
  ~PanelLocationList() override;

  [[nodiscard]] model::AppModel* model() const;
  // The application model; the rows are read again on every change of its properties and
  // of the language.
  void setModel(model::AppModel* model);
  // A model that is not the application's (a fixture's); it must outlive the list or be
  // replaced first. Nothing watches it: the owner calls refresh() after a change.
  void setPort(model::PanelLocationsModel* port);
  // Where country names come from; the platform's unless a test gives its own, which must
  // outlive the list.
  void setRegionNames(const core::RegionNames& names);

  [[nodiscard]] QObject* panel() const { return panel_.data(); }
  // Any object other than a PanelController leaves taps without a pick.
  void setPanel(QObject* panel);
  // What a tap calls in place of a panel's pick.
  void setPick(std::function<void(std::optional<core::RowKey>)> pick);

  [[nodiscard]] const QList<PanelLocationRow>& rows() const { return rows_; }
  [[nodiscard]] int viewHeight() const;
  [[nodiscard]] quint64 generation() const { return generation_; }

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

  // Reads everything again.
  Q_INVOKABLE void refresh();
  // The row at `index` was tapped: its key goes to the pick.
  Q_INVOKABLE void tap(int index);
  // The list came on screen: the locations are fetched unless fresh, then the latencies
  // that are due are measured.
  Q_INVOKABLE void appear();
  // The list left the screen: a refresh under way does no further step.
  Q_INVOKABLE void leave();

 Q_SIGNALS:
  void modelChanged();
  void panelChanged();
  void viewHeightChanged();

 private:
  static QCoro::Task<> run(QPointer<PanelLocationList> self, quint64 generation);
  [[nodiscard]] model::PanelLocationsModel* port() const;
  void apply(QList<PanelLocationRow> next);

  // A list model cannot be a view-model: one of its own hears the application model for it.
  std::unique_ptr<ViewModel> follow_;
  std::unique_ptr<model::PanelLocationsModel> adapter_;
  model::PanelLocationsModel* port_ = nullptr;
  const core::RegionNames* names_ = &core::RegionNames::platform();
  QPointer<QObject> panel_;
  std::function<void(std::optional<core::RowKey>)> pick_;
  QList<PanelLocationRow> rows_;
  quint64 generation_ = 0;
};

// Registers PanelLocationList for QML under "Tolvo.Panel"; once per process.
void registerPanelLocations();

}  // namespace ui
