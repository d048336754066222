// The sign-out sheet's state without a window: over a fake model whose sign-out the test
// holds, and over the application model with a fake service for what reaches the service.
#include "ui/settings/sign_out_sheet.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "app/ui/settings/settings_fake.h"
#include "core/l10n.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using testing::FakeSettings;

class SignOutSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Held until the test lets it go.
    m.signOutGate.setSingleShot(true);
    m.signOutGate.start(3'600'000);
  }
  // The held sign-out ends.
  void release() {
    m.signOutGate.start(0);
    EXPECT_TRUE(model::testing::spinUntil([this] { return m.calls.contains(u"signedOut"_s); }));
  }

  FakeSettings m;
};

TEST_F(SignOutSheetTest, SignsOutWithTheOptionAsItStoodAtTheClick) {
  const struct {
    const char* name;
    int flipsBefore;
    const char* call;
  } cases[] = {
      {"off", 0, "signOut(false)"}, {"on", 1, "signOut(true)"}, {"back off", 2, "signOut(false)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m.calls.clear();
    m.signOutGate.start(3'600'000);
    SignOutFlow flow;
    flow.setPort(&m);
    for (int i = 0; i < c.flipsBefore; ++i) flow.flip();
    flow.signOut();
    EXPECT_TRUE(flow.busy());
    // Flipping after the click changes the sheet, not the sign-out under way.
    flow.flip();
    release();
    EXPECT_EQ(m.calls, (QStringList{QString::fromUtf8(c.call), u"signedOut"_s}));
  }
}

TEST_F(SignOutSheetTest, ClosesOnlyOnceTheSignOutHasFinishedAndIgnoresASecondClick) {
  SignOutFlow flow;
  flow.setPort(&m);
  QSignalSpy dismissed(&flow, &SignOutFlow::dismissed);
  flow.signOut();
  flow.signOut();
  model::testing::drainEvents();
  EXPECT_EQ(dismissed.size(), 0);
  EXPECT_TRUE(flow.busy());
  release();
  EXPECT_EQ(m.calls.count(u"signOut(false)"_s), 1);
  EXPECT_EQ(dismissed.size(), 1);
  // Busy to the end: the sheet goes with it.
  EXPECT_TRUE(flow.busy());
}

TEST_F(SignOutSheetTest, CancelWhileBusyClosesAtOnceAndTheSignOutStillCompletes) {
  auto flow = std::make_unique<SignOutFlow>();
  flow->setPort(&m);
  QSignalSpy dismissed(flow.get(), &SignOutFlow::dismissed);
  flow->signOut();
  flow->cancel();
  EXPECT_EQ(dismissed.size(), 1);
  // The sheet is gone before the sign-out ends.
  flow.reset();
  release();
  EXPECT_EQ(m.calls, (QStringList{u"signOut(false)"_s, u"signedOut"_s}));
}

TEST_F(SignOutSheetTest, CancelBeforeSigningOutChangesNothingAndAFreshSheetStartsOff) {
  {
    SignOutFlow flow;
    flow.setPort(&m);
    flow.flip();
    EXPECT_TRUE(flow.alsoRemove());
    QSignalSpy dismissed(&flow, &SignOutFlow::dismissed);
    flow.cancel();
    EXPECT_EQ(dismissed.size(), 1);
  }
  EXPECT_TRUE(m.calls.isEmpty());
  SignOutFlow again;
  EXPECT_FALSE(again.alsoRemove());
  EXPECT_FALSE(again.busy());
}

// Over the application model: what the service hears, and that the session goes.
TEST(SignOutSheetModel, TheDeviceIsRemovedOnlyWhenAskedAndKnown) {
  core::L10n::shared().setLang(u"en"_s);
  const struct {
    const char* name;
    bool alsoRemove;
    std::optional<QString> deviceID;
    QStringList sent;
  } cases[] = {
      {"option off", false, u"dev-1"_s, {u"POST /v1/auth/logout"_s}},
      {"on, no device id", true, std::nullopt, {u"POST /v1/auth/logout"_s}},
      {"on with a device id",
       true,
       u"dev-1"_s,
       {u"DELETE /v1/me/devices/dev-1"_s, u"POST /v1/auth/logout"_s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model::testing::ModelBench bench;
    bench.instantService = true;
    QStringList sent;
    bench.service.answer = [&sent](const api::fake::Call& call) {
      sent << QString::fromUtf8(call.method) + u' ' + call.path;
      return api::fake::noAnswer();  // offline: the sign-out still completes
    };
    const auto app = bench.make();
    // Requests that name the user wait for the current terms.
    app->setAcceptedPrivacy(model::kCurrentPrivacyVersion);
    app->setUser(model::testing::someUser());
    app->setDeviceID(c.deviceID);

    SignOutFlow flow;
    flow.setModel(app.get());
    QSignalSpy dismissed(&flow, &SignOutFlow::dismissed);
    if (c.alsoRemove) flow.flip();
    flow.signOut();
    EXPECT_TRUE(model::testing::spinUntil([&] { return dismissed.size() == 1; }));
    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(app->user(), std::nullopt);
    EXPECT_EQ(bench.tunnel->stops, 1);
  }
}

}  // namespace
}  // namespace ui
