// Registering this computer, its connect token, the device list, the language with the
// account's locale, and the support mail, against a scripted service and vault.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "core/bundle_info.h"
#include "core/compat.h"
#include "core/keys.h"
#include "core/l10n.h"
#include "model/app_model.h"
#include "model/device_model.h"
#include "shared/config_store.h"
#include "shared/wireguard_key.h"
#include "tolvo_build.h"

namespace model {
namespace {

using namespace Qt::StringLiterals;
using api::fake::Call;
using testing::bodyOf;
using testing::ModelBench;
using testing::okAnswer;
using testing::refused;
using testing::servingEntitlement;
using testing::someUser;

// The same path takes the registration as a POST and gives the device list as a GET, so a scripted
// answer that serves both has to look at the method too.
const QString kRegister = u"/v1/me/devices"_s;
const QString kEntitlement = u"/v1/me/entitlement"_s;

// A key pair from the X25519 test vectors of RFC 7748, section 6.1.
const QByteArray kPrivate =
    QByteArray::fromHex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
// The public half of kPrivate as fixed bytes. Comparing with it checks the key derivation against
// a known result instead of against the code's own.
const QByteArray kPublic =
    QByteArray::fromHex("8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");

// Looks the key up in whatever language is set at the moment of the call. The result is English
// because SetUp selects "en"; after a setLanguage in a test it would no longer be.
QString en(const QString& key, const core::L10nArgs& args = {}) { return core::L(key, args); }

core::RegisteredDevice registered(const char* id, const char* token) {
  return {QString::fromUtf8(id), QString::fromUtf8(token)};
}

struct RecordingOpener final : core::URLOpener {
  void openURL(const QUrl& url) override { opened.push_back(url); }
  QList<QUrl> opened;
};

// Each test scripts the service, takes a model from model(), waits for one operation and then
// compares the model's state, the vault and the requests sent. The bench has to outlive the model,
// which works against its vault, service and clock; the model is a local of the test body and so
// goes first.
class DevicesTest : public ::testing::Test {
 protected:
  void SetUp() override { core::L10n::shared().setLang(u"en"_s); }
  // The language and the URL opener belong to process-wide objects, not to the fixture. Left as
  // they were, they would carry over into the next test.
  void TearDown() override {
    core::L10n::shared().setLang(u"en"_s);
    core::UIApplication::shared().install(nullptr);
  }

  // A signed-in model that may identify itself to the service.
  std::unique_ptr<AppModel> model() {
    // The call log is emptied last, so what the setup itself caused does not count. This does not
    // touch bench.service.calls, which loops over several cases clear themselves.
    auto m = bench.make();
    m->setAcceptedPrivacy(kCurrentPrivacyVersion);
    m->setUser(someUser());
    bench.calls.clear();
    return m;
  }

  // The service: `registration` answers the registration (or swap) request, the
  // entitlement is serving, the device list answers with `list`, anything else fails.
  void serve(std::function<shared::Result(const Call&)> registration,
             std::optional<core::DeviceList> list = std::nullopt) {
    // Both arguments are kept inside the stored function, since it runs long after serve() has
    // returned. Whatever a caller's lambda captured by reference must still live when a request
    // comes, which is why loops script the service anew for each case.
    bench.service.answer = [registration = std::move(registration), list](const Call& call) {
      if (call.path == kEntitlement) return okAnswer(servingEntitlement());
      if (call.method == "GET" && call.path == kRegister) {
        return list ? okAnswer(*list) : refused(500, "INTERNAL");
      }
      // The prefix takes in the plain registration as well as "/v1/me/devices/old-1/swap", so one
      // script serves both forms.
      if (call.method == "POST" && call.path.startsWith(kRegister)) return registration(call);
      return api::fake::noAnswer();
    };
  }

  [[nodiscard]] QList<Call> registrations() const {
    // Picks the registrations and swaps out of all requests, in the order sent. A POST for a new
    // connect token ends in "/connect-token" and is left out, so the token test can tell a reissue
    // from a fresh registration.
    QList<Call> out;
    for (const Call& c : bench.service.calls)
      if (c.method == "POST" && (c.path == kRegister || c.path.endsWith(u"/swap"))) {
        out.push_back(c);
      }
    return out;
  }

  ModelBench bench;
};

// ---- The registration body and the key pair ----

TEST_F(DevicesTest, TheRequestDescribesThisComputerWithTheStoredKeysPublicHalf) {
  bench.vault.values.insert(u"wg-private-key"_s, kPrivate);
  bench.vault.values.insert(u"access-token"_s, "at-1");
  serve([](const Call&) { return refused(500, "INTERNAL"); });
  const auto m = model();
  // Taken after the model is made, so that any writes during setup are not blamed on the
  // registration.
  const int writes = bench.vault.writes;

  // The service refuses on purpose: with no id or token to store, any write to the vault would
  // have to come from the key handling.
  EXPECT_FALSE(QCoro::waitFor(m->registerDevice(std::nullopt)));
  const auto sent = registrations();
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].path, kRegister);
  EXPECT_EQ(sent[0].timeout, 10);
  EXPECT_EQ(sent[0].header("Authorization"), QByteArray("Bearer at-1"));
  const QJsonObject body = bodyOf(sent[0]);
  // QJsonObject gives its keys sorted, hence the alphabetical list. Comparing the whole list also
  // fails when a field is added, not just when one is missing.
  EXPECT_EQ(body.keys(), (QStringList{u"appVersion"_s, u"installationId"_s, u"model"_s, u"name"_s,
                                      u"osVersion"_s, u"platform"_s, u"wgPublicKey"_s}));
  const QString identifier = MacModel::identifier();
  EXPECT_EQ(body.value(u"installationId"_s).toString(), *bench.vault.installationId());
  EXPECT_EQ(body.value(u"name"_s).toString(), DeviceModel::name(identifier));
  EXPECT_EQ(body.value(u"platform"_s).toString(), u"macos"_s);
  EXPECT_EQ(body.value(u"model"_s).toString(), identifier);
  EXPECT_EQ(body.value(u"osVersion"_s).toString(), core::UIDevice::systemVersion());
  EXPECT_EQ(body.value(u"appVersion"_s).toString(), core::AppInfo::version());
  const QString key = body.value(u"wgPublicKey"_s).toString();
  // 32 bytes in Base64 make 11 groups of 4 characters, the last one padded, so 44 in all.
  EXPECT_EQ(key.size(), 44);
  EXPECT_EQ(QByteArray::fromBase64(key.toLatin1()), kPublic);
  // The stored key served as it was: nothing was written.
  EXPECT_EQ(bench.vault.writes, writes);
  EXPECT_EQ(bench.vault.values.value(u"wg-private-key"_s), kPrivate);
}

// A stored key counts only at exactly 32 bytes; 31 or 33 are treated like none at all. The vault
// is read from within the service's answer, at the moment the request arrives, which proves that
// the new key was stored before its public half went out.
TEST_F(DevicesTest, WithoutAUsableStoredKeyANewOneIsKeptBeforeTheRequestGoes) {
  const struct {
    const char* name;
    std::optional<QByteArray> stored;
  } cases[] = {
      {"none", std::nullopt},
      {"31 bytes", kPrivate.left(31)},
      {"33 bytes", kPrivate + QByteArray(1, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bench.service.calls.clear();
    bench.vault.values.remove(u"wg-private-key"_s);
    if (c.stored) bench.vault.values.insert(u"wg-private-key"_s, *c.stored);
    // Filled in by the service's answer alone, so a value here also proves that a request was
    // made. A key not yet stored would read as an empty array and fail the size check.
    std::optional<QByteArray> keptAtRequest;
    serve([&](const Call&) {
      keptAtRequest = bench.vault.values.value(u"wg-private-key"_s);
      return refused(500, "INTERNAL");
    });
    const auto m = model();
    EXPECT_FALSE(QCoro::waitFor(m->registerDevice(std::nullopt)));
    ASSERT_TRUE(keptAtRequest);
    ASSERT_EQ(keptAtRequest->size(), 32);
    // The refusal that follows does not take the new key back: the one kept at the request is
    // still there, and the public key sent belongs to it.
    EXPECT_EQ(bench.vault.values.value(u"wg-private-key"_s), *keptAtRequest);
    const auto sent = registrations();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(QByteArray::fromBase64(bodyOf(sent[0]).value(u"wgPublicKey"_s).toString().toLatin1()),
              shared::WireGuardKey::publicKey(*keptAtRequest));
  }
}

// On WG_KEY_IN_USE the model makes a new key, stores it and asks once more. A second refusal of
// that kind ends the attempt with the generic toast, so a service that keeps refusing cannot cause
// an endless loop.
TEST_F(DevicesTest, AKeyInUseIsReplacedOnceAndOnlyOnce) {
  const struct {
    const char* name;
    bool secondInUse;
  } cases[] = {{"the new key is taken", false}, {"the new key is in use too", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bench.service.calls.clear();
    bench.vault.values.clear();
    bench.vault.values.insert(u"wg-private-key"_s, kPrivate);
    int tries = 0;
    serve([&](const Call&) {
      ++tries;
      // With secondInUse false, try 1 gets the 409 and try 2 the device "dev-2". With it true both
      // get the 409, and the count of two requests below shows that no third follows.
      if (tries == 1 || c.secondInUse) return refused(409, "WG_KEY_IN_USE");
      return okAnswer(registered("dev-2", "tok-2"));
    });
    const auto m = model();
    EXPECT_EQ(QCoro::waitFor(m->registerDevice(std::nullopt)), !c.secondInUse);
    const auto sent = registrations();
    ASSERT_EQ(sent.size(), 2);
    const QString first = bodyOf(sent[0]).value(u"wgPublicKey"_s).toString();
    const QString second = bodyOf(sent[1]).value(u"wgPublicKey"_s).toString();
    EXPECT_EQ(QByteArray::fromBase64(first.toLatin1()), kPublic);
    // The second request must not repeat the refused key. The vault has to hold the private half
    // of the key sent last, or a later connect would use a key the service does not know.
    EXPECT_NE(second, first);
    // The new key is the one kept, whatever the answer.
    EXPECT_EQ(shared::WireGuardKey::publicKey(bench.vault.values.value(u"wg-private-key"_s))
                  .value_or(QByteArray())
                  .toBase64(),
              second.toLatin1());
    EXPECT_EQ(m->toast(), c.secondInUse ? std::optional(en(u"error.generic"_s)) : std::nullopt);
    EXPECT_EQ(m->deviceID(), c.secondInUse ? std::nullopt : std::optional(u"dev-2"_s));
  }
}

// ---- Success ----

TEST_F(DevicesTest, ASuccessStoresTheIdAndTokenClosesTheSheetAndRefreshesTheEntitlement) {
  // The service gives the id and the token in one answer. The id goes to the model and the vault,
  // the token is looked for in the vault.
  serve([](const Call&) { return okAnswer(registered("dev-7", "tok-7")); });
  const auto m = model();
  // Fresh, yet fetched again: the device count changed.
  m->setEntitlement(servingEntitlement());
  m->setEntitlementAt(bench.now);
  m->setSheet(SheetKind::deviceLimit);
  ::model::testing::ledger(*m).fixTapAt = bench.now;

  EXPECT_TRUE(QCoro::waitFor(m->registerDevice(std::nullopt)));
  EXPECT_EQ(m->deviceID(), u"dev-7"_s);
  EXPECT_EQ(bench.vault.values.value(u"device-id"_s), "dev-7");
  EXPECT_EQ(bench.vault.values.value(u"connect-token"_s), "tok-7");
  EXPECT_EQ(m->sheet(), std::nullopt);
  EXPECT_EQ(bench.service.count(kEntitlement), 1);
  EXPECT_FALSE(::model::testing::ledger(*m).fixTapAt);
  EXPECT_FALSE(m->toast());
  // No replacement: nothing resumes.
  EXPECT_THAT(bench.callNames(), ::testing::Not(::testing::Contains(u"connectTo"_s)));

  // Another sheet stays.
  m->setSheet(SheetKind::whatsNew);
  // Success closes the device limit sheet, not whichever sheet happens to be open: the same model
  // registers again here with whatsNew showing, and that one stays.
  EXPECT_TRUE(QCoro::waitFor(m->registerDevice(std::nullopt)));
  EXPECT_EQ(m->sheet(), SheetKind::whatsNew);
}

// The rows follow the order of the steps: key, request, device id, connect token. A refused id
// stops before the token is stored, and a refused token leaves "dev-7" as the device id although
// the registration as a whole fails.
TEST_F(DevicesTest, ASuccessCountsOnlyOnceTheVaultHoldsBothSecrets) {
  const struct {
    const char* name;
    QStringList refused;
    bool keyWritable;
    // Registration requests expected. Zero for the key row, because the attempt ends before
    // anything is sent; that row shows no toast either.
    int requests;
    std::optional<QString> deviceID;
    bool toast;
  } cases[] = {
      // A key the vault will not keep is never sent: the service would hold a public
      // key whose private half is lost.
      {"the new key", {u"wg-private-key"_s}, false, 0, std::nullopt, false},
      {"the device id", {u"device-id"_s}, true, 1, std::nullopt, true},
      {"the connect token", {u"connect-token"_s}, true, 1, u"dev-7"_s, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bench.service.calls.clear();
    bench.vault.values.clear();
    // Without a stored key the model has to write a new one, which is the write the first row
    // refuses. The other rows start with a usable key, so they get past that step to the refusal
    // they are about.
    if (c.keyWritable) bench.vault.values.insert(u"wg-private-key"_s, kPrivate);
    bench.vault.refused = c.refused;
    serve([](const Call&) { return okAnswer(registered("dev-7", "tok-7")); });
    const auto m = model();
    m->setSheet(SheetKind::deviceLimit);
    EXPECT_FALSE(QCoro::waitFor(m->registerDevice(std::nullopt)));
    EXPECT_EQ(registrations().size(), c.requests);
    EXPECT_EQ(m->deviceID(), c.deviceID);
    EXPECT_EQ(m->toast(), c.toast ? std::optional(en(u"error.generic"_s)) : std::nullopt);
    EXPECT_FALSE(bench.vault.values.contains(u"connect-token"_s));
    // The sheet stays open on failure, even where the service itself had accepted the device.
    EXPECT_EQ(m->sheet(), SheetKind::deviceLimit);
  }
  bench.vault.refused.clear();
}

// ---- Refusals ----

TEST_F(DevicesTest, ADeviceLimitShowsTheSheetWithTheListWhenItLoads) {
  // The refusal leads to the sheet instead of a toast, and the list is fetched for it. The sheet
  // also opens when that fetch fails.
  core::DeviceList list;
  list.deviceLimit = 2;
  list.results = {core::Device{.id = u"d-1"_s, .name = u"Phone"_s, .platform = u"ios"_s}};
  for (const bool listLoads : {true, false}) {
    SCOPED_TRACE(listLoads);
    serve([](const Call&) { return refused(403, "DEVICE_LIMIT"); },
          listLoads ? std::optional(list) : std::nullopt);
    const auto m = model();
    m->setDevices(list);  // an older list does not stay when the fetch fails
    EXPECT_FALSE(QCoro::waitFor(m->registerDevice(std::nullopt)));
    EXPECT_EQ(m->sheet(), SheetKind::deviceLimit);
    // A failed fetch leaves no list here, whereas loadDevices() by itself keeps the earlier one.
    // The sheet therefore does not show devices from before the refusal.
    EXPECT_EQ(m->devices(), listLoads ? std::optional(list) : std::nullopt);
    EXPECT_FALSE(m->toast());
  }
}

// None of these answers may leave a device id, a sheet or an alert behind. A 200 whose body does
// not parse as a device, such as an id that is a number, is handled like a refusal.
TEST_F(DevicesTest, OtherRefusalsSayWhyAndRegisterNothing) {
  const struct {
    const char* name;
    std::function<shared::Result()> answer;
    QString toast;
    // Seconds from the bench's clock. The 120 of the rate limit shows up twice: as "2 minutes" in
    // the toast and as blockedUntil, two minutes from now.
    qint64 blockedFor;  // -1: not blocked
  } cases[] = {
      {"rate limited", [] { return refused(429, "RATE_LIMITED", 120); },
       en(u"error.RATE_LIMITED.title"_s, {{u"time"_s, u"2 minutes"_s}}), 120},
      {"internal", [] { return refused(500, "INTERNAL"); }, en(u"error.generic"_s), -1},
      {"an answer that is no device", [] { return api::fake::answer(200, "{\"id\":3}"); },
       en(u"error.generic"_s), -1},
      {"no answer", [] { return api::fake::noAnswer(); }, en(u"error.generic"_s), -1},
      {"an unknown code", [] { return refused(400, "SOMETHING_NEW"); }, en(u"error.generic"_s), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bench.service.calls.clear();
    serve([&](const Call&) { return c.answer(); });
    const auto m = model();
    EXPECT_FALSE(QCoro::waitFor(m->registerDevice(std::nullopt)));
    EXPECT_EQ(registrations().size(), 1);  // a POST is never sent again on its own
    EXPECT_EQ(m->toast(), c.toast);
    if (c.blockedFor >= 0) {
      EXPECT_EQ(m->blockedUntil(), bench.now.addSecs(c.blockedFor));
    }
    EXPECT_EQ(m->deviceID(), std::nullopt);
    EXPECT_FALSE(m->sheet());
    EXPECT_FALSE(m->alert());
  }
}

// The time until the next change comes from the retry value: 86'400 seconds give the same time
// tomorrow. When the service sends none, the time is now.
TEST_F(DevicesTest, AChangeLimitNamesTheDayOfTheNextChangeAndOffersSupport) {
  const struct {
    std::optional<int> retryAfter;
    qint64 until;
  } cases[] = {{86'400, 86'400}, {std::nullopt, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.retryAfter.value_or(-1));
    serve([&](const Call&) { return refused(403, "DEVICE_CHANGE_LIMIT", c.retryAfter); });
    const auto m = model();
    m->setDeviceID(u"dev-1"_s);
    EXPECT_FALSE(QCoro::waitFor(m->registerDevice(u"old-1"_s)));
    const QDateTime until = bench.now.addSecs(c.until);
    EXPECT_EQ(m->changeBlockedUntil(), until);
    // The time is kept in the defaults as well as in the model, so it does not depend on this
    // model object living on.
    EXPECT_EQ(bench.defaults->get(core::keys::changeBlockedUntil), until);
    ASSERT_TRUE(m->alert());
    const AlertInfo& alert = *m->alert();
    // The title is compared with the date as the language formats it. The check for "2026" below
    // makes sure that the year is really part of that text, which comparing two equal strings
    // could not show.
    const QString day = core::L->date(until, true);
    EXPECT_EQ(alert.title, en(u"error.DEVICE_CHANGE_LIMIT.title"_s, {{u"date"_s, day}}));
    EXPECT_TRUE(alert.title.contains(u"2026"_s)) << alert.title.toStdString();
    EXPECT_EQ(alert.body, en(u"error.DEVICE_CHANGE_LIMIT.body"_s));
    ASSERT_EQ(alert.actions.size(), 2);
    EXPECT_EQ(alert.actions[0].label, en(u"common.contactSupport"_s));
    EXPECT_EQ(alert.actions[1].label, en(u"common.ok"_s));
    EXPECT_FALSE(alert.actions[0].destructive || alert.actions[1].destructive);
    EXPECT_FALSE(m->toast());

    auto opener = std::make_shared<RecordingOpener>();
    core::UIApplication::shared().install(opener);
    // The OK action goes first, while the opener's list is still empty, so that it can be shown to
    // open nothing. Then action 0 must open exactly one address, the mail that names "dev-1".
    alert.choose(1);
    EXPECT_TRUE(opener->opened.isEmpty());
    alert.choose(0);
    EXPECT_EQ(opener->opened, QList<QUrl>{AppModel::supportMail(u"dev-1"_s)});
  }
}

// ---- A replacement resumes the interrupted connect ----

TEST_F(DevicesTest, AReplacementSoonAfterTheTapResumesTheConnect) {
  const struct {
    const char* name;
    qint64 afterTap;
    bool autoOn;
    bool active;
    // An error counts as not connected and lets the connect resume, just like disconnected.
    Conn conn;
    bool resumes;
  } cases[] = {
      {"30 s after", 30, true, true, Conn::disconnected(), true},
      {"at the tap", 0, true, true, Conn::error(u"DEVICE_LIMIT"_s), true},
      {"120 s after", 120, true, true, Conn::disconnected(), true},
      {"121 s after", 121, true, true, Conn::disconnected(), false},
      {"before the tap", -1, true, true, Conn::disconnected(), false},
      {"without auto", 30, false, true, Conn::disconnected(), false},
      {"no window", 30, true, false, Conn::disconnected(), false},
      {"connecting", 30, true, true, Conn::connecting(), false},
      {"connected", 30, true, true, Conn::connected(), false},
      {"reasserting", 30, true, true, Conn::reasserting(), false},
  };
  auto entitlement = servingEntitlement();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bench.service.calls.clear();
    // The feature is changed in the service's entitlement answer, not set on the model here. The
    // decision to resume thus has to see the entitlement as fetched after the swap.
    entitlement.features = core::Features{c.autoOn};
    bench.service.answer = [&](const Call& call) {
      if (call.path == kEntitlement) return okAnswer(entitlement);
      if (call.path == u"/v1/me/devices/old-1/swap") return okAnswer(registered("dev-8", "tok-8"));
      return api::fake::noAnswer();
    };
    const auto m = model();
    m->setActive(c.active);
    m->setConn(c.conn);
    m->setSheet(SheetKind::deviceLimit);
    ::model::testing::ledger(*m).fixTapAt = bench.now.addSecs(-c.afterTap);
    // Cleared again after the setters above, so that a "connectTo" found later was caused by the
    // registration.
    bench.calls.clear();

    EXPECT_TRUE(QCoro::waitFor(m->registerDevice(u"old-1"_s)));
    const auto sent = registrations();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].path, u"/v1/me/devices/old-1/swap"_s);
    // A swap sends the same seven fields as a plain registration; the device to be replaced is
    // named in the path alone.
    EXPECT_EQ(bodyOf(sent[0]).keys().size(), 7);
    EXPECT_EQ(m->deviceID(), u"dev-8"_s);
    EXPECT_EQ(m->sheet(), std::nullopt);
    EXPECT_EQ(bench.callNames().contains(u"connectTo"_s), c.resumes);
    // The tap is used up whether or not the connect resumed, so a later registration cannot act on
    // it again.
    EXPECT_FALSE(::model::testing::ledger(*m).fixTapAt);
  }
}

// ---- The connect token ----

TEST_F(DevicesTest, ATokenIsReissuedForAKnownDeviceAndAForgottenOneRegistersAfresh) {
  const struct {
    const char* name;
    std::function<shared::Result()> reissue;
    bool registrationSucceeds;
    bool result;
    const char* token;          // what "connect-token" holds afterwards; nullptr: none
    std::optional<QString> id;  // the device id afterwards
    bool forgotten;             // the tunnel disarmed and the cached answers gone
  } cases[] = {
      {"reissued", [] { return okAnswer(core::ConnectToken{u"tok-new"_s}); }, true, true, "tok-new",
       u"dev-1"_s, false},
      {"refused", [] { return refused(500, "INTERNAL"); }, true, false, "tok-old", u"dev-1"_s,
       false},
      {"no answer", [] { return api::fake::noAnswer(); }, true, false, "tok-old", u"dev-1"_s,
       false},
      {"not found, registered again", [] { return refused(404, "NOT_FOUND"); }, true, true, "tok-9",
       u"dev-9"_s, true},
      {"revoked, registered again", [] { return refused(403, "DEVICE_REVOKED"); }, true, true,
       "tok-9", u"dev-9"_s, true},
      {"not found, registration refused", [] { return refused(404, "NOT_FOUND"); }, false, false,
       nullptr, std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bench.service.calls.clear();
    bench.vault.values.clear();
    bench.vault.values.insert(u"connect-token"_s, "tok-old");
    bench.vault.values.insert(u"wg-private-key"_s, kPrivate);
    const QString cached = shared::ConfigStore::vaultKey(u"de-fra"_s, u"normal"_s);
    // Puts a cached configuration in the vault beforehand. Whether it is still there afterwards
    // tells if the model really forgot the device or merely changed its id.
    ASSERT_TRUE(shared::ConfigStore::store(bench.vault, u"de-fra"_s, u"normal"_s, "{}", bench.now,
                                           *bench.defaults));
    bench.service.answer = [&](const Call& call) {
      if (call.path == kEntitlement) return okAnswer(servingEntitlement());
      if (call.path == u"/v1/me/devices/dev-1/connect-token") return c.reissue();
      if (call.path == kRegister) {
        return c.registrationSucceeds ? okAnswer(registered("dev-9", "tok-9"))
                                      : refused(500, "INTERNAL");
      }
      return api::fake::noAnswer();
    };
    const auto m = model();
    m->setDeviceID(u"dev-1"_s);
    // The test compares the difference, so disarming that may happen while the model is set up
    // does not matter.
    const int disarms = bench.tunnel->disarms;

    EXPECT_EQ(QCoro::waitFor(m->reissueConnectToken(u"dev-1"_s)), c.result);
    // In the last row the old token must be gone although no new one came: it belonged to the
    // forgotten device. A mere refusal leaves "tok-old" in place.
    EXPECT_EQ(bench.vault.values.contains(u"connect-token"_s), c.token != nullptr);
    if (c.token) {
      EXPECT_EQ(bench.vault.values.value(u"connect-token"_s), c.token);
    }
    EXPECT_EQ(m->deviceID(), c.id);
    EXPECT_EQ(bench.tunnel->disarms - disarms, c.forgotten ? 1 : 0);
    EXPECT_EQ(bench.vault.values.contains(cached), !c.forgotten);
    // A fresh registration goes out exactly when the device was forgotten; the reissue request
    // itself is not counted by registrations().
    EXPECT_EQ(registrations().size(), c.forgotten ? 1 : 0);
  }
}

// ---- The device list ----

TEST_F(DevicesTest, TheListIsReplacedOnlyByAnAnswer) {
  core::DeviceList old;
  old.deviceLimit = 3;
  core::DeviceList fresh = old;
  fresh.results = {core::Device{.id = u"d-2"_s, .name = u"Laptop"_s, .platform = u"macos"_s}};
  serve([](const Call&) { return api::fake::noAnswer(); }, fresh);
  const auto m = model();
  m->setDevices(old);
  QCoro::waitFor(m->loadDevices());
  EXPECT_EQ(m->devices(), fresh);

  // Without a list the script answers the GET with a 500. The list shown before then stays, and
  // the failure is not announced.
  serve([](const Call&) { return api::fake::noAnswer(); });
  m->setDevices(old);
  QCoro::waitFor(m->loadDevices());
  EXPECT_EQ(m->devices(), old);
  EXPECT_FALSE(m->toast());
}

// A refused removal still reloads both, since the refusal may mean that the list shown is out of
// date. The refusal adds the generic toast and changes nothing else.
TEST_F(DevicesTest, ARemovalReloadsTheListAndTheEntitlementWhateverTheAnswer) {
  core::DeviceList after;
  after.deviceLimit = 3;
  for (const bool accepted : {true, false}) {
    SCOPED_TRACE(accepted);
    bench.service.calls.clear();
    bench.service.answer = [&](const Call& call) {
      if (call.method == "DELETE" && call.path == u"/v1/me/devices/d-1") {
        return accepted ? api::fake::answer(204) : refused(409, "CONFLICT");
      }
      if (call.method == "GET" && call.path == kRegister) return okAnswer(after);
      if (call.path == kEntitlement) return okAnswer(servingEntitlement());
      return api::fake::noAnswer();
    };
    const auto m = model();
    m->setEntitlement(servingEntitlement());
    m->setEntitlementAt(bench.now);  // fresh, and still fetched
    QCoro::waitFor(m->removeDevice(u"d-1"_s));
    EXPECT_EQ(m->toast(), accepted ? std::nullopt : std::optional(en(u"error.generic"_s)));
    EXPECT_EQ(m->devices(), after);
    EXPECT_EQ(bench.service.count(kEntitlement), 1);
    // The list was asked for after the removal, the entitlement after the list.
    QStringList order;
    for (const Call& call : bench.service.calls)
      order << QString::fromLatin1(call.method) + call.path;
    // Method and path are joined without a space. Comparing the whole list also rules out a fourth
    // request, such as a repeated DELETE.
    EXPECT_EQ(order, (QStringList{u"DELETE/v1/me/devices/d-1"_s, u"GET/v1/me/devices"_s,
                                  u"GET/v1/me/entitlement"_s}));
  }
}

// ---- Language ----

TEST_F(DevicesTest, TheLanguageChangesAtOnceAndTheServiceHearsFarsiOrEnglish) {
  const struct {
    const char* lang;
    const char* locale;
  } cases[] = {{"fa", "fa"}, {"en", "en"}, {"ar", "en"}, {"zh-Hans", "en"}, {"ru", "en"}};
  auto updated = someUser();
  // The answer differs from the signed-in user in the email, so the test can see when the model
  // has taken it over.
  updated.email = u"updated@example.com"_s;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    bench.service.calls.clear();
    bench.service.answer = [&](const Call& call) {
      if (call.method == "PATCH" && call.path == u"/v1/me") return okAnswer(updated);
      return api::fake::noAnswer();
    };
    const auto m = model();
    m->setLanguage(QString::fromUtf8(c.lang));
    // Checked before the event loop runs again: the language must not wait for the service. The
    // request goes on by itself, hence the spinUntil further down.
    EXPECT_EQ(core::L10n::shared().lang(), QString::fromUtf8(c.lang));
    // The texts the tunnel side shows by itself now speak the new language.
    EXPECT_EQ(
        bench.defaults->get(core::keys::tunnelNoticeMoveTitle),
        core::L10n::shared().entry(u"serverType.toNormal.title"_s, QString::fromUtf8(c.lang)));
    ASSERT_TRUE(testing::spinUntil([&] { return m->user()->email == updated.email; }));
    ASSERT_EQ(bench.service.calls.size(), 1);
    EXPECT_EQ(bodyOf(bench.service.calls[0]),
              (QJsonObject{{u"locale"_s, QString::fromUtf8(c.locale)}}));
  }
}

TEST_F(DevicesTest, OfflineTheLanguageStillChangesAndTheUserStays) {
  const auto m = model();
  m->setLanguage(u"fa"_s);
  EXPECT_EQ(core::L10n::shared().lang(), u"fa"_s);
  EXPECT_EQ(core::L->raw(u"common.ok"_s), core::L10n::shared().entry(u"common.ok"_s, u"fa"_s));
  ASSERT_TRUE(testing::spinUntil([&] { return bench.service.count(u"/v1/me"_s) == 1; }));
  // The count rises when the request arrives, before its failure has been dealt with. The extra 30
  // ms give a wrong change of the user or a stray toast time to show.
  testing::spinFor(std::chrono::milliseconds(30));
  EXPECT_EQ(m->user(), someUser());
  EXPECT_FALSE(m->toast());
}

// The locale is read when the request is sent, not when setLanguage is called. Otherwise the first
// body would carry "fa", and if it arrived last the account would keep the older choice.
TEST_F(DevicesTest, TwoQuickChangesBothSendTheLatestLanguage) {
  bench.instantService = true;
  const auto m = model();
  m->setLanguage(u"fa"_s);
  m->setLanguage(u"ar"_s);
  ASSERT_TRUE(testing::spinUntil([&] { return bench.service.count(u"/v1/me"_s) == 2; }));
  for (const Call& call : bench.service.calls)
    EXPECT_EQ(bodyOf(call), (QJsonObject{{u"locale"_s, u"en"_s}}));
}

// ---- Support and the web address ----

TEST_F(DevicesTest, TheSupportMailCarriesTheDeviceAndVersionInEscapedItems) {
  const QString version = core::AppInfo::version();
  // In the last row the expected text gets the version first and the id second, so the
  // "{appVersion}" inside the id stays as written. Replacing in the other order would turn it into
  // the version, which is the mistake this row is there to catch.
  const struct {
    const char* name;
    std::optional<QString> device;
    QString body;
  } cases[] = {
      {"with a device", u"dev-42"_s,
       core::L->raw(u"support.mail.body"_s)
           .replace(u"{deviceID}"_s, u"dev-42"_s)
           .replace(u"{appVersion}"_s, version)},
      {"without one", std::nullopt,
       core::L->raw(u"support.mail.bodyNoDevice"_s).replace(u"{appVersion}"_s, version)},
      // A value put in is not read again, and cannot end its item.
      {"an id of delimiters", u"a&body=b#c+d {appVersion}"_s,
       core::L->raw(u"support.mail.body"_s)
           .replace(u"{appVersion}"_s, version)
           .replace(u"{deviceID}"_s, u"a&body=b#c+d {appVersion}"_s)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QUrl mail = AppModel::supportMail(c.device);
    ASSERT_TRUE(mail.isValid());
    EXPECT_EQ(mail.scheme(), u"mailto"_s);
    EXPECT_EQ(mail.path(), QString::fromUtf8(tolvo::kSupportAddress));
    // An unescaped "#" in the id would start a fragment and cut off the rest of the body. An
    // unescaped "&" would likewise start a third item, which the count of two below rules out.
    EXPECT_FALSE(mail.hasFragment());
    const QUrlQuery query(mail);
    const auto items = query.queryItems(QUrl::FullyDecoded);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].first, u"subject"_s);
    EXPECT_EQ(items[0].second, core::L->raw(u"support.mail.subject"_s));
    EXPECT_EQ(items[1].first, u"body"_s);
    EXPECT_EQ(items[1].second, c.body);
    EXPECT_TRUE(items[1].second.contains(version));
    // No "+" for a space, which mail programs would show as it is.
    EXPECT_FALSE(mail.toEncoded().contains('+'));
  }
}

// One model opens the mail before and after it has a device id, so the address must be built at
// each call and not once when the model is made.
TEST_F(DevicesTest, SupportOpensTheMailForThisDeviceAndTheWebAddressMayBeEmpty) {
  auto opener = std::make_shared<RecordingOpener>();
  core::UIApplication::shared().install(opener);
  bench.webURL = QString();
  const auto m = model();
  EXPECT_EQ(m->webURL(), QString());
  m->openSupport();
  m->setDeviceID(u"dev-5"_s);
  m->openSupport();
  EXPECT_EQ(opener->opened,
            (QList<QUrl>{AppModel::supportMail(std::nullopt), AppModel::supportMail(u"dev-5"_s)}));
}

}  // namespace
}  // namespace model
