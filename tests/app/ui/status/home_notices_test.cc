// The home screen's one notice: which is due, what each says and what its buttons do.
#include "ui/status/home_notices.h"

#include <gtest/gtest.h>

#include "app/harness/qt_printers.h"
#include "app/ui/status/home_fake.h"
#include "core/l10n.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using design::BannerKind;
using model::Conn;
using model::ServerNotice;
using testing::FakeHomeModel;
using testing::place;
using testing::running;
using testing::T;

// Checks which of several due notices the home slot shows, what each one says and what its buttons
// ask of the model. A test sets fields on the fake, asks HomeNotices for a notice and runs the
// actions inside it. Those actions work on the same fake, so their effect is read from its call
// log and its fields. tap() empties the log first, so a comparison sees the calls of a single tap,
// while slot() builds a new HomeState each time, so a changed field shows in the next call.
core::Broadcast broadcast(const QString& id, core::LocalizedText title, core::LocalizedText body) {
  core::Broadcast b;
  b.id = id;
  b.title = std::move(title);
  b.body = std::move(body);
  return b;
}

class HomeNoticesTest : public testing::HomeTest {
 protected:
  // The HomeState is a temporary that ends with this expression, so the returned notice and its
  // actions must not refer to it. They may refer to the model, which lives as long as the test.
  std::optional<HomeProblem> slot() { return HomeNotices::slot(HomeState(model), model); }
  // The calls a tap on the action makes; an absent action fails the test.
  QStringList tap(const std::optional<HomeAction>& action) {
    // An EXPECT, since ASSERT macros return without a value and cannot be used in a function that
    // returns one. The check before run() therefore has to stand by itself.
    EXPECT_TRUE(action);
    model.calls.clear();
    if (action) action->run();
    return model.calls;
  }
};

// All five sources are set at once, so each hides those ranked below it: connection error, server
// notice, shield card, broadcast, offer of a normal server.
TEST_F(HomeNoticesTest, TheSlotTakesTheFirstNoticeDue) {
  model.serverNoticeValue = ServerNotice::migrated();
  model.shieldCardTextValue = u"Malware and adult sites are now blocked."_s;
  model.bannerValue = broadcast(u"b1"_s, {{u"en"_s, u"Maintenance"_s}}, {});
  model.normalTryValue = place(u"de-fra"_s, u"normal"_s, u"Frankfurt"_s);
  model.connValue = Conn::error(u"MACHINE_FULL"_s);

  // Listed by rank, and index for index with the removals below; a new notice has to go in at the
  // same position in both.
  const QString titles[] = {T(u"error.MACHINE_FULL.title"_s), T(u"serverType.migrated"_s),
                            T(u"shield.title"_s), u"Maintenance"_s,
                            T(u"stealth.tryNormal.title"_s)};
  // Each notice in turn leaves, and the next one is shown.
  const std::function<void()> leave[] = {
      [this] { model.connValue = Conn::disconnected(); },
      [this] { model.serverNoticeValue.reset(); },
      [this] { model.shieldCardTextValue.reset(); },
      [this] { model.bannerValue.reset(); },
      [this] { model.normalTryValue.reset(); },
  };
  // Round 0 expects the full-server error and then drops it by disconnecting, round 1 expects the
  // migrated notice and clears it, and so on down to the offer.
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const auto shown = slot();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, titles[i]);
    leave[i]();
  }
  EXPECT_FALSE(slot());
}

TEST_F(HomeNoticesTest, ThePanelStillGetsTheServerNoticeUnderAConnectionError) {
  model.connValue = Conn::error(u"local.SERVER_UNREACHABLE"_s);
  model.serverNoticeValue = ServerNotice::busyStealth({u"nl-ams"_s, u"stealth"_s});
  EXPECT_EQ(slot()->title, T(u"error.local.SERVER_UNREACHABLE.title"_s));
  // Asked directly, the server notice takes no account of the connection error that outranks it in
  // the slot.
  const auto panel = HomeNotices::serverNotice(model);
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->body, T(u"serverType.busyStealth"_s));
}

TEST_F(HomeNoticesTest, EachServerNoticeWithItsWordsAndButtons) {
  // The notices below take just the city from this row. Their words come from the kind of notice,
  // so even the moves to stealth can use a normal row.
  model.locationsValue = {place(u"nl-ams"_s, u"normal"_s, u"Amsterdam"_s)};
  const core::RowKey ams{u"nl-ams"_s, u"normal"_s};
  const auto city = [](const QString& key) { return core::L(key, {{u"city"_s, u"Amsterdam"_s}}); };
  const struct {
    ServerNotice notice;
    QString title;
    QString bodyKey;
    std::optional<QString> primaryKey;
    // Compared as a list, so order counts: the migrated button clears the notice, sets the path
    // and then raises the request.
    QStringList primaryCalls;
    bool primaryFast;
  } cases[] = {
      {ServerNotice::migrated(),
       T(u"serverType.migrated"_s),
       u"serverType.migrated.body"_s,
       u"serverType.title"_s,
       {u"setServerNotice"_s, u"setPath"_s, u"setOpenServerType"_s},
       false},
      {ServerNotice::toNormal(ams, u"wifi|home"_s),
       city(u"serverType.toNormal.title"_s),
       u"serverType.toNormal.body"_s,
       u"serverType.keepStealth"_s,
       {u"keepStealth"_s},
       true},
      {ServerNotice::toStealth(ams),
       city(u"serverType.toStealth.title"_s),
       u"serverType.toStealth"_s,
       {},
       {},
       false},
      {ServerNotice::busyStealth(ams),
       city(u"serverType.toStealth.title"_s),
       u"serverType.busyStealth"_s,
       {},
       {},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bodyKey.toStdString());
    model.serverNoticeValue = c.notice;
    const auto n = HomeNotices::serverNotice(model);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->kind, BannerKind::neutral);
    EXPECT_EQ(n->icon, u"globe"_s);
    EXPECT_EQ(n->title, c.title);
    EXPECT_EQ(n->body, T(c.bodyKey));
    EXPECT_FALSE(n->secondary);
    // Stops the test on a mismatch, so that inside the next block the expected key is known to be
    // present as well.
    ASSERT_EQ(n->primary.has_value(), c.primaryKey.has_value());
    if (n->primary) {
      EXPECT_EQ(n->primary->label, T(*c.primaryKey));
      EXPECT_EQ(n->primary->fast, c.primaryFast);
      EXPECT_EQ(tap(n->primary), c.primaryCalls);
    }
    ASSERT_TRUE(n->close);
    EXPECT_EQ(n->close->label, T(u"common.close"_s));
    EXPECT_TRUE(n->close->fast);
    // Put back because the migrated button has already cleared it. Without this, the last check
    // would pass even if closing did nothing.
    model.serverNoticeValue = c.notice;
    EXPECT_EQ(tap(n->close), QStringList{u"setServerNotice"_s});
    EXPECT_FALSE(model.serverNoticeValue);
  }
}

TEST_F(HomeNoticesTest, TheMigratedButtonOpensTheServerTypeChoiceInOneStep) {
  model.serverNoticeValue = ServerNotice::migrated();
  // Three levels deep, to show that the button replaces the path instead of adding to it:
  // settings, plan, usage becomes settings alone.
  model.pathValue = {model::Route::settings, model::Route::plan, model::Route::usage};
  tap(HomeNotices::serverNotice(model)->primary);
  EXPECT_FALSE(model.serverNoticeValue);
  EXPECT_EQ(model.pathValue, QList{model::Route::settings});
  EXPECT_TRUE(model.openServerTypeValue);

  // Already requested: the request is not raised again, so nobody hears of it twice.
  model.serverNoticeValue = ServerNotice::migrated();
  // The flag is still true from the first tap, which is the condition under which the button
  // leaves the setter out.
  EXPECT_FALSE(tap(HomeNotices::serverNotice(model)->primary).contains(u"setOpenServerType"_s));
  EXPECT_TRUE(model.openServerTypeValue);
}

TEST_F(HomeNoticesTest, TheNoticeCityFallsBackToTheRunningConnectionThenToNothing) {
  const core::RowKey row{u"nl-ams"_s, u"stealth"_s};
  // The city is sought in three steps: the listed row, then the running connection, then an empty
  // text. The test begins at the second step, goes up to the first and ends at the third.
  model.serverNoticeValue = ServerNotice::toStealth(row);
  const auto titleWith = [](const QString& city) {
    return core::L(u"serverType.toStealth.title"_s, {{u"city"_s, city}});
  };
  // The same id in the other kind is another row.
  model.locationsValue = {place(u"nl-ams"_s, u"normal"_s, u"Amsterdam (normal)"_s)};
  model.connValue = Conn::connected();
  model.resultValue = running(u"nl-ams"_s, u"stealth"_s, u"Amsterdam"_s);
  EXPECT_EQ(HomeNotices::serverNotice(model)->title, titleWith(u"Amsterdam"_s));

  model.locationsValue.append(place(u"nl-ams"_s, u"stealth"_s, u"Amsterdam (listed)"_s));
  // Both sources now know the row, and the listed one wins over the running connection.
  EXPECT_EQ(HomeNotices::serverNotice(model)->title, titleWith(u"Amsterdam (listed)"_s));

  model.locationsValue.clear();
  model.connValue = Conn::disconnected();
  model.resultValue.reset();
  // The title is still built, with an empty city in the place of the name.
  EXPECT_EQ(HomeNotices::serverNotice(model)->title, titleWith(QString()));
}

TEST_F(HomeNoticesTest, TheShieldButtonsStartTheAcknowledgementOnTheNextTurn) {
  model.shieldCardTextValue = u"Malware is blocked."_s;
  const auto card = slot();
  ASSERT_TRUE(card);
  EXPECT_EQ(card->icon, u"checkmark.shield"_s);
  EXPECT_EQ(card->title, T(u"shield.title"_s));
  EXPECT_EQ(card->body, u"Malware is blocked."_s);
  EXPECT_FALSE(card->close);
  EXPECT_EQ(card->primary->label, T(u"shield.card.open"_s));
  EXPECT_EQ(card->secondary->label, T(u"common.ok"_s));

  // A tap only hands the work over; a second tap hands over a second task.
  EXPECT_EQ(tap(card->primary), QStringList{u"later"_s});
  // Run directly, since the size of the queue is what the next check looks at, not the log.
  card->secondary->run();
  ASSERT_EQ(model.pending.size(), 2U);
  // Drops the entries made by handing over, so that the log holds just what the tasks do.
  model.calls.clear();
  model.runPending();
  // The tasks keep the order of the taps, and each carries the answer of its own button: true for
  // opening, false for OK.
  EXPECT_EQ(model.calls, (QStringList{u"ackShieldDefaults true"_s, u"ackShieldDefaults false"_s}));
}

TEST_F(HomeNoticesTest, ABroadcastShowsItsTextsAndClosesForGood) {
  // The title exists in English and the body in German alone, so in both languages tried the title
  // is found and the body is not.
  model.bannerValue = broadcast(u"b-7"_s, {{u"en"_s, u"New servers"_s}}, {{u"de"_s, u"Neu"_s}});
  for (const QString& lang : {u"en"_s, u"fa"_s}) {
    core::L10n::shared().setLang(lang);
    const auto card = slot();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->icon, u"megaphone"_s);
    EXPECT_EQ(card->title, u"New servers"_s);
    // A body with neither the language nor English is empty, not absent.
    EXPECT_EQ(card->body, QString());
    EXPECT_FALSE(card->primary || card->secondary);
    EXPECT_EQ(card->close->label, T(u"common.close"_s));
    EXPECT_TRUE(card->close->fast);
    // The fake records the dismissal but leaves bannerValue set, which is why the second language
    // still finds a card.
    EXPECT_EQ(tap(card->close), QStringList{u"dismissBroadcast b-7"_s});
  }
}

TEST_F(HomeNoticesTest, TheNormalServerOfferTriesOrWaitsAWeek) {
  model.normalTryValue = place(u"de-fra"_s, u"normal"_s, u"Frankfurt"_s);
  const auto card = slot();
  ASSERT_TRUE(card);
  EXPECT_EQ(card->icon, u"globe"_s);
  EXPECT_EQ(card->title, T(u"stealth.tryNormal.title"_s));
  EXPECT_EQ(card->body, T(u"stealth.tryNormal.body"_s));
  EXPECT_FALSE(card->close);
  EXPECT_EQ(card->primary->label, T(u"stealth.tryNormal.action"_s));
  EXPECT_EQ(card->secondary->label, T(u"privacy.notNow"_s));
  EXPECT_TRUE(card->primary->fast && card->secondary->fast);

  EXPECT_EQ(tap(card->primary), QStringList{u"tryNormalServer"_s});
  // A week is 7 × 24 × 3600 = 604800 seconds. In the fake the snooze changes no field; it is the
  // setNormalTry call after it that empties the slot checked below.
  EXPECT_EQ(tap(card->secondary), (QStringList{u"snoozeTry 604800"_s, u"setNormalTry"_s}));
  EXPECT_FALSE(model.normalTryValue);
  EXPECT_FALSE(slot());
}

}  // namespace
}  // namespace ui
