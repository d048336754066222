/*
 * Builds the sidebar's sections from the listed locations, the recent and favourite keys, the
 * folded countries and the query. sections() is the entry point: a query that is not blank goes to
 * matches(), which filters the rows by city and country terms, and otherwise list() groups them by
 * country. Both read country names through a cache that lives for one call. Matching compares
 * composed text and accepts a hit only where it covers whole visible characters. Nothing is kept
 * between calls, so the caller supplies the full input each time.
 */
#include "ui/sidebar/sidebar_sections.h"
#include "core/plain_text.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <QHashFunctions>
#include <QTextBoundaryFinder>
#include <QVariant>

namespace ui {
namespace {

using namespace Qt::StringLiterals;

// The length is passed, so ICU does not look for a terminator, and the characters are copied, so
// the result does not depend on `text` staying alive.
icu::UnicodeString icuText(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<int32_t>(text.size())};
}

// Where user-perceived characters begin and end in `text`: one flag per position,
// the end included.
std::vector<bool> characterBounds(const QString& text) {
  // There is one flag more than there are code units. An "x" followed by a combining accent has
  // size 2 and gives true, false, true.
  std::vector<bool> bounds(static_cast<size_t>(text.size()) + 1, false);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype at = finder.toNextBoundary(); at >= 0; at = finder.toNextBoundary())
    bounds[static_cast<size_t>(at)] = true;
  // The finder starts at 0 and reports only later boundaries, so the start must be set by hand.
  // For an empty text both lines set the same single flag.
  bounds.front() = true;
  bounds.back() = true;
  return bounds;
}

// Both texts must already be in composed form, because the search compares code units. An empty
// part is found in any text.
bool containsComposed(const QString& text, const QString& part) {
  if (part.isEmpty()) return true;
  // A plain search comes first, so the boundaries are worked out only for texts that hold the part
  // at all.
  const qsizetype found = text.indexOf(part);
  if (found < 0) return false;
  const std::vector<bool> inText = characterBounds(text);
  const std::vector<bool> inPart = characterBounds(part);
  // Searching on from `at + 1` also tries overlapping hits. Take "x" in a text of x, combining
  // accent, x: the hit at 0 fails because no character ends at 1, and the hit at 2 passes.
  for (qsizetype at = found; at >= 0; at = text.indexOf(part, at + 1)) {
    // The run must cut the text where the part's own characters begin and end, and
    // nowhere else: then each of its characters is one of the text's.
    bool same = true;
    for (qsizetype i = 0; same && i <= part.size(); ++i)
      same = inText[static_cast<size_t>(at + i)] == inPart[static_cast<size_t>(i)];
    if (same) return true;
  }
  return false;
}

// The country names one call reads, asked of the names once per code.
class NameCache {
 public:
  NameCache(const core::RegionNames& names, QString locale)
      : names_(names), locale_(std::move(locale)) {}

  const QString& shown(const QString& code) {
    return cached(shown_, code, [&] { return countryName(names_, code, locale_); });
  }
  // A missing name is cached as an empty string, so it is not asked for again, and no query with
  // text in it can match it. shown() falls back to the code instead.
  const QString& english(const QString& code) {
    return cached(english_, code, [&] { return names_.name(code, u"en"_s).value_or(QString()); });
  }
  const QString& persian(const QString& code) {
    return cached(persian_, code, [&] { return names_.name(code, u"fa"_s).value_or(QString()); });
  }

 private:
  template <typename Make>
  static const QString& cached(QHash<QString, QString>& cache, const QString& code, Make make) {
    auto it = cache.find(code);
    if (it == cache.end()) it = cache.insert(code, make());
    return *it;
  }

  const core::RegionNames& names_;
  QString locale_;
  QHash<QString, QString> shown_;
  QHash<QString, QString> english_;
  QHash<QString, QString> persian_;
};

// The keys of `keys` that name a row, in their order, each as `make` turns it.
QList<SidebarItem> listed(const QList<core::RowKey>& keys, const QSet<core::RowKey>& rows,
                          SidebarItem (*make)(core::RowKey)) {
  // Duplicates are not removed: a key passed twice gives two equal items.
  QList<SidebarItem> out;
  for (const core::RowKey& key : keys) {
    if (rows.contains(key)) out.push_back(make(key));
  }
  return out;
}

}  // namespace

size_t qHash(const SidebarItem& item, size_t seed) noexcept {
  // These are the three fields that operator== compares, so equal items hash alike. A field left
  // out here would only cause more collisions, but hashing something that equality ignores would
  // break lookups.
  return qHashMulti(seed, static_cast<int>(item.kind), item.key, item.code);
}

bool containsCharacters(const QString& text, const QString& part) {
  return containsComposed(text.normalized(QString::NormalizationForm_C),
                          part.normalized(QString::NormalizationForm_C));
}

QString countryName(const core::RegionNames& names, const QString& code, const QString& locale) {
  // The sort in list() uses this name too, so a country without a name is ordered by its code.
  return names.name(code, locale).value_or(code);
}

QVariantList SidebarSection::itemValues() const {
  QVariantList out;
  out.reserve(items.size());
  // Each variant holds its own copy of the item, so changing one does not touch `items`.
  for (const SidebarItem& item : items) out.push_back(QVariant::fromValue(item));
  return out;
}

QList<SidebarSection> SidebarSection::list(const QList<core::Location>& rows,
                                           const QList<core::RowKey>& recents,
                                           const QList<core::RowKey>& favorites,
                                           const QSet<QString>& folded,
                                           const core::RegionNames& names, const QString& locale) {
  // Countries in the order they first appear, each with its rows in list order.
  QList<QString> codes;
  // The hash has no order of its own; `codes` carries it. `keys` is there so that listed() can
  // test recents and favourites without scanning the rows.
  QHash<QString, QList<core::RowKey>> byCountry;
  QSet<core::RowKey> keys;
  for (const core::Location& row : rows) {
    auto it = byCountry.find(row.countryCode);
    if (it == byCountry.end()) {
      codes.push_back(row.countryCode);
      it = byCountry.insert(row.countryCode, {});
    }
    it->push_back(row.id());
    keys.insert(row.id());
  }

  NameCache cache(names, locale);
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::Collator> collator(
      icu::Collator::createInstance(icu::Locale(locale.toUtf8().constData()), status));
  // When ICU gives no collator for the locale, the sort still works and compares the names by code
  // unit.
  const bool collate = U_SUCCESS(status) && collator;
  std::stable_sort(codes.begin(), codes.end(), [&](const QString& a, const QString& b) {
    const QString& nameA = cache.shown(a);
    const QString& nameB = cache.shown(b);
    if (collate) {
      UErrorCode compared = U_ZERO_ERROR;
      const UCollationResult order = collator->compare(icuText(nameA), icuText(nameB), compared);
      if (U_SUCCESS(compared) && order != UCOL_EQUAL) return order == UCOL_LESS;
    } else if (const int order = nameA.compare(nameB); order != 0) {
      return order < 0;
    }
    // Reached when the names tie. Each code is in the list once, so this settles the order and it
    // does not depend on the order of the rows.
    return a < b;
  });

  QList<SidebarItem> all;
  for (const QString& code : codes) {
    const QList<core::RowKey>& group = byCountry[code];
    // Rows in DE, FR, DE give a DE country row, its two locations, then the FR location alone.
    // With DE folded only its country row stays. A folded code has no effect on a country of one
    // row, which has no country row to open it again.
    if (group.size() >= 2) {
      all.push_back(SidebarItem::country(code));
      if (folded.contains(code)) continue;
    }
    for (const core::RowKey& key : group) all.push_back(SidebarItem::location(key));
  }

  QList<SidebarSection> out;
  const auto add = [&out](Kind kind, QList<SidebarItem> items) {
    if (!items.isEmpty()) out.push_back({kind, std::move(items)});
  };
  // The fastest entry does not depend on the rows, so calling list() with none still yields this
  // section; sections() returns before that happens.
  add(Kind::fastest, {SidebarItem::fastest()});
  add(Kind::recents, listed(recents, keys, &SidebarItem::recent));
  add(Kind::favorites, listed(favorites, keys, &SidebarItem::favorite));
  add(Kind::all, std::move(all));
  return out;
}

QList<SidebarItem> SidebarSection::matches(const QString& query, const QList<core::Location>& rows,
                                           const core::RegionNames& names, const QString& locale) {
  // The query must not be empty: an empty one is contained in every term and would match every
  // row.
  const QString wanted = query.toLower();
  NameCache cache(names, locale);
  const auto found = [&wanted](const QString& term) {
    return containsCharacters(term.toLower(), wanted);
  };
  QList<SidebarItem> out;
  for (const core::Location& row : rows) {
    const QString& code = row.countryCode;
    // The tests stop at the first hit, so the country's names are looked up only when neither a
    // city text nor the code matches.
    const bool match = std::ranges::any_of(row.city.texts, found) || found(code) ||
                       found(cache.shown(code)) || found(cache.english(code)) ||
                       found(cache.persian(code));
    if (match) out.push_back(SidebarItem::location(row.id()));
  }
  return out;
}

QList<SidebarSection> SidebarSection::sections(
    const QString& query, const QList<core::Location>& rows, const QList<core::RowKey>& recents,
    const QList<core::RowKey>& favorites, const QSet<QString>& folded,
    const core::RegionNames& names, const QString& locale) {
  const QString trimmed = core::trimSpacesAndTabs(query);
  // The query is tested before the rows. In the other order, a search over no rows would give no
  // section at all instead of an empty `matches` one.
  if (!trimmed.isEmpty()) return {{Kind::matches, matches(trimmed, rows, names, locale)}};
  if (rows.isEmpty()) return {};
  return list(rows, recents, favorites, folded, names, locale);
}

}  // namespace ui
