// A settings model whose values the test sets and that records, in order, what the settings
// list, its header and the sign-out sheet read and ask of it. Its sign-out waits while
// `signOutGate` runs.
#pragma once

#include <QCoroTask>
#include <QCoroTimer>
#include <QStringList>
#include <QTimer>

#include "model/settings_model.h"

namespace ui::testing {

// Stands in for the settings model with public fields that a test writes directly and the
// overrides hand back. Setters of the switches append a line to one shared log and then store the
// value, so a test can compare the exact sequence of calls and later reads see the new state. The
// route path and the request for the server-type screen are stored without a log line and are
// checked through their own fields. Signing out is a coroutine that logs its start and its end,
// with an optional wait between them that the test controls.
class FakeSettings final : public model::SettingsModel {
 public:
  bool autoOnValue = false;
  model::ServerType serverTypeValue = model::ServerType::automatic;
  bool stealthValue = false;
  bool killSwitchValue = false;
  bool onDemandValue = false;
  bool directSitesValue = false;
  QString country = QStringLiteral("ZZ");
  bool recentsValue = true;
  QString protocol = QStringLiteral("auto");
  QString themeValue = QStringLiteral("system");
  std::optional<core::Entitlement> entitlementValue;
  std::optional<core::PlanList> plansValue;
  std::optional<core::User> userValue;
  QString kind = QStringLiteral("normal");
  bool stealthSettingValue = false;
  QList<model::Route> routes;
  // A fixed instant, so that texts worked out from the model's time come out the same on every
  // run.
  QDateTime clock = QDateTime(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);
  bool serverTypeAsked = false;
  // "effectiveKind", "stealthOn=true", "kindChanged(normal)", "killSwitch=true", "support",
  // "signOut(true)", "signedOut" ...
  mutable QStringList calls;
  // Not running by default, in which case signOut() finishes without waiting. A test that wants to
  // look at the state in between starts it before signOut() is called.
  QTimer signOutGate;

  [[nodiscard]] bool autoOn() const override { return autoOnValue; }
  [[nodiscard]] model::ServerType serverType() const override { return serverTypeValue; }
  [[nodiscard]] bool stealthOn() const override { return stealthValue; }
  [[nodiscard]] bool killSwitch() const override { return killSwitchValue; }
  [[nodiscard]] bool onDemand() const override { return onDemandValue; }
  [[nodiscard]] bool directSites() const override { return directSitesValue; }
  // The getters that return a reference hand out the field itself, so a caller that keeps the
  // reference sees what the test writes later.
  [[nodiscard]] const QString& clientCountry() const override { return country; }
  [[nodiscard]] bool showRecents() const override { return recentsValue; }
  [[nodiscard]] const QString& protocolPref() const override { return protocol; }
  [[nodiscard]] const QString& theme() const override { return themeValue; }
  [[nodiscard]] const std::optional<core::Entitlement>& entitlement() const override {
    return entitlementValue;
  }
  [[nodiscard]] const std::optional<core::PlanList>& plans() const override { return plansValue; }
  [[nodiscard]] const std::optional<core::User>& user() const override { return userValue; }
  // The one getter that leaves a trace, which is why the log is mutable. The trace lets a test
  // prove that the kind was read before a switch was set.
  [[nodiscard]] QString effectiveKind() const override {
    calls << QStringLiteral("effectiveKind");
    return kind;
  }
  [[nodiscard]] bool stealthSetting() const override { return stealthSettingValue; }
  [[nodiscard]] const QList<model::Route>& path() const override { return routes; }
  [[nodiscard]] QDateTime now() const override { return clock; }

  // Also moves the kind along with the switch. After setStealthOn(true) the next effectiveKind()
  // returns "stealth", so switching off again can be reported as a change from "stealth".
  void setStealthOn(bool value) override {
    calls << QStringLiteral("stealthOn=%1").arg(value ? u"true" : u"false");
    stealthValue = value;
    kind = value ? QStringLiteral("stealth") : QStringLiteral("normal");
  }
  void kindChanged(const QString& from) override {
    calls << QStringLiteral("kindChanged(%1)").arg(from);
  }
  void setKillSwitch(bool value) override {
    calls << QStringLiteral("killSwitch=%1").arg(value ? u"true" : u"false");
    killSwitchValue = value;
  }
  void setOnDemand(bool value) override {
    calls << QStringLiteral("onDemand=%1").arg(value ? u"true" : u"false");
    onDemandValue = value;
  }
  void setDirectSites(bool value) override {
    calls << QStringLiteral("directSites=%1").arg(value ? u"true" : u"false");
    directSitesValue = value;
  }
  void setShowRecents(bool value) override {
    calls << QStringLiteral("recents=%1").arg(value ? u"true" : u"false");
    recentsValue = value;
  }
  void setOpenServerType(bool value) override { serverTypeAsked = value; }
  void setPath(QList<model::Route> value) override { routes = std::move(value); }
  void openSupport() override { calls << QStringLiteral("support"); }
  // The gate is looked at once, after the first log line. While it runs, the log ends with
  // "signOut(true)" or "signOut(false)", and "signedOut" follows when it fires. The user value is
  // left as it was.
  QCoro::Task<> signOut(bool alsoRemove) override {
    calls << QStringLiteral("signOut(%1)").arg(alsoRemove ? u"true" : u"false");
    if (signOutGate.isActive()) co_await qCoro(signOutGate).waitForTimeout();
    calls << QStringLiteral("signedOut");
  }
};

}  // namespace ui::testing
