// The location sidebar's state and decisions: the search text, the keyboard cursor, the
// folded countries, picking and connecting, and what each key does.
#pragma once

#include <optional>

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/region_names.h"
#include "design/enums.h"
#include "model/sidebar_model.h"
#include "ui/common/view_model.h"
#include "ui/sidebar/sidebar_sections.h"

namespace ui {

// The keyboard focus targets of the main window's home layout; `none` while the focus is
// elsewhere.
class MacFocus {
  Q_GADGET

 public:
  enum class Value { none, search, list, ring };
  Q_ENUM(Value)
};

// How the search box is drawn: its corner radius, fill and border (palette tokens), and the
// space after the field, which the clear button takes part of.
struct SearchFieldFace {
  Q_GADGET
  Q_PROPERTY(double radius MEMBER radius CONSTANT)
  Q_PROPERTY(QString fill MEMBER fill CONSTANT)
  Q_PROPERTY(QString border MEMBER border CONSTANT)
  Q_PROPERTY(double borderWidth MEMBER borderWidth CONSTANT)
  Q_PROPERTY(double trailingPadding MEMBER trailingPadding CONSTANT)

 public:
  double radius = 10;
  QString fill;
  QString border;
  double borderWidth = 1;
  double trailingPadding = 8;

  bool operator==(const SearchFieldFace&) const = default;
};
SearchFieldFace searchFieldFace(bool focused, bool hasText, design::AppStyle look);

// The sidebar's view state, which lives as long as its view and is never stored. It reads
// the model through its narrow port and changes it only by picking a location and by the
// ring's tap. The view asks it what every input does; a key it does not use is reported
// as not handled, so that the window's shortcuts still see it.
class SidebarController : public ViewModel {
  Q_OBJECT
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
  Q_PROPERTY(ui::MacFocus::Value focus READ focus WRITE setFocus NOTIFY focusChanged)
  Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
  // Folding and picking animate with the fast preset unless motion is reduced.
  Q_PROPERTY(bool animated READ animated NOTIFY reduceMotionChanged)
  Q_PROPERTY(QVariantList sections READ sectionValues NOTIFY sectionsChanged)
  // A SidebarItem, or undefined without a cursor.
  Q_PROPERTY(QVariant cursor READ cursorValue NOTIFY cursorChanged)
  Q_PROPERTY(bool byKeyboard READ byKeyboard NOTIFY cursorChanged)
  Q_PROPERTY(QStringList folded READ foldedCodes NOTIFY foldedChanged)
  Q_PROPERTY(ui::SearchFieldFace searchFace READ searchFace NOTIFY searchFaceChanged)

 public:
  explicit SidebarController(QObject* parent = nullptr);

  // A model that is not the application's (a fixture's), in place of the application model;
  // it must outlive the controller or be replaced first. Nothing watches it: the owner
  // calls refresh() after a change.
  void setPort(model::SidebarModel* port);
  // Where country names come from; the platform's unless a test gives its own, which must
  // outlive the controller.
  void setRegionNames(const core::RegionNames& names);

  // The model the sidebar reads; none without one.
  [[nodiscard]] model::SidebarModel* port() const;

  [[nodiscard]] const QString& query() const { return query_; }
  // A change moves the cursor to the first match (none when nothing matches or the query
  // is blank), shown as by the keyboard.
  void setQuery(const QString& query);
  [[nodiscard]] MacFocus::Value focus() const { return focus_; }
  void setFocus(MacFocus::Value focus);
  [[nodiscard]] bool reduceMotion() const { return reduceMotion_; }
  void setReduceMotion(bool reduce);
  [[nodiscard]] bool animated() const { return !reduceMotion_; }

  // What the list shows now: computed afresh from the model on every call.
  [[nodiscard]] QList<SidebarSection> sections() const;
  [[nodiscard]] QVariantList sectionValues() const;
  [[nodiscard]] const std::optional<SidebarItem>& cursor() const { return cursor_; }
  [[nodiscard]] QVariant cursorValue() const;
  [[nodiscard]] bool byKeyboard() const { return byKeyboard_; }
  [[nodiscard]] const QSet<QString>& folded() const { return folded_; }
  [[nodiscard]] QStringList foldedCodes() const;

  // ---- Operations ----
  // Moves the cursor one item (-1 or +1) over every listed item, headers aside, without
  // wrapping. Without a cursor the first press lands on the selected location's row, else
  // the fastest entry, else the first item, and does not step.
  Q_INVOKABLE void move(int step);
  // Picks a location; none is the fastest entry. Picking the location in use again while
  // a connection is active changes nothing.
  void choose(const std::optional<core::RowKey>& key);
  // Return on an item, or a double click: folds a country; otherwise picks the item and,
  // unless a connection is already active (the pick moved it), connects.
  Q_INVOKABLE void connect(const ui::SidebarItem& item);
  Q_INVOKABLE void fold(const QString& code);
  // A click on a row: the cursor goes there as by the pointer and the list takes the
  // focus; then a country folds and any other row is picked.
  Q_INVOKABLE void click(const ui::SidebarItem& item);

  // ---- Keys; each says whether it was handled ----
  // A key in the search field (Qt::Key). Arrows pass on while an input method composes.
  Q_INVOKABLE bool searchKey(int key, bool composing);
  // Return in the search field acts on the cursor, else the first item, and only while
  // the query is not blank.
  Q_INVOKABLE void submit();
  // Escape in the search field: the query empties and the list takes the focus.
  Q_INVOKABLE void escape();
  // A key in the list, with its modifiers (Qt::KeyboardModifiers) and the text it types.
  Q_INVOKABLE bool listKey(int key, int modifiers, const QString& text);

  // The search box's face: focused or not, with or without text, in the current look.
  [[nodiscard]] SearchFieldFace searchFace() const;

 Q_SIGNALS:
  void queryChanged();
  void focusChanged();
  void reduceMotionChanged();
  void sectionsChanged();
  void cursorChanged();
  void foldedChanged();
  void searchFaceChanged();
  // The search field should become the key view.
  void searchFocusRequested();
  // Once the search field has the focus, its caret goes after the text just typed.
  void caretToEndRequested();

 protected:
  // After a change of what the sections read: a change of the kind in force clears the
  // cursor.
  void update() override;

 private:
  [[nodiscard]] bool active() const;
  [[nodiscard]] QList<SidebarItem> flat() const;
  void setCursor(std::optional<SidebarItem> item, bool byKeyboard);

  model::SidebarModel* port_ = nullptr;
  QList<SidebarSection> fixtureSections_;  // the fixture's at the last reading
  const core::RegionNames* names_ = &core::RegionNames::platform();
  QString kind_;  // the kind in force at the last refresh

  QString query_;
  std::optional<SidebarItem> cursor_;
  bool byKeyboard_ = false;
  QSet<QString> folded_;
  MacFocus::Value focus_ = MacFocus::Value::none;
  bool reduceMotion_ = false;
};

// Registers the sidebar's C++ types under "Tolvo.Sidebar". Once per process.
void registerSidebar();

}  // namespace ui
