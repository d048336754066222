// The sign-in screen's logic without a window: address validity, the fields each step
// change sets, the requests and their guards, and answers that arrive late.
#include "ui/signin/sign_in_flow.h"

#include <gtest/gtest.h>

#include <memory>

#include <QSignalSpy>
#include <QTest>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "app/ui/signin/sign_in_fake.h"
#include "core/compat.h"
#include "core/l10n.h"
#include "ui/common/mail_app.h"
#include "ui/signin/sign_in_field.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using testing::FakeSignIn;

TEST(EmailValid, TakesTheShapeOfAnAddressOnly) {
  const struct {
    QString text;
    bool valid;
  } cases[] = {
      {u"a@b.co"_s, true},
      {u"first.last+tag@mail.example.org"_s, true},
      {u"علی@مثال.ایران"_s, true},
      {u"a@b.c.de"_s, true},
      {u"a@b.c"_s, false},
      {u"@b.co"_s, false},
      {u"a@.co"_s, false},
      {u"a@b@c.co"_s, false},
      {u"a b@c.co"_s, false},
      {u"a@b.co "_s, false},
      {u" a@b.co"_s, false},
      {u"a@b.co\n"_s, false},
      {u"a\u2003b@c.co"_s, false},
      {u"a@b.c\u00a0o"_s, false},
      {u""_s, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(emailValid(c.text), c.valid);
  }
}

// The four pastes are refused for different reasons: a trailing space, no full stop, no @, and a
// second @ at the very end. In the first and the last the final character decides, so a matcher
// has to read the whole paste before it can refuse. The valid address of the same size shows that
// length alone is no ground for refusal.
TEST(EmailValid, AnswersAMegabytePasteAtOnce) {
  // Each would make a backtracking matcher try every full stop against every ending.
  const QString pastes[] = {
      u"a@"_s + u".x"_s.repeated(500'000) + u" "_s,
      u"a@"_s + u"x"_s.repeated(1'000'000),
      u"x"_s.repeated(1'000'000),
      u"a@"_s + u"x."_s.repeated(500'000) + u"@"_s,
  };
  for (const QString& paste : pastes) EXPECT_FALSE(emailValid(paste));
  EXPECT_TRUE(emailValid(u"a@"_s + u"x."_s.repeated(500'000) + u"co"_s));
}

// Invalid wins over focus for the colour: a focused invalid field is "danger", not "accent".
// Either state raises the number after the colour from 1 to 2. The last flag is set for a focused
// field outside the signal look, valid or not; in the signal look it stays false even with focus.
// The rows fill the frame by position, so they depend on the order of its members.
TEST(SignInFieldFrame, BorderAndRingFollowFocusValidityAndLook) {
  const struct {
    bool focused, invalid, signal;
    SignInFieldFrame frame;
  } cases[] = {
      {false, false, true, {8, u"borderStrong"_s, 1, 1, false}},
      {false, false, false, {14, u"textTertiary"_s, 1, 0.6, false}},
      {true, false, true, {8, u"accent"_s, 2, 1, false}},
      {true, false, false, {14, u"accent"_s, 2, 1, true}},
      {false, true, false, {14, u"danger"_s, 2, 1, false}},
      {true, true, false, {14, u"danger"_s, 2, 1, true}},
      {true, true, true, {8, u"danger"_s, 2, 1, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.focused << c.invalid << c.signal);
    EXPECT_EQ(signInFieldFrame(c.focused, c.invalid, c.signal), c.frame);
  }
}

// Every field of the screen, to compare what a step change touched.
struct Fields {
  QString email, password, code, codeEmail;
  bool codeStep, deviceCode, passwordStep, busy, expired;
  std::optional<QString> error;
  int shakes;
  QDateTime sentAt;
  // The defaulted comparison covers each member declared above, so a field added to the struct is
  // compared without further work, provided fieldsOf() fills it too.
  bool operator==(const Fields&) const = default;
};

// The values are matched to the members by position. Two neighbours of the same type, such as
// codeStep and deviceCode, could be swapped here and still compile, so keep this order equal to
// the declaration order.
Fields fieldsOf(const SignInFlow& f) {
  return {f.email(),        f.password(), f.code(),    f.codeEmail(), f.codeStep(), f.deviceCode(),
          f.passwordStep(), f.busy(),     f.expired(), f.error(),     f.shakes(),   f.sentAt()};
}

class SignInFlowTest : public ::testing::Test {
 protected:
  // The language lives in a shared object that outlasts a single test, so it is set again each
  // time; the tests below compare English sentences. The port is handed over before anything else
  // is asked of the flow, since its clock and requests come from there.
  void SetUp() override {
    core::L10n::shared().setLang(u"en"_s);
    flow = std::make_unique<SignInFlow>();
    flow->setPort(&port);
  }

  // Advances the fake's clock.
  void wait(qint64 seconds) { port.clock = port.clock.addSecs(seconds); }

  // In the code step by an e-mailed code to `email`.
  void toCodeStep(const QString& email = u"a@b.co"_s) {
    flow->setEmail(email);
    flow->sendCode();
    port.succeed(port.requests.size() - 1);
    ASSERT_EQ(flow->step(), SignInFlow::Step::code);
  }

  // Declared before the flow: the fake answers what is left once the flow has gone.
  FakeSignIn port;
  std::unique_ptr<SignInFlow> flow;
};

TEST_F(SignInFlowTest, StartsInTheEmailStepCountingFromItsStart) {
  EXPECT_EQ(flow->step(), SignInFlow::Step::email);
  EXPECT_EQ(flow->stepIndex(), 1);
  EXPECT_FALSE(flow->canGoBack());
  // Nothing has been sent yet, but the time already equals the port's clock, so a countdown has a
  // valid start from the beginning.
  EXPECT_EQ(flow->sentAt(), port.clock);
  EXPECT_FALSE(flow->deviceCodeEnabled());
  EXPECT_TRUE(flow->passwordChoiceEnabled());
  // An empty address is not marked invalid; the mark appears with the first text that fails the
  // check, here "a@b". The device-code choice is stricter and needs a valid address, while the
  // password choice is open without one.
  EXPECT_FALSE(flow->addressInvalid());
  flow->setEmail(u"a@b"_s);
  EXPECT_TRUE(flow->addressInvalid());
  flow->setEmail(u"a@b.co"_s);
  EXPECT_FALSE(flow->addressInvalid());
  EXPECT_TRUE(flow->deviceCodeEnabled());
}

TEST_F(SignInFlowTest, EachStepChangeSetsItsFieldsAndNoOthers) {
  // From a state where every field differs from its start.
  const auto prepare = [this] {
    flow = std::make_unique<SignInFlow>();
    flow->setPort(&port);
    flow->setEmail(u"a@b.co"_s);
    // The order matters: showing an expired code empties the code field, so the code is typed
    // after it. Otherwise the code would already be empty, and a step change that clears it would
    // look the same as one that leaves it.
    flow->show(api::APIError{.code = u"OTP_EXPIRED"_s});  // error, expired, one shake
    flow->setPassword(u" pw "_s);
    flow->setCode(u"123"_s);
    // Moves the clock past the flow's starting time. With both equal, a step change that wrongly
    // reset sentAt could not be told from one that left it alone.
    wait(5);
  };
  const struct {
    const char* event;
    std::function<void(SignInFlow&)> before;  // reaches the step the event is in
    std::function<void(SignInFlow&)> event_;
    std::function<void(Fields&, const QDateTime& now)> expect;
  } cases[] = {
      {"device code",
       {},
       [](SignInFlow& f) { f.chooseDeviceCode(); },
       [](Fields& x, const QDateTime&) {
         x.code.clear();
         x.deviceCode = true;
         x.codeStep = true;
         x.error.reset();
         x.codeEmail = u"a@b.co"_s;
       }},
      {"password",
       {},
       [](SignInFlow& f) { f.choosePassword(); },
       [](Fields& x, const QDateTime&) {
         x.passwordStep = true;
         x.error.reset();
       }},
      {"back from the password step", [](SignInFlow& f) { f.choosePassword(); },
       [](SignInFlow& f) { f.backToEmail(); },
       [](Fields& x, const QDateTime&) {
         x.passwordStep = false;
         x.password.clear();
         x.code.clear();
         x.error.reset();
         x.expired = false;
       }},
      {"back from the device-code step", [](SignInFlow& f) { f.chooseDeviceCode(); },
       [](SignInFlow& f) { f.backToEmail(); },
       [](Fields& x, const QDateTime&) {
         x.codeStep = false;
         x.deviceCode = false;
         x.password.clear();
         x.code.clear();
         x.error.reset();
         x.expired = false;
       }},
      {"resend", [](SignInFlow& f) { f.chooseDeviceCode(); }, [](SignInFlow& f) { f.resend(); },
       [](Fields& x, const QDateTime& now) {
         x.sentAt = now;
         x.deviceCode = false;
         x.error.reset();
         x.expired = false;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    prepare();
    if (c.before) {
      // Reaching the step has already cleared some fields, for example the code and the error on
      // choosing a device code. They are filled again below, so that the event under test has
      // something to clear. The code is set twice because show() empties it in between.
      c.before(*flow);
      // The step's own typing, as the user would have done it there.
      flow->setPassword(u" pw "_s);
      flow->setCode(u"123"_s);
      flow->show(api::APIError{.code = u"OTP_EXPIRED"_s});
      flow->setCode(u"123"_s);
    }
    // The expected state is the actual state just before the event, edited by the row's own
    // changes. All other fields must come out as they went in, so an unlisted side effect fails
    // the comparison. The shake count, for instance, is edited by no row and must survive each
    // event.
    Fields expected = fieldsOf(*flow);
    c.expect(expected, port.clock);
    c.event_(*flow);
    EXPECT_EQ(fieldsOf(*flow), expected);
  }
}

// The leftover "99" shows that the answer, or the request before it, empties the code field for
// the new code.
TEST_F(SignInFlowTest, ASentCodeOpensTheCodeStepCountingFromTheAnswer) {
  flow->setEmail(u"a@b.co"_s);
  flow->setCode(u"99"_s);
  flow->sendCode();
  ASSERT_EQ(port.requests.size(), 1u);
  EXPECT_EQ(port.requests[0]->kind, u"otp"_s);
  EXPECT_EQ(port.requests[0]->email, u"a@b.co"_s);
  EXPECT_EQ(port.requests[0]->secondary, u"signin"_s);
  EXPECT_TRUE(flow->busy());
  // Three seconds pass between request and answer. The sentAt check further down therefore holds
  // only if the time is taken when the answer arrives, not when the request leaves. A resend
  // differs: it restarts the count as soon as it is asked for.
  wait(3);
  port.succeed(0);
  EXPECT_FALSE(flow->busy());
  EXPECT_EQ(flow->step(), SignInFlow::Step::code);
  EXPECT_FALSE(flow->deviceCode());
  EXPECT_EQ(flow->code(), u""_s);
  EXPECT_EQ(flow->sentAt(), port.clock);
  EXPECT_EQ(flow->stepIndex(), 2);
  EXPECT_TRUE(flow->canGoBack());
  // A sent code is no news: only a resent one is.
  EXPECT_TRUE(port.toasts.isEmpty());
}

TEST_F(SignInFlowTest, TheCodeStepUsesTheAddressTheCodeWentTo) {
  flow->setEmail(u"first@b.co"_s);
  flow->sendCode();
  flow->setEmail(u"second@b.co"_s);  // edited while the request runs
  port.succeed(0);
  EXPECT_EQ(flow->codeEmail(), u"first@b.co"_s);
  flow->setCode(u"123456"_s);
  flow->verify();
  ASSERT_EQ(port.requests.size(), 2u);
  EXPECT_EQ(port.requests[1]->email, u"first@b.co"_s);
  port.refuse(1, u"OTP_INVALID"_s);
  flow->resend();
  EXPECT_EQ(port.requests[2]->email, u"first@b.co"_s);
}

// The two conditions of the password sign-in are tried one at a time: first a password with a bad
// address, then a good address with no password. Choosing the password step itself works with an
// invalid address, unlike choosing a device code, which leaves the flow in the email step.
TEST_F(SignInFlowTest, NothingIsSentForAnInvalidAddressOrAnEmptyPassword) {
  flow->setEmail(u"a@b.c"_s);
  flow->sendCode();
  flow->submit();
  flow->chooseDeviceCode();
  EXPECT_EQ(flow->step(), SignInFlow::Step::email);
  flow->choosePassword();
  flow->setPassword(u"secret"_s);
  flow->passwordSignIn();
  flow->setEmail(u"a@b.co"_s);
  flow->setPassword(u""_s);
  flow->passwordSignIn();
  EXPECT_TRUE(port.requests.empty());
  // A password of spaces is a password.
  flow->setPassword(u"  "_s);
  flow->passwordSignIn();
  ASSERT_EQ(port.requests.size(), 1u);
  EXPECT_EQ(port.requests[0]->secondary, u"  "_s);
}

// Requests are numbered in the order they were made, answered or not: 0 is the first code, 1 the
// verify, 2 and 3 the resends. The count of 3 for "otp" is thus the first send plus two resends.
TEST_F(SignInFlowTest, WhileBusyASecondSendOrSignInSendsNothingButResendsGo) {
  flow->setEmail(u"a@b.co"_s);
  flow->sendCode();
  flow->sendCode();
  flow->submit();
  EXPECT_EQ(port.requests.size(), 1u);
  EXPECT_FALSE(flow->deviceCodeEnabled());
  EXPECT_FALSE(flow->passwordChoiceEnabled());
  // Switching to the password step is refused too while a request runs, so the answer to the sent
  // code finds the flow still in the email step.
  flow->choosePassword();
  EXPECT_EQ(flow->step(), SignInFlow::Step::email);
  port.succeed(0);

  flow->setCode(u"123456"_s);
  flow->verify();
  flow->verify();
  EXPECT_EQ(port.count(u"code"_s), 1);
  // Resends are not held back, not even by each other.
  flow->resend();
  flow->resend();
  EXPECT_EQ(port.count(u"otp"_s), 3);
  // Each resend is answered separately and brings its own toast. Their success must not end the
  // busy state, which belongs to request 1, still unanswered here.
  port.succeed(2);
  port.succeed(3);
  EXPECT_EQ(port.toasts,
            QStringList({u"A new code is on its way."_s, u"A new code is on its way."_s}));
  EXPECT_TRUE(flow->busy());  // the verify still runs
}

TEST_F(SignInFlowTest, ReturnSendsDuringARateLimit) {
  port.blocked = port.clock.addSecs(30);
  flow->setEmail(u"a@b.co"_s);
  // The field's Return goes straight to the action; only the countdown button waits.
  flow->sendCode();
  EXPECT_EQ(port.count(u"otp"_s), 1);
  // A request is pending and the block has 30 seconds left, yet the button still reports itself
  // enabled. Neither the busy state nor the rate limit is part of this value.
  EXPECT_TRUE(flow->buttonEnabled());
}

// Going back does not withdraw the running request. Its refusal still arrives, ends the busy state
// and puts its text on whichever step is shown by then. The step itself must not jump back to the
// password.
TEST_F(SignInFlowTest, ARefusalAfterGoingBackShowsInTheEmailStep) {
  flow->setEmail(u"a@b.co"_s);
  flow->choosePassword();
  flow->setPassword(u"pw"_s);
  flow->passwordSignIn();
  flow->backToEmail();
  port.refuse(0, u"PASSWORD_INVALID"_s);
  EXPECT_EQ(flow->step(), SignInFlow::Step::email);
  EXPECT_EQ(flow->error(), u"option:PASSWORD_INVALID"_s);
  EXPECT_FALSE(flow->busy());
}

TEST_F(SignInFlowTest, ARefusedPasswordStaysAndNothingShakes) {
  flow->setEmail(u"a@b.co"_s);
  flow->choosePassword();
  flow->setPassword(u"pw"_s);
  flow->passwordSignIn();
  EXPECT_TRUE(flow->busy());
  port.refuse(0, u"PASSWORD_INVALID"_s);
  // The expected text is "option:" followed by the refusal's own code, which shows that the code
  // reached the lookup of the message unchanged. A refused password differs from a refused
  // one-time code, which empties its field and adds a shake.
  EXPECT_EQ(flow->error(), u"option:PASSWORD_INVALID"_s);
  EXPECT_EQ(flow->password(), u"pw"_s);
  EXPECT_EQ(flow->shakes(), 0);
  EXPECT_FALSE(flow->expired());
  EXPECT_FALSE(flow->busy());
  // The message stays while the password is edited, until the next attempt.
  flow->setPassword(u"pw2"_s);
  EXPECT_TRUE(flow->hasError());
  // The old message goes as soon as the new request starts; request 1 has no answer yet at this
  // point.
  flow->passwordSignIn();
  EXPECT_FALSE(flow->hasError());
}

// The title depends on the step alone, while enabling depends on what has been typed: a valid
// address in the email step, a valid address and a password in the password step, and six
// characters in the code step, where five are too few. Title keys are compared instead of
// sentences, so the wording can change without touching this test.
TEST_F(SignInFlowTest, TheBottomButtonFollowsTheStep) {
  const struct {
    const char* name;
    std::function<void(SignInFlow&)> arrange;
    const char* title;
    bool enabled;
  } cases[] = {
      {"empty address", [](SignInFlow&) {}, "auth.email.submit", false},
      {"valid address", [](SignInFlow& f) { f.setEmail(u"a@b.co"_s); }, "auth.email.submit", true},
      {"password, none typed",
       [](SignInFlow& f) {
         f.setEmail(u"a@b.co"_s);
         f.choosePassword();
       },
       "auth.password.submit", false},
      {"password typed, invalid address",
       [](SignInFlow& f) {
         f.choosePassword();
         f.setEmail(u"a@b"_s);
         f.setPassword(u"pw"_s);
       },
       "auth.password.submit", false},
      {"password typed",
       [](SignInFlow& f) {
         f.choosePassword();
         f.setEmail(u"a@b.co"_s);
         f.setPassword(u"pw"_s);
       },
       "auth.password.submit", true},
      {"five digits",
       [](SignInFlow& f) {
         f.setEmail(u"a@b.co"_s);
         f.chooseDeviceCode();
         f.setCode(u"12345"_s);
       },
       "auth.otp.verify", false},
      {"six digits",
       [](SignInFlow& f) {
         f.setEmail(u"a@b.co"_s);
         f.chooseDeviceCode();
         f.setCode(u"123456"_s);
       },
       "auth.otp.verify", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh flow for each row, so that no step or text carries over from the row before. It goes
    // at the end of the pass, before the port it uses.
    SignInFlow f;
    f.setPort(&port);
    c.arrange(f);
    EXPECT_EQ(f.buttonTitleKey(), QString::fromLatin1(c.title));
    EXPECT_EQ(f.buttonEnabled(), c.enabled);
    // The look of the button follows from its enabled state: primary when it can be pressed,
    // secondary when not.
    EXPECT_EQ(f.buttonKind(),
              c.enabled ? design::ButtonKind::primary : design::ButtonKind::secondary);
  }
}

TEST_F(SignInFlowTest, GoneWithARequestPendingTheAnswerTouchesNothing) {
  flow->setEmail(u"a@b.co"_s);
  flow->sendCode();
  flow->resend();
  // Both requests are still open when the flow is destroyed. Their answers must notice that it is
  // gone; a callback that kept a bare pointer would touch freed memory here. The rate limit in the
  // second answer must not be passed on to the port either.
  flow.reset();
  port.succeed(0);
  port.refuse(1, u"RATE_LIMITED"_s);
  EXPECT_TRUE(port.toasts.isEmpty());
  EXPECT_TRUE(port.limited.isEmpty());
}

// The model's own rate limit and texts behind the screen's failures.
class SignInShowTest : public ::testing::Test {
 protected:
  void SetUp() override { core::L10n::shared().setLang(u"en"_s); }
  model::testing::ModelBench bench;
};

// Each row starts from an expired code with one shake, so the table shows what a refusal leaves
// alone as well as what it sets. OTP_INVALID turns expired off and makes it two shakes, while a
// rate limit keeps both but empties the code. A rate limit without a waiting time counts as 60
// seconds, worded as "1 minute". The last two rows change the message and nothing else listed
// here.
TEST_F(SignInShowTest, EachRefusalSetsItsFields) {
  const struct {
    const char* code;
    std::optional<qint64> retryAfter;
    const char* error;
    bool expired;
    int shakes;
    bool codeCleared;
    qint64 blockedFor;  // seconds from now; -1 when the block is left alone
  } cases[] = {
      {"OTP_INVALID", {}, "That code is not right", false, 2, true, -1},
      {"OTP_EXPIRED", {}, "This code has expired", true, 2, true, -1},
      {"RATE_LIMITED", 30, "Too many attempts. Try again in 30 seconds.", true, 1, true, 30},
      {"RATE_LIMITED", {}, "Too many attempts. Try again in 1 minute.", true, 1, true, 60},
      {"VALIDATION_ERROR", {}, "Something went wrong. Please try again.", true, 1, false, -1},
      {"NETWORK", {}, "Something went wrong. Please try again.", true, 1, false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // A new model for each row, since a rate limit stored by one row would otherwise still stand
    // in the next. It is declared before the flow and so outlives it.
    const auto m = bench.make();
    SignInFlow flow;
    flow.setModel(m.get());
    // An earlier expired code: one shake, expired set.
    flow.show(api::APIError{.code = u"OTP_EXPIRED"_s});
    // The first show() emptied the code, so it is typed again; otherwise codeCleared would be true
    // for each row.
    flow.setCode(u"123"_s);
    const QDateTime blockedBefore = m->blockedUntil();
    flow.show(api::APIError{.code = QString::fromLatin1(c.code), .retryAfter = c.retryAfter});
    EXPECT_EQ(flow.error(), QString::fromUtf8(c.error));
    EXPECT_EQ(flow.expired(), c.expired);
    EXPECT_EQ(flow.shakes(), c.shakes);
    EXPECT_EQ(flow.code().isEmpty(), c.codeCleared);
    if (c.blockedFor < 0) {
      EXPECT_EQ(m->blockedUntil(), blockedBefore);
    } else {
      // The block is an absolute time, counted from the bench's current time: a waiting time of 30
      // must give exactly now plus 30 seconds.
      EXPECT_EQ(m->blockedUntil(), bench.now.addSecs(c.blockedFor));
    }
  }
}

// Stands in for the system's opener and keeps the addresses in order, so no browser starts during
// the test.
class RecordingOpener : public core::URLOpener {
 public:
  void openURL(const QUrl& url) override { opened.push_back(url); }
  QList<QUrl> opened;
};

TEST_F(SignInFlowTest, LegalLinksOpenTheServicePagesOnly) {
  const auto opener = std::make_shared<RecordingOpener>();
  core::UIApplication::shared().install(opener);
  EXPECT_TRUE(flow->openTerms());
  EXPECT_TRUE(flow->openPrivacy());
  // Three bases that must open nothing: an empty one, one with a script scheme, whose closing
  // slashes would turn an appended path into a script comment, and one with a space in the host,
  // which is no valid URL. The return value tells the caller that nothing was opened.
  port.web = u""_s;
  EXPECT_FALSE(flow->openTerms());
  port.web = u"javascript:alert(1)//"_s;
  EXPECT_FALSE(flow->openPrivacy());
  port.web = u"https://exa mple.com"_s;
  EXPECT_FALSE(flow->openTerms());
  // The application object is shared, so the recorder is taken out again before later tests run.
  // The test's own shared pointer keeps it alive for the comparison that follows.
  core::UIApplication::shared().install(nullptr);
  EXPECT_EQ(opener->opened, QList<QUrl>({QUrl(u"https://tolvo.example/terms"_s),
                                         QUrl(u"https://tolvo.example/privacy"_s)}));
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using testing::FakeSignIn;

// The result is 60 minus the whole seconds elapsed, with the fraction cut off towards zero. After
// 59.9 seconds that is 60 - 59 = 1, and after 61.5 seconds 60 - 61 = -1, so the value is not
// clamped at zero. With a send time 5.5 seconds ahead of the tick, -5.5 is cut to -5 and gives 65;
// rounding down would give 66.
TEST(ResendLeft, CountsWholeSecondsDownFromSixty) {
  const QDateTime tick(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);
  const struct {
    qint64 msBeforeTick;
    qint64 left;
  } cases[] = {
      {0, 60},     {400, 60},    {1'000, 59}, {59'900, 1},
      {60'000, 0}, {61'500, -1}, {-5'500, 65}};  // sent "after" the tick: the clock went back
  for (const auto& c : cases) {
    SCOPED_TRACE(c.msBeforeTick);
    EXPECT_EQ(resendLeft(tick.addMSecs(-c.msBeforeTick), tick), c.left);
  }
}

// The order is busy, device code, expired, then the time left. The first row sets all three flags
// and still gives verifying. Once no flag is set, zero or less gives the link and anything above
// it the countdown, even 65, which a clock set back can produce.
TEST(ResendRow, TheFirstRuleThatHoldsWins) {
  const struct {
    bool busy, deviceCode, expired;
    qint64 left;
    ResendRow row;
  } cases[] = {
      {true, true, true, 0, ResendRow::verifying},
      {true, false, false, 30, ResendRow::verifying},
      {false, true, true, 0, ResendRow::emailCode},
      {false, true, false, 30, ResendRow::emailCode},
      {false, false, true, 0, ResendRow::expired},
      {false, false, true, 30, ResendRow::expired},
      {false, false, false, 0, ResendRow::link},
      {false, false, false, -3, ResendRow::link},
      {false, false, false, 1, ResendRow::countdown},
      {false, false, false, 65, ResendRow::countdown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.busy << c.deviceCode << c.expired << " " << c.left);
    EXPECT_EQ(resendRow(c.busy, c.deviceCode, c.expired, c.left), c.row);
  }
}

TEST(SentToLine, SetsApartTheFirstExactAddressOnly) {
  core::L10n::shared().setLang(u"en"_s);
  const SentTo sent = sentToLine(false, u"a@b.co"_s);
  // U+2066 and U+2069 are the left-to-right isolate and its end. They keep an address in its own
  // order inside a right-to-left sentence. "We sent a code to " has 18 characters and the opening
  // mark is at index 18, so the address starts at 19; neither mark belongs to the part set apart.
  EXPECT_EQ(sent.text, u"We sent a code to \u2066a@b.co\u2069"_s);
  EXPECT_EQ(sent.text.mid(sent.start, sent.length), u"a@b.co"_s);
  EXPECT_EQ(sent.start, 19);
  const SentTo device = sentToLine(true, u"a@b.co"_s);
  EXPECT_EQ(device.text,
            core::L(u"auth.deviceCode.body"_s, {{u"email"_s, u"\u2066a@b.co\u2069"_s}}));
  // Markup in an address is text like any other.
  const SentTo markup = sentToLine(false, u"<b>x</b>@y.co"_s);
  EXPECT_TRUE(markup.text.contains(u"<b>x</b>@y.co"_s));
  EXPECT_EQ(markup.text.mid(markup.start, markup.length), u"<b>x</b>@y.co"_s);
}

TEST(SentToLine, ATranslationWithoutTheAddressSetsNothingApartAndTwiceOnlyTheFirst) {
  core::L10n::shared().setLang(u"en"_s);
  // An address that is a word of the sentence: the first place it stands is set apart.
  const SentTo twice = sentToLine(false, u"code"_s);
  // In "We sent a code to code" the word first stands at index 10, in the sentence itself, and
  // again at 19 after the opening mark. The search takes 10.
  EXPECT_EQ(twice.start, twice.text.indexOf(u"code"_s));
  EXPECT_LT(twice.start, twice.text.lastIndexOf(u"code"_s));
  // An empty string is found at position 0 of any text, so this case needs its own answer: -1,
  // meaning that nothing is set apart.
  EXPECT_EQ(sentToLine(false, u""_s).start, -1);
  // The device-code text names no address in English.
  const SentTo none = sentToLine(true, u"a@b.co"_s);
  EXPECT_FALSE(none.text.contains(u"a@b.co"_s));
  EXPECT_EQ(none.start, -1);
  EXPECT_EQ(none.length, 0);
}

TEST(CharacterCount, CountsWhatAReaderSees) {
  EXPECT_EQ(characterCount(u"123456"_s), 6);
  // Mathematical digits lie outside the basic plane: two UTF-16 units each.
  const QString wide =
      QString::fromUcs4(U"\U0001D7CE\U0001D7CF\U0001D7D0\U0001D7D1\U0001D7D2\U0001D7D3");
  // Makes sure the sample really takes two units per digit; without that, the next check could not
  // tell characters from units.
  EXPECT_EQ(wide.size(), 12);
  EXPECT_EQ(characterCount(wide), 6);
}

class CodeStepTest : public ::testing::Test {
 protected:
  // Each test starts in the code step with request 0 already answered, so the first verify is
  // request 1.
  void SetUp() override {
    core::L10n::shared().setLang(u"en"_s);
    flow = std::make_unique<SignInFlow>();
    flow->setPort(&port);
    flow->setEmail(u"a@b.co"_s);
    flow->sendCode();
    port.succeed(0);
  }
  // Takes milliseconds, and ticks after moving the clock so that the flow sees the new time. In
  // the other order it would work with the old one.
  void wait(qint64 ms) {
    port.clock = port.clock.addMSecs(ms);
    flow->tick();
  }

  FakeSignIn port;
  std::unique_ptr<SignInFlow> flow;
};

TEST_F(CodeStepTest, VerifyWantsSixCharactersAndOneRequestAtATime) {
  flow->setCode(u"12345"_s);
  flow->verify();
  EXPECT_EQ(port.count(u"code"_s), 0);
  EXPECT_FALSE(flow->buttonEnabled());
  flow->setCode(u"123456"_s);
  // The entry's completion and the main button for the same code.
  flow->verify();
  // The first call has made the flow busy, so the second finds a request running and sends
  // nothing. Request 1 is the single verify.
  flow->submit();
  EXPECT_EQ(port.count(u"code"_s), 1);
  EXPECT_EQ(port.requests[1]->secondary, u"123456"_s);
  EXPECT_EQ(flow->resendRowShown(), SignInFlow::Row::verifying);
  EXPECT_TRUE(flow->entryDisabled());
  EXPECT_FALSE(flow->chipsEnabled());
  port.refuse(1, u"NETWORK"_s);
  // A failure that is not about the code keeps it.
  EXPECT_EQ(flow->code(), u"123456"_s);
  EXPECT_EQ(flow->error(), u"Something went wrong. Please try again."_s);
  EXPECT_FALSE(flow->busy());
}

TEST_F(CodeStepTest, TheCountdownGivesWayToTheLinkAfterAMinute) {
  EXPECT_EQ(flow->left(), 60);
  EXPECT_EQ(flow->resendRowShown(), SignInFlow::Row::countdown);
  EXPECT_EQ(flow->resendKey(), u"auth.otp.resendIn"_s);
  wait(59'900);
  EXPECT_EQ(flow->left(), 1);
  // This brings the total to exactly 60,000 ms, where the time left reaches 0 and the link takes
  // over.
  wait(100);
  EXPECT_EQ(flow->resendRowShown(), SignInFlow::Row::link);
  EXPECT_EQ(flow->resendKey(), u"auth.otp.resend"_s);
  flow->resend();
  // The count is back at 60 although the resend has no answer yet and no tick has run.
  EXPECT_EQ(flow->left(), 60);
  EXPECT_EQ(flow->resendRowShown(), SignInFlow::Row::countdown);
}

TEST_F(CodeStepTest, AnExpiredCodeOffersANewOneUntilTheNextDigit) {
  wait(20'000);
  flow->setCode(u"123456"_s);
  flow->verify();
  port.refuse(1, u"OTP_EXPIRED"_s);
  EXPECT_EQ(flow->resendRowShown(), SignInFlow::Row::expired);
  EXPECT_EQ(flow->resendKey(), u"error.OTP_EXPIRED.action"_s);
  EXPECT_TRUE(flow->hasError());
  EXPECT_EQ(flow->code(), u""_s);
  // One digit typed: the entry reports an edit.
  flow->setCode(u"4"_s);
  // The edit drops both the error and the expired state, so the row falls through to the time
  // left. The refusal did not touch the send time: 60 minus the 20 seconds waited leaves 40.
  flow->codeEdited();
  EXPECT_FALSE(flow->hasError());
  EXPECT_EQ(flow->resendRowShown(), SignInFlow::Row::countdown);
  EXPECT_EQ(flow->left(), 40);
}

TEST_F(CodeStepTest, ARateLimitHoldsTheTimedAreaUntilItEnds) {
  port.blocked = port.clock.addSecs(30);
  // The block was set on the port directly, so the flow needs a tick to take it in.
  flow->tick();
  EXPECT_TRUE(flow->rateLimited());
  EXPECT_TRUE(flow->entryDisabled());
  EXPECT_FALSE(flow->chipsEnabled());
  // The limit still holds one millisecond before its end and is over at the end itself, 30,000 ms
  // after it was set.
  wait(29'999);
  EXPECT_TRUE(flow->rateLimited());
  wait(1);
  EXPECT_FALSE(flow->rateLimited());
  EXPECT_FALSE(flow->entryDisabled());
  EXPECT_TRUE(flow->chipsEnabled());
}

TEST_F(CodeStepTest, TheTimelineTicksEverySecondWhileShown) {
  QSignalSpy ticks(flow.get(), &SignInFlow::ticked);
  flow->setTicking(true);
  EXPECT_TRUE(flow->ticking());
  // The wait is longer than one second, so a timer with that period must fire within it. No event
  // loop runs between counting and stopping, so the one extra signal can only come from the stop;
  // the 1.2 seconds afterwards would catch a timer left running.
  ASSERT_TRUE(ticks.wait(1'500));
  const qsizetype seen = ticks.count();
  flow->setTicking(false);
  QTest::qWait(1'200);
  EXPECT_EQ(ticks.count(), seen + 1);  // the stop itself, then nothing
}

TEST(DeviceCodeStep, NoCountdownUntilAnEmailCodeIsAskedFor) {
  core::L10n::shared().setLang(u"en"_s);
  FakeSignIn port;
  SignInFlow flow;
  flow.setPort(&port);
  flow.setEmail(u"a@b.co"_s);
  flow.chooseDeviceCode();
  EXPECT_TRUE(port.requests.empty());
  EXPECT_EQ(flow.resendRowShown(), SignInFlow::Row::emailCode);
  EXPECT_EQ(flow.resendKey(), u"auth.method.email"_s);
  EXPECT_EQ(flow.sentToText(),
            core::L(u"auth.deviceCode.body"_s, {{u"email"_s, u"\u2066a@b.co\u2069"_s}}));
  // Five minutes is far beyond the 60-second count, which shows that elapsed time does not turn
  // this row into the link.
  port.clock = port.clock.addSecs(300);
  flow.tick();
  EXPECT_EQ(flow.resendRowShown(), SignInFlow::Row::emailCode);
  flow.setCode(u"654321"_s);
  flow.verify();
  ASSERT_EQ(port.count(u"code"_s), 1);
  EXPECT_EQ(port.requests[0]->email, u"a@b.co"_s);
  // The verify has to be answered first. A resend would go out anyway, but while the flow is busy
  // the row stays at verifying and would hide the countdown checked below.
  port.refuse(0, u"OTP_INVALID"_s);
  flow.resend();
  EXPECT_EQ(port.requests[1]->kind, u"otp"_s);
  EXPECT_FALSE(flow.deviceCode());
  // The count starts at the resend: measured from the flow's own start, 300 seconds back, it would
  // be long past zero.
  EXPECT_EQ(flow.left(), 60);
  EXPECT_EQ(flow.resendRowShown(), SignInFlow::Row::countdown);
}

TEST(OpenMail, NothingWithoutALauncher) {
  SignInFlow flow;
  // The launcher is installed for the whole process, so one left by an earlier test is removed
  // first. With none, the flow reports false and needs no port for that.
  MailApp::install(nullptr);
  EXPECT_FALSE(flow.openMail());
}

}  // namespace
}  // namespace ui
