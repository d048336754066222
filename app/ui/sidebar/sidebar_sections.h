// The location sidebar's rows and titled sections: the lists without a search, the search
// over city and country names, and the choice between the two.
#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QString>

#include "core/location.h"
#include "core/region_names.h"

namespace ui {

// One row of the sidebar. A location may be listed three times at once (in recents, in
// favourites and among all locations): each listing is an item of its own.
class SidebarItem {
  Q_GADGET
  Q_PROPERTY(Kind kind MEMBER kind CONSTANT)
  Q_PROPERTY(QString locationId READ locationId CONSTANT)
  Q_PROPERTY(QString locationKind READ locationKind CONSTANT)
  Q_PROPERTY(QString code MEMBER code CONSTANT)
  Q_PROPERTY(bool hasKey READ hasKey CONSTANT)

 public:
  enum class Kind { fastest, recent, favorite, location, country };
  Q_ENUM(Kind)

  Kind kind = Kind::fastest;
  core::RowKey key;  // recent, favorite and location only
  QString code;      // country only: the two-letter country code

  static SidebarItem fastest() { return {}; }
  static SidebarItem recent(core::RowKey key) { return {Kind::recent, std::move(key), {}}; }
  static SidebarItem favorite(core::RowKey key) { return {Kind::favorite, std::move(key), {}}; }
  static SidebarItem location(core::RowKey key) { return {Kind::location, std::move(key), {}}; }
  static SidebarItem country(QString code) { return {Kind::country, {}, std::move(code)}; }

  [[nodiscard]] bool hasKey() const {
    return kind == Kind::recent || kind == Kind::favorite || kind == Kind::location;
  }
  // The location the item stands for; none for the fastest entry and a country.
  [[nodiscard]] std::optional<core::RowKey> row() const {
    return hasKey() ? std::optional(key) : std::nullopt;
  }
  [[nodiscard]] QString locationId() const { return key.id; }
  [[nodiscard]] QString locationKind() const { return key.kind; }

  bool operator==(const SidebarItem&) const = default;
};

size_t qHash(const SidebarItem& item, size_t seed = 0) noexcept;

// A titled group of rows; a list of sections holds each kind at most once.
class SidebarSection {
  Q_GADGET
  Q_PROPERTY(Kind kind MEMBER kind CONSTANT)
  Q_PROPERTY(QVariantList items READ itemValues CONSTANT)

 public:
  // In the order the sidebar shows them; `matches` stands alone.
  enum class Kind { fastest, recents, favorites, all, matches };
  Q_ENUM(Kind)

  Kind kind = Kind::fastest;
  QList<SidebarItem> items;

  // Without a search: the fastest entry, then the recents (none passed: no section),
  // the favourites and every row grouped by country, countries ordered by their names
  // under `locale`'s collation (ties by code). A country of two or more rows gets a
  // country row, followed by its rows unless `folded` holds its code; a country of one
  // row gives that row alone. Recent and favourite keys of no listed row drop out; an
  // empty section is left out.
  static QList<SidebarSection> list(const QList<core::Location>& rows,
                                    const QList<core::RowKey>& recents,
                                    const QList<core::RowKey>& favorites,
                                    const QSet<QString>& folded, const core::RegionNames& names,
                                    const QString& locale);

  // The rows, in their order, that one of their search terms contains the query in:
  // any city text, the code, and the country's names under `locale`, English and Persian.
  // The query is trimmed by the caller and lower-cased here, as every term is, without
  // regard to locale; it matches only whole characters as the reader sees them.
  static QList<SidebarItem> matches(const QString& query, const QList<core::Location>& rows,
                                    const core::RegionNames& names, const QString& locale);

  // What the sidebar shows: one `matches` section for a query that is not blank (even with
  // nothing to match), nothing without rows, the lists otherwise. `recents` is empty while
  // the recents are hidden.
  static QList<SidebarSection> sections(const QString& query, const QList<core::Location>& rows,
                                        const QList<core::RowKey>& recents,
                                        const QList<core::RowKey>& favorites,
                                        const QSet<QString>& folded, const core::RegionNames& names,
                                        const QString& locale);

  [[nodiscard]] QVariantList itemValues() const;

  bool operator==(const SidebarSection&) const = default;
};

// Whether `text` holds `part` as a run of whole user-perceived characters, both taken in
// their composed form: "a" is not found in "ã", however that is encoded.
bool containsCharacters(const QString& text, const QString& part);

// The name shown for a country: the name under `locale`, else the code itself.
QString countryName(const core::RegionNames& names, const QString& code, const QString& locale);

}  // namespace ui

Q_DECLARE_METATYPE(ui::SidebarItem)
Q_DECLARE_METATYPE(ui::SidebarSection)
