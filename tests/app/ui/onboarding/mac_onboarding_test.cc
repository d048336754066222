// The first-run slides' paging without a window: every transition of the bar and the
// arrow keys, the announcement of each new slide (and of nothing else), the buttons each
// page offers, the mirrored arrows and the turn's animation.
#include <gtest/gtest.h>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "core/compat.h"
#include "core/l10n.h"
#include "design/tokens.h"
#include "model/app_model.h"
#include "ui/onboarding/mac_onboarding.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;

// The onboarding pager is driven by its own calls, with a recorder installed in place of the real
// announcer, so each test can see both the page reached and what was spoken. The fixture connects
// a pager to a model and a plain object standing for the window. Language and announcer are
// process-wide, so setup fixes them and teardown puts them back. Most tests move to a page, clear
// the recorder and only then act, because the move itself is announced.
struct RecordingAnnouncer final : core::Announcer {
  // A null element marks an announcement made without a target, so a check on the element can tell
  // the two calls apart.
  void announce(const QString& text, int) override { posted.push_back({text, nullptr}); }
  void announceOn(QObject* element, const QString& text, int) override {
    posted.push_back({text, element});
  }
  struct Post {
    QString text;
    QObject* element;
  };
  std::vector<Post> posted;
};

class MacOnboarding : public ::testing::Test {
 protected:
  // The recorder goes in before the pager gets its model and window, so anything spoken while
  // connecting them would be caught by the test for a silent start.
  void SetUp() override {
    core::L10n::shared().setLang(u"en"_s);
    core::UIAccessibility::install(announcer);
    pager.setModel(app.get());
    pager.setWindow(&window);
  }
  void TearDown() override {
    core::UIAccessibility::install(nullptr);
    core::L10n::shared().setLang(u"en"_s);
  }
  // Brings the pager to `page` and forgets what that said.
  void startAt(int page) {
    pager.turn(page);
    announcer->posted.clear();
  }

  // Members are built in this order and destroyed in reverse: the bench must exist before it makes
  // the model, and the pager goes before the model and window it was given.
  model::testing::ModelBench bench;
  std::unique_ptr<model::AppModel> app = bench.make();
  std::shared_ptr<RecordingAnnouncer> announcer = std::make_shared<RecordingAnnouncer>();
  QObject window;
  MacOnboardingPager pager;
};

TEST_F(MacOnboarding, Transitions) {
  enum class Event { next, back, skip, arrowBack, arrowForward, dot0, dot1, dot2 };
  struct Case {
    const char* name;
    int from;
    Event event;
    int to;         // the page after the event
    // Only skip and advancing from the last page set this; the forward arrow on the last page must
    // not.
    bool finished;  // the model was told the user is onboarded
  };
  const Case cases[] = {
      {"next on the first", 0, Event::next, 1, false},
      {"next on the second", 1, Event::next, 2, false},
      {"get started on the last", 2, Event::next, 2, true},
      {"skip on the first", 0, Event::skip, 0, true},
      {"skip on the second", 1, Event::skip, 1, true},
      {"back on the second", 1, Event::back, 0, false},
      {"back on the last", 2, Event::back, 1, false},
      {"previous arrow on the last", 2, Event::arrowBack, 1, false},
      {"previous arrow on the first does nothing", 0, Event::arrowBack, 0, false},
      {"next arrow on the first", 0, Event::arrowForward, 1, false},
      {"next arrow on the last does nothing, never finishes", 2, Event::arrowForward, 2, false},
      {"a dot of another page", 0, Event::dot2, 2, false},
      {"a dot back", 2, Event::dot0, 0, false},
      {"the current page's dot does nothing", 1, Event::dot1, 1, false},
  };
  for (const Case& c : cases) {
    // Onboarded is stored: each case has a store of its own.
    model::testing::ModelBench own;
    auto local = own.make();
    MacOnboardingPager p;
    p.setModel(local.get());
    p.setWindow(&window);
    // A new pager stands on page 0, so for cases starting there this is a turn to the current page
    // and changes nothing.
    p.turn(c.from);
    announcer->posted.clear();

    switch (c.event) {
      case Event::next:
        p.advance();
        break;
      case Event::back:
        p.back();
        break;
      case Event::skip:
        p.skip();
        break;
      case Event::arrowBack:
        p.arrowBack();
        break;
      case Event::arrowForward:
        p.arrowForward();
        break;
      case Event::dot0:
        p.turn(0);
        break;
      case Event::dot1:
        p.turn(1);
        break;
      case Event::dot2:
        p.turn(2);
        break;
    }
    EXPECT_EQ(p.page(), c.to) << c.name;
    // Checked in every case, so a plain page change that also marked the user as onboarded would
    // fail.
    EXPECT_EQ(local->onboarded(), c.finished) << c.name;
    // A page change speaks the new title once; anything else says nothing.
    if (c.to != c.from) {
      // The size is asserted because the next lines index the first entry, which would be out of
      // bounds in an empty list.
      ASSERT_EQ(announcer->posted.size(), 1u) << c.name;
      EXPECT_EQ(announcer->posted[0].text, core::L(OnboardingPages::titleKey(c.to))) << c.name;
      EXPECT_EQ(announcer->posted[0].element, &window) << c.name;
    } else {
      EXPECT_TRUE(announcer->posted.empty()) << c.name;
    }
  }
}

TEST_F(MacOnboarding, StartsOnTheFirstSlideSilentlyAndIgnoresPagesOutOfRange) {
  EXPECT_EQ(pager.page(), 0);
  EXPECT_TRUE(announcer->posted.empty()) << "the first slide is on screen, not spoken";
  // The pages are 0 to 2, so -1 and 3 are the nearest values outside on either side. A refused
  // turn returns false and leaves both page and recorder untouched.
  for (const int target : {-1, 3, 42}) EXPECT_FALSE(pager.turn(target)) << target;
  EXPECT_EQ(pager.page(), 0);
  EXPECT_TRUE(announcer->posted.empty());
}

TEST_F(MacOnboarding, WhatEachPageOffers) {
  struct Case {
    int page;
    bool skip;
    bool back;
    QString primary;
    QString title;
    QString body;
  };
  const Case cases[] = {
      {0, true, false, u"common.next"_s, u"onboarding.slide1.title"_s, u"onboarding.slide1.body"_s},
      {1, true, true, u"common.next"_s, u"onboarding.slide2.title"_s, u"onboarding.slide2.body"_s},
      {2, false, true, u"onboarding.getStarted"_s, u"onboarding.slide3.title"_s,
       u"onboarding.slide3.body"_s},
  };
  for (const Case& c : cases) {
    // One pager serves all the cases, so the answers must follow the current page and not the one
    // it began with.
    startAt(c.page);
    EXPECT_EQ(pager.showsSkip(), c.skip) << c.page;
    EXPECT_EQ(pager.showsBack(), c.back) << c.page;
    EXPECT_EQ(pager.primaryKey(), c.primary) << c.page;
    EXPECT_EQ(pager.titleKey(), c.title) << c.page;
    EXPECT_EQ(pager.bodyKey(), c.body) << c.page;
  }
}

TEST_F(MacOnboarding, ArrowsAreMirroredForPersianAndArabic) {
  struct Case {
    const char* lang;
    QString back;
    QString forward;
  };
  const Case cases[] = {{"en", u"Left"_s, u"Right"_s},
                        {"fa", u"Right"_s, u"Left"_s},
                        {"ar", u"Right"_s, u"Left"_s},
                        {"ru", u"Left"_s, u"Right"_s}};
  for (const Case& c : cases) {
    // The language changes under a living pager, so the arrow names must come from the current
    // language at each call.
    core::L10n::shared().setLang(QString::fromLatin1(c.lang));
    EXPECT_EQ(pager.backArrow(), c.back) << c.lang;
    EXPECT_EQ(pager.forwardArrow(), c.forward) << c.lang;
  }
}

TEST_F(MacOnboarding, DotsAndTheTurnsAnimation) {
  // Dots count from 0 but are named from 1, so dot 1 reads as page 2 of 3.
  EXPECT_EQ(MacOnboardingPager::dotName(1),
            core::L(u"onboarding.page"_s, {{u"index"_s, u"2"_s}, {u"count"_s, u"3"_s}}));
  EXPECT_EQ(OnboardingPages::dotWidth(true), 22);
  EXPECT_EQ(OnboardingPages::dotWidth(false), 8);
  EXPECT_EQ(OnboardingPages::dotRadius(design::AppStyle::pulse), 4);
  EXPECT_EQ(OnboardingPages::dotRadius(design::AppStyle::signal), 2);
  EXPECT_EQ(pager.turnAnimation(), design::vxSettle);
  // Reduced motion still has an animation here, a different token from the settling one, so the
  // setter must affect a pager already in use.
  pager.setReduceMotion(true);
  EXPECT_EQ(pager.turnAnimation(), design::vxFast);
}

}  // namespace
}  // namespace ui
