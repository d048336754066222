// The secret store against a stand-in daemon: one load per process, writes that
// reach the copy only when accepted, announcements, bulk removal, the installation
// id, an unreadable vault, and two threads at once. The stand-in answers in process,
// so the tests run as any user; the socket itself is the channel's tests' concern.
#include "daemonclient/keychain.h"

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>

#include "app/daemonclient/in_process.h"
#include "app/daemonclient/test_listener.h"
#include "app/daemonclient/vault_daemon.h"
#include "app/harness/qt_printers.h"

namespace daemonclient {
namespace {

using namespace std::chrono_literals;
using testing::TempFolder;
using testing::VaultDaemon;
using Fault = VaultDaemon::Fault;
using Bytes = std::optional<QByteArray>;

QString key(const char* text) { return QString::fromUtf8(text); }

// A store on the stand-in that counts its announcements.
struct Store {
  // Declared before `keychain`, whose exchange holds a reference to it. Members are destroyed in
  // reverse order, so the daemon outlives the store that talks to it.
  VaultDaemon daemon;
  Keychain keychain{testing::inProcess(daemon)};
  // Atomic because the slot runs on whichever thread made the write, and the concurrent test
  // writes from two threads at once.
  std::atomic<int> announced{0};

  Store() {
    // Without a context object the lambda is called directly in the emitting thread, so the count
    // is already up to date when `set` or `removeAll` returns and no event loop is needed.
    QObject::connect(&keychain, &Keychain::changed, [this] { ++announced; });
  }
  // Loads the copy, so that what follows is served from it.
  void load() { (void)keychain.get(key("load")); }
  // What the daemon holds under `k`.
  [[nodiscard]] Bytes stored(const QString& k) const {
    // Looks into the daemon directly instead of through the store, so a check made this way can
    // disagree with the copy and does not count as a load.
    const auto vault = daemon.contents();
    return vault.contains(k) ? Bytes(vault.value(k)) : std::nullopt;
  }
};

class KeychainTest : public ::testing::Test {};

TEST_F(KeychainTest, FirstReadLoadsTheWholeVaultOnce) {
  Store s;
  s.daemon.put(key("access-token"), "a1");
  s.daemon.put(key("device-id"), "d1");

  EXPECT_EQ(s.keychain.get(key("access-token")), Bytes("a1"));
  EXPECT_EQ(s.keychain.get(key("device-id")), Bytes("d1"));
  // The absent key is answered from the copy too. A miss that went back to the daemon would show
  // as a second request below.
  EXPECT_EQ(s.keychain.get(key("refresh-token")), std::nullopt);
  // A change behind the store's back is not seen: reads come from the copy.
  s.daemon.put(key("refresh-token"), "r1");
  EXPECT_EQ(s.keychain.get(key("refresh-token")), std::nullopt);

  const auto requests = s.daemon.requests();
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(requests[0], QByteArray(R"({"v":1,"op":"vault","vault":{"all":true}})"
                                    "\n"));
  EXPECT_EQ(s.announced, 0);
}

TEST_F(KeychainTest, WriteBeforeAnyLoadLoadsFirst) {
  Store s;
  s.daemon.put(key("connect-token"), "c1");

  // The bytes 00 and ff are a NUL and a byte that is never valid UTF-8, so a value treated as text
  // anywhere on the way would be damaged. In the request they are base64: 00 ff becomes "AP8=".
  EXPECT_TRUE(s.keychain.set(key("device-id"), QByteArray::fromHex("00ff")));
  EXPECT_TRUE(s.keychain.set(key("connect-token"), std::nullopt));

  const auto requests = s.daemon.requests();
  // One load and then one request for each write: the second `set` finds the copy already there.
  // An empty optional travels as a JSON null, which the daemon takes as a deletion.
  ASSERT_EQ(requests.size(), 3);
  EXPECT_EQ(requests[0], QByteArray(R"({"v":1,"op":"vault","vault":{"all":true}})"
                                    "\n"));
  EXPECT_EQ(requests[1], QByteArray(R"({"v":1,"op":"vault","vault":{"set":{"device-id":"AP8="}}})"
                                    "\n"));
  EXPECT_EQ(requests[2], QByteArray(R"({"v":1,"op":"vault","vault":{"set":{"connect-token":null}}})"
                                    "\n"));
  EXPECT_EQ(s.daemon.contents(),
            (QMap<QString, QByteArray>{{key("device-id"), QByteArray::fromHex("00ff")}}))
      << "the bytes travel exactly";
  EXPECT_EQ(s.announced, 2);
}

// Each row makes one write against a store already loaded and then compares three things: the
// result of `set`, the copy, and the daemon's contents. A failed write must leave the last two as
// they were.
TEST_F(KeychainTest, WritesReachTheCopyOnlyWhenAccepted) {
  struct Case {
    const char* what;
    Bytes before;  // under "device-id" before the write
    Fault fault;   // while the write is sent
    const char* key;
    Bytes value;
    bool accepted;
    Bytes after;  // under the key, in the copy and in the daemon alike
  };
  const Bytes old("d0");
  const Bytes fresh("d1");
  // The rows cover a plain refusal, a lost reply, another error word, a key with a space and a
  // value of `kMaxBytes` bytes. The last two fail with no fault set, because the daemon itself
  // turns them down.
  const Case cases[] = {
      {"stored", std::nullopt, Fault::None, "device-id", fresh, true, fresh},
      {"replaced", old, Fault::None, "device-id", fresh, true, fresh},
      {"deleted", old, Fault::None, "device-id", std::nullopt, true, std::nullopt},
      {"absent key deleted", std::nullopt, Fault::None, "device-id", std::nullopt, true,
       std::nullopt},
      {"refused", old, Fault::Refuse, "device-id", fresh, false, old},
      {"deletion refused", old, Fault::Refuse, "device-id", std::nullopt, false, old},
      {"no reply", old, Fault::NoReply, "device-id", fresh, false, old},
      {"an error word that is no refusal", old, Fault::Busy, "device-id", fresh, false, old},
      {"a key the daemon does not take", std::nullopt, Fault::None, "device id", fresh, false,
       std::nullopt},
      {"over the daemon's size limit", old, Fault::None, "device-id",
       QByteArray(VaultDaemon::kMaxBytes, 'x'), false, old},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store s;
    if (c.before) s.daemon.put(key("device-id"), *c.before);
    // The load has to come before the fault is set. Otherwise the fault would hit the load, and
    // `set` would fail without ever sending its write.
    s.load();
    s.daemon.setFault(c.fault);
    EXPECT_EQ(s.keychain.set(key(c.key), c.value), c.accepted);
    s.daemon.setFault(Fault::None);

    // A failed write announces as well, so a receiver of `changed` can't take the signal as proof
    // that anything is different.
    EXPECT_EQ(s.announced, 1);
    EXPECT_EQ(s.daemon.writes(), 1);
    EXPECT_EQ(s.keychain.get(key(c.key)), c.after);
    EXPECT_EQ(s.stored(key(c.key)), c.after) << "the copy and the daemon agree";
    EXPECT_EQ(s.daemon.loads(), 1) << "later reads come from the copy";
  }
}

TEST_F(KeychainTest, AFullVaultRefusesANewKey) {
  Store s;
  // Fills the vault to its limit with k0, k1 and so on. The checks on "k63" below need `kMaxKeys`
  // to be at least 64.
  for (int i = 0; i < VaultDaemon::kMaxKeys; ++i) s.daemon.put(key("k") + QString::number(i), "v");
  EXPECT_FALSE(s.keychain.set(key("one-more"), QByteArray("v")));
  EXPECT_EQ(s.keychain.get(key("one-more")), std::nullopt);
  EXPECT_EQ(s.keychain.get(key("k63")), Bytes("v"));
  EXPECT_TRUE(s.keychain.set(key("k63"), std::nullopt)) << "a deletion still fits";
  // The same write that was refused above now passes, because the deletion freed a place. The
  // single load at the end shows that neither the refusal nor the deletion made the store discard
  // its copy.
  EXPECT_TRUE(s.keychain.set(key("one-more"), QByteArray("v")));
  EXPECT_EQ(s.keychain.get(key("one-more")), Bytes("v"));
  EXPECT_EQ(s.daemon.loads(), 1);
}

TEST_F(KeychainTest, AnUnreadableVaultReadsAsAbsentAndIsAskedAgain) {
  for (const Fault fault : {Fault::NoReply, Fault::Refuse, Fault::Busy}) {
    SCOPED_TRACE(static_cast<int>(fault));
    Store s;
    s.daemon.put(key("access-token"), "a1");
    s.daemon.put(key("wg-private-key"), "k1");
    // Set before the first access, so the store never gets a copy while the fault lasts.
    s.daemon.setFault(fault);

    EXPECT_EQ(s.keychain.get(key("access-token")), std::nullopt);
    EXPECT_FALSE(s.keychain.set(key("device-id"), QByteArray("d1")));
    s.keychain.removeAll({});
    EXPECT_EQ(s.keychain.installationId(), std::nullopt);
    // The four are `get`, `set`, `removeAll` and `installationId`, one load each. A failed load
    // must not be remembered as an empty vault, or the keys would seem lost until the copy was
    // dropped.
    EXPECT_EQ(s.daemon.loads(), 4) << "every access tries the load again";
    EXPECT_EQ(s.daemon.writes(), 0) << "nothing is written over a vault never read";
    // `get` and `installationId` stay silent here: the first never writes, and the second gives up
    // before it tries to.
    EXPECT_EQ(s.announced, 2) << "set and removeAll announce even so";

    s.daemon.setFault(Fault::None);
    EXPECT_EQ(s.keychain.get(key("access-token")), Bytes("a1"));
    EXPECT_EQ(s.keychain.get(key("wg-private-key")), Bytes("k1"));
    // Four failed loads and one that succeeded. The second key came from the copy the first read
    // brought in.
    EXPECT_EQ(s.daemon.loads(), 5);
    EXPECT_EQ(s.daemon.contents().size(), 2);
  }
}

// Several keys at once, telling a vault without them from one that cannot be read.
TEST_F(KeychainTest, EntriesTellAnAbsentKeyFromAnUnreadableVault) {
  Store s;
  s.daemon.put(key("device-id"), "d1");
  s.daemon.put(key("other"), "o1");
  // One requested key is present, one is absent, and "other" is present but not requested. The
  // result holds just the first: an absent key is left out of the map, while an unreadable vault
  // gives no map at all.
  const auto found = s.keychain.entries({key("device-id"), key("connect-token")});
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, (QMap<QString, QByteArray>{{key("device-id"), "d1"}}));

  // Without the drop, the next call would be answered from the copy and never meet the fault.
  s.keychain.dropCache();
  s.daemon.setFault(Fault::Refuse);
  EXPECT_EQ(s.keychain.entries({key("device-id")}), std::nullopt);
  s.daemon.setFault(Fault::None);
  EXPECT_TRUE(s.keychain.entries({key("device-id")}));  // asked again
}

TEST_F(KeychainTest, NoDaemonAtAll) {
  TempFolder folder;
  Keychain keychain{HelperIPC(folder.path() + QStringLiteral("/none.sock"))};
  int announced = 0;
  QObject::connect(&keychain, &Keychain::changed, [&] { ++announced; });

  EXPECT_EQ(keychain.get(key("access-token")), std::nullopt);
  EXPECT_FALSE(keychain.set(key("access-token"), QByteArray("a1")));
  EXPECT_EQ(keychain.get(key("access-token")), std::nullopt);
  EXPECT_EQ(keychain.installationId(), std::nullopt);
  EXPECT_EQ(keychain.installationId(), std::nullopt);
  // The one announcement is from `set`, though it failed. The reads and both `installationId`
  // calls add none.
  EXPECT_EQ(announced, 1);
}

TEST_F(KeychainTest, DroppingTheCopyLoadsAgain) {
  Store s;
  s.daemon.put(key("device-id"), "d1");
  EXPECT_EQ(s.keychain.get(key("device-id")), Bytes("d1"));

  // A newly installed daemon with another vault.
  s.daemon.put(key("device-id"), "d2");
  s.keychain.dropCache();
  EXPECT_EQ(s.daemon.loads(), 1) << "dropping sends nothing";
  EXPECT_EQ(s.keychain.get(key("device-id")), Bytes("d2"));
  EXPECT_EQ(s.keychain.get(key("device-id")), Bytes("d2"));
  EXPECT_EQ(s.daemon.loads(), 2);

  // A write right after a drop loads first, then writes.
  s.keychain.dropCache();
  EXPECT_TRUE(s.keychain.set(key("connect-token"), QByteArray("c1")));
  // The three loads are the first read, the read after the first drop, and the one `set` made
  // before writing. That last load also brought "device-id" back, so the reads below need no
  // further one.
  EXPECT_EQ(s.daemon.loads(), 3);
  EXPECT_EQ(s.keychain.get(key("device-id")), Bytes("d2"));
  EXPECT_EQ(s.keychain.get(key("connect-token")), Bytes("c1"));
  EXPECT_EQ(s.daemon.loads(), 3);
  EXPECT_EQ(s.announced, 1) << "only the write announced";
}

TEST_F(KeychainTest, RemoveAllDeletesTheRestInOneRequest) {
  struct Case {
    const char* what;
    QStringList vault;
    // May name keys the vault does not hold, as the first row does with "installation-id". Such
    // names must neither appear in the request nor be created.
    QStringList keeping;
    Fault fault;
    const char* request;  // the write sent, or none
    // Compared with the keys of a `QMap`, which come sorted, so a row must list them in ascending
    // order: "installation-id" before "wg-private-key".
    QStringList left;     // in order
  };
  const QString access = key("access-token");
  const QString device = key("device-id");
  const QString privateKey = key("wg-private-key");
  const QString installation = key("installation-id");
  const Case cases[] = {
      {"signing out",
       {access, device, privateKey},
       {privateKey, installation},
       Fault::None,
       R"({"v":1,"op":"vault","vault":{"set":{"access-token":null,"device-id":null}}})",
       {privateKey}},
      {"only kept keys",
       {privateKey, installation},
       {privateKey, installation},
       Fault::None,
       nullptr,
       {installation, privateKey}},
      {"an empty vault", {}, {privateKey}, Fault::None, nullptr, {}},
      {"keeping nothing",
       {access, privateKey},
       {},
       Fault::None,
       R"({"v":1,"op":"vault","vault":{"set":{"access-token":null,"wg-private-key":null}}})",
       {}},
      {"names are exact",
       {privateKey},
       {key("WG-PRIVATE-KEY"), key("wg-private-key ")},
       Fault::None,
       R"({"v":1,"op":"vault","vault":{"set":{"wg-private-key":null}}})",
       {}},
      {"refused",
       {access, privateKey},
       {privateKey},
       Fault::Refuse,
       R"({"v":1,"op":"vault","vault":{"set":{"access-token":null}}})",
       {access, privateKey}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store s;
    // Each key holds its own name as its value, so a value that ended up under the wrong key would
    // show.
    for (const QString& k : c.vault) s.daemon.put(k, k.toUtf8());
    s.load();
    s.daemon.setFault(c.fault);
    s.keychain.removeAll(c.keeping);
    s.daemon.setFault(Fault::None);

    // Holds for every row: `removeAll` announces once even when it had nothing to send or was
    // refused.
    EXPECT_EQ(s.announced, 1);
    const auto requests = s.daemon.requests();
    if (c.request) {
      // The first request is the load made by `s.load()`, so the deletion is at index 1. All the
      // keys to delete share that one request, so a refusal leaves every one of them in place.
      ASSERT_EQ(requests.size(), 2);
      EXPECT_EQ(requests[1], QByteArray(c.request) + '\n');
    } else {
      EXPECT_EQ(requests.size(), 1) << "nothing to delete, nothing sent";
    }
    for (const QString& k : c.vault) {
      EXPECT_EQ(s.keychain.get(k), c.left.contains(k) ? Bytes(k.toUtf8()) : std::nullopt)
          << k.toStdString();
    }
    EXPECT_EQ(s.daemon.contents().keys(), c.left);
    EXPECT_EQ(s.daemon.loads(), 1);
  }
}

// Anchored at both ends and upper case only, so an id in braces or in lower case does not match.
const QRegularExpression kUpperUuid(
    QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));

TEST_F(KeychainTest, InstallationIdIsCreatedOnceAndKept) {
  Store s;
  const auto id = s.keychain.installationId();
  ASSERT_TRUE(id);
  EXPECT_TRUE(kUpperUuid.match(*id).hasMatch()) << id->toStdString();
  EXPECT_EQ(s.stored(key("installation-id")), id->toUtf8());
  EXPECT_EQ(s.announced, 1);

  EXPECT_EQ(s.keychain.installationId(), id);
  EXPECT_EQ(s.daemon.writes(), 1);
  EXPECT_EQ(s.announced, 1) << "reading the kept id announces nothing";

  // The next run of the application finds it.
  Keychain later{testing::inProcess(s.daemon)};
  // A second store on the same daemon starts without a copy, so it must load the id from the
  // vault. An unchanged write count shows that it did not make a new one.
  EXPECT_EQ(later.installationId(), id);
  EXPECT_EQ(s.daemon.writes(), 1);
}

TEST_F(KeychainTest, AStoredInstallationIdIsKeptWhenItIsText) {
  struct Case {
    const char* what;
    QByteArray stored;
    bool kept;
  } cases[] = {
      {"ours", "0F6C2A4B-3D1E-4C5F-9A8B-7E6D5C4B3A21", true},
      {"any text", "an id from elsewhere \xc3\xa9", true},
      {"not UTF-8", "\xff\xfe\xfd", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store s;
    s.daemon.put(key("installation-id"), c.stored);
    const auto id = s.keychain.installationId();
    ASSERT_TRUE(id);
    if (c.kept) {
      EXPECT_EQ(*id, QString::fromUtf8(c.stored));
      EXPECT_EQ(s.daemon.writes(), 0);
    } else {
      // Bytes that do not decode as UTF-8 can't be returned as an id, so a new one is made and
      // replaces them in the vault.
      EXPECT_TRUE(kUpperUuid.match(*id).hasMatch()) << id->toStdString();
      EXPECT_EQ(s.daemon.contents().value(key("installation-id")), id->toUtf8());
    }
    EXPECT_EQ(s.keychain.installationId(), id);
  }
}

TEST_F(KeychainTest, InstallationIdIsNoneUntilItIsStored) {
  Store s;
  s.daemon.put(key("installation-id"), "FROM-AN-EARLIER-RUN");
  s.daemon.setFault(Fault::NoReply);
  // The vault may hold an id already: inventing one now would hand out another.
  EXPECT_EQ(s.keychain.installationId(), std::nullopt);
  EXPECT_EQ(s.keychain.installationId(), std::nullopt);
  EXPECT_EQ(s.daemon.writes(), 0);
  // No write was tried, so nothing is announced, unlike the refused write further down.
  EXPECT_EQ(s.announced, 0);

  s.daemon.setFault(Fault::None);
  EXPECT_EQ(s.keychain.installationId(), key("FROM-AN-EARLIER-RUN"));

  // A vault without an id that refuses the new one.
  Store t;
  // Loading first tells the store that the vault really has no id. With the refusal already in
  // place the load itself would fail, and the test would repeat the case above.
  t.load();
  t.daemon.setFault(Fault::Refuse);
  EXPECT_EQ(t.keychain.installationId(), std::nullopt);
  EXPECT_EQ(t.daemon.writes(), 1);
  EXPECT_EQ(t.announced, 1) << "a write was tried";
  // The id that was refused must not linger in the copy, or later calls would hand out an id the
  // daemon never stored.
  EXPECT_EQ(t.keychain.get(key("installation-id")), std::nullopt);

  t.daemon.setFault(Fault::None);
  const auto id = t.keychain.installationId();
  ASSERT_TRUE(id);
  EXPECT_EQ(t.daemon.contents().value(key("installation-id")), id->toUtf8());
  EXPECT_EQ(t.keychain.installationId(), id);
}

// Two first calls at the same moment hand out one id, written once.
TEST_F(KeychainTest, FirstInstallationIdCallsAgreeAcrossThreads) {
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    Store s;
    // Holds both threads until each has arrived, so the two calls start as close together as
    // possible. The race may still go the same way each time, hence the ten rounds, each with a
    // new store that has no id yet.
    std::latch start(2);
    std::optional<QString> ids[2];
    {
      // The threads write to separate elements of `ids` and are joined at the end of this block,
      // so the checks after it read finished results.
      std::jthread first([&] {
        start.arrive_and_wait();
        ids[0] = s.keychain.installationId();
      });
      std::jthread second([&] {
        start.arrive_and_wait();
        ids[1] = s.keychain.installationId();
      });
    }
    ASSERT_TRUE(ids[0]);
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_EQ(s.daemon.writes(), 1);
    EXPECT_EQ(s.daemon.contents().value(key("installation-id")), ids[0]->toUtf8());
  }
}

// A receiver may read the store while the announcement is delivered: the lock has
// been released by then. The read runs on another thread so that a store still
// holding its lock shows as a read that does not finish, not as a hung test.
TEST_F(KeychainTest, AnnouncementComesAfterTheLockIsReleased) {
  Store s;
  s.daemon.put(key("device-id"), "d1");
  // Kept outside the slot on purpose. The destructor of a future from `std::async` waits for its
  // task, so a local one would block the slot, and with a store still holding its lock neither
  // side could go on.
  std::future<Bytes> read;
  bool finished = false;
  QObject::connect(&s.keychain, &Keychain::changed, [&] {
    read = std::async(std::launch::async, [&] { return s.keychain.get(key("device-id")); });
    finished = read.wait_for(2s) == std::future_status::ready;
  });

  // The order matters. The first sets "d2", the second creates an id because the vault has none
  // yet, and the third deletes that id while keeping "device-id". Each one announces, and the
  // value read stays "d2" throughout.
  const std::function<void()> writes[] = {
      [&] { s.keychain.set(key("device-id"), QByteArray("d2")); },
      [&] { (void)s.keychain.installationId(); },
      [&] { s.keychain.removeAll({key("device-id")}); },
  };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    finished = false;
    writes[i]();
    EXPECT_TRUE(finished);
    // `get` below leaves the future invalid, so a valid one here means that this round's write was
    // announced, not an earlier one.
    ASSERT_TRUE(read.valid());
    EXPECT_EQ(read.get(), Bytes("d2")) << "the receiver reads the store as written";
  }
}

// Two writers and a reader that also drops the copy: every thread sees its own
// writes, and in the end the copy and the daemon hold the same.
TEST_F(KeychainTest, ConcurrentReadersAndWritersStayConsistent) {
  constexpr int kRounds = 60;
  constexpr int kKeys = 4;
  Store s;
  // The reader insists on finding "a-0" from its first pass, which may come before the first
  // writer has stored anything.
  s.daemon.put(key("a-0"), "seed");

  const auto writer = [&](char name) {
    for (int i = 0; i < kRounds; ++i) {
      const QString k = QString(QChar::fromLatin1(name)) + u'-' + QString::number(i % kKeys);
      const QByteArray v = QByteArray(1, name) + QByteArray::number(i);
      EXPECT_TRUE(s.keychain.set(k, v));
      // Holds because each writer has its own key prefix. If the reader drops the copy between the
      // two calls, the new load brings back the value the daemon has already accepted.
      EXPECT_EQ(s.keychain.get(k), Bytes(v)) << "a thread sees its own write";
    }
  };
  const auto reader = [&] {
    for (int i = 0; i < kRounds; ++i) {
      const Bytes a = s.keychain.get(key("a-0"));
      ASSERT_TRUE(a);
      EXPECT_TRUE(*a == "seed" || a->startsWith('a')) << a->toStdString();
      // Drops at passes 0, 7, 14 and so on up to 56, so that loads happen in the midst of the
      // writes.
      if (i % 7 == 0) s.keychain.dropCache();
    }
  };
  {
    std::jthread a(writer, 'a');
    std::jthread b(writer, 'b');
    std::jthread c(reader);
  }

  const auto daemon = s.daemon.contents();
  // Four keys for each writer. The seed adds none, since "a-0" is one of the first writer's own
  // keys.
  EXPECT_EQ(daemon.size(), 2 * kKeys);
  for (auto it = daemon.cbegin(); it != daemon.cend(); ++it) {
    EXPECT_EQ(s.keychain.get(it.key()), Bytes(it.value())) << it.key().toStdString();
  }
  // Each key holds the last round that wrote it.
  EXPECT_EQ(daemon.value(key("a-3")), QByteArray("a") + QByteArray::number(kRounds - 1));
  // Round i writes key i % 4. Of the rounds 0 to 59, the last to reach key 3 is 59 and the last to
  // reach key 0 is 56, which is 60 - 4. Both sums rely on `kRounds` being a multiple of `kKeys`.
  EXPECT_EQ(daemon.value(key("b-0")), QByteArray("b") + QByteArray::number(kRounds - kKeys));
  EXPECT_EQ(s.announced, 2 * kRounds);
  EXPECT_EQ(s.daemon.writes(), 2 * kRounds);
}

// The process's store, first asked for on a thread that then ends, is one object
// that stays with the application's thread.
TEST(KeychainShared, OneStoreOnTheApplicationThread) {
  Keychain* seen = nullptr;
  // Joined at once, so the creating thread is gone before the store is looked at again.
  std::thread([&] { seen = &Keychain::shared(); }).join();
  EXPECT_EQ(seen, &Keychain::shared());
  // A `QObject` belongs by default to the thread that creates it, here one that has ended and
  // could deliver no queued events to it. The check needs a `QCoreApplication` to exist while the
  // tests run.
  EXPECT_EQ(Keychain::shared().thread(), QCoreApplication::instance()->thread());
}

}  // namespace
}  // namespace daemonclient
