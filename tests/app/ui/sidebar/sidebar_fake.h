// A sidebar model whose reads are plain fields the test sets and whose actions are written
// down; a small set of locations and country names to build sidebars from.
#pragma once

#include <tuple>

#include <QCoroTask>
#include <QCoroTimer>
#include <QHash>
#include <QStringList>
#include <QTimer>

#include "core/location.h"
#include "core/region_names.h"
#include "model/sidebar_model.h"

namespace ui::testing {

// Answers a sidebar controller's questions from public fields and logs its actions as text in
// calls. Tests write the fields directly, which notifies nobody, so a controller that has to
// notice a change must be told separately. Of the actions, select() and setRecents() also store
// their value for later reads, while tapRing() and the two coroutines only write to the log. A
// load can be held open with loadGate, which has to be started before the load is asked for.
class FakeSidebarModel final : public model::SidebarModel {
 public:
  QList<core::Location> rowsValue;
  // Every location; the rows unless set.
  std::optional<QList<core::Location>> locationsValue;
  bool loadingValue = false;
  bool loadedValue = true;
  bool showRecentsValue = true;
  QList<core::RowKey> recentsValue;
  QList<core::RowKey> favoritesValue;
  std::optional<core::RowKey> selectionValue;
  QString kindValue = QStringLiteral("normal");
  model::Conn connValue = model::Conn::disconnected();
  std::optional<core::ConnectResult> resultValue;
  std::optional<core::RowKey> targetValue;
  bool targetIsFastestValue = false;

  // "select nl-ams/normal", "select none", "tapRing", "recents nl-ams/normal" (or
  // "recents none"), "load force", "loaded", "probe", in order.
  QStringList calls;
  // While running, a load waits for its timeout before it ends.
  QTimer loadGate;

  [[nodiscard]] QList<core::Location> rows() const override { return rowsValue; }
  [[nodiscard]] const QList<core::Location>& locations() const override {
    // Both branches name a field, so the reference returned points into the fake and not at a
    // temporary. It is good only while the fake lives and locationsValue is not reset.
    return locationsValue ? *locationsValue : rowsValue;
  }
  [[nodiscard]] bool loadingLocations() const override { return loadingValue; }
  [[nodiscard]] bool locationsLoaded() const override { return loadedValue; }
  [[nodiscard]] bool showRecents() const override { return showRecentsValue; }
  [[nodiscard]] const QList<core::RowKey>& recents() const override { return recentsValue; }
  [[nodiscard]] const QList<core::RowKey>& favorites() const override { return favoritesValue; }
  [[nodiscard]] std::optional<core::RowKey> selection() const override { return selectionValue; }
  [[nodiscard]] QString effectiveKind() const override { return kindValue; }
  [[nodiscard]] const model::Conn& conn() const override { return connValue; }
  [[nodiscard]] const std::optional<core::ConnectResult>& result() const override {
    return resultValue;
  }
  [[nodiscard]] const std::optional<core::RowKey>& target() const override { return targetValue; }
  [[nodiscard]] bool targetIsFastest() const override { return targetIsFastestValue; }

  void select(std::optional<core::RowKey> row) override {
    calls.push_back(row ? QStringLiteral("select %1/%2").arg(row->id, row->kind)
                        : QStringLiteral("select none"));
    // Moved from last, because the log entry above still reads the row's id and kind.
    selectionValue = std::move(row);
  }
  // The connection state stays as the test set it; a tap does not make conn() report connecting or
  // connected.
  void tapRing() override { calls.push_back(QStringLiteral("tapRing")); }
  // Two keys give "recents nl-ams/normal us-nyc/normal", and an empty list gives "recents none",
  // so clearing the recents still leaves a visible entry.
  void setRecents(QList<core::RowKey> value) override {
    QStringList keys;
    for (const core::RowKey& key : value) keys.push_back(key.id + u'/' + key.kind);
    calls.push_back(QStringLiteral("recents ") +
                    (keys.isEmpty() ? QStringLiteral("none") : keys.join(u' ')));
    recentsValue = std::move(value);
  }
  QCoro::Task<> loadLocations(bool force) override {
    calls.push_back(force ? QStringLiteral("load force") : QStringLiteral("load"));
    // With the gate idle the load runs straight through, and both entries are in the log when the
    // call returns. With it running, "loaded" comes after the timeout, and the fake must still
    // exist then because the coroutine goes on to use calls.
    if (loadGate.isActive()) co_await qCoro(loadGate).waitForTimeout();
    calls.push_back(QStringLiteral("loaded"));
  }
  QCoro::Task<> probeLatency() override {
    calls.push_back(QStringLiteral("probe"));
    // Makes this a coroutine, so the caller gets a task that has already finished.
    co_return;
  }
};

// Names by code and locale ("en_GB", "fa_IR", "en", "fa"); none for anything else.
class FakeRegionNames final : public core::RegionNames {
 public:
  QHash<QString, QString> names;  // "NL en_GB" → "Netherlands"

  // Stores each of the three countries under two English and two Persian locales, twelve entries
  // in all, so short and long locale names find the same text.
  FakeRegionNames() {
    for (const auto& [code, en, fa] :
         {std::tuple{"NL", "Netherlands", "هلند"}, std::tuple{"DE", "Germany", "آلمان"},
          std::tuple{"US", "United States", "ایالات متحده"}}) {
      for (const char* locale : {"en_GB", "en"})
        names.insert(key(code, locale), QString::fromUtf8(en));
      for (const char* locale : {"fa_IR", "fa"})
        names.insert(key(code, locale), QString::fromUtf8(fa));
    }
  }

  [[nodiscard]] std::optional<QString> name(const QString& code,
                                            const QString& locale) const override {
    // An exact match with no fallback from one locale to another: "NL en_US" finds nothing. The
    // text must be built the same way as in key(), a single space between code and locale.
    const auto found = names.constFind(code + u' ' + locale);
    if (found == names.cend()) return std::nullopt;
    return *found;
  }

 private:
  static QString key(const char* code, const char* locale) {
    return QString::fromUtf8(code) + u' ' + QString::fromUtf8(locale);
  }
};

// Builds an available location with an English city name. A second name is added only when other
// is not empty, so otherLang has no effect without it.
inline core::Location place(const QString& id, const QString& code, const QString& en,
                            const QString& other = {}, const QString& otherLang = {},
                            const QString& kind = QStringLiteral("normal")) {
  core::Location l;
  l.locationId = id;
  l.kind = kind;
  l.city = core::LocalizedText{{QStringLiteral("en"), en}};
  if (!other.isEmpty()) l.city.texts.insert(otherLang, other);
  l.countryCode = code;
  l.available = true;
  return l;
}

// Two Dutch cities, one German, one American; listed in this order.
inline QList<core::Location> fixtureRows() {
  // New York comes first here although Germany sorts first by English country name, so a test can
  // tell the model's order from the controller's.
  return {place(QStringLiteral("us-nyc"), QStringLiteral("US"), QStringLiteral("New York")),
          place(QStringLiteral("nl-ams"), QStringLiteral("NL"), QStringLiteral("Amsterdam"),
                QStringLiteral("آمستردام"), QStringLiteral("fa")),
          place(QStringLiteral("de-fra"), QStringLiteral("DE"), QStringLiteral("Frankfurt"),
                QStringLiteral("Frankfurt am Main"), QStringLiteral("de")),
          place(QStringLiteral("nl-rtm"), QStringLiteral("NL"), QStringLiteral("Rotterdam"),
                QStringLiteral("روتردام"), QStringLiteral("fa"))};
}

// Uses the same kind that place() defaults to, so normal("nl-ams") is the key of that fixture row.
inline core::RowKey normal(const char* id) {
  return {QString::fromUtf8(id), QStringLiteral("normal")};
}

}  // namespace ui::testing
