// Cached answers against the stand-in vault daemon: a hundred locations stored one
// after another all succeed, stay within the daemon's limits, and leave the
// account's own keys alone.
#include <gtest/gtest.h>

#include "app/daemonclient/in_process.h"
#include "app/daemonclient/vault_daemon.h"
#include "app/shared/stores.h"
#include "daemonclient/keychain.h"
#include "shared/config_store.h"

namespace shared {
namespace {

using daemonclient::Keychain;
using daemonclient::testing::VaultDaemon;
using testing::at;
using testing::TempDefaults;

QString s(const char* text) { return QString::fromUtf8(text); }

// A connection answer of about the size the service sends, told apart by location.
QByteArray answer(int location, const QString& kind) {
  return QStringLiteral(R"({"location":"loc-%1","kind":"%2","config":")")
             .arg(location)
             .arg(kind)
             .toUtf8() +
         QByteArray(3000, 'c') + "\"}";
}

TEST(ConfigStoreInTheVault, HundredLocationsStayWithinTheVaultsLimits) {
  VaultDaemon daemon;
  const QMap<QString, QByteArray> account{
      {s("device-id"), "D-1234"},
      {s("connect-token"), QByteArray(900, 't')},
      {s("wg-private-key"), QByteArray(32, 'k')},
      {s("installation-id"), "7F3C2A10-1B2C-4D5E-8F90-A1B2C3D4E5F6"},
  };
  for (auto it = account.cbegin(); it != account.cend(); ++it) daemon.put(it.key(), it.value());
  Keychain keychain{daemonclient::testing::inProcess(daemon)};
  TempDefaults defaults;
  const QDateTime start = at("2026-03-01T00:00:00Z");

  constexpr int kLocations = 100;
  for (int i = 0; i < kLocations; ++i) {
    SCOPED_TRACE(i);
    const QString kind = i % 3 == 0 ? s("stealth") : s("normal");
    const QDateTime now = start.addSecs(i * 60);
    const auto stored =
        ConfigStore::store(keychain, s("loc-%1").arg(i), kind, answer(i, kind), now, *defaults);
    ASSERT_TRUE(stored) << stored.error().toStdString();
    if (i % 10 == 0) {
      ASSERT_TRUE(ConfigStore::storePrefetch(keychain, answer(i, s("prefetch")), now, *defaults));
    }

    const auto vault = daemon.contents();
    qsizetype bytes = 0;
    for (auto it = vault.cbegin(); it != vault.cend(); ++it) {
      bytes += it.key().toUtf8().size() + it.value().size();
    }
    ASSERT_LE(vault.size(), VaultDaemon::kMaxKeys);
    ASSERT_LE(bytes, VaultDaemon::kMaxBytes);
    for (auto it = account.cbegin(); it != account.cend(); ++it) {
      ASSERT_EQ(vault.value(it.key()), it.value()) << it.key().toStdString();
    }
    EXPECT_EQ(ConfigStore::latest(keychain, kind, now, *defaults), answer(i, kind));
  }

  // The newest answers are served; the oldest made room for them and left no time
  // behind; every answer still in the vault has its time.
  const QDateTime end = start.addSecs(kLocations * 60);
  int served = 0;
  for (int i = 0; i < kLocations; ++i) {
    const QString kind = i % 3 == 0 ? s("stealth") : s("normal");
    const QString location = s("loc-%1").arg(i);
    const auto loaded = ConfigStore::load(keychain, location, kind, end, *defaults);
    const bool timed = defaults->contains(s("configAt.") + location + u'.' + kind);
    EXPECT_EQ(loaded.has_value(), timed) << location.toStdString();
    if (loaded) {
      EXPECT_EQ(*loaded, answer(i, kind));
      ++served;
    }
  }
  EXPECT_TRUE(ConfigStore::load(keychain, s("loc-98"), s("normal"), end, *defaults));
  EXPECT_FALSE(ConfigStore::load(keychain, s("loc-0"), s("stealth"), end, *defaults));
  EXPECT_GE(served, 40) << "room is made by dropping the oldest only";
  EXPECT_EQ(ConfigStore::prefetchAge(end, *defaults), 600.0);

  // A wipe takes every cached answer and leaves the account's keys.
  ConfigStore::dropAll(keychain, *defaults);
  EXPECT_EQ(daemon.contents(), account);
}

}  // namespace
}  // namespace shared
