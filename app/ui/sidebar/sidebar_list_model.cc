/*
 * Turns the sidebar's sections into one flat list of rows for a view and keeps that list current
 * with small changes. A signal from the controller, the application model or the language leads to
 * refresh(), which gathers a fresh input, has sidebarEntries() build the whole list, and hands it
 * to apply(). There the new list is matched with the old by entry id, so rows that stay keep their
 * identity in the view. Ids must therefore be unique within a list and stable between two builds.
 */
#include "ui/sidebar/sidebar_list_model.h"

#include <algorithm>

#include "core/isolate.h"
#include "core/l10n.h"
#include "core/plain_text.h"
#include "model/app_model.h"
#include "ui/sidebar/sidebar_rows.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using Entry = SidebarEntry::Kind;
using Section = SidebarSection::Kind;

constexpr int kSkeletonRows = 6;

// The leading word keeps a location's rows apart when it is listed in several sections: id "x" of
// kind "k" gives "recent x/k" and "favorite x/k". The kind is part of the id because one location
// id may come with different kinds.
QString itemId(const SidebarItem& item) {
  switch (item.kind) {
    case SidebarItem::Kind::fastest:
      return u"fastest"_s;
    case SidebarItem::Kind::country:
      return u"country "_s + item.code;
    case SidebarItem::Kind::recent:
      return u"recent "_s + item.key.id + u'/' + item.key.kind;
    case SidebarItem::Kind::favorite:
      return u"favorite "_s + item.key.id + u'/' + item.key.kind;
    case SidebarItem::Kind::location:
      return u"location "_s + item.key.id + u'/' + item.key.kind;
  }
  return {};
}

SidebarEntry header(Section section, const SidebarListInput& in) {
  SidebarEntry e;
  e.kind = Entry::header;
  e.section = section;
  // Built from the section and not from its title, so a change of language or kind updates the
  // heading's text in place.
  e.id = u"header %1"_s.arg(static_cast<int>(section));
  switch (section) {
    case Section::recents:
      e.text = core::L(u"picker.recents.title"_s);
      e.clears = true;
      break;
    case Section::favorites:
      e.text = core::L(u"picker.tab.favorites"_s);
      break;
    case Section::all:
      e.text = in.effectiveKind == u"stealth"_s ? core::L(u"picker.title.stealth"_s)
                                                : core::L(u"picker.title"_s);
      e.spinner = in.loading;
      break;
    case Section::fastest:
    case Section::matches:
      break;
  }
  return e;
}

// Keep in step with header(), which leaves the text empty for the sections refused here.
bool hasHeader(Section section) {
  return section == Section::recents || section == Section::favorites || section == Section::all;
}

}  // namespace

QList<SidebarEntry> sidebarEntries(const SidebarListInput& in) {
  QList<SidebarEntry> out;
  if (in.rows.isEmpty()) {
    if (in.loaded) {
      out.push_back({.kind = Entry::placeholder, .id = u"placeholder"_s});
    } else {
      for (int i = 0; i < kSkeletonRows; ++i)
        out.push_back({.kind = Entry::skeleton, .index = i, .id = u"skeleton %1"_s.arg(i)});
    }
  }

  // Counted over all rows and not over a section's items, so a folded country still shows its full
  // number.
  QHash<QString, int> perCountry;
  for (const core::Location& row : in.rows) ++perCountry[row.countryCode];
  const bool searching = !core::trimSpacesAndTabs(in.query).isEmpty();
  const bool focused = in.focus == MacFocus::Value::list || in.focus == MacFocus::Value::search;
  // A listing repeated by the service stays one entry of its own.
  QHash<QString, int> seen;

  for (const SidebarSection& section : in.sections) {
    if (hasHeader(section.kind)) out.push_back(header(section.kind, in));
    for (const SidebarItem& item : section.items) {
      SidebarEntry e;
      e.kind = Entry::cell;
      e.item = item;
      e.id = itemId(item);
      // The first of several equal items keeps the plain id, the second gets " #1", the third "
      // #2". Without the suffix apply() could not tell them apart.
      if (const int n = seen[e.id]++; n > 0) e.id += u" #%1"_s.arg(n);
      e.keyboard = in.byKeyboard && focused && in.cursor == item;
      if (item.kind == SidebarItem::Kind::country) {
        e.count = perCountry.value(item.code);
        e.open = !in.folded.contains(item.code);
      } else if (item.hasKey()) {
        // Both id and kind must match. A recent or favorite may name a location that is no longer
        // listed; it keeps its row, with drawn false.
        const auto found = std::ranges::find_if(in.locations, [&](const core::Location& l) {
          return l.locationId == item.key.id && l.kind == item.key.kind;
        });
        e.drawn = found != in.locations.cend();
        e.main = item.kind == SidebarItem::Kind::location;
        // The test of drawn comes before found is dereferenced, which would be invalid at the end
        // of the list. A country with three rows nests them; one with a single row, or any search,
        // leaves the row flat.
        e.nested = e.main && e.drawn && !searching && perCountry.value(found->countryCode) >= 2;
      }
      out.push_back(std::move(e));
    }
    // With no rows at all, the placeholder or the skeletons already stand in for this note.
    if (section.kind == Section::matches && section.items.isEmpty() && !in.rows.isEmpty()) {
      // The user's text inside the sentence keeps its own direction, whichever the sentence's.
      out.push_back(
          {.kind = Entry::searchNote,
           .text = core::L(u"picker.search.empty"_s,
                           {{u"query"_s, core::firstStrong(core::trimSpacesAndTabs(in.query))}}),
           .id = u"search note"_s});
    }
  }

  if (in.tunnelUp && !in.rows.isEmpty()) {
    out.push_back({.kind = Entry::latencyNote,
                   .text = core::L(u"picker.latency.paused"_s),
                   .id = u"latency note"_s});
  }
  return out;
}

SidebarListModel::SidebarListModel(QObject* parent) : QAbstractListModel(parent) {
  // Titles and notes follow the language.
  QObject::connect(&core::L10n::shared(), &core::L10n::langChanged, this,
                   &SidebarListModel::refresh);
}

void SidebarListModel::setSidebar(SidebarController* sidebar) {
  if (sidebar == sidebar_) return;
  sidebar_ = sidebar;
  // Taken over before the refresh, so that attaching a sidebar does not count as a cursor move and
  // scroll the list.
  cursor_ = sidebar ? sidebar->cursor() : std::nullopt;
  watch();
  refresh();
  Q_EMIT sidebarChanged();
}

// Drops every earlier connection before making new ones; otherwise a second call would run each
// refresh twice.
void SidebarListModel::watch() {
  for (const QMetaObject::Connection& c : std::as_const(watches_)) QObject::disconnect(c);
  watches_.clear();
  if (!sidebar_) return;
  using S = SidebarController;
  for (void (S::*signal)() : {&S::sectionsChanged, &S::focusChanged, &S::foldedChanged})
    watches_.push_back(QObject::connect(sidebar_.data(), signal, this, &SidebarListModel::refresh));
  watches_.push_back(
      QObject::connect(sidebar_.data(), &S::cursorChanged, this, &SidebarListModel::cursorMoved));
  // The connections below belong to the model of that moment, so a new model needs the whole set
  // made again.
  watches_.push_back(QObject::connect(sidebar_.data(), &S::modelChanged, this, [this] {
    watch();
    refresh();
  }));
  // What the entries read of the application model beyond the sections.
  if (auto* app = qobject_cast<model::AppModel*>(sidebar_->model())) {
    using M = model::AppModel;
    for (void (M::*signal)() :
         {&M::connChanged, &M::locationsLoadedChanged, &M::loadingLocationsChanged})
      watches_.push_back(QObject::connect(app, signal, this, &SidebarListModel::refresh));
  }
}

void SidebarListModel::refresh() {
  const model::SidebarModel* m = sidebar_ ? sidebar_->port() : nullptr;
  if (m == nullptr) {
    apply({});
    return;
  }
  SidebarListInput in;
  in.sections = sidebar_->sections();
  in.query = sidebar_->query();
  in.rows = m->rows();
  in.locations = m->locations();
  in.tunnelUp = sidebarTunnelUp(m->conn());
  in.loaded = m->locationsLoaded();
  in.loading = m->loadingLocations();
  in.effectiveKind = m->effectiveKind();
  in.cursor = sidebar_->cursor();
  in.byKeyboard = sidebar_->byKeyboard();
  in.focus = sidebar_->focus();
  in.folded = sidebar_->folded();
  apply(sidebarEntries(in));
}

// The refresh comes first, because the row to reveal is looked up in the new entries. The signal
// also reports a change of byKeyboard alone, and the comparison keeps that from scrolling. A
// cleared cursor is remembered too, so returning to the same item reveals it again.
void SidebarListModel::cursorMoved() {
  refresh();
  const std::optional<SidebarItem> cursor = sidebar_ ? sidebar_->cursor() : std::nullopt;
  if (cursor == cursor_) return;
  cursor_ = cursor;
  // Clearing the cursor leaves the list where it is.
  if (!cursor) return;
  if (const int at = indexOf(*cursor); at >= 0) Q_EMIT revealRequested(at);
}

// Gives the first match among equal items, or -1 when the item has no row. Headers and notes also
// carry an item, hence the check of the kind.
int SidebarListModel::indexOf(const SidebarItem& item) const {
  for (int i = 0; i < entries_.size(); ++i) {
    if (entries_[i].kind == Entry::cell && entries_[i].item == item) return i;
  }
  return -1;
}

// Reaches the new order by removing, moving and inserting rows instead of a reset. From A B C D to
// A D E B: C is removed, D moves from row 2 to row 1, E is inserted at row 2, and B is already in
// place at row 3.
void SidebarListModel::apply(QList<SidebarEntry> next) {
  QSet<QString> wanted;
  for (const SidebarEntry& e : next) wanted.insert(e.id);

  // What leaves, in runs from the end.
  for (qsizetype last = entries_.size() - 1; last >= 0;) {
    if (wanted.contains(entries_[last].id)) {
      --last;
      continue;
    }
    // Working from the end keeps the lower row numbers valid. A run from 2 to 4 removes 4 - 2 + 1
    // = 3 rows in one step.
    qsizetype first = last;
    while (first > 0 && !wanted.contains(entries_[first - 1].id)) --first;
    beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last));
    entries_.remove(first, last - first + 1);
    endRemoveRows();
    last = first - 1;
  }

  // Every entry left is wanted: walking the new order, each is moved into its place, and
  // what is new comes in runs.
  QSet<QString> present;
  for (const SidebarEntry& e : std::as_const(entries_)) present.insert(e.id);
  // Rows before `at` are final at each turn.
  for (qsizetype at = 0; at < next.size(); ++at) {
    if (at < entries_.size() && entries_[at].id == next[at].id) {
      update(static_cast<int>(at), std::move(next[at]));
      continue;
    }
    if (present.contains(next[at].id)) {
      // Needs no bound: the id is present, and the rows before `at` hold other ids, so it must lie
      // further on.
      qsizetype from = at + 1;
      while (entries_[from].id != next[at].id) ++from;
      beginMoveRows({}, static_cast<int>(from), static_cast<int>(from), {}, static_cast<int>(at));
      entries_.move(from, at);
      endMoveRows();
      update(static_cast<int>(at), std::move(next[at]));
      continue;
    }
    qsizetype end = at;
    while (end < next.size() && !present.contains(next[end].id)) ++end;
    // `end` is one past the run, while Qt expects the last row itself. The loop's own step then
    // continues at `end`.
    beginInsertRows({}, static_cast<int>(at), static_cast<int>(end - 1));
    for (qsizetype i = at; i < end; ++i) entries_.insert(i, std::move(next[i]));
    endInsertRows();
    at = end - 1;
  }
  Q_ASSERT(entries_.size() == next.size());
}

// Tells the view only of the roles that changed, and nothing when the entry is equal. The fields
// are compared before `now` is overwritten. Qt reads an empty role list as a change of every role.
void SidebarListModel::update(int at, SidebarEntry next) {
  SidebarEntry& now = entries_[at];
  if (now == next) return;
  QList<int> roles;
  const auto differs = [&]<typename T>(T SidebarEntry::*field, int role) {
    if (now.*field != next.*field) roles.push_back(role);
  };
  differs(&SidebarEntry::item, ItemRole);
  differs(&SidebarEntry::text, TextRole);
  differs(&SidebarEntry::keyboard, KeyboardRole);
  differs(&SidebarEntry::main, MainRole);
  differs(&SidebarEntry::nested, NestedRole);
  differs(&SidebarEntry::count, CountRole);
  differs(&SidebarEntry::open, OpenRole);
  differs(&SidebarEntry::drawn, DrawnRole);
  differs(&SidebarEntry::clears, ClearsRole);
  differs(&SidebarEntry::spinner, SpinnerRole);
  now = std::move(next);
  const QModelIndex index = createIndex(at, 0);
  Q_EMIT dataChanged(index, index, roles);
}

int SidebarListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant SidebarListModel::data(const QModelIndex& index, int role) const {
  // An index that is invalid, out of range or from another model gets an empty value, which
  // protects the access to entries_ below.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  const SidebarEntry& e = entries_[index.row()];
  switch (role) {
    case KindRole:
      return static_cast<int>(e.kind);
    case ItemRole:
      return QVariant::fromValue(e.item);
    case ItemKindRole:
      return static_cast<int>(e.item.kind);
    case LocationIdRole:
      return e.item.key.id;
    case LocationKindRole:
      return e.item.key.kind;
    case CodeRole:
      return e.item.code;
    case TextRole:
      return e.text;
    case KeyboardRole:
      return e.keyboard;
    case MainRole:
      return e.main;
    case NestedRole:
      return e.nested;
    case CountRole:
      return e.count;
    case OpenRole:
      return e.open;
    case DrawnRole:
      return e.drawn;
    case ClearsRole:
      return e.clears;
    case SpinnerRole:
      return e.spinner;
    default:
      return {};
  }
}

QHash<int, QByteArray> SidebarListModel::roleNames() const {
  return {{KindRole, "kind"},
          {ItemRole, "item"},
          {ItemKindRole, "itemKind"},
          {LocationIdRole, "locationId"},
          {LocationKindRole, "locationKind"},
          {CodeRole, "code"},
          {TextRole, "text"},
          {KeyboardRole, "keyboard"},
          {MainRole, "main"},
          {NestedRole, "nested"},
          {CountRole, "count"},
          {OpenRole, "open"},
          {DrawnRole, "drawn"},
          {ClearsRole, "clears"},
          {SpinnerRole, "spinner"}};
}

void SidebarListModel::clearRecents() {
  if (model::SidebarModel* m = sidebar_ ? sidebar_->port() : nullptr) m->setRecents({});
}

// The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
// handle.
void SidebarListModel::tryAgain() {
  model::SidebarModel* m = sidebar_ ? sidebar_->port() : nullptr;
  if (m == nullptr) return;
  // The button stays enabled: a second press starts a second round, as the model allows.
  retry(m, sidebar_->model());
}

// Loads the locations, then probes their latency. The owner is passed by value, so the coroutine
// keeps its own guarded pointer after tryAgain() has returned. The body uses no member of the list
// model.
QCoro::Task<> SidebarListModel::retry(model::SidebarModel* port, QPointer<QObject> owner) {
  // The application model is watched for going away; a fixture's outlives the task.
  const bool watched = !owner.isNull();
  QCoro::Task<> load = port->loadLocations(true);
  co_await std::move(load);
  // The model may have been destroyed during the wait, and `port` would then dangle, so this check
  // must stay ahead of its next use.
  if (watched && owner.isNull()) co_return;
  QCoro::Task<> probe = port->probeLatency();
  co_await std::move(probe);
}

}  // namespace ui
