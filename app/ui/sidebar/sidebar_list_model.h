// The location sidebar's list as one run of entries: the placeholder, the section headers,
// the rows and the notes, kept in step with the sidebar without ever being reset.
#pragma once

#include <optional>

#include <QAbstractListModel>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include "ui/sidebar/sidebar_controller.h"
#include "ui/sidebar/sidebar_sections.h"

namespace ui {

// One entry of the list: what it is, and what its view shows.
struct SidebarEntry {
  Q_GADGET

 public:
  enum class Kind {
    skeleton,     // a stand-in row before the first fetch of the locations has ended
    placeholder,  // no locations, with the button that tries again
    header,       // a section's title
    cell,         // a row of `item`
    searchNote,   // the search found nothing
    latencyNote,  // latencies are not measured while the tunnel is up
  };
  Q_ENUM(Kind)

  Kind kind = Kind::cell;
  int index = 0;                                                 // skeleton: 0 to 5
  SidebarSection::Kind section = SidebarSection::Kind::fastest;  // header
  SidebarItem item;                                              // cell
  // The header's title or the note's text.
  QString text;
  // Cells: under the keyboard cursor while it shows.
  bool keyboard = false;
  // Location cells: the row of the location list itself, not a copy among recents or
  // favourites; nested under its country's row.
  bool main = false;
  bool nested = false;
  // Country cells: how many of its locations there are, and whether they are listed.
  int count = 0;
  bool open = false;
  // False for a cell whose location is not known: it takes no room and shows nothing,
  // but stays, so the cursor may still land on it.
  bool drawn = true;
  // Headers: the recents' clear button, the spinner while the locations load.
  bool clears = false;
  bool spinner = false;

  // The entry's identity: the same entry in two versions of the list. Within one list no
  // two entries share it.
  QString id;

  bool operator==(const SidebarEntry&) const = default;
};

// The entries for what the sidebar and the model hold now: six skeleton rows while there
// are no rows and no fetch has ended, else the empty placeholder while there are none; a
// header for the recents, favourites and all sections; the cells; the note of a search
// without a match (when there are rows); last, the latency note while the tunnel is up.
struct SidebarListInput {
  QList<SidebarSection> sections;
  QString query;
  QList<core::Location> rows;
  QList<core::Location> locations;
  bool tunnelUp = false;
  bool loaded = false;
  bool loading = false;
  QString effectiveKind;
  std::optional<SidebarItem> cursor;
  bool byKeyboard = false;
  MacFocus::Value focus = MacFocus::Value::none;
  QSet<QString> folded;
};
QList<SidebarEntry> sidebarEntries(const SidebarListInput& in);

// The sidebar's entries for a ListView, one delegate per entry kind. Every change of the
// sidebar or of what the entries read becomes inserts, removals, moves and data changes of
// single entries, never a reset, so a row keeps its view (its hover, the scroll position)
// for as long as it stays listed.
class SidebarListModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(ui::SidebarController* sidebar READ sidebar WRITE setSidebar NOTIFY sidebarChanged)

 public:
  enum Role {
    KindRole = Qt::UserRole + 1,
    ItemRole,
    ItemKindRole,
    LocationIdRole,
    LocationKindRole,
    CodeRole,
    TextRole,
    KeyboardRole,
    MainRole,
    NestedRole,
    CountRole,
    OpenRole,
    DrawnRole,
    ClearsRole,
    SpinnerRole,
  };

  explicit SidebarListModel(QObject* parent = nullptr);

  [[nodiscard]] SidebarController* sidebar() const { return sidebar_.data(); }
  // The sidebar whose sections, cursor and model the list follows.
  void setSidebar(SidebarController* sidebar);

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

  [[nodiscard]] const QList<SidebarEntry>& entries() const { return entries_; }
  // The position of the first cell of `item`; -1 when it is not listed.
  [[nodiscard]] int indexOf(const SidebarItem& item) const;

  // Reads everything again. The sidebar's changes and the application model's are
  // followed; a fixture's model is not, so its owner calls this after a change.
  Q_INVOKABLE void refresh();
  // The recents header's button: the recents empty.
  Q_INVOKABLE void clearRecents();
  // The placeholder's button: loads the locations afresh, then measures their latency.
  Q_INVOKABLE void tryAgain();

 Q_SIGNALS:
  void sidebarChanged();
  // The cursor moved to the item at `index`: its row should scroll into view.
  void revealRequested(int index);

 private:
  static QCoro::Task<> retry(model::SidebarModel* port, QPointer<QObject> owner);
  void watch();
  void cursorMoved();
  void apply(QList<SidebarEntry> next);
  void update(int at, SidebarEntry next);

  QPointer<SidebarController> sidebar_;
  QList<QMetaObject::Connection> watches_;
  QList<SidebarEntry> entries_;
  std::optional<SidebarItem> cursor_;  // the cursor the list last saw
};

}  // namespace ui
