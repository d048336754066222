// The shield screen's and the report form's decisions without a window, over a model with
// a fake service: which block shows, each switch's face, the failed first load, the
// report form's send rule, cut note and outcome.
#include "ui/account/shield_screen.h"

#include <gtest/gtest.h>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "core/l10n.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using api::fake::Call;
using model::Conn;
using model::testing::ModelBench;
using model::testing::okAnswer;
using model::testing::refused;
using model::testing::spinUntil;

// Kept next to the report path because the fixture's service picks its answer by comparing a
// call's path with these two constants exactly.
const QString kShieldPath = u"/v1/me/shield"_s;
const QString kReportPath = u"/v1/me/shield/reports"_s;

using Category = core::ShieldSettings::Category;

// One flag fills both the second and the third member, so a test that needs them to differ must
// set the field itself, as the flip test does with `on`. Leaving out the lock gives a category the
// user may switch.
Category category(const char* id, bool on, std::optional<QString> lock = std::nullopt) {
  return {QString::fromUtf8(id), on, on, false, std::move(lock)};
}

// The order is deliberately not the screen's: the record lists gambling, malware, adult, crypto,
// while the rows come out as malware, adult, gambling and crypto is dropped. Only gambling is
// locked. Tests index this list directly, so moving an entry breaks them: `categories[2]` is adult
// in the record but row 1 on the screen.
core::ShieldSettings settings() {
  core::ShieldSettings s;
  s.categories = {category("gambling", false, u"support"_s), category("malware", true),
                  category("adult", false), category("crypto", true)};
  // Also reversed against the screen, which lists torrent before port25.
  s.alwaysBlocked = {u"port25"_s, u"torrent"_s};
  return s;
}

// Looks the key up in whatever language is current, so the result is English only after the caller
// has set the language to "en".
QString en(const char* key) { return core::L(QString::fromUtf8(key)); }

// The first argument says whether the service was unreachable. Without that there is no offline
// state, even when disconnected; with it the connection decides.
TEST(ShieldOffline, OnlyWithoutARunningTunnel) {
  EXPECT_FALSE(shieldOffline(false, Conn::disconnected()));
  // A tunnel that is still coming up or already going down counts as none, just like an error.
  for (const Conn& conn :
       {Conn::disconnected(), Conn::connecting(), Conn::disconnecting(), Conn::error(u"generic"_s)})
    EXPECT_TRUE(shieldOffline(true, conn)) << int(conn.kind());
  // Reasserting counts as running, so a short reconnect doesn't bring up the offline banner.
  for (const Conn& conn : {Conn::connected(), Conn::reasserting()})
    EXPECT_FALSE(shieldOffline(true, conn)) << int(conn.kind());
}

// A forced lock shows on although the stored value is false, an off lock shows off although it is
// true, and a support lock leaves the value alone but explains itself in the subtitle. All three
// disable the switch, and so do a pending change and being offline, neither of which alters the
// value shown.
TEST(ShieldCategoryFace, LocksDecideTheSwitchAndItsTexts) {
  core::L10n::shared().setLang(u"en"_s);
  // `pending` and `offline` are inputs along with the category; `on`, `enabled` and `subtitle` are
  // what the face must show. An empty subtitle is a null QString, which compares equal to an empty
  // one.
  const struct {
    const char* what;
    Category category;
    bool pending;
    bool offline;
    bool on;
    bool enabled;
    QString subtitle;
  } cases[] = {
      {"forced shows on", category("adult", false, u"forced"_s), false, false, true, false, {}},
      {"off shows off", category("adult", true, u"off"_s), false, false, false, false, {}},
      {"support keeps the value", category("adult", true, u"support"_s), false, false, true, false,
       en("shield.lock.support")},
      {"malware's line comes first", category("malware", false, u"support"_s), false, false, false,
       false, en("shield.malware.body") + u'\n' + en("shield.lock.support")},
      {"free and idle", category("gambling", true), false, false, true, true, {}},
      {"pending", category("gambling", true), true, false, true, false, {}},
      {"offline", category("malware", false), false, true, false, false, en("shield.malware.body")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ShieldCategoryFace face = shieldCategoryFace(c.category, false, c.pending, c.offline);
    EXPECT_EQ(face.on, c.on);
    EXPECT_EQ(face.enabled, c.enabled);
    EXPECT_EQ(face.subtitle, c.subtitle);
    // The hint is the subtitle on one line: "body\nlock" becomes "body. lock". The copy is needed
    // because `replace` changes the string in place and the table is const.
    EXPECT_EQ(face.hint, QString(c.subtitle).replace(u'\n', u". "_s));
    EXPECT_EQ(face.locked, c.category.lock.has_value());
    // The extra accessibility value depends on the lock alone: a switch that is disabled because
    // it is pending or offline gets none.
    EXPECT_EQ(face.a11yValue, face.locked ? en("shield.lock.a11y") : QString());
    EXPECT_EQ(face.pending, c.pending);
    EXPECT_FALSE(face.icon.isEmpty());
  }
}

// Each test gets its own model and service, signed in and with the privacy version accepted. Tests
// steer the service through `load` and `reported` instead of writing a new answer function.
class ShieldScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::L10n::shared().setLang(u"en"_s);
    // Set before `make()`. Tests that must see the state between a request and its answer turn it
    // off and build a second model.
    bench.instantService = true;
    // The members are read when a call arrives, so a test can change `load` or `reported` between
    // two requests. Calls that match neither branch, a PATCH on the shield path included, end as a
    // network failure.
    bench.service.answer = [this](const Call& call) -> shared::Result {
      if (call.path == kShieldPath && call.method == "GET") {
        ++loads;
        return load ? *load : okAnswer(settings());
      }
      if (call.path == kReportPath) return reported;
      return api::fake::noAnswer();
    };
    model = bench.make();
    model->setAcceptedPrivacy(model::kCurrentPrivacyVersion);
    model->setUser(model::testing::someUser());
  }

  // Declared before the model so that it is destroyed after it: the model's service must not go
  // first.
  ModelBench bench;
  std::unique_ptr<model::AppModel> model;
  // Empty means the load succeeds with `settings()`; a value replaces that answer.
  std::optional<shared::Result> load;
  shared::Result reported = api::fake::answer(201);
  // Counts GET requests for the shield record, failed ones included.
  int loads = 0;
};

// The banner follows the unreachable flag, the blocks follow the record, and the spinner needs
// neither of them. A record and an offline banner can therefore show together, while the failure
// block stays away in all four rows.
TEST_F(ShieldScreenTest, TheFourStatesOfRecordAndOfflineCondition) {
  ShieldScreen screen;
  screen.setModel(model.get());
  const struct {
    bool record;
    bool unreachable;
    bool banner;
    bool spinner;
    bool blocks;
  } cases[] = {
      {false, false, false, true, false},
      {false, true, true, false, false},
      {true, false, false, false, true},
      {true, true, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.record << c.unreachable);
    // Record and flag are put straight into the model, so no request runs and `appear()` isn't
    // needed.
    model->setShield(c.record ? std::optional(settings()) : std::nullopt);
    model->setShieldUnreachable(c.unreachable);
    EXPECT_EQ(screen.offline(), c.banner);
    EXPECT_EQ(screen.showsSpinner(), c.spinner);
    EXPECT_EQ(screen.showsRecord(), c.blocks);
    EXPECT_FALSE(screen.showsFailure());
    for (const ShieldCategoryFace& face : screen.categoryFaces()) {
      // Old settings stay readable while offline, but none of the switches may be usable.
      if (c.unreachable) {
        EXPECT_FALSE(face.enabled) << qPrintable(face.id);
      }
    }
  }
  // A running tunnel carries the request: no banner, the free switches work.
  model->setConn(Conn::reasserting());
  // The unreachable flag is still set from the last row; the connection alone lifts the banner.
  EXPECT_FALSE(screen.offline());
  // Row 1 is adult, which has no lock. Row 2, gambling, would stay disabled because of its support
  // lock.
  EXPECT_TRUE(screen.categoryFaces()[1].enabled);
}

TEST_F(ShieldScreenTest, RowsInTheirOrderWithThePendingOneResting) {
  ShieldScreen screen;
  screen.setModel(model.get());
  model->setShield(settings());
  // Pending belongs to one category id, so malware above it stays usable.
  model->setShieldPending({u"adult"_s});
  const QList<ShieldCategoryFace> faces = screen.categoryFaces();
  ASSERT_EQ(faces.size(), 3);  // the unknown id never shows
  EXPECT_EQ(faces[0].id, u"malware"_s);
  EXPECT_EQ(faces[1].id, u"adult"_s);
  EXPECT_EQ(faces[2].id, u"gambling"_s);
  EXPECT_TRUE(faces[0].enabled);
  EXPECT_TRUE(faces[1].pending);
  EXPECT_FALSE(faces[1].enabled);
  // `last` marks the last row shown, not the last entry of the record, which here is the hidden
  // crypto.
  EXPECT_EQ((QList<bool>{faces[0].last, faces[1].last, faces[2].last}),
            (QList<bool>{false, false, true}));

  const QVariantList blocked = screen.blocked();
  ASSERT_EQ(blocked.size(), 2);
  // The blocks are reordered too: torrent comes first although the record names port25 first, so
  // index 1 below is port25.
  EXPECT_EQ(blocked[0].toMap()[u"id"_s], u"torrent"_s);
  EXPECT_EQ(blocked[1].toMap()[u"icon"_s], u"envelope"_s);
  EXPECT_EQ(blocked[1].toMap()[u"last"_s], true);

  // A record without known categories or blocked items still shows its blocks.
  core::ShieldSettings bare;
  // Crypto has no row on the screen, so this gives zero faces. `showsRecord()` must depend on the
  // record being there and not on the number of rows.
  bare.categories = {category("crypto", true)};
  model->setShield(bare);
  EXPECT_TRUE(screen.showsRecord());
  EXPECT_TRUE(screen.categoryFaces().isEmpty());
  EXPECT_TRUE(screen.blocked().isEmpty());
}

TEST_F(ShieldScreenTest, EveryAppearanceAsksTheServiceAgain) {
  ShieldScreen screen;
  screen.setModel(model.get());
  screen.appear();
  // The first load must be finished before the second appearance, so that the second request is
  // made with a record already on screen.
  ASSERT_TRUE(spinUntil([&] { return screen.showsRecord(); }));
  screen.appear();
  ASSERT_TRUE(spinUntil([&] { return loads == 2; }));
}

TEST_F(ShieldScreenTest, AFailedFirstLoadWhileConnectedOffersToTryAgain) {
  model->setConn(Conn::connected());
  // The connection matters here: with a running tunnel a refusal can't be put down to being
  // offline, so the failure block shows instead of the banner.
  load = refused(500, "INTERNAL");
  ShieldScreen screen;
  screen.setModel(model.get());
  // Before the first request there is neither a record nor a failure, which already counts as
  // loading.
  EXPECT_TRUE(screen.showsSpinner());
  screen.appear();
  ASSERT_TRUE(spinUntil([&] { return screen.showsFailure(); }));
  EXPECT_FALSE(screen.showsSpinner());

  load.reset();
  bench.instantService = false;
  model = bench.make();  // a service that answers only when the loop turns
  model->setUser(model::testing::someUser());
  model->setConn(Conn::connected());
  screen.setModel(model.get());
  screen.appear();
  // The request is still out, so a first load in progress must show as a spinner and not as a
  // failure.
  EXPECT_TRUE(screen.showsSpinner());
  EXPECT_FALSE(screen.showsFailure());
  ASSERT_TRUE(spinUntil([&] { return screen.showsRecord(); }));
}

TEST_F(ShieldScreenTest, AFlipAsksTheModelAndTheReportRowPushesTheForm) {
  model->setShield(settings());
  int changes = 0;
  // Replaces the fixture's answer. Whatever the call, the reply is a record with adult switched
  // on, and only PATCH requests are counted.
  bench.service.answer = [&](const Call& call) -> shared::Result {
    if (call.method == "PATCH") ++changes;
    core::ShieldSettings s = settings();
    s.categories[2].on = true;
    return okAnswer(s);
  };
  ShieldScreen screen;
  screen.setModel(model.get());
  screen.flip(u"adult"_s, true);
  EXPECT_FALSE(screen.categoryFaces()[1].on);  // the model's value until it answers
  // The row turns on because the reply's record has `categories[2].on` set, and adult is row 1 on
  // the screen.
  ASSERT_TRUE(spinUntil([&] { return screen.categoryFaces()[1].on; }));
  EXPECT_EQ(changes, 1);

  // `openReport()` appends to the path, so the shield screen has to be there already for going
  // back to land on it.
  model->setPath({model::Route::shield});
  screen.openReport();
  EXPECT_EQ(model->path(), (QList<model::Route>{model::Route::shield, model::Route::shieldReport}));
}

TEST(ShieldText, TheNoteKeepsWholeCharacters) {
  // A family emoji is one character of several code points.
  const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s;
  // The limit of 500 counts user-visible characters. One family is five code points and eight
  // UTF-16 units, so the kept text is 4000 units long; a cut by `size()` would stop after 62
  // families and leave part of another.
  EXPECT_EQ(core::reportNote(family.repeated(501)), family.repeated(500));
  // Surrounding spaces are kept: the note is shortened, never trimmed.
  EXPECT_EQ(core::reportNote(u" abc "_s), u" abc "_s);
  // An "e" and its combining accent count as one, so these 1000 units just fill the limit and the
  // "x" is character 501.
  const QString accented = u"e\u0301"_s.repeated(500);
  EXPECT_EQ(core::reportNote(accented + u"x"_s), accented);
}

TEST_F(ShieldScreenTest, TheFormSendsTheTextsAsTypedAndEmptiesOnlyOnSuccess) {
  ShieldReportForm form;
  form.setModel(model.get());
  // Only white space counts as no address.
  form.setSite(u" \t "_s);
  EXPECT_FALSE(form.canSend());
  form.setSite(u" example.com "_s);
  EXPECT_TRUE(form.canSend());
  form.setNote(u"seen at work"_s);
  form.send();
  // The form is busy as soon as `send()` returns, and `canSend()` turns false with it, so a second
  // tap can't send the report twice.
  EXPECT_TRUE(form.sending());
  EXPECT_FALSE(form.canSend());
  ASSERT_TRUE(spinUntil([&] { return !form.sending(); }));
  EXPECT_EQ(form.site(), QString());
  EXPECT_EQ(form.note(), QString());
  EXPECT_EQ(form.error(), QString());
  // Stops the test before `back()` is called on an empty list.
  ASSERT_FALSE(bench.service.calls.isEmpty());
  // The address goes out trimmed: " example.com " was typed, "example.com" is sent.
  EXPECT_EQ(model::testing::bodyOf(bench.service.calls.back())[u"domain"_s].toString(),
            u"example.com"_s);

  // A network failure keeps both fields and shows nothing inline.
  reported = api::fake::noAnswer();
  form.setSite(u"example.com"_s);
  form.setNote(u"again"_s);
  form.send();
  ASSERT_TRUE(spinUntil([&] { return !form.sending(); }));
  EXPECT_EQ(form.site(), u"example.com"_s);
  EXPECT_EQ(form.note(), u"again"_s);
  EXPECT_EQ(form.error(), QString());
}

TEST_F(ShieldScreenTest, AnAddressWithoutAHostShowsInlineUntilTheNextKeystroke) {
  ShieldReportForm form;
  form.setModel(model.get());
  form.setSite(u"not a host"_s);
  form.send();
  ASSERT_TRUE(spinUntil([&] { return !form.sending(); }));
  // The form gives a text key here, not the translated sentence.
  EXPECT_EQ(form.error(), u"shield.report.siteInvalid"_s);
  EXPECT_EQ(form.site(), u"not a host"_s);
  // The new text is no more a host than the old one, so the error goes because of the edit itself
  // and not because the address was checked again.
  form.setSite(u"not a host."_s);
  EXPECT_EQ(form.error(), QString());
}

TEST_F(ShieldScreenTest, TheNoteIsCutAtOnceAndLeavingDuringASendIsSafe) {
  // The answer must still be outstanding when the form is destroyed, so the service may not answer
  // at once.
  bench.instantService = false;
  model = bench.make();
  model->setUser(model::testing::someUser());
  auto form = std::make_unique<ShieldReportForm>();
  form->setModel(model.get());
  form->setNote(u"x"_s.repeated(501));
  // The setter does the cutting, before anything is sent. `size()` can be used as the count
  // because each "x" is one UTF-16 unit.
  EXPECT_EQ(form->note().size(), 500);
  form->setSite(u"example.com"_s);
  form->send();
  form.reset();  // the form closes before the answer
  // Makes sure the report really went out although its form is gone; otherwise the wait below
  // would prove nothing.
  ASSERT_TRUE(spinUntil([&] {
    return !bench.service.calls.isEmpty() && bench.service.calls.back().path == kReportPath;
  }));
  // Gives the answer time to reach the place where the form was. There is nothing to compare
  // afterwards: the test passes if the late answer touches no destroyed object.
  model::testing::spinFor(std::chrono::milliseconds(50));
}

}  // namespace
}  // namespace ui
