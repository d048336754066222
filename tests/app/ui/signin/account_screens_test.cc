// The blocked screen's sign-out and the device-code, password and account deletion screens
// without a window: the order of the sign-out's steps, the countdown of a code, the password
// rule, the requests and their guards, and answers that arrive after the screen or the
// account has gone.
#include "ui/signin/account_screens.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "app/ui/signin/account_fake.h"
#include "core/l10n.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using testing::FakeAccount;
using Result = model::AccountModel::Result<core::User>;

// Drives the screens' flow objects directly against FakeAccount: a test calls a flow, looks at the
// request it left in the fake, then answers it, and the rest of the flow runs inside that answer
// call, so the checks follow without waiting. Request indexes count over the whole test, which is
// why a save after one code request is number 1. In the fixtures the fake is declared before the
// flow, so the flow is destroyed first and requests still open then fail without it. The last
// group runs the flows over the application model, where spinUntil waits for the outcome.
core::User account(const QString& id, std::optional<bool> hasPassword = false) {
  return core::User{.id = id, .email = u"ana@example.com"_s, .hasPassword = hasPassword};
}

// Without an expiry the time is a null QDateTime, the case in which the flow counts its full ten
// minutes.
core::SignInCode signInCode(const QString& code, const QDateTime& expiresAt = {}) {
  return core::SignInCode{.code = code, .expiresAt = expiresAt};
}

// ---- Blocked and deleted ----

TEST(BlockedSignOut, StopsAndWipesAfterTheLogoutAnswerWhateverItSays) {
  const QString answers[] = {u""_s, u"NETWORK"_s, u"ACCOUNT_BLOCKED"_s, u"INTERNAL"_s};
  // Each answer gets a fresh fake and flow, so the blocked flag and the account are set again and
  // their wipe shows.
  for (const QString& answer : answers) {
    SCOPED_TRACE(answer.toStdString());
    FakeAccount fake;
    fake.account = account(u"u1"_s);
    BlockedSignOut flow;
    flow.setPort(&fake);
    flow.signOut();
    EXPECT_TRUE(flow.running());
    // Nothing local happens before the service has answered.
    EXPECT_EQ(fake.calls, QStringList{u"logout"_s});
    if (answer.isEmpty()) {
      fake.answer(0, model::AccountModel::Result<void>{});
    } else {
      // A blocked answer sets the flag again through the client's callback first.
      if (answer == u"ACCOUNT_BLOCKED") fake.blockedFlag = true;
      fake.refuse(0, answer);
    }
    // The wipe must come last and run on each outcome: clearing the session is what resets the
    // blocked flag, including one that the refusal has just set.
    EXPECT_EQ(fake.calls, (QStringList{u"logout"_s, u"stop"_s, u"clearSession"_s}));
    EXPECT_FALSE(fake.blockedFlag);
    EXPECT_FALSE(fake.account.has_value());
    EXPECT_FALSE(flow.running());
  }
}

TEST(BlockedSignOut, PressesWhileOneRunsSendNothing) {
  FakeAccount fake;
  BlockedSignOut flow;
  flow.setPort(&fake);
  flow.signOut();
  // The fake has not answered, so the flow is still running and these presses must not reach the
  // model.
  flow.signOut();
  flow.signOut();
  EXPECT_EQ(fake.count(u"logout"_s), 1);
  // Signed in again while the first logout was slow: nothing but that one wipe runs.
  fake.refuse(0, u"NETWORK"_s);
  EXPECT_EQ(fake.calls.count(u"clearSession"_s), 1);
  // Once it has finished, a press starts a new one.
  flow.signOut();
  // This second logout is never answered by the test; the fake's destructor fails it after the
  // flow has gone.
  EXPECT_EQ(fake.count(u"logout"_s), 2);
}

TEST(BlockedSignOut, CompletesWhenTheScreenHasGone) {
  FakeAccount fake;
  auto flow = std::make_unique<BlockedSignOut>();
  flow->setPort(&fake);
  flow->signOut();
  // The flow dies while its request waits. The remaining steps may use the model, which still
  // lives, but nothing of the flow.
  flow.reset();
  fake.refuse(0, u"TIMEOUT"_s);
  EXPECT_EQ(fake.calls, (QStringList{u"logout"_s, u"stop"_s, u"clearSession"_s}));
}

TEST(BlockedSignOut, SupportAndDoneCallTheModel) {
  FakeAccount fake;
  fake.deletion = core::DeletionResult{};
  BlockedSignOut flow;
  flow.setPort(&fake);
  flow.contactSupport();
  flow.done();
  EXPECT_EQ(fake.calls, (QStringList{u"openSupport"_s, u"setDeletion"_s}));
  EXPECT_FALSE(fake.deletion.has_value());
  EXPECT_TRUE(fake.requests.empty());
}

// ---- Device code ----

TEST(SecondsLeft, CountsAStartedSecondAsWhole) {
  const QDateTime until(QDate(2026, 12, 1), QTime(12, 10), Qt::UTC);
  // The time left is rounded up to whole seconds: 599'001 ms gives 600 and 1 ms gives 1. Past the
  // end the same rounding goes towards zero, so -999 ms is still 0 and -1500 ms is -1.
  const struct {
    qint64 msBefore;
    qint64 left;
  } cases[] = {{600'000, 600}, {599'001, 600}, {599'000, 599}, {1, 1},     {0, 0},
               {-1, 0},        {-999, 0},      {-1000, -1},    {-1500, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.msBefore);
    EXPECT_EQ(secondsLeft(until, until.addMSecs(-c.msBefore)), c.left);
  }
}

// Tests here move the fake's clock and tick the flow by hand, so no real time has to pass.
class DeviceCodeTest : public ::testing::Test {
 protected:
  void SetUp() override { flow.setPort(&fake); }
  void at(qint64 seconds) {
    fake.clock = start.addSecs(seconds);
    flow.tick();
  }
  FakeAccount fake;
  DeviceCodeFlow flow;
  // Must stay below `fake`, whose clock it copies; members are initialised in the order they are
  // declared.
  QDateTime start = fake.clock;
};

TEST_F(DeviceCodeTest, OpensWithoutACodeAndAsksNothing) {
  flow.setTicking(true);
  EXPECT_TRUE(fake.requests.empty());
  EXPECT_FALSE(flow.hasCode());
  EXPECT_EQ(flow.buttonKind(), design::ButtonKind::primary);
  EXPECT_EQ(flow.codeText(), u""_s);
}

TEST_F(DeviceCodeTest, ShowsTheCodeForTenMinutesFromTheAnswer) {
  flow.make();
  EXPECT_TRUE(flow.busy());
  // The answer comes two seconds after the request. A count from the request would show 00:09:58
  // below instead of 00:10:00.
  fake.clock = start.addSecs(2);
  // An expiry an hour away changes nothing: the screen counts 600 s from the answer.
  fake.answer(0, model::AccountModel::Result<core::SignInCode>(
                     signInCode(u"AB12cd"_s, start.addSecs(3600))));
  // at() must now count from the answer.
  start = fake.clock;
  EXPECT_FALSE(flow.busy());
  EXPECT_EQ(flow.buttonKind(), design::ButtonKind::secondary);
  // U+2066 and U+2069 are Unicode isolate marks: they keep the code left to right inside
  // right-to-left text.
  EXPECT_EQ(flow.codeText(), u"\u2066AB12cd\u2069"_s);
  EXPECT_EQ(flow.durationText(), u"\u206600:10:00\u2069"_s);
  at(1);
  EXPECT_EQ(flow.durationText(), u"\u206600:09:59\u2069"_s);
  at(599);
  EXPECT_EQ(flow.left(), 1);
  EXPECT_EQ(flow.durationText(), u"\u206600:00:01\u2069"_s);
  at(600);
  EXPECT_TRUE(flow.expired());
  EXPECT_EQ(flow.codeText(), u""_s);
  EXPECT_EQ(flow.durationText(), u""_s);
  // Still a code, so the button stays secondary; a new one restarts the count.
  EXPECT_EQ(flow.buttonKind(), design::ButtonKind::secondary);
  flow.make();
  fake.answer(1, model::AccountModel::Result<core::SignInCode>(signInCode(u"999111"_s)));
  EXPECT_FALSE(flow.expired());
  EXPECT_EQ(flow.codeText(), u"\u2066999111\u2069"_s);
  EXPECT_EQ(flow.durationText(), u"\u206600:10:00\u2069"_s);
}

// The count ends at the earlier of ten minutes and the service's own expiry, so a code is
// never shown as valid after the service stopped taking it.
TEST_F(DeviceCodeTest, TheCountEndsNoLaterThanTheServicesExpiry) {
  // The shown count is the smaller of 600 and the distance to the expiry: 90 stays 90, 900 becomes
  // 600. A past expiry is not raised to zero, so -5 stays -5 and the code opens as expired.
  const struct {
    const char* name;
    std::optional<qint64> expiresIn;  // seconds after the answer; none: not given
    int left;                         // seconds shown at the answer
  } cases[] = {
      {"sooner", 90, 90},
      {"later", 900, 600},
      {"exactly ten minutes", 600, 600},
      {"not given", std::nullopt, 600},
      {"already past", -5, -5},
  };
  // The fake keeps the answered requests, so each round answers the next index.
  int request = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The round before has moved the clock, so this one counts from where it stands.
    start = fake.clock;
    flow.make();
    const QDateTime expiresAt = c.expiresIn ? start.addSecs(*c.expiresIn) : QDateTime();
    fake.answer(request++,
                model::AccountModel::Result<core::SignInCode>(signInCode(u"424242"_s, expiresAt)));
    EXPECT_EQ(flow.left(), c.left);
    EXPECT_EQ(flow.expired(), c.left < 1);
    if (c.left < 1) continue;
    at(c.left - 1);
    EXPECT_EQ(flow.codeText(), u"\u2066424242\u2069"_s);
    EXPECT_EQ(flow.left(), 1);
    at(c.left);
    EXPECT_TRUE(flow.expired());
    EXPECT_EQ(flow.codeText(), u""_s);
  }
}

TEST_F(DeviceCodeTest, AFailureKeepsTheCodeAndItsCount) {
  flow.make();
  fake.answer(0, model::AccountModel::Result<core::SignInCode>(signInCode(u"111222"_s)));
  at(100);
  flow.make();
  fake.refuse(1, u"INTERNAL"_s);
  EXPECT_EQ(flow.errorText(), u"option:INTERNAL"_s);
  EXPECT_EQ(flow.codeText(), u"\u2066111222\u2069"_s);
  // 100 of the 600 seconds have passed, and the failed request did not restart the count.
  EXPECT_EQ(flow.left(), 500);
  EXPECT_FALSE(flow.busy());
  // The next request clears the message as it starts.
  flow.make();
  EXPECT_FALSE(flow.hasError());
}

TEST_F(DeviceCodeTest, ARateLimitHoldsTheButtonForTheServicesDelay) {
  flow.make();
  fake.refuse(0, u"RATE_LIMITED"_s, 30);
  // The text comes from signInOptionError, which in the fake also moves blockedUntil: 30 seconds
  // on the clock's 12:00:00 make 12:00:30.
  EXPECT_EQ(flow.errorText(), u"option:RATE_LIMITED"_s);
  EXPECT_EQ(fake.blockedUntil(), start.addSecs(30));
  EXPECT_FALSE(flow.hasCode());
}

TEST_F(DeviceCodeTest, AnAnswerAfterTheScreenWentIsDropped) {
  auto gone = std::make_unique<DeviceCodeFlow>();
  gone->setPort(&fake);
  gone->make();
  // The request outlives the flow. Its answer has no screen to fill, and none of the model's
  // recorded members is called for it.
  gone.reset();
  fake.answer(0, model::AccountModel::Result<core::SignInCode>(signInCode(u"123456"_s)));
  EXPECT_TRUE(fake.calls.isEmpty());
  // A new screen starts without a code.
  DeviceCodeFlow again;
  again.setPort(&fake);
  EXPECT_FALSE(again.hasCode());
}

// ---- Password ----

TEST(PasswordValid, CountsCodePointsAndRefusesDigitsOnly) {
  // Valid means 10 to 128 code points that are not all "0" to "9". Counting UTF-16 units would be
  // wrong here: eight letters and U+1F600 make 10 units but 9 code points, so that text is too
  // short.
  const struct {
    QString text;
    bool valid;
  } cases[] = {
      {u"abcdefghij"_s, true},
      {u"abcdefghi"_s, false},
      {u"123456789012"_s, false},
      {u"12345678901a"_s, true},
      {QString(128, u'x'), true},
      {QString(129, u'x'), false},
      // Other scripts' digits are not "0" to "9".
      {u"١٢٣٤٥٦٧٨٩٠"_s, true},
      // An emoji of two code points counts as two: 8 + 2 = 10.
      {u"abcdefgh\U0001F44D\U0001F3FD"_s, true},
      {u"abcdefg\U0001F44D\U0001F3FD"_s, false},
      // One code point outside the basic plane is one, not two.
      {u"abcdefgh\U0001F600"_s, false},
      {QString(126, u'x') + u"\U0001F600"_s, true},
      {QString(127, u'x') + u"\U0001F600\U0001F600"_s, false},
      {u""_s, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(passwordValid(c.text), c.valid);
  }
}

class PasswordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.account = account(u"u1"_s);
    flow.setPort(&fake);
  }
  // Sends the first code successfully.
  void verifyPhase() {
    // Takes request 0 when called first, so the save that follows is request 1.
    flow.send();
    fake.answer(fake.requests.size() - 1, model::AccountModel::Result<void>{});
  }
  FakeAccount fake;
  PasswordFlow flow;
};

TEST_F(PasswordTest, TheTitleAndWarningFollowTheAccount) {
  EXPECT_FALSE(flow.has());
  EXPECT_EQ(flow.titleKey(), u"settings.password.set"_s);
  // An unknown hasPassword counts as no password until the loaded account says otherwise.
  fake.account->hasPassword.reset();
  EXPECT_FALSE(flow.has());
  flow.appear();
  ASSERT_EQ(fake.count(u"me"_s), 1);
  fake.answer(0, Result(account(u"u1"_s, true)));
  EXPECT_TRUE(flow.has());
  EXPECT_EQ(flow.titleKey(), u"settings.password.change"_s);
}

TEST_F(PasswordTest, ALoadedAccountNeverReturnsAfterASignOut) {
  flow.appear();
  // The session ends while the account is loading; storing the late answer would sign the user
  // back in.
  fake.clearSession();
  fake.answer(0, Result(account(u"u1"_s, true)));
  EXPECT_FALSE(fake.account.has_value());
  // A failure changes nothing.
  fake.account = account(u"u1"_s);
  flow.appear();
  fake.refuse(1, u"NETWORK"_s);
  EXPECT_EQ(fake.account, account(u"u1"_s));
}

TEST_F(PasswordTest, SendsForSetPasswordAndToastsOnlyOnResend) {
  EXPECT_EQ(flow.buttonTitleKey(), u"auth.email.submit"_s);
  EXPECT_TRUE(flow.buttonEnabled());
  flow.submit();
  ASSERT_EQ(fake.requests.size(), 1u);
  EXPECT_EQ(fake.requests[0]->args, (QStringList{u"ana@example.com"_s, u"set_password"_s}));
  EXPECT_TRUE(flow.busy());
  // A code request is still open, so this press is dropped.
  flow.send();
  EXPECT_EQ(fake.requests.size(), 1u);
  fake.answer(0, model::AccountModel::Result<void>{});
  EXPECT_TRUE(flow.sent());
  EXPECT_TRUE(fake.toasts.isEmpty());
  EXPECT_EQ(flow.buttonTitleKey(), u"settings.password.save"_s);
  // Partly typed input before the resend: the new code makes the old digits useless, so the code
  // is emptied, while the password is kept.
  flow.setCode(u"12345"_s);
  flow.setPassword(u"a long password"_s);
  flow.send();
  fake.answer(1, model::AccountModel::Result<void>{});
  EXPECT_EQ(fake.toasts, QStringList{core::L(u"auth.otp.resent"_s)});
  EXPECT_EQ(flow.code(), u""_s);
  EXPECT_EQ(flow.password(), u"a long password"_s);
}

TEST_F(PasswordTest, NoAccountSendsNothing) {
  fake.account.reset();
  flow.send();
  EXPECT_TRUE(fake.requests.empty());
  EXPECT_FALSE(flow.busy());
}

TEST_F(PasswordTest, TheSaveButtonWaitsForAWholeForm) {
  verifyPhase();
  flow.setPassword(u"a long password"_s);
  flow.setCode(u"12345"_s);
  EXPECT_EQ(flow.buttonKind(), design::ButtonKind::secondary);
  EXPECT_FALSE(flow.buttonEnabled());
  // save() checks the form itself, so calling it past the disabled button sends nothing either.
  flow.save();
  EXPECT_EQ(fake.count(u"setPassword"_s), 0);
  flow.setCode(u"123456"_s);
  EXPECT_EQ(flow.buttonKind(), design::ButtonKind::primary);
  EXPECT_TRUE(flow.buttonEnabled());
  flow.setPassword(u"1234567890"_s);
  EXPECT_FALSE(flow.buttonEnabled());
}

TEST_F(PasswordTest, ASaveReplacesTheUserToastsAndCloses) {
  verifyPhase();
  flow.setCode(u"123456"_s);
  flow.setPassword(u"a long password"_s);
  int dismissed = 0;
  QObject::connect(&flow, &PasswordFlow::dismissed, [&] { ++dismissed; });
  // Before a code was sent submit() asks for one; now the same button saves.
  flow.submit();
  ASSERT_EQ(fake.count(u"setPassword"_s), 1);
  EXPECT_EQ(fake.requests[1]->args, (QStringList{u"123456"_s, u"a long password"_s}));
  // The first save is still open, so a second must not go out.
  flow.save();
  EXPECT_EQ(fake.count(u"setPassword"_s), 1);
  fake.answer(1, Result(account(u"u1"_s, true)));
  EXPECT_EQ(fake.account, account(u"u1"_s, true));
  EXPECT_EQ(fake.toasts, QStringList{core::L(u"settings.password.saved"_s)});
  EXPECT_EQ(dismissed, 1);
  EXPECT_FALSE(flow.busy());
}

TEST_F(PasswordTest, ARefusedCodeShakesAndALaterFailureKeepsTheLook) {
  verifyPhase();
  flow.setCode(u"123456"_s);
  flow.setPassword(u"a long password"_s);
  flow.save();
  fake.refuse(1, u"OTP_INVALID"_s);
  // A refused code is of no more use, so the field is emptied for new digits; the password is kept
  // for the next try.
  EXPECT_EQ(flow.code(), u""_s);
  EXPECT_EQ(flow.shakes(), 1);
  EXPECT_EQ(flow.errorText(), u"option:OTP_INVALID"_s);
  EXPECT_TRUE(flow.errorLook());
  EXPECT_EQ(flow.password(), u"a long password"_s);
  // Typing clears the message and so the look.
  flow.setCode(u"6"_s);
  flow.codeEdited();
  EXPECT_FALSE(flow.errorLook());
  flow.setCode(u"654321"_s);
  flow.save();
  fake.refuse(2, u"INTERNAL"_s);
  // INTERNAL says nothing against the code, so it stays in the field and the shake count stays at
  // 1.
  EXPECT_EQ(flow.code(), u"654321"_s);
  EXPECT_EQ(flow.shakes(), 1);
  EXPECT_TRUE(flow.errorLook());
  // An expired code counts as refused too.
  flow.save();
  fake.refuse(3, u"OTP_EXPIRED"_s);
  EXPECT_EQ(flow.shakes(), 2);
  EXPECT_EQ(flow.code(), u""_s);
}

TEST_F(PasswordTest, ARateLimitHoldsTheSaveButResendStaysOpen) {
  verifyPhase();
  flow.setCode(u"123456"_s);
  flow.setPassword(u"a long password"_s);
  flow.save();
  fake.refuse(1, u"RATE_LIMITED"_s, 45);
  EXPECT_EQ(fake.blockedUntil(), fake.clock.addSecs(45));
  EXPECT_EQ(flow.errorLook(), false);
  flow.send();
  // Two: the one from verifyPhase and this resend, sent although blockedUntil is still 45 seconds
  // away.
  EXPECT_EQ(fake.count(u"otp"_s), 2);
}

TEST_F(PasswordTest, ASaveAfterTheScreenClosedStillCountsForTheSameUser) {
  // The fixture's flow lives to the end of the test, so a separate one is made that can be
  // destroyed with the save open.
  auto gone = std::make_unique<PasswordFlow>();
  gone->setPort(&fake);
  gone->send();
  fake.answer(0, model::AccountModel::Result<void>{});
  gone->setCode(u"123456"_s);
  gone->setPassword(u"a long password"_s);
  gone->save();
  gone.reset();
  // The user id is the same as when the save was sent, so the answer is stored and the toast shown
  // without the flow.
  fake.answer(1, Result(account(u"u1"_s, true)));
  EXPECT_EQ(fake.account, account(u"u1"_s, true));
  EXPECT_EQ(fake.toasts, QStringList{core::L(u"settings.password.saved"_s)});
}

TEST_F(PasswordTest, ASaveAnsweredAfterASignOutChangesNothing) {
  verifyPhase();
  flow.setCode(u"123456"_s);
  flow.setPassword(u"a long password"_s);
  int dismissed = 0;
  QObject::connect(&flow, &PasswordFlow::dismissed, [&] { ++dismissed; });
  flow.save();
  // The flow is still open but its account has gone: the user, the toast and the dismissal must
  // not follow, yet busy must end or the button would stay stuck.
  fake.clearSession();
  fake.answer(1, Result(account(u"u1"_s, true)));
  EXPECT_FALSE(fake.account.has_value());
  EXPECT_TRUE(fake.toasts.isEmpty());
  EXPECT_EQ(dismissed, 0);
  EXPECT_FALSE(flow.busy());
  // Another account signed in meanwhile is left alone too.
  fake.account = account(u"u2"_s);
  // The code and password are still in the flow, so this save goes out at once as request 2.
  flow.save();
  // Having some account is not enough, it must be the one the save was sent for: the answer is for
  // u2 while u3 is signed in.
  fake.account = account(u"u3"_s);
  fake.answer(2, Result(account(u"u2"_s, true)));
  EXPECT_EQ(fake.account, account(u"u3"_s));
}

// ---- Account deletion ----

class DeleteAccountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Expected texts are read through core::L, so the language is fixed before any is compared.
    core::L10n::shared().setLang(u"en"_s);
    fake.account = account(u"u1"_s);
    flow.setPort(&fake);
  }
  // The code was sent; the code step shows.
  void codeStep() {
    flow.sendCode();
    fake.answer(fake.requests.size() - 1, model::AccountModel::Result<void>{});
    // ASSERT in a helper leaves only the helper, not the test that called it.
    ASSERT_TRUE(flow.codeStep());
  }
  FakeAccount fake;
  DeleteAccountFlow flow;
};

TEST_F(DeleteAccountTest, WithoutAnAccountTheSendButtonDoesNothing) {
  fake.account.reset();
  flow.submit();
  EXPECT_TRUE(fake.requests.empty());
  EXPECT_FALSE(flow.busy());
  EXPECT_FALSE(flow.codeStep());
}

TEST_F(DeleteAccountTest, TheCodeGoesToTheAccountsAddressAndOpensTheCodeStep) {
  EXPECT_EQ(flow.buttonTitleKey(), u"delete.sendCode"_s);
  EXPECT_TRUE(flow.buttonEnabled());
  flow.submit();
  EXPECT_TRUE(flow.busy());
  flow.submit();  // the button is loading: nothing more is sent
  ASSERT_EQ(fake.requests.size(), 1u);
  EXPECT_EQ(fake.requests[0]->kind, u"otp"_s);
  EXPECT_EQ(fake.requests[0]->args, (QStringList{u"ana@example.com"_s, u"delete_account"_s}));
  fake.answer(0, model::AccountModel::Result<void>{});
  EXPECT_FALSE(flow.busy());
  EXPECT_TRUE(flow.codeStep());
  EXPECT_EQ(flow.buttonTitleKey(), u"delete.confirm"_s);
}

TEST_F(DeleteAccountTest, OnlySixDigitsAndTheButtonDelete) {
  codeStep();
  flow.setCode(u"12345"_s);
  EXPECT_FALSE(flow.buttonEnabled());
  // Five digits: confirm() refuses them itself, not only through the disabled button.
  flow.confirm();
  flow.setCode(u"123456"_s);  // a complete code is not sent by itself
  EXPECT_TRUE(flow.buttonEnabled());
  EXPECT_EQ(fake.count(u"deleteAccount"_s), 0);
  flow.submit();
  ASSERT_EQ(fake.count(u"deleteAccount"_s), 1);
  // Looks at the first argument only, as the fake adds an empty second one.
  EXPECT_EQ(fake.requests.back()->args.first(), u"123456"_s);
  EXPECT_TRUE(flow.busy());
  fake.answer(fake.requests.size() - 1, model::AccountModel::Result<void>{});
  EXPECT_FALSE(flow.busy());
  EXPECT_FALSE(flow.hasError());
}

TEST_F(DeleteAccountTest, ARefusedCodeShakesEmptiesTheCodeAndTheNextDigitClearsTheMessage) {
  codeStep();
  flow.setCode(u"123456"_s);
  flow.confirm();
  fake.refuse(fake.requests.size() - 1, u"OTP_EXPIRED"_s);
  EXPECT_EQ(flow.errorText(), core::L(u"error.OTP_EXPIRED.title"_s));
  EXPECT_TRUE(flow.code().isEmpty());
  EXPECT_EQ(flow.shakes(), 1);
  EXPECT_TRUE(flow.codeStep());
  EXPECT_FALSE(flow.buttonEnabled());
  flow.setCode(u"7"_s);
  flow.codeEdited();
  EXPECT_FALSE(flow.hasError());
}

TEST_F(DeleteAccountTest, EachFailureHasItsText) {
  // Refused codes get their own title and a rate limit the model's wait text; NETWORK and
  // PASSWORD_INVALID both end in the generic text.
  const struct {
    const char* code;
    QString text;
  } cases[] = {
      {"OTP_INVALID", core::L(u"error.OTP_INVALID.title"_s)},
      {"OTP_EXPIRED", core::L(u"error.OTP_EXPIRED.title"_s)},
      {"RATE_LIMITED", u"wait:60"_s},  // the model's wait, without a delay of the service's
      {"NETWORK", core::L(u"error.generic"_s)},
      {"PASSWORD_INVALID", core::L(u"error.generic"_s)},
  };
  for (const auto& c : cases) {
    const api::APIError error{.code = QString::fromUtf8(c.code)};
    EXPECT_EQ(DeleteAccountFlow::message(fake, error), c.text) << c.code;
  }
  // A failed code request stays on the warning.
  flow.sendCode();
  fake.refuse(0, u"NETWORK"_s);
  EXPECT_FALSE(flow.codeStep());
  EXPECT_EQ(flow.errorText(), core::L(u"error.generic"_s));
  EXPECT_EQ(flow.shakes(), 0);
}

// ---- Over the application model ----

TEST(AccountScreensOverTheModel, ARateLimitedCodeRequestWaitsAMinuteByDefault) {
  core::L10n::shared().setLang(u"en"_s);
  model::testing::ModelBench bench;
  bench.instantService = true;
  // The refusal is given without a delay, so the 60 seconds below are the model's default.
  bench.service.answer = [](const api::fake::Call&) {
    return model::testing::refused(429, "RATE_LIMITED");
  };
  const auto m = bench.make();
  m->setAcceptedPrivacy(model::kCurrentPrivacyVersion);
  m->setUser(model::testing::someUser());
  DeleteAccountFlow flow;
  flow.setModel(m.get());
  flow.sendCode();
  // Unlike the fake, this model is not answered by the test's own call, so the test waits until
  // the flow is no longer busy.
  ASSERT_TRUE(model::testing::spinUntil([&] { return !flow.busy(); }));
  EXPECT_EQ(flow.errorText(),
            core::L(u"error.RATE_LIMITED.title"_s, {{u"time"_s, model::AppModel::waitText(60)}}));
  EXPECT_EQ(m->blockedUntil(), bench.now.addSecs(60));
  EXPECT_FALSE(flow.codeStep());
}

// The model's own members carry the screens' requests to the service.
TEST(AccountScreensOverTheModel, SignOutAsksTheServiceThenStopsThenWipes) {
  model::testing::ModelBench bench;
  bench.instantService = true;
  // A stored token gives the wipe something to remove, checked at the end.
  bench.vault.values.insert(api::kAccessTokenKey, "token");
  QStringList order;
  bench.service.answer = [&](const api::fake::Call& call) {
    order << QString::fromUtf8(call.method) + u' ' + call.path;
    return api::fake::answer(403, api::fake::errorBody("ACCOUNT_BLOCKED"));
  };
  const auto m = bench.make();
  m->setAcceptedPrivacy(model::kCurrentPrivacyVersion);
  m->setBlocked(true);
  BlockedSignOut flow;
  flow.setModel(m.get());
  flow.signOut();
  ASSERT_TRUE(model::testing::spinUntil([&] { return !flow.running(); }));
  // Handles what is still queued, so a second request or a late stop would show in the checks
  // below.
  model::testing::drainEvents();
  EXPECT_EQ(order, QStringList{u"POST /v1/auth/logout"_s});
  // One stop by the client's blocked callback, then the sign-out's own.
  EXPECT_EQ(bench.tunnel->stops, 2);
  // The 403 marks the account blocked again during the logout, so this holds only because the wipe
  // comes after the answer.
  EXPECT_FALSE(m->blocked());
  EXPECT_FALSE(bench.vault.values.contains(api::kAccessTokenKey));
}

TEST(AccountScreensOverTheModel, ThePasswordScreenLoadsTheAccountAndSavesIt) {
  model::testing::ModelBench bench;
  bench.instantService = true;
  bench.vault.values.insert(api::kAccessTokenKey, "token");
  core::User stored = model::testing::someUser();
  stored.hasPassword = true;
  QStringList paths;
  // Each call gets the same user in reply, the code request too; `paths` is what tells them apart
  // and shows their order.
  bench.service.answer = [&](const api::fake::Call& call) {
    paths << QString::fromUtf8(call.method) + u' ' + call.path;
    return model::testing::okAnswer(stored);
  };
  const auto m = bench.make();
  m->setAcceptedPrivacy(model::kCurrentPrivacyVersion);
  m->setUser(model::testing::someUser());
  PasswordFlow flow;
  flow.setModel(m.get());
  flow.appear();
  ASSERT_TRUE(model::testing::spinUntil([&] { return flow.has(); }));
  flow.send();
  ASSERT_TRUE(model::testing::spinUntil([&] { return flow.sent(); }));
  flow.setCode(u"123456"_s);
  flow.setPassword(u"a long password"_s);
  flow.save();
  // The toast follows the save's answer, so its text is the sign that the request has finished.
  ASSERT_TRUE(model::testing::spinUntil([&] { return m->toastText() != QString(); }));
  EXPECT_EQ(paths, (QStringList{u"GET /v1/me"_s, u"POST /v1/auth/otp/request"_s,
                                u"PUT /v1/me/password"_s}));
  EXPECT_EQ(m->toastText(), core::L(u"settings.password.saved"_s));
}

}  // namespace
}  // namespace ui
