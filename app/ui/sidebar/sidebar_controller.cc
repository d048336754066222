/*
 * Keeps the sidebar's search text, focus, cursor and folded countries, and turns keys and clicks
 * into changes of these or into picks on the model. The list is rebuilt by sections() from the
 * model and this state at each call, and moving, searching and submitting all work on that result.
 * Changes end in refresh(), while update() drops a cursor that belongs to another connection kind.
 * The model comes from port(): the application's when set, else a fixture's.
 */
#include "ui/sidebar/sidebar_controller.h"
#include "core/plain_text.h"

#include <algorithm>

#include <QQmlEngine>

#include "core/l10n.h"
#include "design/look.h"
#include "model/app_model.h"
#include "ui/sidebar/sidebar_footer.h"
#include "ui/sidebar/sidebar_list_model.h"
#include "ui/sidebar/sidebar_row_state.h"
#include "ui/sidebar/sidebar_rows.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using ConnKind = model::Conn::Kind;

// Letters, marks and decimal digits: what type-to-search takes from the list.
bool typesSearchText(const QString& text) {
  // all_of() is true for no elements, so without this check a key that yields no text would count
  // as typing.
  if (text.isEmpty()) return false;
  // Whole code points are tested because a letter outside the basic plane takes two UTF-16 units,
  // neither of which is a letter by itself.
  const QList<uint> points = text.toUcs4();
  return std::ranges::all_of(points, [](uint c) {
    const auto point = static_cast<char32_t>(c);
    return QChar::isLetter(point) || QChar::isMark(point) || QChar::isDigit(point);
  });
}

}  // namespace

SearchFieldFace searchFieldFace(bool focused, bool hasText, design::AppStyle look) {
  const bool signal = look == design::AppStyle::signal;
  SearchFieldFace face;
  face.radius = signal ? 6 : 10;
  face.fill = signal ? u"bg"_s : u"surface"_s;
  // Focus decides before the look does: a focused field has the accent border under both looks.
  face.border = focused ? u"accent"_s : signal ? u"borderStrong"_s : u"border"_s;
  face.borderWidth = focused ? 1.5 : 1;
  // The clear button brings its own room.
  face.trailingPadding = hasText ? 5 : 8;
  return face;
}

SidebarController::SidebarController(QObject* parent) : ViewModel(parent) {
  // A new application model replaces a fixture's, and its kind is the one in force.
  QObject::connect(this, &ViewModel::modelChanged, this, [this] {
    // Taking over the new model's kind here keeps a later update() from seeing the swap itself as
    // a change of kind and dropping the cursor.
    port_ = nullptr;
    kind_ = model() ? model()->effectiveKind() : QString();
  });
}

SearchFieldFace SidebarController::searchFace() const {
  return searchFieldFace(focus_ == MacFocus::Value::search, !query_.isEmpty(),
                         design::Look::shared().style());
}

void SidebarController::setPort(model::SidebarModel* port) {
  // Comes before port_ is set, because the modelChanged handler clears port_ and would otherwise
  // wipe the new one.
  setModel(nullptr);
  port_ = port;
  kind_ = port ? port->effectiveKind() : QString();
  refresh();
}

void SidebarController::setRegionNames(const core::RegionNames& names) {
  // Only the address is kept, so the names must outlive their use here.
  names_ = &names;
  refresh();
}

model::SidebarModel* SidebarController::port() const {
  // The application model is watched for going away; a fixture's outlives the controller.
  return model() ? static_cast<model::SidebarModel*>(model()) : port_;
}

void SidebarController::update() {
  model::SidebarModel* m = port();
  const QString kind = m ? m->effectiveKind() : QString();
  if (kind != kind_) {
    kind_ = kind;
    // A cursor of the other kind's list means nothing here; the keyboard look stays.
    cursor_ = std::nullopt;
  }
  // A fixture's model is not watched, and the list reads more of it than the sections: its
  // owner's call for a reading is passed on whole, once (the base tells of sections that
  // differ).
  if (model() == nullptr && port_ != nullptr) {
    QList<SidebarSection> now = sections();
    if (now == fixtureSections_) Q_EMIT sectionsChanged();
    fixtureSections_ = std::move(now);
  }
}

void SidebarController::setQuery(const QString& query) {
  if (query == query_) return;
  query_ = query;
  std::optional<SidebarItem> first;
  // A query of spaces and tabs counts as no search and leaves no cursor. Any other puts the cursor
  // on the first match, so that Return connects to it without an arrow key.
  if (!core::trimSpacesAndTabs(query_).isEmpty()) {
    const QList<SidebarSection> now = sections();
    if (!now.isEmpty() && !now.front().items.isEmpty()) first = now.front().items.front();
  }
  cursor_ = std::move(first);
  byKeyboard_ = true;
  refresh();
}

void SidebarController::setFocus(MacFocus::Value focus) {
  if (focus == focus_) return;
  focus_ = focus;
  refresh();
}

void SidebarController::setReduceMotion(bool reduce) {
  if (reduce == reduceMotion_) return;
  reduceMotion_ = reduce;
  refresh();
}

QList<SidebarSection> SidebarController::sections() const {
  const model::SidebarModel* m = port();
  if (!m) return {};
  // Stands in for the recents while they are switched off, so the sections are built as if there
  // were none.
  static const QList<core::RowKey> none;
  return SidebarSection::sections(query_, m->rows(), m->showRecents() ? m->recents() : none,
                                  m->favorites(), folded_, *names_, core::L->locale());
}

QVariantList SidebarController::sectionValues() const {
  QVariantList out;
  for (const SidebarSection& section : sections()) out.push_back(QVariant::fromValue(section));
  return out;
}

QVariant SidebarController::cursorValue() const {
  return cursor_ ? QVariant::fromValue(*cursor_) : QVariant();
}

QStringList SidebarController::foldedCodes() const {
  QStringList out(folded_.cbegin(), folded_.cend());
  // A set has no dependable order; sorting makes equal sets give equal lists.
  out.sort();
  return out;
}

void SidebarController::setCursor(std::optional<SidebarItem> item, bool byKeyboard) {
  // The flag is compared too: clicking the row the keyboard cursor is already on must still change
  // how the cursor looks.
  if (item == cursor_ && byKeyboard == byKeyboard_) return;
  cursor_ = std::move(item);
  byKeyboard_ = byKeyboard;
  refresh();
}

bool SidebarController::active() const {
  const model::SidebarModel* m = port();
  if (!m) return false;
  const model::Conn& conn = m->conn();
  return conn.is(ConnKind::connecting) || conn.is(ConnKind::connected) ||
         conn.is(ConnKind::reasserting);
}

// Joins the sections into one list, so that the arrow keys pass from one section into the next.
QList<SidebarItem> SidebarController::flat() const {
  QList<SidebarItem> out;
  for (const SidebarSection& section : sections()) out.append(section.items);
  return out;
}

void SidebarController::move(int step) {
  const QList<SidebarItem> items = flat();
  // Without a port there are no items, so past this line port() is not null.
  if (items.isEmpty()) return;
  // Gives -1 both for no cursor and for a cursor whose row has left the list, for instance through
  // a search or a fold.
  qsizetype start = cursor_ ? items.indexOf(*cursor_) : -1;
  if (start < 0) {
    // The anchor: the selected location's own row (not its recent or favourite copy),
    // else the fastest entry; the first item when that is not listed.
    const std::optional<core::RowKey> selection = port()->selection();
    const SidebarItem anchor =
        selection ? SidebarItem::location(*selection) : SidebarItem::fastest();
    start = std::max<qsizetype>(items.indexOf(anchor), 0);
  }
  const qsizetype last = items.size() - 1;
  // With no cursor the first press lands on the anchor itself, whatever the direction. With one,
  // the step counts and stops at the ends: in a list of 5, going down from index 4 gives 5, held
  // to 4. A cursor that has left the list steps from the anchor instead.
  const qsizetype at = cursor_ ? std::clamp<qsizetype>(start + step, 0, last) : start;
  setCursor(items[at], true);
}

// Picks a location, or the fastest entry when there is no key. While a connection is active,
// picking what it already uses is dropped here, so the model gets no needless select().
void SidebarController::choose(const std::optional<core::RowKey>& key) {
  model::SidebarModel* m = port();
  if (!m) return;
  if (active()) {
    const std::optional<core::RowKey> selection = m->selection();
    if (key) {
      const std::optional<core::ConnectResult>& result = m->result();
      // The row in use is the one the connection result names; until there is a result, the target
      // stands in for it.
      const std::optional<core::RowKey> inUse =
          result ? std::optional(core::RowKey{result->locationId, result->kind}) : m->target();
      // Both must match: if the selection is this row but the connection is on another, the pick
      // still goes through.
      if (key == selection && key == inUse) return;
    } else if (!selection && m->targetIsFastest()) {
      return;
    }
  }
  m->select(key);
}

// The keyboard's way to act on a row: a country is only folded or unfolded, and any other row is
// picked and, if need be, connected.
void SidebarController::connect(const SidebarItem& item) {
  model::SidebarModel* m = port();
  if (!m) return;
  if (item.kind == SidebarItem::Kind::country) {
    fold(item.code);
    return;
  }
  choose(item.row());
  // A running connection was moved by the pick; anything else starts one.
  if (!active()) m->tapRing();
}

void SidebarController::fold(const QString& code) {
  // remove() tells whether the code was there, so one call both unfolds a folded country and shows
  // that an open one is to be folded.
  if (!folded_.remove(code)) folded_.insert(code);
  refresh();
}

// Moves the cursor without the keyboard look and gives the list the focus. Unlike connect(), a
// click only picks the row and does not call tapRing() when nothing is active.
void SidebarController::click(const SidebarItem& item) {
  setCursor(item, false);
  setFocus(MacFocus::Value::list);
  if (item.kind == SidebarItem::Kind::country) {
    fold(item.code);
  } else {
    choose(item.row());
  }
}

// Returns true when the key was used here; false leaves it to the search field.
bool SidebarController::searchKey(int key, bool composing) {
  switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
      // The input method uses the arrows while it composes.
      if (composing) return false;
      move(key == Qt::Key_Up ? -1 : +1);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      submit();
      return true;
    case Qt::Key_Escape:
      escape();
      return true;
    default:
      return false;
  }
}

void SidebarController::submit() {
  if (core::trimSpacesAndTabs(query_).isEmpty()) return;
  std::optional<SidebarItem> item = cursor_;
  // The cursor can be missing while a query stands, since update() drops it when the kind changes;
  // the first match then takes its place.
  if (!item) {
    const QList<SidebarSection> now = sections();
    if (now.isEmpty() || now.front().items.isEmpty()) return;
    item = now.front().items.front();
  }
  connect(*item);
}

void SidebarController::escape() {
  // An actual change of the query also clears the cursor; if the query was already empty,
  // setQuery() returns at once and the cursor stays.
  setQuery(QString());
  setFocus(MacFocus::Value::list);
}

bool SidebarController::listKey(int key, int modifiers, const QString& text) {
  switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
      move(key == Qt::Key_Up ? -1 : +1);
      return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
      // Both directions toggle a country; on any other row the arrows are not ours.
      if (!cursor_ || cursor_->kind != SidebarItem::Kind::country) return false;
      fold(cursor_->code);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!cursor_) return false;
      // Copied: connecting may move the cursor.
      connect(SidebarItem(*cursor_));
      return true;
    default:
      break;
  }
  // Menu shortcuts keep their keys.
  if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  if (!typesSearchText(text)) return false;
  // The key went to the list and not to the field, so its text is added here: "ge" and a typed "r"
  // make "ger". Focus and caret follow, so that further typing continues at the end.
  setQuery(query_ + text);
  Q_EMIT searchFocusRequested();
  Q_EMIT caretToEndRequested();
  return true;
}

void registerSidebar() {
  // The static's initialiser runs once, so repeated calls register nothing again.
  static const bool once = [] {
    constexpr const char* kUri = "Tolvo.Sidebar";
    qRegisterMetaType<SidebarItem>();
    qRegisterMetaType<SidebarSection>();
    qmlRegisterType<SidebarController>(kUri, 1, 0, "SidebarController");
    qmlRegisterType<SidebarListModel>(kUri, 1, 0, "SidebarListModel");
    qmlRegisterType<SidebarFooterState>(kUri, 1, 0, "SidebarFooterState");
    qmlRegisterType<SidebarLocationState>(kUri, 1, 0, "SidebarLocationState");
    qmlRegisterType<SidebarFastestState>(kUri, 1, 0, "SidebarFastestState");
    // The QML engine takes ownership of the object returned here.
    qmlRegisterSingletonType<SidebarTexts>(
        kUri, 1, 0, "SidebarTexts",
        [](QQmlEngine*, QJSEngine*) -> QObject* { return new SidebarTexts(); });
    qmlRegisterUncreatableMetaObject(MacFocus::staticMetaObject, kUri, 1, 0, "MacFocus",
                                     u"values only"_s);
    qmlRegisterUncreatableMetaObject(SidebarItem::staticMetaObject, kUri, 1, 0, "SidebarItem",
                                     u"values only"_s);
    qmlRegisterUncreatableMetaObject(SidebarSection::staticMetaObject, kUri, 1, 0, "SidebarSection",
                                     u"values only"_s);
    qmlRegisterUncreatableMetaObject(SidebarEntry::staticMetaObject, kUri, 1, 0, "SidebarEntry",
                                     u"values only"_s);
    return true;
  }();
  (void)once;
}

}  // namespace ui
