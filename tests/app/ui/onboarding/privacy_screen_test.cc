// The privacy screen's decisions without a window: its titles by form and account, the
// postponement that never reaches the model, acceptance, and the policy link through
// the URL opener.
#include "ui/onboarding/privacy_screen.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <algorithm>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "core/account.h"
#include "core/compat.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using model::testing::ModelBench;

// Stands in for the real opener, so a test opens no browser and can compare the addresses, in
// order, with what it expects.
class RecordingOpener : public core::URLOpener {
 public:
  void openURL(const QUrl& url) override { opened.push_back(url); }
  QList<QUrl> opened;
};

// A complete, active account. The tests use it only for being signed in; its values are never
// compared.
core::User someone() {
  return core::User{.id = u"u1"_s, .email = u"a@b.c"_s, .role = u"user"_s, .status = u"active"_s};
}

class PrivacyScreenTest : public ::testing::Test {
 protected:
  // The application object is shared, so the recorder is installed for each test and taken out
  // again in `TearDown`; otherwise one test's recorder would stay in place for the next.
  void SetUp() override { core::UIApplication::shared().install(opener); }
  void TearDown() override { core::UIApplication::shared().install(nullptr); }

  ModelBench bench;
  std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
};

// The read-only form decides first: its titles are the same with and without an account. Only the
// consent form looks at the account, and only for its heading, not for the window's title.
TEST_F(PrivacyScreenTest, TitlesFollowTheFormAndTheAccount) {
  const struct {
    bool readOnly;
    bool signedIn;
    const char* title;
    const char* windowTitle;
    bool actions;
  } cases[] = {
      {false, false, "privacy.title", "app.name", true},
      {false, true, "privacy.updated.title", "app.name", true},
      {true, true, "privacy.title", "about.disclosure", false},
      {true, false, "privacy.title", "about.disclosure", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // Each case gets a new model, so a sign-in from one case cannot affect the next. The screen is
    // declared after it and is destroyed first.
    const auto m = bench.make();
    if (c.signedIn) m->setUser(someone());
    PrivacyScreen screen;
    screen.setModel(m.get());
    screen.setReadOnly(c.readOnly);
    EXPECT_EQ(screen.titleKey(), QString::fromLatin1(c.title));
    EXPECT_EQ(screen.windowTitleKey(), QString::fromLatin1(c.windowTitle));
    EXPECT_EQ(screen.showsActions(), c.actions);
  }
}

TEST_F(PrivacyScreenTest, TheTitleFollowsASignInWhileShown) {
  const auto m = bench.make();
  PrivacyScreen screen;
  screen.setModel(m.get());
  // The spy is attached after `setModel`, so a signal caused by handing over the model is not
  // counted as one caused by the sign-in.
  QSignalSpy changed(&screen, &PrivacyScreen::changed);
  m->setUser(someone());
  EXPECT_GE(changed.count(), 1);
  EXPECT_EQ(screen.titleKey(), u"privacy.updated.title"_s);
  m->setUser(std::nullopt);
  EXPECT_EQ(screen.titleKey(), u"privacy.title"_s);
}

TEST_F(PrivacyScreenTest, NotNowShowsTheHintOnceAndTellsTheModelNothing) {
  const auto m = bench.make();
  m->setOnboarded(true);
  // Lets the calls that onboarding itself sets off arrive before the log is cleared. Otherwise
  // they could turn up later and look like calls made by `notNow`.
  model::testing::spinFor(std::chrono::milliseconds(20));
  bench.calls.clear();
  ASSERT_EQ(m->stage(), model::Stage::privacy);
  PrivacyScreen screen;
  screen.setModel(m.get());
  QSignalSpy changed(&screen, &PrivacyScreen::changed);
  EXPECT_FALSE(screen.showsHint());
  // Pressed twice on purpose: the state is set by the first press, and the second must not signal
  // again.
  screen.notNow();
  screen.notNow();
  EXPECT_TRUE(screen.declined());
  EXPECT_TRUE(screen.showsHint());
  EXPECT_EQ(changed.count(), 1) << "the second press changes nothing";
  // A call to the model's services could be queued, so an empty log proves something only after
  // the event loop has run for a while.
  model::testing::spinFor(std::chrono::milliseconds(50));
  EXPECT_EQ(m->acceptedPrivacy(), std::nullopt);
  EXPECT_TRUE(bench.calls.empty()) << bench.callNames().join(u',').toStdString();
  EXPECT_EQ(m->stage(), model::Stage::privacy);

  // Accepting still works afterwards.
  screen.accept();
  EXPECT_EQ(m->acceptedPrivacy(), model::kCurrentPrivacyVersion);
}

TEST_F(PrivacyScreenTest, AcceptCallsTheModelOnceAndTheDisclosureNever) {
  const auto m = bench.make();
  PrivacyScreen screen;
  screen.setModel(m.get());
  screen.accept();
  EXPECT_EQ(m->acceptedPrivacy(), model::kCurrentPrivacyVersion);
  model::testing::spinFor(std::chrono::milliseconds(50));
  // Accepting the terms allows the update check: one acceptance, one check.
  const auto checks = [&] {
    // Counts by the start of the path, so a request with a query after it is counted as well.
    return std::count_if(bench.service.calls.begin(), bench.service.calls.end(),
                         [](const auto& c) { return c.path.startsWith(u"/v1/app-update"); });
  };
  // The client sends an unanswered check a second time; what counts is that one is sent.
  EXPECT_GE(checks(), 1) << "one acceptance";

  // Both logs are filled by the acceptance above and have to be emptied before the disclosure can
  // be shown to add nothing.
  bench.service.calls.clear();
  bench.calls.clear();
  const auto other = bench.make();
  // This model comes from the bench that has already seen an acceptance, so the unaccepted state
  // is set explicitly rather than assumed.
  other->setAcceptedPrivacy(std::nullopt);
  PrivacyScreen disclosure;
  disclosure.setModel(other.get());
  disclosure.setReadOnly(true);
  disclosure.notNow();
  // Both actions are called directly although the disclosure shows no buttons: the screen itself
  // has to ignore them in its read-only form.
  disclosure.accept();
  model::testing::spinFor(std::chrono::milliseconds(50));
  EXPECT_FALSE(disclosure.showsHint()) << "the disclosure never shows the hint";
  EXPECT_EQ(other->acceptedPrivacy(), std::nullopt);
  EXPECT_EQ(checks(), 0);
  EXPECT_TRUE(bench.calls.empty());
}

TEST_F(PrivacyScreenTest, ThePolicyLinkOpensOnlyAWebAddress) {
  const struct {
    QString webURL;
    std::optional<QUrl> opened;
  } cases[] = {
      {u"https://tolvo.test"_s, QUrl(u"https://tolvo.test/privacy"_s)},
      {u"http://tolvo.test/en"_s, QUrl(u"http://tolvo.test/en/privacy"_s)},
      {u""_s, std::nullopt},
      {u"tolvo"_s, std::nullopt},
      {u"file:///etc"_s, std::nullopt},
      {u"javascript:alert(1)//"_s, std::nullopt},
      {u"https://"_s, std::nullopt},
      {u"https://tolvo test"_s, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.webURL.toStdString());
    opener->opened.clear();
    // Set before `make()`, so the new model is built with this case's address.
    bench.webURL = c.webURL;
    const auto m = bench.make();
    PrivacyScreen screen;
    screen.setModel(m.get());
    // The return value tells the caller whether anything was opened. It is compared together with
    // the recorder, so the two cannot disagree unnoticed.
    EXPECT_EQ(screen.openPolicy(), c.opened.has_value());
    if (c.opened)
      EXPECT_EQ(opener->opened, QList<QUrl>{*c.opened});
    else
      EXPECT_TRUE(opener->opened.isEmpty());
  }
}

TEST(PrivacyPolicyURL, IsTheWebAddressFollowedByThePathWhenItParses) {
  EXPECT_EQ(privacyPolicyURL(u"https://tolvo.test"_s), QUrl(u"https://tolvo.test/privacy"_s));
  EXPECT_EQ(privacyPolicyURL(u"https://tolvo test"_s), std::nullopt);
}

// Pins the order and the row counts. The view test's divider counts of 4, 0 and 0 follow from the
// 5, 1 and 1 rows here.
TEST(PrivacySections, ThreeFixedSectionsInOrder) {
  const auto& sections = privacySections();
  ASSERT_EQ(sections.size(), 3);
  EXPECT_EQ(sections[0].titleKey, u"privacy.collect.title"_s);
  EXPECT_EQ(sections[0].rows.size(), 5);
  EXPECT_EQ(sections[0].rows[2].icon, u"chart.bar"_s);
  EXPECT_EQ(sections[1].titleKey, u"privacy.not.title"_s);
  EXPECT_EQ(sections[1].rows.size(), 1);
  EXPECT_EQ(sections[2].titleKey, u"shield.title"_s);
  EXPECT_EQ(sections[2].rows.size(), 1);
  // As QML reads them.
  const QVariantList list = PrivacyScreen::sections();
  ASSERT_EQ(list.size(), 3);
  const QVariantMap first = list[0].toMap();
  EXPECT_EQ(first[u"rows"_s].toList()[0].toMap()[u"key"_s], u"privacy.collect.email"_s);
}

}  // namespace
}  // namespace ui
