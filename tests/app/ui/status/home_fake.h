// A home model whose reads are plain fields the test sets, and whose actions are
// written down instead of done; started tasks wait until the test runs them.
#pragma once

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QDateTime>
#include <QStringList>

#include "core/l10n.h"
#include "model/home_model.h"

namespace ui::testing {

// Stands in for the home model so that tests can put it in any mix of states without a network or
// a server. The test writes the public fields and the const overrides hand them back as they are.
// Actions append their name and arguments to one ordered log, and the four setters also change the
// matching field, so a later read sees the effect. Work given to later() is queued until
// runPending(), which lets a test separate what a tap does at once from what follows on the next
// turn. The free helpers build values for the fields.
class FakeHomeModel final : public model::HomeModel {
 public:
  // ---- What the test sets ----
  model::Conn connValue = model::Conn::disconnected();
  bool tryingValue = false;
  bool tryingStealthValue = false;
  std::optional<QString> busyMovedFromValue;
  bool onlineValue = true;
  std::optional<core::Entitlement> entitlementValue;
  std::optional<core::ConnectResult> resultValue;
  std::optional<QString> upProtocolValue;
  QList<core::Location> locationsValue;
  QMap<core::RowKey, int> latencyValue;
  // Names the key looked up in fastestValue when an attempt has no selection, so a test that sets
  // this to stealth also needs a stealth entry there.
  QString effectiveKindValue = QStringLiteral("normal");
  std::optional<core::RowKey> selectionValue;
  // The answer of fastestLocation(), by kind.
  QMap<QString, core::Location> fastestValue;
  std::optional<model::ConnectOffer> offerValue;
  std::optional<model::ServerNotice> serverNoticeValue;
  std::optional<QString> shieldCardTextValue;
  std::optional<core::Broadcast> bannerValue;
  std::optional<core::Location> normalTryValue;
  QList<model::Route> pathValue;
  bool openServerTypeValue = false;
  // Not derived from selectionValue or fastestValue: a test that needs them to agree sets each
  // one.
  std::optional<core::RowKey> targetValue;
  bool targetIsFastestValue = false;
  QMap<QString, core::RowKey> selectionsValue;
  bool stealthSettingValue = false;
  model::PlanCard planCardValue = model::PlanCard::loading();
  std::optional<QDateTime> entitlementAtValue;
  // A fixed instant in UTC, so that results do not vary with the machine's clock or time zone. It
  // moves when a test assigns it.
  QDateTime nowValue = QDateTime(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);

  // ---- What the actions did, in order: "connectTo", "connectTo nl-ams/normal",
  // "takeOffer", "snoozeTry 604800", "ackShieldDefaults true", ... ----
  QStringList calls;
  // Work handed to later(), not yet run.
  std::vector<std::function<QCoro::Task<>()>> pending;

  // Runs the work handed to later() so far, each to its end.
  void runPending() {
    // Moved out before the loop, because work that calls later() while it runs pushes into the
    // member. Pushing into the vector being iterated would invalidate its iterators. Such new work
    // waits for the next runPending().
    auto work = std::move(pending);
    // A moved-from vector is valid but its content is unspecified, so it is emptied explicitly.
    pending.clear();
    // waitFor() blocks until the task ends, so tasks run one after another in the order they were
    // handed over. The callables stay alive in the local vector meanwhile, as a coroutine lambda
    // keeps its captures in the closure and not in its own frame.
    for (auto& w : work) QCoro::waitFor(w());
  }

  // ---- Reads ----
  [[nodiscard]] const model::Conn& conn() const override { return connValue; }
  [[nodiscard]] bool trying() const override { return tryingValue; }
  [[nodiscard]] bool tryingStealth() const override { return tryingStealthValue; }
  [[nodiscard]] const std::optional<QString>& busyMovedFrom() const override {
    return busyMovedFromValue;
  }
  [[nodiscard]] bool online() const override { return onlineValue; }
  [[nodiscard]] const std::optional<core::Entitlement>& entitlement() const override {
    return entitlementValue;
  }
  [[nodiscard]] const std::optional<core::ConnectResult>& result() const override {
    return resultValue;
  }
  [[nodiscard]] const std::optional<QString>& upProtocol() const override {
    return upProtocolValue;
  }
  [[nodiscard]] const QList<core::Location>& locations() const override { return locationsValue; }
  [[nodiscard]] const QMap<core::RowKey, int>& latency() const override { return latencyValue; }
  [[nodiscard]] QString effectiveKind() const override { return effectiveKindValue; }
  [[nodiscard]] std::optional<core::RowKey> selection() const override { return selectionValue; }
  [[nodiscard]] std::optional<core::Location> location(
      const std::optional<core::RowKey>& row) const override {
    if (!row) return std::nullopt;
    for (const core::Location& l : locationsValue) {
      // The whole row key is compared, so nl-ams/normal does not answer for nl-ams/stealth. Of
      // duplicates, the first in the list wins.
      if (l.id() == *row) return l;
    }
    return std::nullopt;
  }
  [[nodiscard]] std::optional<core::Location> fastestLocation(const QString& kind) const override {
    const auto found = fastestValue.constFind(kind);
    // A kind without an entry gives nothing, rather than a default-constructed location that would
    // look like a real answer.
    if (found == fastestValue.cend()) return std::nullopt;
    return *found;
  }
  [[nodiscard]] const std::optional<model::ConnectOffer>& offer() const override {
    return offerValue;
  }
  [[nodiscard]] const std::optional<model::ServerNotice>& serverNotice() const override {
    return serverNoticeValue;
  }
  [[nodiscard]] std::optional<QString> shieldCardText() const override {
    return shieldCardTextValue;
  }
  [[nodiscard]] std::optional<core::Broadcast> banner() const override { return bannerValue; }
  [[nodiscard]] const std::optional<core::Location>& normalTry() const override {
    return normalTryValue;
  }
  [[nodiscard]] const QList<model::Route>& path() const override { return pathValue; }
  [[nodiscard]] bool openServerType() const override { return openServerTypeValue; }
  [[nodiscard]] const std::optional<core::RowKey>& target() const override { return targetValue; }
  [[nodiscard]] bool targetIsFastest() const override { return targetIsFastestValue; }
  [[nodiscard]] const QMap<QString, core::RowKey>& selections() const override {
    return selectionsValue;
  }
  [[nodiscard]] bool stealthSetting() const override { return stealthSettingValue; }
  [[nodiscard]] model::PlanCard planCard() const override { return planCardValue; }
  [[nodiscard]] const std::optional<QDateTime>& entitlementAt() const override {
    return entitlementAtValue;
  }
  [[nodiscard]] QDateTime now() const override { return nowValue; }

  // ---- Actions ----
  void tapRing() override { calls << QStringLiteral("tapRing"); }
  void disconnect() override { calls << QStringLiteral("disconnect"); }
  void connectTo(std::optional<core::RowKey> row) override {
    // An absent row logs the bare name, which tells the automatic choice from a chosen row. The
    // two-argument arg() fills both places in one pass, so a percent sign in an id is not taken
    // for a placeholder.
    calls << (row ? QStringLiteral("connectTo %1/%2").arg(row->id, row->kind)
                  : QStringLiteral("connectTo"));
  }
  void takeOffer() override { calls << QStringLiteral("takeOffer"); }
  void keepStealth() override { calls << QStringLiteral("keepStealth"); }
  void snoozeTry(qint64 seconds) override { calls << QStringLiteral("snoozeTry %1").arg(seconds); }
  void tryNormalServer() override { calls << QStringLiteral("tryNormalServer"); }
  void dismissBroadcast(const QString& id) override {
    calls << QStringLiteral("dismissBroadcast %1").arg(id);
  }
  // QCoro tasks start at the call, so the entry is in the log even if the caller never awaits the
  // task.
  QCoro::Task<> ackShieldDefaults(bool open) override {
    calls << (open ? QStringLiteral("ackShieldDefaults true")
                   : QStringLiteral("ackShieldDefaults false"));
    co_return;
  }
  QCoro::Task<> refreshEntitlement(bool force) override {
    calls << (force ? QStringLiteral("refreshEntitlement true")
                    : QStringLiteral("refreshEntitlement false"));
    co_return;
  }
  // The log entry carries no value: clearing and replacing a notice look alike there, so tests
  // check the field for the outcome.
  void setServerNotice(std::optional<model::ServerNotice> value) override {
    calls << QStringLiteral("setServerNotice");
    serverNoticeValue = std::move(value);
  }
  void setNormalTry(std::optional<core::Location> value) override {
    calls << QStringLiteral("setNormalTry");
    normalTryValue = std::move(value);
  }
  void setPath(QList<model::Route> value) override {
    calls << QStringLiteral("setPath");
    pathValue = std::move(value);
  }
  // Logs even a call that leaves the value as it was, which lets a test notice a repeated request.
  void setOpenServerType(bool value) override {
    calls << QStringLiteral("setOpenServerType");
    openServerTypeValue = value;
  }
  void later(std::function<QCoro::Task<>()> work) override {
    // Logged on handing over, so this entry comes before anything the work itself logs.
    calls << QStringLiteral("later");
    pending.push_back(std::move(work));
  }
};

// A listed location with an English city.
inline core::Location place(const QString& id, const QString& kind, const QString& city,
                            const QString& country = QStringLiteral("NL")) {
  core::Location l;
  l.locationId = id;
  l.kind = kind;
  // With English as the one text, any other language shows this city by fallback.
  l.city = core::LocalizedText{{QStringLiteral("en"), city}};
  l.countryCode = country;
  return l;
}

// A running connection's configuration at a city.
inline core::ConnectResult running(const QString& id, const QString& kind, const QString& city,
                                   const QString& country = QStringLiteral("NL")) {
  core::ConnectResult r;
  r.locationId = id;
  r.kind = kind;
  r.city = core::LocalizedText{{QStringLiteral("en"), city}};
  r.countryCode = country;
  return r;
}

// The text of a key in the current language.
inline QString T(const QString& key) { return core::L(key); }

// Each test starts and ends in English, over a fresh fake.
class HomeTest : public ::testing::Test {
 protected:
  void SetUp() override { core::L10n::shared().setLang(QStringLiteral("en")); }
  // The language is shared by the whole process, so a test that switches it would otherwise affect
  // tests of other fixtures run later.
  void TearDown() override { core::L10n::shared().setLang(QStringLiteral("en")); }
  FakeHomeModel model;
};

// Status and serving are set apart because the screen reads them apart: an active plan that does
// not serve pauses the home screen without showing a plan banner.
inline core::Entitlement plan(const QString& status, bool serving) {
  core::Entitlement e;
  e.status = status;
  e.serving = serving;
  return e;
}

}  // namespace ui::testing
