// The snapshot: its property-list form, its assembly from vault and defaults, and the
// comparison that decides whether the extension must be sent a new one.
#include "extension/snapshot.h"

#include <QDir>
#include <QFile>

#include "app/extension/plist_support.h"
#include "app/harness/qt_printers.h"
#include "app/shared/stores.h"

namespace extension {
namespace {

using shared::testing::at;
using shared::testing::MemoryVault;
using shared::testing::TempDefaults;
using testing::binary;
using testing::num;

// The configurations in the vault share these bytes, so the tests tell them apart by key and not
// by content.
const QByteArray kConfig = QByteArray(R"({"locationId":"de-fra","servers":[]})");

// Without routes the optional stays unset, which is a different state from an empty file. The
// values cover a string, a boolean and a date.
TunnelSnapshot sample(bool routes) {
  TunnelSnapshot s;
  s.items = {{QStringLiteral("device-id"), QByteArray("dev-1")},
             {QStringLiteral("wg-private-key"), QByteArray(32, '\x07')}};
  s.values = {{QStringLiteral("protocol"), StateValue::string(QStringLiteral("auto"))},
              {QStringLiteral("directSites"), StateValue::boolean(true)},
              {QStringLiteral("lastGoodHostAt"), StateValue::date(at("2026-01-02T03:04:05Z"))}};
  if (routes) s.routes = QByteArray("{\"v4\":[]}");
  return s;
}

TEST(TunnelSnapshot, RoundTripsWithAndWithoutRoutes) {
  for (bool routes : {false, true}) {
    const TunnelSnapshot s = sample(routes);
    const auto bytes = s.encoded();
    ASSERT_TRUE(bytes) << bytes.error().toStdString();
    const auto top = plist::fromData(*bytes);
    ASSERT_TRUE(top);
    // Read as a plain dictionary, the encoding must leave the "routes" key out altogether when
    // there are none, not write it empty.
    EXPECT_EQ(top->contains(QStringLiteral("routes")), routes);
    EXPECT_TRUE(top->contains(QStringLiteral("items")));
    const auto back = TunnelSnapshot::decoded(*bytes);
    ASSERT_TRUE(back) << back.error().toStdString();
    EXPECT_EQ(*back, s);
  }
  // Empty maps are still written.
  const auto empty = TunnelSnapshot{}.encoded();
  ASSERT_TRUE(empty);
  // The three keys are "v", "items" and "values"; "routes" is absent because it was never set.
  EXPECT_EQ(plist::fromData(*empty)->size(), 2u + 1u);
}

TEST(TunnelSnapshot, DecodingNeedsItsThreeFieldsAndEveryValue) {
  // The smallest dictionary that decodes. The cases below each copy it and change one thing, so a
  // failure can have only that cause.
  const plist::Dict good{{QStringLiteral("v"), num(1)},
                         {QStringLiteral("items"), plist::Value(plist::Dict{})},
                         {QStringLiteral("values"), plist::Value(plist::Dict{})}};
  ASSERT_TRUE(TunnelSnapshot::decoded(binary(good)));
  EXPECT_FALSE(TunnelSnapshot::decoded(binary(good))->routes);

  plist::Dict noItems = good;
  noItems.erase(QStringLiteral("items"));
  EXPECT_FALSE(TunnelSnapshot::decoded(binary(noItems)));

  // An unknown key is ignored, so a dictionary with additional fields can still be read.
  plist::Dict extra = good;
  extra.emplace(QStringLiteral("later"), num(2));
  EXPECT_TRUE(TunnelSnapshot::decoded(binary(extra)));

  // Items must be binary data. One text item fails the whole decoding; it is not skipped with the
  // rest kept.
  plist::Dict textItem = good;
  textItem.insert_or_assign(
      QStringLiteral("items"),
      plist::Value(plist::Dict{{QStringLiteral("device-id"), testing::str("d")}}));
  EXPECT_FALSE(TunnelSnapshot::decoded(binary(textItem)));

  // An empty dictionary names no StateValue case, and one such value is enough to refuse the whole
  // snapshot.
  plist::Dict badValue = good;
  badValue.insert_or_assign(
      QStringLiteral("values"),
      plist::Value(plist::Dict{{QStringLiteral("protocol"), plist::Value(plist::Dict{})}}));
  EXPECT_FALSE(TunnelSnapshot::decoded(binary(badValue)));
}

TEST(TunnelSnapshot, EqualityIsByContentNotByInsertionOrder) {
  TunnelSnapshot a;
  a.items.emplace(QStringLiteral("a"), QByteArray("1"));
  a.items.emplace(QStringLiteral("b"), QByteArray("2"));
  TunnelSnapshot b;
  b.items.emplace(QStringLiteral("b"), QByteArray("2"));
  b.items.emplace(QStringLiteral("a"), QByteArray("1"));
  EXPECT_EQ(a, b);
  b.items[QStringLiteral("b")] = QByteArray("3");
  EXPECT_NE(a, b);
  TunnelSnapshot c = a;
  c.routes = QByteArray();
  EXPECT_NE(a, c);  // an empty file is not no file
}

// Assembles snapshots from a vault, defaults and a routes file that hold more than a snapshot may
// carry. The surplus, such as the access token and the configurations not in use, is what lets the
// tests show that something was left out. Tests change the stores and call current again to see
// the effect.
class Assembly : public ::testing::Test {
 protected:
  // The file object closes at the end of this scope and so flushes its content before a test reads
  // it. If it cannot be opened, the fatal assertion makes the framework skip the test body.
  void SetUp() override {
    vault.values = {{QStringLiteral("wg-private-key"), QByteArray(32, '\x01')},
                    {QStringLiteral("device-id"), QByteArray("dev-1")},
                    {QStringLiteral("connect-token"), QByteArray("tok.en")},
                    {QStringLiteral("access-token"), QByteArray("never")},
                    {QStringLiteral("connect-de-fra-normal"), kConfig},
                    {QStringLiteral("connect-nl-ams-stealth"), kConfig},
                    {QStringLiteral("connect-se-sto-normal"), kConfig}};
    routes = QDir(folder.path()).filePath(QStringLiteral("direct-routes.json"));
    QFile f(routes);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\"v4\":[\"5.0.0.0/8\"]}");
  }

  // Nothing is cached here: each call passes the stores as they are now, so a change between two
  // calls shows in the second snapshot.
  TunnelSnapshot current(const QString& configRef) {
    return TunnelSnapshot::current(configRef, vault, *defaults, routes);
  }

  MemoryVault vault;
  TempDefaults defaults;
  // Removes the directory and the routes file in it when the fixture is destroyed, so it has to
  // live as long as the tests use the path.
  QTemporaryDir folder;
  QString routes;
};

TEST_F(Assembly, CarriesTheFixedItemsAndTheConfigurationsInUse) {
  // With only a reference given, the result is that configuration and three fixed items. The other
  // two configurations are in the vault but nothing points to them.
  auto s = current(QStringLiteral("connect-de-fra-normal"));
  EXPECT_EQ(s.v, 1);
  QStringList keys;
  for (const auto& [key, bytes] : s.items) keys.push_back(key);
  EXPECT_EQ(keys,
            (QStringList{QStringLiteral("connect-de-fra-normal"), QStringLiteral("connect-token"),
                         QStringLiteral("device-id"), QStringLiteral("wg-private-key")}));

  // The last normal configuration and the targets join; a target equal to the
  // reference is not read twice, "auto" and over-long ids add nothing.
  defaults->setText(QStringLiteral("lastConfig.normal"), QStringLiteral("se-sto"));
  // Each target pairs a kind with a location id, so "stealth" with "nl-ams" leads to the item
  // connect-nl-ams-stealth.
  defaults->setTextMap(QStringLiteral("serverType.targets"),
                       {{QStringLiteral("stealth"), QStringLiteral("nl-ams")},
                        {QStringLiteral("normal"), QStringLiteral("de-fra")},
                        {QStringLiteral("auto"), QStringLiteral("x")}});
  s = current(QStringLiteral("connect-de-fra-normal"));
  EXPECT_TRUE(s.items.contains(QStringLiteral("connect-se-sto-normal")));
  EXPECT_TRUE(s.items.contains(QStringLiteral("connect-nl-ams-stealth")));
  // Six are the three fixed items plus de-fra from the reference, se-sto from the last normal
  // configuration and nl-ams from the targets.
  EXPECT_EQ(s.items.size(), 6u);
  EXPECT_FALSE(s.items.contains(QStringLiteral("access-token")));
}

// A time is carried only for a configuration that is in use. The nl-ams time is stored and its
// configuration is in the vault, but nothing refers to it, so both stay out.
TEST_F(Assembly, ConfigurationTimesFollowTheConfigurationKeys) {
  const QDateTime when = at("2026-03-01T00:00:00Z");
  defaults->setDate(QStringLiteral("configAt.de-fra.normal"), when);
  defaults->setDate(QStringLiteral("configAt.nl-ams.stealth"), when);
  // Stored under the ordinary pattern to show that it is not carried. The prefetched configuration
  // does travel as an item, but its time goes under prefetchAt.
  defaults->setDate(QStringLiteral("configAt.prefetch.normal"), when);
  defaults->setDate(QStringLiteral("prefetchAt"), when);
  vault.values.insert(QStringLiteral("connect-prefetch-normal"), kConfig);

  auto s = current(QStringLiteral("connect-de-fra-normal"));
  EXPECT_TRUE(s.values.contains(QStringLiteral("configAt.de-fra.normal")));
  EXPECT_FALSE(s.values.contains(QStringLiteral("configAt.nl-ams.stealth")));
  EXPECT_FALSE(s.values.contains(QStringLiteral("configAt.prefetch.normal")));
  EXPECT_TRUE(s.items.contains(QStringLiteral("connect-prefetch-normal")));
  EXPECT_TRUE(s.values.contains(QStringLiteral("prefetchAt")));

  // A reference of another shape gives neither a time key nor an item.
  vault.values.insert(QStringLiteral("connect-de-fra-auto"), kConfig);
  // The item exists in the vault, so its absence comes from the kind "auto" in the reference. The
  // de-fra time stored above must not slip in either, as the loop checks.
  s = current(QStringLiteral("connect-de-fra-auto"));
  EXPECT_FALSE(s.items.contains(QStringLiteral("connect-de-fra-auto")));
  for (const auto& [key, value] : s.values)
    EXPECT_FALSE(key.startsWith(u"configAt.")) << key.toStdString();
}

TEST_F(Assembly, CarriesOnlyWhitelistedValuesOfTheirOwnCase) {
  defaults->setText(QStringLiteral("protocol"), QStringLiteral("wireguard"));
  defaults->setText(QStringLiteral("serverType"), QStringLiteral("STEALTH"));  // refused
  defaults->setBoolean(QStringLiteral("directSites"), true);
  defaults->setInteger(QStringLiteral("onDemand.armed"), 1);              // an int is never carried
  defaults->setText(QStringLiteral("accessToken"), QStringLiteral("x"));  // not a value key
  defaults->setText(QStringLiteral("clientNetwork.wifi"), QStringLiteral("AS3320"));
  defaults->setData(QStringLiteral("entitlement"), QByteArray("{\"serving\":true}"));
  const auto s = current(QStringLiteral("connect-de-fra-normal"));
  // The whole map is compared, so a refused or unlisted key that got through would fail the test
  // without being named here.
  EXPECT_EQ(
      s.values,
      (std::map<QString, StateValue>{
          {QStringLiteral("protocol"), StateValue::string(QStringLiteral("wireguard"))},
          {QStringLiteral("directSites"), StateValue::boolean(true)},
          {QStringLiteral("clientNetwork.wifi"), StateValue::string(QStringLiteral("AS3320"))},
          {QStringLiteral("entitlement"), StateValue::data(QByteArray("{\"serving\":true}"))}}));
}

TEST_F(Assembly, RoutesOnlyForIranAndOnlyWhenTheFileReads) {
  // The file already exists from SetUp, so here and for "DE" the missing routes are due to the
  // country alone.
  EXPECT_FALSE(current(QStringLiteral("connect-de-fra-normal")).routes);
  defaults->setText(QStringLiteral("clientCountry"), QStringLiteral("DE"));
  EXPECT_FALSE(current(QStringLiteral("connect-de-fra-normal")).routes);
  defaults->setText(QStringLiteral("clientCountry"), QStringLiteral("IR"));
  EXPECT_EQ(current(QStringLiteral("connect-de-fra-normal")).routes,
            QByteArray("{\"v4\":[\"5.0.0.0/8\"]}"));
  ASSERT_TRUE(QFile::remove(routes));
  // A file that cannot be read leaves the routes unset; the snapshot itself is still built.
  EXPECT_FALSE(current(QStringLiteral("connect-de-fra-normal")).routes);
}

// The comparison must overlook the keys that the application adopts from the extension's own
// replies. If they counted, taking over a new lastGoodHost would make the snapshot look changed
// and have it sent back to the extension it came from.
TEST_F(Assembly, SameForTheExtensionIgnoresWhatTheExtensionOwns) {
  defaults->setText(QStringLiteral("serverType"), QStringLiteral("auto"));
  defaults->setText(QStringLiteral("lastGoodHost"), QStringLiteral("api1.tolvo.org"));
  const TunnelSnapshot first = current(QStringLiteral("connect-de-fra-normal"));
  // With no earlier snapshot to compare, the answer is "not the same", so a first one gets sent.
  EXPECT_FALSE(first.sameForExtension(std::nullopt));
  EXPECT_TRUE(first.sameForExtension(first));

  // These three writes touch exactly the keys in extensionOwned. The snapshots then differ as a
  // whole, yet count as the same for the extension.
  defaults->setText(QStringLiteral("lastGoodHost"), QStringLiteral("api2.tolvo.org"));
  defaults->setDate(QStringLiteral("lastGoodHostAt"), at("2026-03-01T00:00:00Z"));
  defaults->setData(QStringLiteral("protocolMemory"), QByteArray("[]"));
  TunnelSnapshot second = current(QStringLiteral("connect-de-fra-normal"));
  EXPECT_NE(first, second);
  EXPECT_TRUE(second.sameForExtension(first));
  // A differing v does not count as a change either.
  second.v = 2;
  EXPECT_TRUE(second.sameForExtension(first));

  // From here a value, an item and the routes are changed in turn. The first two are put back
  // before the next step, so that each difference is tested by itself.
  defaults->setText(QStringLiteral("serverType"), QStringLiteral("stealth"));
  EXPECT_FALSE(current(QStringLiteral("connect-de-fra-normal")).sameForExtension(first));
  defaults->setText(QStringLiteral("serverType"), QStringLiteral("auto"));
  vault.values[QStringLiteral("device-id")] = QByteArray("dev-2");
  EXPECT_FALSE(current(QStringLiteral("connect-de-fra-normal")).sameForExtension(first));
  vault.values[QStringLiteral("device-id")] = QByteArray("dev-1");
  // "IR" brings in the routes file, which the first snapshot lacks.
  defaults->setText(QStringLiteral("clientCountry"), QStringLiteral("IR"));
  EXPECT_FALSE(current(QStringLiteral("connect-de-fra-normal")).sameForExtension(first));
}

// The number and the two ends pin the list, so adding or removing a key has to be matched here.
// The owned keys are compared as a set, where order has no meaning.
TEST(TunnelSnapshotKeys, ValueKeysAndOwnedKeys) {
  EXPECT_EQ(TunnelSnapshot::valueKeys().size(), 23);
  EXPECT_EQ(TunnelSnapshot::valueKeys().front(), QStringLiteral("clientNetwork.wifi"));
  EXPECT_EQ(TunnelSnapshot::valueKeys().back(), QStringLiteral("entitlementAt"));
  EXPECT_EQ(TunnelSnapshot::extensionOwned(),
            (QSet<QString>{QStringLiteral("protocolMemory"), QStringLiteral("lastGoodHost"),
                           QStringLiteral("lastGoodHostAt")}));
}

}  // namespace
}  // namespace extension
