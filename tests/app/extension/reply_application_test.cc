// Taking replies into the application: the live facts mirrored on every reply, and
// each batch taken exactly once through "bridge.batch".
#include "extension/messages.h"

#include <QSignalSpy>

#include "app/harness/qt_printers.h"
#include "app/shared/stores.h"
#include "shared/report_queue.h"

namespace extension {
namespace {

using shared::testing::at;
using shared::testing::MemoryVault;
using shared::testing::TempDefaults;

// A fixed present that is handed to apply, so limits such as "not later than now" give the same
// result on any day. The times in this file are offsets from it or literals close to it.
const QDateTime kNow = at("2026-03-01T12:00:00Z");

// raw("de-fra") gives {"locationId":"de-fra"}. The id is pasted in without JSON escaping, so it
// must hold no quote or backslash.
QByteArray raw(const char* id) { return QByteArray(R"({"locationId":")") + id + "\"}"; }

// Null bytes, the default, stand for the matching body raw(id). The test is isNull and not
// isEmpty, so an empty but non-null array would be passed on as it is.
TunnelBatch::Config config(const char* id, const char* kind, QDateTime when,
                           QByteArray bytes = {}) {
  return {QString::fromLatin1(id), QString::fromLatin1(kind),
          bytes.isNull() ? raw(id) : std::move(bytes), std::move(when)};
}

QByteArray reportsJSON() {
  return R"([{"machineId":"m1","kind":"normal","protocol":"wireguard","outcome":"success",)"
         R"("at":"2026-03-01T11:59:00Z","countryCode":"DE"}])";
}

// Gives an array with one entry. The multi-argument arg() fills all three places in one pass, so a
// percent sign inside an argument is not replaced again. "since" and "backoff" stay fixed, which
// leaves kind and usedAt as what tells two entries of one network apart.
QByteArray networksJSON(const char* network, const char* kind, const char* usedAt) {
  return QStringLiteral(R"([{"network":"%1","kind":"%2","since":"2026-02-01T00:00:00Z",)"
                        R"("backoff":0,"usedAt":"%3"}])")
      .arg(QLatin1StringView(network), QLatin1StringView(kind), QLatin1StringView(usedAt))
      .toUtf8();
}

// Each test gets its own fixture and so starts with an empty vault and empty defaults. A test
// fills a TunnelReply, passes it through apply, and then reads the effect back from the two
// stores. Applying several replies within one test is how repetition and ordering are checked,
// since the stores keep what the earlier replies left.
class ReplyApplication : public ::testing::Test {
 protected:
  // The result is the batch's notice when it was newly taken and recognised. It is nullopt for a
  // reply without a batch, for a batch already taken and for an unknown notice.
  std::optional<QString> apply(const TunnelReply& r) { return r.apply(kNow, vault, *defaults); }

  MemoryVault vault;
  TempDefaults defaults;
};

TEST_F(ReplyApplication, AReplyWithoutBatchMirrorsTheLiveFacts) {
  // An id from an earlier batch is planted to show that a reply without a batch neither clears nor
  // replaces it.
  defaults->setText(QStringLiteral("bridge.batch"), QStringLiteral("old"));
  TunnelReply r;
  r.proto = QStringLiteral("vless-reality");
  r.memory = QByteArray("[]");
  r.lastGoodHost = QStringLiteral("api.tolvo.org");
  r.lastGoodHostAt = kNow.addSecs(-5);
  r.lastSyncAt = kNow.addSecs(-1);
  r.stableSince = kNow.addSecs(-60);
  r.trying = true;
  r.row = QStringLiteral("de-fra|stealth");
  r.startVoid = true;
  EXPECT_EQ(apply(r), std::nullopt);

  EXPECT_EQ(defaults->text(QStringLiteral("tunnel.protocol")), QStringLiteral("vless-reality"));
  EXPECT_EQ(defaults->data(QStringLiteral("protocolMemory")), QByteArray("[]"));
  EXPECT_EQ(defaults->text(QStringLiteral("lastGoodHost")), QStringLiteral("api.tolvo.org"));
  EXPECT_EQ(defaults->date(QStringLiteral("lastGoodHostAt")), kNow.addSecs(-5));
  EXPECT_EQ(defaults->date(QStringLiteral("lastSyncAt")), kNow.addSecs(-1));
  EXPECT_EQ(defaults->date(QStringLiteral("tunnel.stableSince")), kNow.addSecs(-60));
  EXPECT_EQ(defaults->boolean(QStringLiteral("tunnel.trying")), true);
  EXPECT_EQ(defaults->text(QStringLiteral("tunnel.row")), QStringLiteral("de-fra|stealth"));
  EXPECT_EQ(defaults->boolean(QStringLiteral("tunnel.startVoid")), true);
  EXPECT_EQ(defaults->text(QStringLiteral("bridge.batch")), QStringLiteral("old"));

  // The same reply again writes nothing at all.
  QSignalSpy changes(defaults.store.get(), &core::Defaults::changed);
  // The spy is attached after the first apply, so the count covers the repeated reply alone.
  apply(r);
  EXPECT_EQ(changes.count(), 0);

  // The mirrored keys go with their facts; the adopted ones stay.
  apply(TunnelReply{});
  // An empty reply has to remove these five keys, or the application would go on showing the state
  // of a tunnel that no longer reports it.
  for (const char* key : {"tunnel.protocol", "tunnel.stableSince", "tunnel.trying", "tunnel.row",
                          "tunnel.startVoid"}) {
    EXPECT_FALSE(defaults->contains(QString::fromLatin1(key))) << key;
  }
  EXPECT_TRUE(defaults->contains(QStringLiteral("lastGoodHost")));
  EXPECT_TRUE(defaults->contains(QStringLiteral("protocolMemory")));
}

// A bad value has two different effects. A mirrored key such as tunnel.protocol is removed, while
// the adopted lastGoodHost keeps its stored value.
TEST_F(ReplyApplication, ValuesThatFailTheirChecksAreDropped) {
  // A valid protocol is stored first, so its absence later proves that the unknown "openvpn"
  // cleared the key and was not merely left unwritten.
  defaults->setText(QStringLiteral("tunnel.protocol"), QStringLiteral("wireguard"));
  defaults->setDate(QStringLiteral("lastGoodHostAt"), kNow.addSecs(-5));
  defaults->setText(QStringLiteral("lastGoodHost"), QStringLiteral("old.tolvo.org"));
  TunnelReply r;
  r.proto = QStringLiteral("openvpn");
  // The protocol memory must be a JSON array: "[]" was accepted in the test above, and this object
  // is refused.
  r.memory = QByteArray("{}");
  r.lastGoodHost = QStringLiteral("new.tolvo.org");
  r.lastGoodHostAt = kNow.addSecs(-5);  // equal is not later
  r.lastSyncAt = kNow.addDays(2);
  // One second in the future is already enough for stableSince to be dropped.
  r.stableSince = kNow.addSecs(1);
  // The same row with "stealth" after the bar is accepted above; "auto" is not a kind a row may
  // carry.
  r.row = QStringLiteral("de-fra|auto");
  apply(r);
  EXPECT_FALSE(defaults->contains(QStringLiteral("tunnel.protocol")));
  EXPECT_FALSE(defaults->contains(QStringLiteral("protocolMemory")));
  EXPECT_EQ(defaults->text(QStringLiteral("lastGoodHost")), QStringLiteral("old.tolvo.org"));
  EXPECT_FALSE(defaults->contains(QStringLiteral("lastSyncAt")));
  EXPECT_FALSE(defaults->contains(QStringLiteral("tunnel.stableSince")));
  EXPECT_FALSE(defaults->contains(QStringLiteral("tunnel.row")));

  // The date is now later than the stored one, so only the malformed host can cause the refusal.
  // Host and date move as a pair: the new date must not be stored beside the old host.
  r.lastGoodHost = QStringLiteral("-bad");
  r.lastGoodHostAt = kNow;
  apply(r);
  EXPECT_EQ(defaults->text(QStringLiteral("lastGoodHost")), QStringLiteral("old.tolvo.org"));
  EXPECT_EQ(defaults->date(QStringLiteral("lastGoodHostAt")), kNow.addSecs(-5));
  r.lastGoodHost = QStringLiteral("new.tolvo.org");
  r.lastGoodHostAt.reset();  // a host without a date changes nothing
  apply(r);
  EXPECT_EQ(defaults->text(QStringLiteral("lastGoodHost")), QStringLiteral("old.tolvo.org"));
}

TEST_F(ReplyApplication, ABatchIsTakenOnceThroughBridgeBatch) {
  TunnelReply r;
  TunnelBatch b;
  b.id = QStringLiteral("b-1");
  b.reports = reportsJSON();
  b.configs = {config("de-fra", "normal", kNow.addSecs(-30))};
  b.notice = QStringLiteral("STEALTH_SWITCH");
  r.batch = b;

  EXPECT_EQ(apply(r), QStringLiteral("STEALTH_SWITCH"));
  EXPECT_EQ(defaults->text(QStringLiteral("bridge.batch")), QStringLiteral("b-1"));
  EXPECT_EQ(defaults->text(QStringLiteral("tunnel.notice")), QStringLiteral("STEALTH_SWITCH"));
  EXPECT_EQ(shared::ReportQueue::next(kNow, *defaults).size(), 1);
  EXPECT_EQ(vault.values.value(QStringLiteral("connect-de-fra-normal")), raw("de-fra"));
  EXPECT_EQ(defaults->date(QStringLiteral("configAt.de-fra.normal")), kNow.addSecs(-30));
  EXPECT_EQ(defaults->text(QStringLiteral("lastConfig.normal")), QStringLiteral("de-fra"));
  // The write count is kept because comparing values alone would miss a second write of the same
  // bytes.
  const int writes = vault.writes;

  // The same batch again, even with a newer configuration in it: nothing is taken,
  // but the live facts still are.
  defaults->remove(QStringLiteral("tunnel.notice"));
  // This configuration is 20 seconds newer than the stored one (-10 against -30), so it would pass
  // the time check. Only the repeated batch id holds it back.
  r.batch->configs = {config("de-fra", "normal", kNow.addSecs(-10), raw("changed"))};
  r.proto = QStringLiteral("wireguard");
  EXPECT_EQ(apply(r), std::nullopt);
  EXPECT_EQ(shared::ReportQueue::next(kNow, *defaults).size(), 1);
  EXPECT_EQ(vault.writes, writes);
  EXPECT_FALSE(defaults->contains(QStringLiteral("tunnel.notice")));
  EXPECT_EQ(defaults->text(QStringLiteral("tunnel.protocol")), QStringLiteral("wireguard"));

  // As after a restart: the id is read from the stored defaults.
  const QString folder = defaults->folder();
  // The new store shares nothing with the old one but the folder. An id kept only in memory would
  // be lost here and "b-1" would be taken a second time.
  defaults.store = std::make_unique<core::Defaults>(folder);
  EXPECT_EQ(apply(r), std::nullopt);
  EXPECT_EQ(vault.writes, writes);

  // The same content under a new id is taken, which shows that the id was the only obstacle.
  r.batch->id = QStringLiteral("b-2");
  apply(r);
  EXPECT_EQ(vault.values.value(QStringLiteral("connect-de-fra-normal")), raw("changed"));
}

// Entries are handled in order, each against the time left by those before it. For de-fra, -60 is
// stored, -90 is refused as older and -30 then replaces it. A refused entry does not stop the ones
// after it.
TEST_F(ReplyApplication, ConfigurationsAreCheckedOneByOneAndMustBeNewer) {
  TunnelReply r;
  TunnelBatch b;
  b.id = QStringLiteral("b-1");
  b.configs = {
      config("de-fra", "normal", kNow.addSecs(-60)),
      config("de-fra", "normal", kNow.addSecs(-90), raw("older")),  // not later than the first
      config("nl-ams", "auto", kNow),                               // kind
      config("se-sto", "normal", kNow, QByteArray("[1]")),          // not an object
      config("bad id", "normal", kNow),                             // id
      config("fi-hel", "stealth", kNow, QByteArray(R"({"locationId":1})")),
      config("no-osl", "stealth", kNow.addSecs(-1), raw("elsewhere")),  // member not compared
      config("de-fra", "normal", kNow.addSecs(-30), raw("newest")),
  };
  r.batch = b;
  apply(r);
  // Comparing the whole key list shows that the five refused entries left nothing in the vault
  // under any name.
  EXPECT_EQ(vault.values.keys(), (QStringList{QStringLiteral("connect-de-fra-normal"),
                                              QStringLiteral("connect-no-osl-stealth")}));
  EXPECT_EQ(vault.values.value(QStringLiteral("connect-de-fra-normal")), raw("newest"));
  EXPECT_EQ(defaults->date(QStringLiteral("configAt.de-fra.normal")), kNow.addSecs(-30));
  EXPECT_EQ(defaults->text(QStringLiteral("lastConfig.stealth")), QStringLiteral("no-osl"));
  // The batch counts as taken even though five of its eight configurations were refused.
  EXPECT_EQ(defaults->text(QStringLiteral("bridge.batch")), QStringLiteral("b-1"));
}

// The time may be stored only once the vault has accepted the bytes. A time left without its
// configuration would make the same configuration, offered again in a later batch, look not newer
// and be refused.
TEST_F(ReplyApplication, AConfigurationTheVaultRefusedLeavesNoTimeBehind) {
  vault.refuse = true;
  TunnelReply r;
  r.batch = TunnelBatch{};
  r.batch->id = QStringLiteral("b-1");
  r.batch->configs = {config("de-fra", "normal", kNow)};
  apply(r);
  EXPECT_FALSE(defaults->contains(QStringLiteral("configAt.de-fra.normal")));
  EXPECT_FALSE(defaults->contains(QStringLiteral("lastConfig.normal")));
  // The refusal does not keep the batch open: its id is recorded all the same.
  EXPECT_EQ(defaults->text(QStringLiteral("bridge.batch")), QStringLiteral("b-1"));
}

TEST_F(ReplyApplication, ADamagedStoredNetworkCostsOnlyItself) {
  QByteArray stored = networksJSON("wifi|AS2", "stealth", "2026-02-28T00:00:00Z");
  // Index 1 is just behind the opening bracket, so the entry lacking "since", "backoff" and
  // "usedAt" comes first. A reader that gave up at the first bad entry would lose AS2 as well.
  stored.insert(1, R"({"network":"wifi|AS3","kind":"normal"},)");
  defaults->setData(QStringLiteral("serverType.networks"), stored);
  TunnelReply r;
  r.batch = TunnelBatch{};
  r.batch->id = QStringLiteral("b-1");
  r.batch->networks = networksJSON("wifi|AS1", "stealth", "2026-03-01T11:00:00Z");
  apply(r);
  const auto networks =
      defaults->codable<QList<shared::AutoEntry>>(QStringLiteral("serverType.networks"));
  ASSERT_TRUE(networks);
  QStringList names;
  for (const auto& e : *networks) names.push_back(e.network);
  // Sorting keeps the check independent of the order in which stored and new networks are merged.
  names.sort();
  EXPECT_EQ(names, (QStringList{QStringLiteral("wifi|AS1"), QStringLiteral("wifi|AS2")}));
}

TEST_F(ReplyApplication, NoticesOutcomesAndNetworks) {
  // The stored entry was last used on 28 February and the batch's on 1 March, so the two must
  // merge into one entry with the batch's kind.
  defaults->setData(QStringLiteral("serverType.networks"),
                    networksJSON("wifi|AS1", "normal", "2026-02-28T00:00:00Z"));
  TunnelReply r;
  TunnelBatch b;
  b.id = QStringLiteral("b-1");
  b.notice = QStringLiteral("OTHER");
  b.tryOutcome = shared::NormalTry::Outcome{QStringLiteral("worked"), QStringLiteral("nl-ams"),
                                            QStringLiteral("de-fra")};
  b.autoNotice = shared::AutoNotice{QStringLiteral("toStealth"), QStringLiteral("nl-ams"),
                                    QStringLiteral("wifi|AS1")};
  b.networks = networksJSON("wifi|AS1", "stealth", "2026-03-01T11:00:00Z");
  r.batch = b;
  // "OTHER" is not a known notice, so it is neither returned nor stored, while the other parts of
  // the batch are still taken.
  EXPECT_EQ(apply(r), std::nullopt);
  EXPECT_FALSE(defaults->contains(QStringLiteral("tunnel.notice")));
  EXPECT_EQ(defaults->codable<shared::NormalTry::Outcome>(QStringLiteral("tunnel.tryOutcome")),
            b.tryOutcome);
  EXPECT_EQ(defaults->codable<shared::AutoNotice>(QStringLiteral("serverType.notice")),
            b.autoNotice);
  const auto networks =
      defaults->codable<QList<shared::AutoEntry>>(QStringLiteral("serverType.networks"));
  ASSERT_TRUE(networks);
  ASSERT_EQ(networks->size(), 1);
  EXPECT_EQ(networks->front().kind, QStringLiteral("stealth"));  // the later activity wins

  // Invalid parts are dropped; the stored ones stay.
  TunnelReply bad;
  bad.batch = TunnelBatch{};
  bad.batch->id = QStringLiteral("b-2");
  bad.batch->tryOutcome =
      shared::NormalTry::Outcome{QStringLiteral("maybe"), QStringLiteral("a"), QStringLiteral("b")};
  bad.batch->autoNotice =
      shared::AutoNotice{QStringLiteral("sideways"), QStringLiteral("a"), QStringLiteral("n")};
  // The use time of 11:30 is later than the stored 11:00, so this entry would win the merge if its
  // kind "auto" were allowed.
  bad.batch->networks = networksJSON("wifi|AS1", "auto", "2026-03-01T11:30:00Z");
  bad.batch->reports = QByteArray("[{\"broken\":true}]");
  apply(bad);
  EXPECT_EQ(defaults->codable<shared::NormalTry::Outcome>(QStringLiteral("tunnel.tryOutcome")),
            b.tryOutcome);
  EXPECT_EQ(defaults->codable<shared::AutoNotice>(QStringLiteral("serverType.notice")),
            b.autoNotice);
  EXPECT_EQ(defaults->codable<QList<shared::AutoEntry>>(QStringLiteral("serverType.networks")),
            networks);
  // With no valid report in the batch, not even an empty queue is written.
  EXPECT_FALSE(defaults->contains(QStringLiteral("reportQueue")));
  EXPECT_EQ(defaults->text(QStringLiteral("bridge.batch")), QStringLiteral("b-2"));

  TunnelReply longBack;
  longBack.batch = TunnelBatch{};
  longBack.batch->id = QStringLiteral("b-3");
  // A 65-character second field is refused, and the outcome stored by "b-1" is still there.
  longBack.batch->tryOutcome =
      shared::NormalTry::Outcome{QStringLiteral("failed"), QString(65, u'a'), QStringLiteral("b")};
  apply(longBack);
  EXPECT_EQ(defaults->codable<shared::NormalTry::Outcome>(QStringLiteral("tunnel.tryOutcome")),
            b.tryOutcome);
}

}  // namespace
}  // namespace extension
