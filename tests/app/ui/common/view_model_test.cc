// The view-models' base over the real application model: only the notify signals of
// properties whose values changed fire, a change nothing reads fires none, a replaced
// model is no longer heard (nor are its event reactions), and the language and the look
// are read again.
#include "ui/common/view_model.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

#include "app/model/fakes.h"
#include "core/l10n.h"
#include "design/look.h"
#include "model/app_model.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using model::testing::ModelBench;

// A view-model reading two model values, the language and the look, with one event
// reaction.
class Probe : public ViewModel {
  Q_OBJECT
  Q_PROPERTY(bool stealth READ stealth NOTIFY stealthChanged)
  Q_PROPERTY(QString country READ country NOTIFY countryChanged)
  // The model keeps the connection's start outside any property.
  Q_PROPERTY(bool started READ started NOTIFY startedChanged)
  Q_PROPERTY(QString lang READ lang NOTIFY textChanged)
  Q_PROPERTY(int look READ look NOTIFY textChanged)

 public:
  using ViewModel::ViewModel;

  // The getters must cope with no model, because `model()` is null before the first `setModel()`
  // and again once the model has been destroyed. The values they fall back to also count in the
  // comparison that decides which signals fire.
  [[nodiscard]] bool stealth() const { return model() && model()->stealthOn(); }
  [[nodiscard]] QString country() const { return model() ? model()->clientCountry() : QString(); }
  [[nodiscard]] bool started() const { return model() && model()->connectedAt().has_value(); }
  // Language and look come from process-wide objects, not from the model, and share one notify
  // signal, so a change of either fires `textChanged`.
  [[nodiscard]] static QString lang() { return core::L10n::shared().lang(); }
  [[nodiscard]] static int look() { return int(design::Look::shared().style()); }

  // Counts the calls of `update()`, which shows that a change was heard even when no property's
  // signal fires.
  int updates = 0;
  int alerts = 0;

 Q_SIGNALS:
  void stealthChanged();
  void countryChanged();
  void startedChanged();
  void textChanged();

 protected:
  void update() override { ++updates; }
  // The connection hangs on `scope`, not on `this`. Qt drops a connection when its context object
  // is destroyed, which lets the reaction end with the model it belongs to while the view-model
  // lives on. With `this` as context, a replaced model would still raise `alerts`.
  void connectModel(model::AppModel& model, QObject& scope) override {
    connect(&model, &model::AppModel::alertChanged, &scope, [this] { ++alerts; });
  }
};

class ViewModelTest : public ::testing::Test {
 protected:
  // The language and the look outlive each test, so they get known values before the probe reads
  // them.
  void SetUp() override {
    core::L10n::shared().setLang(u"en"_s);
    design::Look::shared().setStyle(design::AppStyle::pulse);
    // The spies are already connected at this point, so signals from the first reading land in
    // them and have to be cleared.
    probe.setModel(m.get());
    // The first reading tells everything; what follows is what the tests count.
    stealth.clear();
    country.clear();
    text.clear();
  }
  // Restores the shared language and look for tests that run later in this process.
  void TearDown() override {
    core::L10n::shared().setLang(u"en"_s);
    design::Look::shared().setStyle(design::AppStyle::pulse);
  }

  // The order of these members matters. The spies need a finished probe to connect to, and
  // destruction runs backwards: spies, probe, model, bench.
  ModelBench bench;
  std::unique_ptr<model::AppModel> m = bench.make();
  Probe probe;
  QSignalSpy stealth{&probe, &Probe::stealthChanged};
  QSignalSpy country{&probe, &Probe::countryChanged};
  QSignalSpy text{&probe, &Probe::textChanged};
};

TEST_F(ViewModelTest, OnlyTheChangedPropertysSignalFires) {
  // Flipping the current value guarantees a real change, whatever the model starts with.
  m->setStealthOn(!m->stealthOn());
  EXPECT_EQ(stealth.count(), 1);
  EXPECT_EQ(probe.stealth(), m->stealthOn());
  EXPECT_EQ(country.count(), 0);
  EXPECT_EQ(text.count(), 0);

  // Three calls but two changes: to NL, then to DE. Setting DE again changes nothing and must not
  // fire.
  m->setClientCountry(u"NL"_s);
  m->setClientCountry(u"DE"_s);
  m->setClientCountry(u"DE"_s);
  EXPECT_EQ(country.count(), 2);
  EXPECT_EQ(probe.country(), u"DE"_s);
  EXPECT_EQ(stealth.count(), 1);
}

TEST_F(ViewModelTest, AChangeOutsideAnyPropertyIsHeard) {
  QSignalSpy started(&probe, &Probe::startedChanged);
  // The start time has no property in the model, yet the view-model must notice it. `started` goes
  // from false to true here and back to false below, which gives the two signals.
  m->setConnectedAt(QDateTime(QDate(2026, 12, 1), QTime(11, 0), Qt::UTC));
  EXPECT_EQ(started.count(), 1);
  EXPECT_TRUE(probe.started());
  m->setConnectedAt(std::nullopt);
  EXPECT_EQ(started.count(), 2);
  EXPECT_EQ(stealth.count() + country.count() + text.count(), 0);
}

TEST_F(ViewModelTest, AChangeNothingReadsFiresNothingButIsRead) {
  const int before = probe.updates;
  m->setNotifyMoves(!m->notifyMoves());
  m->setKillSwitch(!m->killSwitch());
  // Only that updates happened is checked, not how many, so the number of readings per change may
  // vary.
  EXPECT_GT(probe.updates, before);
  EXPECT_EQ(stealth.count() + country.count() + text.count(), 0);
}

TEST_F(ViewModelTest, AReplacedModelIsNoLongerHeardNorAreItsEvents) {
  // Declared before its model so that it outlives it, as in the fixture.
  ModelBench otherBench;
  std::unique_ptr<model::AppModel> other = otherBench.make();
  m->setAlert(model::AlertInfo(u"one"_s, std::nullopt, {}));
  EXPECT_EQ(probe.alerts, 1);

  QSignalSpy replaced(&probe, &ViewModel::modelChanged);
  probe.setModel(other.get());
  EXPECT_EQ(replaced.count(), 1);
  EXPECT_EQ(probe.model(), other.get());
  // Taking on the new model may itself have fired signals for values that differ; they are not
  // what is counted next.
  stealth.clear();
  const int updates = probe.updates;
  // The old model is still alive and really changes, so the silence shows that it was
  // disconnected, not merely destroyed.
  m->setStealthOn(!m->stealthOn());
  m->setAlert(model::AlertInfo(u"two"_s, std::nullopt, {}));
  EXPECT_EQ(stealth.count(), 0);
  EXPECT_EQ(probe.updates, updates);
  EXPECT_EQ(probe.alerts, 1);

  // The same two changes on the new model are heard, once each: `alerts` goes from 1 to 2, not to
  // 3.
  other->setStealthOn(!other->stealthOn());
  other->setAlert(model::AlertInfo(u"three"_s, std::nullopt, {}));
  EXPECT_EQ(stealth.count(), 1);
  EXPECT_EQ(probe.alerts, 2);

  // The same model again changes nothing.
  probe.setModel(other.get());
  EXPECT_EQ(replaced.count(), 1);
}

TEST_F(ViewModelTest, AModelThatGoesLeavesNone) {
  // This is the first of the two signals counted at the end. The second comes when the value falls
  // back to false as the model goes.
  m->setStealthOn(true);
  ASSERT_TRUE(probe.stealth());
  QSignalSpy replaced(&probe, &ViewModel::modelChanged);
  // The model is destroyed while the probe still has it set. The probe has to let go by itself,
  // tell `modelChanged` and read its properties again without a model.
  m.reset();
  EXPECT_EQ(probe.model(), nullptr);
  EXPECT_EQ(replaced.count(), 1);
  EXPECT_FALSE(probe.stealth());
  EXPECT_EQ(stealth.count(), 2) << "read again as it went";
}

TEST_F(ViewModelTest, TheLanguageAndTheLookAreReadAgain) {
  core::L10n::shared().setLang(u"fa"_s);
  EXPECT_EQ(text.count(), 1);
  EXPECT_EQ(probe.lang(), u"fa"_s);
  design::Look::shared().setStyle(design::AppStyle::signal);
  EXPECT_EQ(text.count(), 2);
  // Neither touched what the model says.
  EXPECT_EQ(stealth.count() + country.count(), 0);
}

TEST_F(ViewModelTest, TheFirstReadingOfANewModelTellsWhatDiffers) {
  ModelBench otherBench;
  std::unique_ptr<model::AppModel> other = otherBench.make();
  other->setClientCountry(u"SE"_s);
  // The old model's country must differ from the new one's for the switch to have something to
  // tell. Stealth is the same in both, so its signal stays silent.
  m->setClientCountry(u"NL"_s);
  country.clear();
  probe.setModel(other.get());
  EXPECT_EQ(country.count(), 1);
  EXPECT_EQ(stealth.count(), 0);
  EXPECT_EQ(probe.country(), u"SE"_s);
}

// The traffic figures change every second: a view-model hears them only when it asks.
class TrafficProbe : public ViewModel {
  Q_OBJECT
  Q_PROPERTY(qint64 down READ down NOTIFY downChanged)

 public:
  // Asking happens in the constructor, before a model is set, so the choice is in place when the
  // first one is connected.
  explicit TrafficProbe(bool hears) {
    if (hears) hearTraffic();
  }
  [[nodiscard]] qint64 down() const { return model() ? model()->down() : 0; }
  int updates = 0;

 Q_SIGNALS:
  void downChanged();

 protected:
  void update() override { ++updates; }
};

TEST_F(ViewModelTest, OnlyAViewModelThatAsksHearsTheTraffic) {
  for (const bool hears : {false, true}) {
    TrafficProbe traffic(hears);
    traffic.setModel(m.get());
    // Created after `setModel()`, so signals from the first reading aren't counted.
    QSignalSpy down(&traffic, &TrafficProbe::downChanged);
    const int before = traffic.updates;
    // Four figures change, so a listening probe updates four times. Only `down` is read by a
    // property, so just one of the four updates fires a signal; the probe that didn't ask sees
    // none.
    m->setUp(m->up() + 1000);
    m->setDown(m->down() + 4000);
    m->setUpRate(m->upRate() + 10);
    m->setDownRate(m->downRate() + 40);
    EXPECT_EQ(traffic.updates - before, hears ? 4 : 0) << hears;
    EXPECT_EQ(down.count(), hears ? 1 : 0) << hears;
    // Holds for the deaf probe too: its getter goes to the model on each call and keeps no copy,
    // it just isn't told when to read again.
    EXPECT_EQ(traffic.down(), m->down()) << "what it reads is the model's";
  }
}

}  // namespace
}  // namespace ui

#include "view_model_test.moc"
