// The alert host over a model: presented only while active, buttons in order with their
// roles, a button runs its action and dismisses, a dismissal clears only while active.
#include <gtest/gtest.h>

#include "app/model/fakes.h"
#include "core/l10n.h"
#include "design/alert_host_model.h"

namespace design {
namespace {

using namespace Qt::StringLiterals;
using model::AlertInfo;

class AlertHostModelTest : public ::testing::Test {
 protected:
  void SetUp() override { host.setModel(model.get()); }

  // The actions keep the pointer, so the list must live until the alert's last button has run. The
  // destructive button has index 0 and the cancelling one index 1; the tests below rely on that
  // order.
  AlertInfo twoButtons(QStringList* ran) {
    return AlertInfo(u"Remove Mac?"_s, u"It is signed out."_s,
                     {{u"Remove"_s, true, [ran] { ran->push_back(u"remove"_s); }},
                      {u"Cancel"_s, false, [ran] { ran->push_back(u"cancel"_s); }}});
  }

  // Members are destroyed in reverse, so the host goes before the model it was given, and the
  // model before the bench that made it.
  model::testing::ModelBench bench;
  std::unique_ptr<model::AppModel> model = bench.make();
  AlertHostModel host;
};

// While inactive, both dismiss() and choose() must leave the alert alone, or a host that is not
// showing it could take it away from the one that is. Activating afterwards presents the alert
// that was already waiting, without it being set again.
TEST_F(AlertHostModelTest, InactiveNeverPresentsNorClears) {
  QStringList ran;
  model->setAlert(twoButtons(&ran));
  EXPECT_FALSE(host.presented());
  host.dismiss();
  host.choose(0);
  EXPECT_TRUE(model->alert().has_value());
  EXPECT_TRUE(ran.isEmpty());

  host.setActive(true);
  EXPECT_TRUE(host.presented());
}

TEST_F(AlertHostModelTest, PresentsTitleBodyAndButtonsInOrder) {
  QStringList ran;
  host.setActive(true);
  EXPECT_FALSE(host.presented());
  model->setAlert(twoButtons(&ran));
  EXPECT_TRUE(host.presented());
  EXPECT_EQ(host.title(), u"Remove Mac?"_s);
  EXPECT_TRUE(host.hasBody());
  EXPECT_EQ(host.body(), u"It is signed out."_s);
  const QVariantList buttons = host.buttons();
  ASSERT_EQ(buttons.size(), 2);
  EXPECT_EQ(buttons[0].toMap().value(u"label"_s), u"Remove"_s);
  EXPECT_EQ(buttons[0].toMap().value(u"destructive"_s), true);
  EXPECT_EQ(buttons[1].toMap().value(u"label"_s), u"Cancel"_s);
  EXPECT_EQ(buttons[1].toMap().value(u"destructive"_s), false);
}

// A missing body shows in two ways, hasBody() being false and body() being empty, so a view need
// not tell the two apart by text.
TEST_F(AlertHostModelTest, NoBodyMeansNoMessage) {
  host.setActive(true);
  model->setAlert(AlertInfo(u"Signed out"_s, std::nullopt, {{u"OK"_s, false, [] {}}}));
  EXPECT_TRUE(host.presented());
  EXPECT_FALSE(host.hasBody());
  EXPECT_EQ(host.body(), QString());
}

TEST_F(AlertHostModelTest, AButtonRunsItsActionAndClearsTheAlert) {
  // The alert is set anew in each round because choosing a button clears it, and the fresh list
  // shows that just the chosen action ran.
  for (int index : {0, 1}) {
    QStringList ran;
    host.setActive(true);
    model->setAlert(twoButtons(&ran));
    host.choose(index);
    EXPECT_EQ(ran, QStringList{index == 0 ? u"remove"_s : u"cancel"_s});
    EXPECT_FALSE(model->alert().has_value());
    EXPECT_FALSE(host.presented());
  }
}

TEST_F(AlertHostModelTest, TheCancelGestureClearsWhileActive) {
  QStringList ran;
  host.setActive(true);
  model->setAlert(twoButtons(&ran));
  host.dismiss();
  EXPECT_FALSE(model->alert().has_value());
  EXPECT_TRUE(ran.isEmpty());
}

// Guards the order inside choose(): clearing the alert after the action had run would wipe out the
// new alert that the action set. The host stays active and presents the second alert in place of
// the first.
TEST_F(AlertHostModelTest, AnAlertSetByTheChosenActionStays) {
  host.setActive(true);
  model::AppModel* m = model.get();
  model->setAlert(AlertInfo(
      u"Sign out?"_s, std::nullopt,
      {{u"Sign out"_s, true, [m] {
          m->setAlert(AlertInfo(u"Could not sign out"_s, std::nullopt, {{u"OK"_s, false, [] {}}}));
        }}}));
  host.choose(0);
  ASSERT_TRUE(model->alert().has_value());
  EXPECT_EQ(model->alert()->title, u"Could not sign out"_s);
  EXPECT_TRUE(host.presented());
}

// Index 5 with two buttons matches no action, yet the alert is still cleared, so it cannot get
// stuck on screen.
TEST_F(AlertHostModelTest, AButtonOutOfRangeOnlyDismisses) {
  QStringList ran;
  host.setActive(true);
  model->setAlert(twoButtons(&ran));
  host.choose(5);
  EXPECT_TRUE(ran.isEmpty());
  EXPECT_FALSE(model->alert().has_value());
}

// The host supplies the button itself, since an alert with none could not be closed by a click. No
// action stands behind index 0 here, and choosing it still dismisses.
TEST_F(AlertHostModelTest, AnAlertWithoutActionsOffersOneOkThatDismisses) {
  host.setActive(true);
  model->setAlert(AlertInfo(u"Download failed"_s, std::nullopt, {}));
  const QVariantList buttons = host.buttons();
  ASSERT_EQ(buttons.size(), 1);
  EXPECT_EQ(buttons[0].toMap().value(u"label"_s), core::L(u"common.ok"_s));
  EXPECT_EQ(buttons[0].toMap().value(u"destructive"_s), false);
  host.choose(0);
  EXPECT_FALSE(model->alert().has_value());
}

TEST_F(AlertHostModelTest, FollowsTheModelsAlert) {
  int changes = 0;
  QObject::connect(&host, &AlertHostModel::alertChanged, [&] { ++changes; });
  host.setActive(true);
  model->setAlert(AlertInfo(u"A"_s, std::nullopt, {}));
  model->setAlert(std::nullopt);
  // One signal each for activating, setting the alert and clearing it. Activation counts although
  // no alert was set yet, which is why the connection is made before setActive().
  EXPECT_EQ(changes, 3);
  EXPECT_FALSE(host.presented());
}

}  // namespace
}  // namespace design
