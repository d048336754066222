// The user's word on the remembered networks: pinning one network to a kind, lifting a pin,
// and forgetting every network.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/model/fakes.h"
#include "core/keys.h"

namespace model {
namespace {

using namespace Qt::StringLiterals;
using testing::ModelBench;

shared::AutoEntry remembered(const QString& network, const QString& kind, const QDateTime& at,
                             std::optional<QDateTime> pinnedUntil = std::nullopt) {
  shared::AutoEntry e;
  e.network = network;
  e.kind = kind;
  e.since = at;
  e.usedAt = at;
  e.backoff = 2;
  e.pinnedUntil = pinnedUntil;
  return e;
}

class NetworkChoiceTest : public ::testing::Test {
 protected:
  NetworkChoiceTest() {
    bench.instantService = true;
    model = bench.make();
  }

  void store(const QList<shared::AutoEntry>& entries) {
    bench.defaults->setCodable(core::keys::serverTypeNetworks, entries);
    model->reloadAuto();
  }
  [[nodiscard]] QList<shared::AutoEntry> stored() {
    return shared::AutoMemory::networks(*bench.defaults);
  }

  ModelBench bench;
  std::unique_ptr<AppModel> model;
};

TEST_F(NetworkChoiceTest, PinningForGoodAndLiftingThePin) {
  const QDateTime earlier = bench.now.addDays(-3);
  const auto home = remembered(u"wifi|AS1"_s, u"normal"_s, earlier);
  const auto cafe = remembered(u"wifi|AS2"_s, u"normal"_s, earlier.addSecs(60));
  store({home, cafe});

  model->setNetworkChoice(u"wifi|AS1"_s, u"stealth"_s);
  auto pinned = home;
  pinned.kind = u"stealth"_s;
  pinned.since = bench.now;
  pinned.pinnedUntil = shared::distantFuture();
  // The pin stands first; the backoff and the last use stay.
  EXPECT_EQ(stored(), (QList<shared::AutoEntry>{pinned, cafe}));
  EXPECT_EQ(model->autoNetworks(), stored());

  // "auto" lifts the pin and keeps the kind and its date.
  model->setNetworkChoice(u"wifi|AS1"_s, u"auto"_s);
  auto lifted = pinned;
  lifted.pinnedUntil.reset();
  EXPECT_EQ(stored(), (QList<shared::AutoEntry>{lifted, cafe}));

  // A timed pin (kept stealth for 30 days) is lifted the same way.
  store({remembered(u"cellular|none"_s, u"stealth"_s, earlier, bench.now.addDays(20))});
  model->setNetworkChoice(u"cellular|none"_s, u"auto"_s);
  ASSERT_EQ(stored().size(), 1);
  EXPECT_FALSE(stored()[0].pinnedUntil);
  EXPECT_EQ(stored()[0].kind, u"stealth"_s);

  // Nothing reaches the tunnel.
  EXPECT_EQ(bench.tunnel->stops, 0);
  EXPECT_TRUE(bench.tunnel->starts.isEmpty());
}

TEST_F(NetworkChoiceTest, AChoiceForANetworkNoLongerRememberedOrAnUnknownIdChangesNothing) {
  // Last used 31 days ago: pruned away as soon as the list is read.
  store({remembered(u"wifi|AS1"_s, u"normal"_s, bench.now.addDays(-31)),
         remembered(u"wifi|AS2"_s, u"normal"_s, bench.now.addDays(-1))});
  const QByteArray before = bench.defaults->data(u"serverType.networks"_s).value();
  QSignalSpy networks(model.get(), &AppModel::autoNetworksChanged);

  model->setNetworkChoice(u"wifi|AS1"_s, u"stealth"_s);
  model->setNetworkChoice(u"wifi|AS9"_s, u"normal"_s);
  model->setNetworkChoice(u"WIFI|AS2"_s, u"normal"_s);
  // The tunnel side reads the kinds: only the menu's ids may be stored.
  model->setNetworkChoice(u"wifi|AS2"_s, u"fast"_s);
  EXPECT_EQ(bench.defaults->data(u"serverType.networks"_s), before);
  EXPECT_EQ(networks.count(), 0);
}

TEST_F(NetworkChoiceTest, ForgettingEmptiesTheListAndTheToldNetworks) {
  store({remembered(u"wifi|AS1"_s, u"stealth"_s, bench.now, shared::distantFuture())});
  bench.defaults->setTextList(u"serverType.toStealthShown"_s, {u"wifi|AS1"_s});
  model->setSwitchDuring(true);

  model->forgetNetworks();
  EXPECT_TRUE(model->autoNetworks().isEmpty());
  EXPECT_FALSE(bench.defaults->contains(u"serverType.networks"_s));
  EXPECT_FALSE(bench.defaults->contains(u"serverType.toStealthShown"_s));
  EXPECT_TRUE(model->switchDuring());
  EXPECT_EQ(bench.defaults->get(core::keys::serverTypeSwitchDuring), true);
}

}  // namespace
}  // namespace model
