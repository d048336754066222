// The device pages' names and rows, and the devices screen's decisions without a window:
// slots and sections, the one confirmation, removals, the change allowance and the free-slot
// address; and the device-limit sheet's: its limit and slots, the confirmation and the swap.
#include "ui/account/devices_screen.h"

#include <gtest/gtest.h>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "core/l10n.h"
#include "model/device_model.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using api::fake::Call;
using model::testing::ModelBench;
using model::testing::okAnswer;
using model::testing::refused;
using model::testing::spinUntil;

// Checks the naming and layout functions on plain values, then drives two screens against an
// AppModel whose service is a scripted function. Requests from the model reach that function as a
// Call with method and path; the fixtures record the device ids and answer from members that a
// test sets beforehand. Answers come back through the event loop, so tests spin it before they
// read the screen again. Expected texts mostly go through the same core::L lookup as the screens,
// while a few full sentences pin the plural forms.
const QString kListPath = u"/v1/me/devices"_s;

// Gives the text in the language set at the time of the call, which is English once SetUp has run.
QString en(const QString& key) { return core::L(key); }

core::Device device(const QString& id, const QString& name, const QString& platform = u"ios"_s,
                    std::optional<QString> model = std::nullopt) {
  core::Device d;
  d.id = id;
  d.name = name;
  d.platform = platform;
  d.model = std::move(model);
  return d;
}

// Ids and names count from 0, so the first device is d0. `count` may exceed `limit`, which is how
// the over-the-limit case is built.
core::DeviceList list(int count, qint64 limit) {
  core::DeviceList l;
  l.deviceLimit = limit;
  for (int i = 0; i < count; ++i)
    l.results << device(u"d%1"_s.arg(i), u"Phone %1"_s.arg(i), u"android"_s);
  return l;
}

class DeviceNames : public ::testing::Test {
 protected:
  // The language is shared by the whole process, and one of these tests switches it, so each test
  // sets it anew.
  void SetUp() override { core::L10n::shared().setLang(u"en"_s); }
};

TEST_F(DeviceNames, KindKeysByExactPlatformAndIPadByModelOrName) {
  // For ios either the model iPad13,4 or the name "iPad of Sam" is enough for the iPad kind. A
  // linux device named iPad stays "other", and so does MacOS, because the platform is compared
  // with its case.
  const struct {
    core::Device device;
    const char* key;
  } cases[] = {
      {device(u"1"_s, u"Phone"_s, u"ios"_s, u"iPad13,4"_s), "devices.kind.ipad"},
      {device(u"2"_s, u"iPad of Sam"_s, u"ios"_s), "devices.kind.ipad"},
      {device(u"3"_s, u"Sam's phone"_s, u"ios"_s), "devices.kind.iphone"},
      {device(u"4"_s, u"x"_s, u"android"_s), "devices.kind.android"},
      {device(u"5"_s, u"x"_s, u"macos"_s), "devices.kind.mac"},
      {device(u"6"_s, u"x"_s, u"windows"_s), "devices.kind.windows"},
      {device(u"7"_s, u"x"_s, u"MacOS"_s), "devices.kind.other"},
      {device(u"8"_s, u"iPad"_s, u"linux"_s), "devices.kind.other"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(deviceKindKey(c.device), QString::fromUtf8(c.key)) << qPrintable(c.device.name);
}

TEST_F(DeviceNames, HardwareCodesGiveWayToProductOrKindNames) {
  // The expected product name comes from the table itself. iPhone99,9 below gets the plain kind
  // name instead.
  const QString phone = model::DeviceModel::phone(u"iPhone14,5"_s);
  // With an empty entry the first case would expect just "iPhone " and prove nothing, so the test
  // stops here.
  ASSERT_FALSE(phone.isEmpty()) << "the model table knows iPhone14,5";
  // Near misses mark the border of what counts as a code. SM-G991B is replaced, but SM-G99x1B,
  // which differs by one lower-case letter, is kept. ABCDEF has no digit and PIXEL 7 PRO has
  // spaces, so both stay as they are.
  const struct {
    core::Device device;
    QString shown;
  } cases[] = {
      {device(u"1"_s, u"iPhone14,5"_s), u"iPhone "_s + phone},
      {device(u"2"_s, u"iPhone99,9"_s), en(u"devices.kind.iphone"_s)},
      {device(u"3"_s, u"MacBookPro18,3"_s, u"macos"_s), en(u"devices.kind.mac"_s)},
      {device(u"4"_s, u"SM-G991B"_s, u"android"_s), en(u"devices.kind.android"_s)},
      {device(u"5"_s, u"X1"_s, u"MacOS"_s), en(u"devices.kind.other"_s)},
      // Arabic-Indic digits are numbers too.
      {device(u"6"_s, u"AB\u0663"_s, u"android"_s), en(u"devices.kind.android"_s)},
      // Names a person gave, or nothing to replace.
      {device(u"7"_s, u"PIXEL 7 PRO"_s, u"android"_s), u"PIXEL 7 PRO"_s},
      {device(u"8"_s, u"ABCDEF"_s, u"android"_s), u"ABCDEF"_s},
      {device(u"9"_s, u"SM-G99x1B"_s, u"android"_s), u"SM-G99x1B"_s},
      {device(u"10"_s, QString(), u"android"_s), QString()},
      // The identifier form only as the whole name.
      {device(u"11"_s, u"Mac14,2\n"_s, u"macos"_s), u"Mac14,2\n"_s},
      {device(u"12"_s, u"<b>x</b>"_s, u"macos"_s), u"<b>x</b>"_s},
  };
  for (const auto& c : cases)
    EXPECT_EQ(deviceFriendlyName(c.device), c.shown) << qPrintable(c.device.name);
}

TEST_F(DeviceNames, RowTagsOnlyThisMacAndSaysWhenLastSeen) {
  core::Device seen = device(u"mine"_s, u"<b>x</b>"_s, u"macos"_s);
  seen.lastSeenAt = QDateTime(QDate(2026, 3, 4), QTime(10, 0), Qt::UTC);
  // The second argument is the slot, the third the id of the device the program runs on; the row
  // is tagged when that id equals its own.
  const DeviceRowFace mine = deviceRowFace(seen, 1, u"mine"_s);
  EXPECT_TRUE(mine.thisDevice);
  EXPECT_EQ(mine.name, u"<b>x</b>"_s);
  EXPECT_EQ(mine.symbol, u"laptopcomputer"_s);
  EXPECT_EQ(mine.slot, core::L(u"devices.slot"_s, {{u"n"_s, u"1"_s}}));
  EXPECT_EQ(mine.status, en(u"devices.kind.mac"_s) + u" · "_s +
                             core::L(u"devices.lastSeen"_s,
                                     {{u"date"_s, core::L->date(seen.lastSeenAt, true)}}));
  // The expectation above formats the date with the same function as the row, so it would also
  // agree with a date that lacks its year. This line pins the year.
  EXPECT_TRUE(mine.status.contains(u"2026"_s));

  // Without an own id no row is tagged, whatever its id, and without a slot the slot text is
  // empty.
  const DeviceRowFace unknown = deviceRowFace(seen, std::nullopt, std::nullopt);
  EXPECT_FALSE(unknown.thisDevice);
  EXPECT_TRUE(unknown.slot.isEmpty());
  EXPECT_FALSE(deviceRowFace(seen, 2, u"other"_s).thisDevice);

  // device() leaves lastSeenAt unset, which selects the never-seen text.
  const DeviceRowFace never = deviceRowFace(device(u"p"_s, u"Phone"_s), 3, u"mine"_s);
  EXPECT_EQ(never.status, en(u"devices.kind.iphone"_s) + u" · "_s + en(u"devices.neverSeen"_s));
}

TEST_F(DeviceNames, SlotsFollowThisMacThroughOthersToFreeSlots) {
  // Reads the number back from what follows the last space of the slot label, so the table can
  // hold plain numbers. This needs labels that end in the number, else toLongLong gives 0.
  const auto otherSlots = [](const DevicesLayout& l) {
    QList<qint64> out;
    for (const DeviceRowFace& f : l.others)
      out << f.slot.mid(f.slot.lastIndexOf(u' ') + 1).toLongLong();
    return out;
  };
  core::DeviceList threeOfThree = list(3, 3);
  core::DeviceList twoOfFive = list(2, 5);
  // This device takes slot 1 wherever it stands in the list: with d1 as own id, d0 and d2 get
  // slots 2 and 3. Without an own id the others start at 1. Free slots run from the device count
  // plus one up to the limit, so 2 of 5 leaves 3, 4 and 5, while 3 devices on a limit of 2 leave
  // none.
  const struct {
    const char* what;
    core::DeviceList list;
    std::optional<QString> me;
    bool thisDevice;
    QList<qint64> others;
    QList<qint64> free;
    // Free slots alone are enough to show the section: an empty list with limit 3 shows it, one
    // with limit 0 does not.
    bool showsOthers;
    bool full;
  } cases[] = {
      {"3 of 3 with this Mac", threeOfThree, u"d1"_s, true, {2, 3}, {}, true, true},
      {"this Mac and one other of 5", twoOfFive, u"d0"_s, true, {2}, {3, 4, 5}, true, false},
      {"no device id", threeOfThree, std::nullopt, false, {1, 2, 3}, {}, true, true},
      {"over the limit", list(3, 2), u"d0"_s, true, {2, 3}, {}, true, true},
      {"empty of 3", list(0, 3), u"d0"_s, false, {}, {1, 2, 3}, true, false},
      {"empty of 0", list(0, 0), u"d0"_s, false, {}, {}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const DevicesLayout l = devicesLayout(c.list, c.me);
    EXPECT_EQ(l.thisDevice.has_value(), c.thisDevice);
    if (l.thisDevice) {
      EXPECT_EQ(l.thisDevice->id, *c.me);
      EXPECT_EQ(l.thisDevice->slot, slotLabel(1));
    }
    EXPECT_EQ(otherSlots(l), c.others);
    EXPECT_EQ(l.freeSlots, c.free);
    EXPECT_EQ(l.showsOthers, c.showsOthers);
    EXPECT_EQ(l.empty, c.list.results.isEmpty());
    // A limit of 0 reads as full even though no device is there; the plural text is used only
    // while a slot is free.
    EXPECT_EQ(l.free,
              c.full ? en(u"devices.full"_s) : core::L->plural(u"devices.free"_s, c.free.size()));
    EXPECT_EQ(l.count,
              core::L(u"devices.count"_s, {{u"used"_s, QString::number(c.list.results.size())},
                                           {u"limit"_s, QString::number(c.list.deviceLimit)}}));
    for (const DeviceRowFace& f : l.others) EXPECT_FALSE(f.thisDevice);
  }
  // Three free slots read as three, not as the form for one.
  EXPECT_EQ(devicesLayout(twoOfFive, u"d0"_s).free, u"3 slots free"_s);
}

TEST_F(DeviceNames, BlockingDateByTheThreeSteps) {
  // `now` is fixed and passed in, so what is past or ahead does not depend on the day the test
  // runs.
  const QDateTime now(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);
  const QDateTime past = now.addDays(-3);
  // The allowance is 2 changes in 30 days, so `used` of 2 or 3 means used up and 1 means that a
  // change is left.
  const auto entitlement = [](qint64 used, std::optional<QDateTime> next) {
    core::Entitlement e;
    e.deviceLimit = 5;
    e.deviceChanges = {used, 2, 30, std::move(next)};
    return std::optional(e);
  };
  // With the allowance used up, a known date is shown even when it is past: the entitlement's next
  // date or, where that is missing, the refusal's. With allowance left, or no entitlement at all,
  // only a refusal date still ahead of `now` counts, and the entitlement's own date is ignored.
  const struct {
    const char* what;
    std::optional<core::Entitlement> entitlement;
    std::optional<QDateTime> refused;
    std::optional<QDateTime> shown;
  } cases[] = {
      {"used up, a past next date", entitlement(2, past), std::nullopt, past},
      {"used up, the refusal's past date", entitlement(3, std::nullopt), past, past},
      {"used up, no date anywhere", entitlement(2, std::nullopt), std::nullopt, std::nullopt},
      {"allowance left, refusal an hour ahead", entitlement(1, past), now.addSecs(3600),
       now.addSecs(3600)},
      {"allowance left, refusal an hour ago", entitlement(1, past), now.addSecs(-3600),
       std::nullopt},
      {"no entitlement, refusal ahead", std::nullopt, now.addSecs(3600), now.addSecs(3600)},
      {"no entitlement, refusal past", std::nullopt, now.addSecs(-3600), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(changeBlockedDate(c.entitlement, c.refused, now), c.shown);
    const ChangeLimitFace face = changeLimitFace(c.entitlement, c.refused, now);
    // The text has to follow the same decision as changeBlockedDate: empty exactly when there is
    // no date.
    EXPECT_EQ(face.blocked.isEmpty(), !c.shown.has_value());
    if (c.shown) {
      EXPECT_EQ(face.blocked, core::L(u"devices.changeLimit.blockedUntil"_s,
                                      {{u"date"_s, core::L->date(c.shown, true)}}));
    }
  }
  // Each of the three counts agrees with its own noun.
  core::L10n::shared().setLang(u"en"_s);
  // Without an entitlement the sentence falls back to 2 changes, 30 days and 5 devices.
  EXPECT_EQ(changeLimitFace(std::nullopt, std::nullopt, now).text,
            u"You can replace up to 2 devices every 30 days. "
            u"Your plan allows 5 devices at a time."_s);
  core::Entitlement e = *entitlement(0, std::nullopt);
  // One change, one day and one device: each noun turns singular, and the period reads "every day"
  // without a number.
  e.deviceChanges = {0, 1, 1, std::nullopt};
  e.deviceLimit = 1;
  EXPECT_EQ(changeLimitFace(e, std::nullopt, now).text,
            u"You can replace up to 1 device every day. Your plan allows 1 device at a time."_s);
  core::L10n::shared().setLang(u"ru"_s);
  // Russian picks the form by the last digits: 21 goes with the form for one, 3 with the form for
  // a few and 5 with the form for many. A single form chosen for the whole text would be wrong for
  // two of the three.
  e.deviceChanges = {0, 21, 3, std::nullopt};
  e.deviceLimit = 5;
  EXPECT_EQ(changeLimitFace(e, std::nullopt, now).text,
            u"Можно заменить до 21 устройства раз в 3 дня. "
            u"Одновременно по тарифу можно подключить 5 устройств."_s);
  // Puts the shared language back, so that Russian does not leak into tests that run later.
  core::L10n::shared().setLang(u"en"_s);
}

TEST_F(DeviceNames, FreeSlotAddressIsIsolatedEvenWhenEmpty) {
  // U+2066 and U+2069 isolate the address from the direction of the text around it, so it keeps
  // its order inside a right-to-left sentence. The pair stays even with nothing between.
  const QString marks = u"\u2066\u2069"_s;
  EXPECT_EQ(freeSlotBody(QString()), core::L(u"devices.freeSlot.body"_s, {{u"email"_s, marks}}));
  EXPECT_TRUE(freeSlotBody(u"a@b.c"_s).contains(u"\u2066a@b.c\u2069"_s));
}

class DevicesScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::L10n::shared().setLang(u"en"_s);
    bench.instantService = true;
    // The lambda reads the fixture's members at each call, so a test can change `served`, `load`
    // or `removal` between two requests.
    bench.service.answer = [this](const Call& call) -> shared::Result {
      if (call.path == kListPath && call.method == "GET") {
        ++loads;
        return load ? *load : okAnswer(served);
      }
      // The added slash keeps the list path itself out of this branch; what follows the slash is
      // the device id.
      if (call.path.startsWith(kListPath + u'/') && call.method == "DELETE") {
        removed << call.path.mid(kListPath.size() + 1);
        // Taken while the request is being answered, a moment the test body cannot look at itself.
        busyWhileRemoving = screen.busy();
        if (onDelete) onDelete();
        return removal;
      }
      return api::fake::noAnswer();
    };
    model = bench.make();
    model->setAcceptedPrivacy(model::kCurrentPrivacyVersion);
    screen.setModel(model.get());
  }

  ModelBench bench;
  std::unique_ptr<model::AppModel> model;
  // Declared after the model it points to. Members are destroyed in reverse order, so the screen
  // goes first, then the model, then the bench.
  DevicesScreen screen;
  core::DeviceList served = list(3, 5);
  // Empty means that a load succeeds with `served`; a value takes the place of that answer.
  std::optional<shared::Result> load;
  shared::Result removal = api::fake::answer(204);
  std::function<void()> onDelete;
  QStringList removed;
  bool busyWhileRemoving = false;
  int loads = 0;
};

TEST_F(DevicesScreenTest, EachAppearanceReloadsAndAFailedLoadKeepsTheList) {
  EXPECT_FALSE(screen.loaded());
  screen.appear();
  // appear() starts the load, and the answer arrives only while the event loop runs.
  ASSERT_TRUE(spinUntil([&] { return screen.loaded(); }));
  EXPECT_EQ(screen.others().size(), 3);

  load = refused(500, "INTERNAL");
  screen.appear();
  // Waits for the request count, because loaded() is still true from the first load and would end
  // the wait at once.
  ASSERT_TRUE(spinUntil([&] { return loads == 2; }));
  EXPECT_TRUE(screen.loaded());
  EXPECT_EQ(screen.others().size(), 3);
  // A failed reload stays silent, unlike a failed removal, which raises a toast.
  EXPECT_FALSE(model->toast().has_value());
}

TEST_F(DevicesScreenTest, NoUserGivesFreeSlotsTheMarksAlone) {
  model->setDevices(list(1, 3));
  const QVariantList cards = screen.freeSlots();
  ASSERT_EQ(cards.size(), 2);
  // One device on a limit of 3 leaves slots 2 and 3, so the first card is slot 2.
  EXPECT_EQ(cards[0].toMap()[u"slot"_s].toLongLong(), 2);
  EXPECT_EQ(cards[1].toMap()[u"body"_s], freeSlotBody(QString()));
  // Once a user is set, the next read of freeSlots() carries the address; the list read before is
  // a copy and does not change.
  model->setUser(model::testing::someUser());
  EXPECT_EQ(screen.freeSlots()[0].toMap()[u"body"_s], freeSlotBody(u"a@example.com"_s));
}

TEST_F(DevicesScreenTest, ASecondRemoveReplacesTheFirstConfirmation) {
  model->setDevices(served);
  screen.askRemove(u"d0"_s);
  screen.askRemove(u"d2"_s);
  EXPECT_EQ(screen.confirming(), u"d2"_s);
  // remove() takes no id but acts on the open confirmation, so only d2 reaches the service.
  screen.remove();
  ASSERT_TRUE(spinUntil([&] { return !screen.busy(); }));
  EXPECT_EQ(removed, QStringList{u"d2"_s});
  EXPECT_TRUE(screen.confirming().isEmpty());
}

TEST_F(DevicesScreenTest, CancelDuringARemovalKeepsBusyAndItsEndClosesAnyConfirmation) {
  model->setDevices(served);
  screen.askRemove(u"d0"_s);
  screen.remove();
  EXPECT_TRUE(screen.busy());
  // Closes the question but cannot call back the request already under way, so busy() holds until
  // its answer is in.
  screen.cancel();
  EXPECT_TRUE(screen.confirming().isEmpty());
  EXPECT_TRUE(screen.busy());
  // Another confirmation opened meanwhile cannot start a second removal, and closes
  // when the first one ends.
  screen.askRemove(u"d1"_s);
  // Has no effect while busy: `removed` below holds d0 alone, although d1 was being confirmed.
  screen.remove();
  ASSERT_TRUE(spinUntil([&] { return !screen.busy(); }));
  EXPECT_TRUE(busyWhileRemoving);
  EXPECT_EQ(removed, QStringList{u"d0"_s});
  EXPECT_TRUE(screen.confirming().isEmpty());
}

TEST_F(DevicesScreenTest, AFailedRemovalClosesTheConfirmationAndSaysSo) {
  model->setDevices(served);
  removal = refused(500, "INTERNAL");
  screen.askRemove(u"d1"_s);
  screen.remove();
  ASSERT_TRUE(spinUntil([&] { return !screen.busy(); }));
  // Closes on failure as well, so another try has to begin with askRemove().
  EXPECT_TRUE(screen.confirming().isEmpty());
  EXPECT_EQ(model->toast(), std::optional(en(u"error.generic"_s)));
  EXPECT_GE(loads, 1);  // the list follows the service either way
}

TEST_F(DevicesScreenTest, TextsOfTheConfirmationNameTheDevicePlainly) {
  // The three served devices all count as others here, so results[1] is also row 1. The name looks
  // like markup and has to reach the texts as it is, neither escaped nor stripped.
  served.results[1].name = u"<b>x</b>"_s;
  model->setDevices(served);
  const QVariantMap row = screen.others()[1].toMap();
  EXPECT_EQ(row[u"name"_s], u"<b>x</b>"_s);
  EXPECT_EQ(row[u"confirmTitle"_s],
            core::L(u"devices.remove.title"_s, {{u"name"_s, u"<b>x</b>"_s}}));
  EXPECT_EQ(row[u"removeA11y"_s], core::L(u"devices.removeA11y"_s, {{u"name"_s, u"<b>x</b>"_s}}));
  // The 5 matches the limit of `served`, which holds only 3 devices.
  EXPECT_EQ(screen.confirmBody(), core::L->plural(u"devices.remove.body"_s, 5));
}

// ---- The device-limit sheet ----

class DeviceLimitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::L10n::shared().setLang(u"en"_s);
    bench.instantService = true;
    bench.service.answer = [this](const Call& call) -> shared::Result {
      if (call.path.endsWith(u"/swap"_s)) {
        // Cuts the id out of the path: mid() drops the list path and its slash, chopped(5) drops
        // "/swap", so "/v1/me/devices/d1/swap" leaves "d1".
        swapped << call.path.mid(kListPath.size() + 1).chopped(5);
        return swap;
      }
      // A full list, 3 of 3, so a reload after a refused swap still finds no free slot.
      if (call.path == kListPath && call.method == "GET") return okAnswer(list(3, 3));
      return api::fake::noAnswer();
    };
    model = bench.make();
    model->setAcceptedPrivacy(model::kCurrentPrivacyVersion);
    model->setUser(model::testing::someUser());
    screen.setModel(model.get());
  }

  ModelBench bench;
  std::unique_ptr<model::AppModel> model;
  DeviceLimitScreen screen;
  // Swaps are refused unless a test sets another answer, so by default the tests see the state
  // after a refusal.
  shared::Result swap = refused(409, "DEVICE_LIMIT");
  QStringList swapped;
};

TEST_F(DeviceLimitTest, TheLimitComesFromTheListElseTheEntitlementElseIsNought) {
  const auto title = [](qint64 n) { return core::L->plural(u"error.DEVICE_LIMIT.title"_s, n); };
  EXPECT_EQ(screen.limit(), 0);
  EXPECT_EQ(screen.title(), title(0));

  core::Entitlement e = model::testing::servingEntitlement();
  e.deviceLimit = 5;
  model->setEntitlement(e);
  // With no list yet, nothing counts as used and the entitlement's 5 serves as the limit.
  EXPECT_EQ(screen.used(), 0);
  EXPECT_EQ(screen.limit(), 5);
  EXPECT_EQ(screen.title(), title(5));
  EXPECT_TRUE(screen.devices().isEmpty());

  // The entitlement with its 5 is still set, so a limit of 3 from here on shows that the list
  // takes precedence.
  model->setDevices(list(3, 3));
  EXPECT_EQ(screen.used(), 3);
  EXPECT_EQ(screen.limit(), 3);
  EXPECT_EQ(screen.title(), title(3));
  const QVariantList rows = screen.devices();
  ASSERT_EQ(rows.size(), 3);
  for (int i = 0; i < 3; ++i) {
    const QVariantMap row = rows[i].toMap();
    EXPECT_EQ(row[u"id"_s], u"d%1"_s.arg(i));
    // Slots count from 1 in list order, so d0 has slot 1.
    EXPECT_EQ(row[u"slot"_s], slotLabel(i + 1));
  }
}

TEST_F(DeviceLimitTest, ClosingTheConfirmationSendsNothing) {
  model->setDevices(list(3, 3));
  screen.pick(u"d1"_s);
  EXPECT_EQ(screen.replacing(), u"d1"_s);
  screen.dismiss();
  EXPECT_TRUE(screen.replacing().isEmpty());
  screen.replace(screen.replacing());  // a stray action with nothing picked
  // That nothing is sent cannot be waited for by a condition, so the event loop runs for 20 ms to
  // give a stray request time to show up.
  model::testing::spinFor(std::chrono::milliseconds(20));
  EXPECT_TRUE(swapped.isEmpty());
}

// The confirmation is the model's alert, so that the sheet's alert host presents it over the
// whole sheet. Its dismissal lets go of the device; its destructive button swaps it.
TEST_F(DeviceLimitTest, TheConfirmationIsTheModelsAlert) {
  model->setDevices(list(3, 3));
  screen.pick(u"d1"_s);
  ASSERT_TRUE(model->alert().has_value());
  // The alert and the screen have to agree on the wording, as either can be asked for it while a
  // device is picked.
  EXPECT_EQ(model->alert()->title, screen.confirmTitle());
  EXPECT_EQ(model->alert()->bodyText(), screen.confirmBody());
  // The order counts: index 0 is the destructive button, which choose(0) below presses, and index
  // 1 is Cancel.
  ASSERT_EQ(model->alert()->actions.size(), 2);
  EXPECT_EQ(model->alert()->actions[0].label, core::L(u"error.DEVICE_LIMIT.replace"_s));
  EXPECT_TRUE(model->alert()->actions[0].destructive);
  EXPECT_EQ(model->alert()->actions[1].label, core::L(u"common.cancel"_s));

  // Escape on the host clears the alert: nothing is picked.
  model->setAlert(std::nullopt);
  // The screen has to notice that its alert went away from outside, or the device would stay
  // picked with no question open.
  EXPECT_TRUE(screen.replacing().isEmpty());
  // Cancel from the screen takes its own alert down.
  screen.pick(u"d1"_s);
  screen.dismiss();
  EXPECT_FALSE(model->alert().has_value());

  screen.pick(u"d1"_s);
  // Copied because choosing an action may clear the model's alert, and a reference into it would
  // then dangle.
  const model::AlertInfo shown = *model->alert();
  shown.choose(0);
  ASSERT_TRUE(spinUntil([&] { return !swapped.isEmpty(); }));
  EXPECT_EQ(swapped, QStringList{u"d1"_s});
  EXPECT_TRUE(screen.replacing().isEmpty());
}

TEST_F(DeviceLimitTest, ConfirmingSwapsThePickedDeviceOnceEvenAfterTheDialogLetGo) {
  model->setDevices(list(3, 3));
  // Tries both orders in which a dialog can report: the action while it is still open, and the
  // action after its closing has already let go of the device.
  for (const bool closedFirst : {false, true}) {
    swapped.clear();
    screen.pick(u"d2"_s);
    // Kept before dismiss() can empty replacing(); replace() takes the id as an argument and so
    // still knows which device is meant.
    const QString picked = screen.replacing();
    if (closedFirst) screen.dismiss();
    screen.replace(picked);
    EXPECT_TRUE(screen.replacing().isEmpty());
    ASSERT_TRUE(spinUntil([&] { return !swapped.isEmpty(); }));
    // Runs on after the first request, so that a second swap for the same pick would be seen and
    // fail the comparison below.
    model::testing::spinFor(std::chrono::milliseconds(20));
    EXPECT_EQ(swapped, QStringList{u"d2"_s}) << closedFirst;
    // Refused for the limit again: the sheet stays with a fresh list.
    ASSERT_TRUE(spinUntil([&] { return model->sheet() == model::SheetKind::deviceLimit; }));
  }
}

TEST_F(DeviceLimitTest, AChangeLimitKeepsTheSheetAndShowsTheBlockedDate) {
  model->setDevices(list(3, 3));
  model->setSheet(model::SheetKind::deviceLimit);
  // The refusal carries a wait of 86'400 seconds, one day, which the screen has to turn into a
  // date.
  swap = refused(429, "DEVICE_CHANGE_LIMIT", 86'400);
  EXPECT_TRUE(screen.changeBlockedText().isEmpty());
  screen.pick(u"d0"_s);
  screen.replace(u"d0"_s);
  ASSERT_TRUE(spinUntil([&] { return model->alert().has_value(); }));
  // The alert comes up while the sheet stays open, so the blocked date has a place to be read.
  EXPECT_EQ(model->sheet(), model::SheetKind::deviceLimit);
  // The day is counted from the bench's `now`, not from the system time, so the expected date is
  // fixed.
  EXPECT_EQ(screen.changeBlockedText(),
            core::L(u"devices.changeLimit.blockedUntil"_s,
                    {{u"date"_s, core::L->date(bench.now.addSecs(86'400), true)}}));
}

TEST_F(DeviceLimitTest, DeviceNamesShowAsTheyCame) {
  core::DeviceList l = list(2, 2);
  l.results[1].name = u"<b>x</b>"_s;
  model->setDevices(l);
  const QVariantMap row = screen.devices()[1].toMap();
  EXPECT_EQ(row[u"name"_s], u"<b>x</b>"_s);
  EXPECT_EQ(row[u"replaceA11y"_s], core::L(u"devices.replaceA11y"_s, {{u"name"_s, u"<b>x</b>"_s}}));
  // The title and body name the picked device, so they can be compared only after pick().
  screen.pick(u"d1"_s);
  EXPECT_EQ(screen.confirmTitle(),
            core::L(u"devices.replace.title"_s, {{u"name"_s, u"<b>x</b>"_s}}));
  EXPECT_EQ(screen.confirmBody(), core::L(u"devices.replace.body"_s, {{u"name"_s, u"<b>x</b>"_s}}));
}

}  // namespace
}  // namespace ui
