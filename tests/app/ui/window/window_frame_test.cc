// The windows' frames decided without a window: what the main window shows, its sheets
// and their close rule, the identity and colour scheme of the content, the settings
// window's gate and its call for the main window.
#include "ui/window/window_frame.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "design/typography.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using model::Route;
using model::SheetKind;
using model::Stage;
using model::UpdateState;
using Style = core::MacTraits::Style;

// Two layers are checked: free functions that turn update state, stage, sheet kind, look and theme
// into plain values, then MainFrame and SettingsFrame, driven through the model's setters and
// observed through getters and signals. The frames ask a callback for the update state, and
// updateChanged makes MainFrame's new answer visible. Where a spy is attached relative to
// setModel() decides which signals count. In this first test required and osTooOld override each
// listed stage, while none and available leave home for Stage::home and stage for the others.
TEST(WindowFrame, TheUpdateGateWinsOverEveryStage) {
  const Stage stages[] = {Stage::onboarding, Stage::privacy, Stage::signIn, Stage::vpnPermission,
                          Stage::home,       Stage::blocked, Stage::deleted};
  for (Stage stage : stages) {
    const bool home = stage == Stage::home;
    const MainContent usable = home ? MainContent::home : MainContent::stage;
    EXPECT_EQ(mainContent(UpdateState::none, stage), usable) << int(stage);
    EXPECT_EQ(mainContent(UpdateState::available, stage), usable) << int(stage);
    EXPECT_EQ(mainContent(UpdateState::required, stage), MainContent::updateRequired);
    EXPECT_EQ(mainContent(UpdateState::osTooOld, stage), MainContent::updateRequired);
  }
}

TEST(WindowFrame, EachSheetHasItsSizeAndOnlyTheDeviceLimitHasABar) {
  struct Case {
    SheetKind kind;
    SheetFrame frame;
  };
  // The first two rows leave out the last SheetFrame field and so expect its default; the other
  // two spell out false.
  const Case cases[] = {
      {SheetKind::details, {QSize(480, 640), false}},
      {SheetKind::deviceLimit, {QSize(480, 640), true}},
      {SheetKind::update, {QSize(420, 560), false, false}},
      {SheetKind::whatsNew, {QSize(420, 480), false, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(sheetFrame(c.kind), c.frame) << int(c.kind);
  // The details sheet has rounder corners of its own.
  EXPECT_EQ(sheetRadius(SheetKind::details, design::AppStyle::pulse), 28);
  // Kind and look decide the radius together: details drops from 28 in pulse to 12 in signal, the
  // device limit from 14 to 8.
  EXPECT_EQ(sheetRadius(SheetKind::details, design::AppStyle::signal), 12);
  EXPECT_EQ(sheetRadius(SheetKind::deviceLimit, design::AppStyle::pulse), 14);
  EXPECT_EQ(sheetRadius(SheetKind::update, design::AppStyle::signal), 12);
  EXPECT_EQ(sheetRadius(SheetKind::whatsNew, design::AppStyle::pulse), 20);
  EXPECT_EQ(sheetRadius(SheetKind::deviceLimit, design::AppStyle::signal), 8);
}

TEST(WindowFrame, IdentityAndColourScheme) {
  // The language code and the look's name joined by a hyphen, so a change of either gives a new
  // identity.
  EXPECT_EQ(contentIdentity(u"fa"_s, design::AppStyle::pulse), u"fa-pulse"_s);
  EXPECT_EQ(contentIdentity(u"en"_s, design::AppStyle::signal), u"en-signal"_s);

  struct Case {
    design::AppStyle look;
    QString theme;
    // No value means no preference of the window's own.
    std::optional<Style> scheme;
  };
  // The signal look is dark whatever the theme says, even for light. Pulse obeys the theme, but
  // only the exact lower-case words dark and light; system, Dark and an empty string all give no
  // value.
  const Case cases[] = {
      {design::AppStyle::signal, u"light"_s, Style::dark},
      {design::AppStyle::signal, u"system"_s, Style::dark},
      {design::AppStyle::pulse, u"dark"_s, Style::dark},
      {design::AppStyle::pulse, u"light"_s, Style::light},
      {design::AppStyle::pulse, u"system"_s, std::nullopt},
      {design::AppStyle::pulse, u"Dark"_s, std::nullopt},  // exactly, or the desktop's
      {design::AppStyle::pulse, QString(), std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(preferredAppearance(c.look, c.theme), c.scheme)
        << int(c.look) << " " << c.theme.toStdString();
}

TEST(WindowFrame, TextSizesStopAtAccessibility3) {
  using design::TypeSize;
  EXPECT_EQ(design::windowTypeSize(TypeSize::xSmall), TypeSize::xSmall);
  EXPECT_EQ(design::windowTypeSize(TypeSize::accessibility3), TypeSize::accessibility3);
  // Only sizes above the cap are brought down: accessibility5 becomes accessibility3, while xSmall
  // stays as it is.
  EXPECT_EQ(design::windowTypeSize(TypeSize::accessibility4), TypeSize::accessibility3);
  EXPECT_EQ(design::windowTypeSize(TypeSize::accessibility5), TypeSize::accessibility3);
}

class FrameTest : public ::testing::Test {
 protected:
  model::testing::ModelBench bench;
  // Frames are locals of the tests, so they are gone before the model they point to.
  std::unique_ptr<model::AppModel> m = bench.make();
};

TEST_F(FrameTest, TheMainFrameFollowsTheStageAndTheUpdateState) {
  MainFrame frame;
  UpdateState update = UpdateState::none;
  // Captured by reference, so assigning to update below changes what the frame is told next.
  frame.setUpdateSource([&update] { return update; });
  frame.setModel(m.get());
  // Attached after setModel(), so only the later changes are counted.
  QSignalSpy changed(&frame, &MainFrame::contentChanged);
  EXPECT_EQ(frame.content(), MainContent::stage);
  EXPECT_EQ(frame.stage(), int(Stage::onboarding));
  EXPECT_EQ(frame.contentName(), u"stage"_s);

  m->setOnboarded(true);
  EXPECT_EQ(frame.stage(), int(Stage::privacy));
  EXPECT_GE(changed.count(), 1);

  update = UpdateState::osTooOld;
  // Assigning the local variable notifies nobody; the signal is emitted by hand to announce it.
  Q_EMIT frame.updateChanged();
  EXPECT_EQ(frame.contentName(), u"updateRequired"_s);
  EXPECT_TRUE(frame.gated());
  // Both states gate the window; this flag is what tells them apart.
  EXPECT_TRUE(frame.osTooOld());
  update = UpdateState::required;
  Q_EMIT frame.updateChanged();
  EXPECT_TRUE(frame.gated());
  EXPECT_FALSE(frame.osTooOld());
}

TEST_F(FrameTest, ASheetClosesUnlessAnUpdateDownloads) {
  MainFrame frame;
  frame.setModel(m.get());
  // With no sheet the name is empty and the width 0.
  EXPECT_EQ(frame.sheet(), QString());
  EXPECT_EQ(frame.sheetWidth(), 0);

  m->setSheet(SheetKind::details);
  EXPECT_EQ(frame.sheet(), u"details"_s);
  EXPECT_FALSE(frame.closeBar());
  // A new kind replaces the sheet.
  m->setSheet(SheetKind::deviceLimit);
  EXPECT_EQ(frame.sheet(), u"deviceLimit"_s);
  EXPECT_EQ(QSize(frame.sheetWidth(), frame.sheetHeight()), QSize(480, 640));
  EXPECT_TRUE(frame.closeBar());

  // Any sheet is held while progress has a value: the one up here is the device limit, not the
  // update sheet.
  m->setUpdateProgress(0.4);
  frame.closeSheet();
  EXPECT_EQ(m->sheet(), SheetKind::deviceLimit) << "refused while downloading";
  m->setUpdateProgress(std::nullopt);
  frame.closeSheet();
  // Closing goes through to the model, and the frame's empty name follows from that.
  EXPECT_EQ(m->sheet(), std::nullopt);
  EXPECT_EQ(frame.sheet(), QString());
}

TEST_F(FrameTest, ARouteOpensSettingsAlsoWhenPushedBeforeTheFirstShow) {
  // Set before the frame exists, so there is no change for it to hear; appeared() has to pick up
  // the waiting route.
  m->setPath({Route::plan});
  MainFrame frame;
  frame.setModel(m.get());
  QSignalSpy opens(&frame, &MainFrame::openSettings);
  frame.appeared();
  EXPECT_EQ(opens.count(), 1);

  m->setPath({});  // clearing closes nothing
  EXPECT_EQ(opens.count(), 1);
  // Two routes set in one call open settings once, taking the count from 1 to 2.
  m->setPath({Route::settings, Route::usage});
  EXPECT_EQ(opens.count(), 2);
}

TEST_F(FrameTest, TheIdentityFollowsLanguageAndLook) {
  MainFrame frame;
  QSignalSpy changed(&frame, &MainFrame::identityChanged);
  // The comparison below holds only if the shared look is pulse at this point.
  const QString before = frame.identity();
  design::Look::shared().setStyle(design::AppStyle::signal);
  EXPECT_TRUE(frame.identity().endsWith(u"-signal"_s));
  // Also leaves the shared look as later tests expect it.
  design::Look::shared().setStyle(design::AppStyle::pulse);
  EXPECT_EQ(frame.identity(), before);
  // One signal for pulse to signal and one for the way back.
  EXPECT_EQ(changed.count(), 2);
}

TEST_F(FrameTest, AnAlertOnTheSettingsGateCallsForTheMainWindow) {
  for (UpdateState update :
       {UpdateState::required, UpdateState::osTooOld, UpdateState::none, UpdateState::available}) {
    // The model outlives each round, and the alert left by the previous one would otherwise
    // already be up when the new frame attaches.
    m->setAlert(std::nullopt);
    SettingsFrame frame;
    frame.setUpdateSource([update] { return update; });
    frame.setModel(m.get());
    QSignalSpy opens(&frame, &SettingsFrame::openMain);
    // For a blocking state the counts run 1, 1, 2: the first alert, its replacement, then a new
    // one after clearing. For the others they stay at 0.
    const int expected = updateBlocks(update) ? 1 : 0;

    m->setAlert(model::AlertInfo(u"Signed out"_s, std::nullopt, {}));
    EXPECT_EQ(opens.count(), expected) << int(update);
    // The same alert again, or another while one is up: no change of presence.
    m->setAlert(model::AlertInfo(u"Again"_s, std::nullopt, {}));
    EXPECT_EQ(opens.count(), expected) << int(update);
    m->setAlert(std::nullopt);
    m->setAlert(model::AlertInfo(u"Later"_s, std::nullopt, {}));
    EXPECT_EQ(opens.count(), 2 * expected) << int(update);
  }
}

TEST_F(FrameTest, AnAlertAlreadyUpWhenTheGateAppearsIsNoChange) {
  m->setAlert(model::AlertInfo(u"Up"_s, std::nullopt, {}));
  SettingsFrame frame;
  frame.setUpdateSource([] { return UpdateState::required; });
  // Attached before setModel(), unlike in the other tests, so a call made while taking the model
  // would be caught as well.
  QSignalSpy opens(&frame, &SettingsFrame::openMain);
  frame.setModel(m.get());
  // Replaces an alert that is already up, so its presence does not change.
  m->setAlert(model::AlertInfo(u"Still up"_s, std::nullopt, {}));
  EXPECT_EQ(opens.count(), 0);
}

}  // namespace
}  // namespace ui
