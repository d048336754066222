// The one-time code input's logic: the callbacks each change makes, Return, the box
// borders, and the focus taking and inherited motion flag it relies on.
#include "design/otp_input.h"

#include <gtest/gtest.h>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include "app/harness/qt_printers.h"
#include "design/focus_taker.h"
#include "design/view_environment.h"

namespace design {
namespace {

using namespace Qt::StringLiterals;

// A watched code with its callbacks counted.
struct Watched {
  Watched() { otp.setWatching(true); }
  OtpCode otp;
  QSignalSpy edits{&otp, &OtpCode::edited};
  QSignalSpy completions{&otp, &OtpCode::completed};
};

TEST(OtpInput, EachChangeCleansAndTellsTheOwner) {
  const struct {
    QString before;
    QString arrived;
    QString code;
    int edits;
    int completions;
  } cases[] = {
      {u""_s, u"12 34-56"_s, u"123456"_s, 2, 1},  // a paste that needs cleaning
      {u""_s, u"١٢٣٤٥٦"_s, u"123456"_s, 2, 1},
      {u""_s, u"12345678"_s, u"123456"_s, 2, 1},
      {u"12345"_s, u"123456"_s, u"123456"_s, 1, 1},  // the sixth digit typed
      {u"123"_s, u"123a"_s, u"123"_s, 2, 0},         // a letter: back to three digits
      {u"1"_s, u""_s, u""_s, 0, 0},                  // the only digit deleted
      {u"12"_s, u"1"_s, u"1"_s, 1, 0},               // one of several deleted
      {u""_s, u"x"_s, u""_s, 0, 0},
  };
  for (const auto& c : cases) {
    Watched w;
    w.otp.setWatching(false);
    w.otp.setCode(c.before);
    w.otp.setWatching(true);
    w.edits.clear();
    w.otp.setCode(c.arrived);
    EXPECT_EQ(w.otp.code(), c.code) << c.arrived.toStdString();
    EXPECT_EQ(w.edits.count(), c.edits) << c.arrived.toStdString();
    EXPECT_EQ(w.completions.count(), c.completions) << c.arrived.toStdString();
  }
}

TEST(OtpInput, TheStartingValueIsNotCleaned) {
  OtpCode otp;
  QSignalSpy edits(&otp, &OtpCode::edited);
  otp.setCode(u"12 3"_s);
  EXPECT_EQ(otp.code(), u"12 3"_s);
  EXPECT_EQ(edits.count(), 0);
}

TEST(OtpInput, ReturnCompletesOnlySixCharacters) {
  Watched w;
  w.otp.setCode(u"12345"_s);
  EXPECT_FALSE(w.otp.submit());
  EXPECT_EQ(w.completions.count(), 0);
  w.otp.setCode(u"123456"_s);
  EXPECT_TRUE(w.otp.submit());
  EXPECT_EQ(w.completions.count(), 2) << "one on the sixth digit, one on Return";
}

TEST(OtpInput, BoxBorders) {
  const BoxBorder danger{u"danger"_s, 2}, accent{u"accent"_s, 2}, plain{u"borderStrong"_s, 1};
  const struct {
    qsizetype length;
    bool error;
    bool focused;
    int accentBox;  // -1 for none
  } cases[] = {{0, false, true, 0},   {3, false, true, 3}, {6, false, true, 5},
               {3, false, false, -1}, {6, true, true, -1}, {0, true, false, -1}};
  for (const auto& c : cases) {
    for (int i = 0; i < 6; ++i) {
      const BoxBorder expected = c.error ? danger : i == c.accentBox ? accent : plain;
      EXPECT_EQ(otpBoxBorder(i, c.length, c.error, c.focused), expected)
          << "box " << i << " length " << c.length << " error " << c.error;
    }
  }
}

TEST(FocusTaker, AsksEveryWaitUntilFocusedAtMostTwentyTimes) {
  bool has = false;
  int asked = 0;
  FocusTaker taker([&] { ++asked; }, [&] { return has; });

  taker.setWhen(true);
  EXPECT_EQ(asked, 1) << "the first request at once";
  EXPECT_TRUE(QTest::qWaitFor([&] { return !taker.asking(); }, 3000));
  EXPECT_EQ(asked, FocusTaker::kMaxRequests);

  // A new condition starts over; focus arriving ends it.
  asked = 0;
  taker.setWhen(false);
  EXPECT_EQ(asked, 0) << "a false condition asks nothing, nor takes focus away";
  taker.setWhen(true);
  QTest::qWait(FocusTaker::kWaitMs * 3 + 20);
  has = true;
  EXPECT_TRUE(QTest::qWaitFor([&] { return !taker.asking(); }, 1000));
  const int atFocus = asked;
  EXPECT_GE(atFocus, 2);
  EXPECT_LT(atFocus, FocusTaker::kMaxRequests);
  QTest::qWait(FocusTaker::kWaitMs * 2);
  EXPECT_EQ(asked, atFocus);
}

TEST(ViewEnvironment, MotionPausedIsInheritedUntilAnItemSetsItsOwn) {
  QQuickItem root;
  QQuickItem middle(&root);
  middle.setParentItem(&root);
  QQuickItem leaf;
  leaf.setParentItem(&middle);

  ViewEnvironment* leafEnv = ViewEnvironment::of(&leaf, true);
  QSignalSpy changed(leafEnv, &ViewEnvironment::motionPausedChanged);
  EXPECT_FALSE(leafEnv->motionPaused()) << "off by default";

  ViewEnvironment::of(&root, true)->setMotionPaused(true);
  EXPECT_TRUE(leafEnv->motionPaused()) << "through an item that set nothing";
  ViewEnvironment::of(&middle, true)->setMotionPaused(false);
  EXPECT_FALSE(leafEnv->motionPaused()) << "the nearest setting wins";
  ViewEnvironment::of(&middle, false)->resetMotionPaused();
  EXPECT_TRUE(leafEnv->motionPaused());
  EXPECT_EQ(changed.count(), 3);

  QQuickItem elsewhere;
  leaf.setParentItem(&elsewhere);
  EXPECT_FALSE(leafEnv->motionPaused()) << "a moved item takes its new ancestors' value";
}

}  // namespace
}  // namespace design
