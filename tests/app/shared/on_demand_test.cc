// On-demand flags: readers with their defaults, the resets, a failed disarm, and
// arming against a configuration whose saves succeed or fail as scripted.
#include "shared/on_demand.h"

#include <functional>

#include <QCoroTask>

#include "app/shared/stores.h"

namespace shared {
namespace {

using testing::TempDefaults;

const QString kOn = QStringLiteral("onDemand.on");
const QString kArmed = QStringLiteral("onDemand.armed");
const QString kHold = QStringLiteral("onDemand.hold");
const QString kFailures = QStringLiteral("onDemand.failures");
const QString kFailedAt = QStringLiteral("onDemand.failedAt");

TEST(OnDemand, FlagsReadTheirDefaultUnlessABooleanIsStored) {
  struct Case {
    const char* name;
    std::function<void(core::Defaults&)> store;
    bool on;
    bool armed;
  };
  const Case cases[] = {
      {"nothing", [](core::Defaults&) {}, false, false},
      {"both true",
       [](core::Defaults& d) {
         d.setBoolean(kOn, true);
         d.setBoolean(kArmed, true);
       },
       true, true},
      {"other types",
       [](core::Defaults& d) {
         d.setText(kOn, QStringLiteral("true"));
         d.setInteger(kArmed, 1);
       },
       false, false},
      {"only on", [](core::Defaults& d) { d.setBoolean(kOn, true); }, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDefaults defaults;
    c.store(*defaults);
    EXPECT_EQ(OnDemand::on(*defaults), c.on);
    EXPECT_EQ(OnDemand::armed(*defaults), c.armed);
  }
}

TEST(OnDemand, ClearRemovesHoldAndFailuresOnly) {
  TempDefaults defaults;
  defaults->setText(kHold, QStringLiteral("USER"));
  defaults->setInteger(kFailures, 3);
  defaults->setDate(kFailedAt, QDateTime::currentDateTimeUtc());
  defaults->setBoolean(kOn, true);
  defaults->setBoolean(kArmed, true);
  OnDemand::clear(*defaults);
  EXPECT_FALSE(defaults->contains(kHold));
  EXPECT_FALSE(defaults->contains(kFailures));
  EXPECT_FALSE(defaults->contains(kFailedAt));
  EXPECT_TRUE(OnDemand::on(*defaults));
  EXPECT_TRUE(OnDemand::armed(*defaults));
}

TEST(OnDemand, FailedDisarmLeavesItArmedAndHeld) {
  struct Case {
    std::optional<QString> hold;
    QString after;
  };
  const Case cases[] = {
      {std::nullopt, QStringLiteral("USER")},
      {QStringLiteral("X"), QStringLiteral("X")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after.toStdString());
    TempDefaults defaults;
    if (c.hold) defaults->setText(kHold, *c.hold);
    OnDemand::disarmFailed(*defaults);
    EXPECT_EQ(defaults->text(kHold), c.after);
    EXPECT_EQ(defaults->boolean(kArmed), true);
  }
}

// A configuration that logs what is done to it; saves answer as scripted.
class FakeConfig final : public OnDemandConfig {
 public:
  explicit FakeConfig(QList<bool> saves) : saves_(std::move(saves)) {}

  void setOnDemandEnabled(bool on) override {
    log.push_back(on ? QStringLiteral("enable") : QStringLiteral("disable"));
    enabled = on;
  }
  void setOnDemandRules(const std::optional<QList<OnDemandRule>>& list) override {
    log.push_back(QStringLiteral("rules"));
    rules = list;
  }
  QCoro::Task<bool> loadFromPreferences() override {
    log.push_back(QStringLiteral("load"));
    co_return false;  // a failed reload is ignored
  }
  QCoro::Task<bool> saveToPreferences() override {
    log.push_back(QStringLiteral("save"));
    const bool ok = !saves_.isEmpty() && saves_.takeFirst();
    if (ok) saved = {enabled, rules, marked};
    co_return ok;
  }

  struct Saved {
    bool enabled = false;
    std::optional<QList<OnDemandRule>> rules;
    bool marked = false;
  };

  QStringList log;
  bool enabled = false;
  std::optional<QList<OnDemandRule>> rules;
  bool marked = false;
  std::optional<Saved> saved;

 private:
  QList<bool> saves_;
};

TEST(OnDemand, ArmingTriesTwiceAndReloadsBetween) {
  const QStringList once{QStringLiteral("rules"), QStringLiteral("enable"),
                         QStringLiteral("change"), QStringLiteral("save"), QStringLiteral("load")};
  const QStringList twice =
      QStringList{QStringLiteral("rules"), QStringLiteral("enable"), QStringLiteral("change"),
                  QStringLiteral("save"), QStringLiteral("load")} +
      once;
  struct Case {
    const char* name;
    QList<bool> saves;
    QStringList log;
    bool armed;
  };
  const Case cases[] = {
      {"first save", {true}, once, true},
      {"second save", {false, true}, twice, true},
      {"both saves fail", {false, false}, twice, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDefaults defaults;
    FakeConfig config(c.saves);
    const auto mark = [&](OnDemandConfig& target) {
      EXPECT_EQ(&target, &config);
      config.log.push_back(QStringLiteral("change"));
      config.marked = true;
    };
    QCoro::waitFor(OnDemand::arm(config, mark, *defaults));
    EXPECT_EQ(config.log, c.log);
    EXPECT_EQ(OnDemand::armed(*defaults), c.armed);
    EXPECT_EQ(defaults->contains(kArmed), c.armed) << "a failed arming removes the flag";
    if (c.armed) {
      ASSERT_TRUE(config.saved);
      EXPECT_TRUE(config.saved->enabled);
      EXPECT_EQ(config.saved->rules, QList<OnDemandRule>{OnDemandRule{}});
      EXPECT_EQ(OnDemandRule{}.interfaceMatch, OnDemandRule::InterfaceMatch::Any);
      EXPECT_TRUE(config.saved->marked);
    } else {
      EXPECT_FALSE(config.saved);
    }
  }
}

TEST(OnDemand, ArmedFlagIsSetBeforeTheFirstSave) {
  TempDefaults defaults;
  FakeConfig config({true});
  bool armedWhileChanging = false;
  QCoro::waitFor(OnDemand::arm(
      config, [&](OnDemandConfig&) { armedWhileChanging = OnDemand::armed(*defaults); },
      *defaults));
  EXPECT_TRUE(armedWhileChanging);

  // Without a change of the caller's, the rule is armed all the same.
  FakeConfig plain({true});
  QCoro::waitFor(OnDemand::arm(plain, {}, *defaults));
  ASSERT_TRUE(plain.saved);
  EXPECT_FALSE(plain.saved->marked);
  EXPECT_TRUE(plain.saved->enabled);
}

TEST(OnDemand, SourceMarksAStartByTheUser) {
  EXPECT_EQ(OnDemand::source(), (QVariantMap{{QStringLiteral("source"), QStringLiteral("user")}}));
}

}  // namespace
}  // namespace shared
