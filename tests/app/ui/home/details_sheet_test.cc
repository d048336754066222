// The connection details sheet decided without a window: the header and place line, the
// blocks that need a connection or a WireGuard part, the totals, the live time, the copy
// to the pasteboard, and the order of the disconnect button's calls.
#include <gtest/gtest.h>

#include "app/ui/home/details_fake.h"
#include "core/l10n.h"
#include "ui/home/details_sheet.h"

namespace ui::testing {
namespace {

using namespace Qt::StringLiterals;

// Drives the sheet's state object against the fake model and the in-memory clipboard, with no
// window. A test sets fields on the model, calls refresh() or tick() to have the state take them
// in, then checks what the sheet would show. Commands go the other way, from the state to the
// model's call list and the clipboard. The static rules for radii, stacking and the place line are
// called directly.
class DetailsSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    state.setPasteboard(&pasteboard);
    state.setPort(&model);
  }
  // The language is shared by the whole process, so one left at Persian or Spanish would leak into
  // later tests.
  void TearDown() override { core::L10n::shared().setLang(u"en"_s); }

  FakeDetails model;
  HeldText clipboard;
  // Built from the clipboard, which therefore has to be declared above it.
  core::UIPasteboard pasteboard{clipboard};
  // Declared last and so destroyed first, while the model and pasteboard it was given pointers to
  // still exist.
  DetailsSheetState state;
};

TEST_F(DetailsSheet, DisconnectedShowsTheTitleAndTheTotalsOnly) {
  // No result is set, yet the totals must still show: 3,000,000 down plus 500,000 up gives
  // 3,500,000 for the session.
  model.down_ = 3'000'000;
  model.up_ = 500'000;
  state.refresh();
  EXPECT_FALSE(state.hasResult());
  EXPECT_FALSE(state.hasTunnel());
  EXPECT_EQ(state.title(), core::L(u"details.title"_s));
  EXPECT_EQ(state.placeLine(), QString());
  EXPECT_EQ(state.downloaded(), core::L->bytes(3'000'000, false));
  EXPECT_EQ(state.uploaded(), core::L->bytes(500'000, false));
  EXPECT_EQ(state.sessionData(), core::L->bytes(3'500'000, false)) << "up plus down";

  // Nothing to copy without a tunnel address.
  state.copy();
  EXPECT_EQ(clipboard.held, std::nullopt);
  EXPECT_EQ(model.toast, std::nullopt);
}

TEST_F(DetailsSheet, ThePlaceLineNamesCountryModeAndTheIsolatedProtocolInOrder) {
  const QString sep = core::L(u"home.chip.separator"_s);
  const QString stealth = core::L(u"home.mode.stealth"_s);
  const QString normal = core::L(u"home.mode.normal"_s);
  // The marks are a left-to-right isolate and its end, which keep the protocol name in one piece
  // inside a right-to-left line.
  const QString wg = u"\u2066"_s + core::L(u"protocol.wireguard"_s) + u"\u2069"_s;
  struct Case {
    QString kind;
    std::optional<QString> protocol;
    QString line;
  };
  // The last row shows that a kind other than stealth reads as normal, and the rows without a
  // protocol end with no trailing separator.
  const Case cases[] = {
      {u"stealth"_s, u"wireguard"_s, u"Germany"_s + sep + stealth + sep + wg},
      {u"normal"_s, std::nullopt, u"Germany"_s + sep + normal},
      {u"premium"_s, std::nullopt, u"Germany"_s + sep + normal},
  };
  for (const Case& c : cases) {
    model.result_ = frankfurt(c.kind);
    model.upProtocol_ = c.protocol;
    state.refresh();
    EXPECT_TRUE(state.hasResult());
    EXPECT_EQ(state.countryCode(), u"DE"_s);
    EXPECT_EQ(state.city(), u"Frankfurt"_s);
    EXPECT_EQ(state.placeLine(), c.line) << c.kind.toStdString();
  }
  // A code the platform has no name for stands for itself.
  core::ConnectResult unknown = frankfurt(u"normal"_s);
  unknown.countryCode = u"Q1"_s;
  EXPECT_TRUE(DetailsRules::placeLine(unknown, std::nullopt).startsWith(u"Q1"_s + sep));

  // The city follows the language, English without its own entry.
  core::L10n::shared().setLang(u"fa"_s);
  // No refresh() comes between the language change and this read, so the city has to be looked up
  // in the current language.
  EXPECT_EQ(state.city(), u"فرانکفورت"_s);
  core::L10n::shared().setLang(u"es"_s);
  EXPECT_EQ(state.city(), u"Frankfurt"_s);
}

TEST_F(DetailsSheet, TheTunnelBlockNeedsAWireGuardPart) {
  model.result_ = frankfurt(u"stealth"_s, false);
  state.refresh();
  EXPECT_TRUE(state.hasResult());
  EXPECT_FALSE(state.hasTunnel());
  model.result_ = frankfurt();
  state.refresh();
  EXPECT_TRUE(state.hasTunnel());
  EXPECT_EQ(state.address(), u"10.64.12.7/32"_s);
  // The shown address carries the isolate marks, while address() stays bare for copying.
  EXPECT_EQ(state.addressShown(), u"\u206610.64.12.7/32\u2069"_s);
}

TEST_F(DetailsSheet, CopyPutsTheBareAddressOnThePasteboardAndSetsTheToast) {
  model.result_ = frankfurt();
  state.refresh();
  // Text already on the clipboard, so the copy has something to clear and replace.
  clipboard.held = u"earlier"_s;
  state.copy();
  EXPECT_EQ(clipboard.held, u"10.64.12.7/32"_s) << "no isolates";
  EXPECT_EQ(clipboard.clears, 1);
  EXPECT_EQ(model.toast, core::L(u"common.copied"_s));
}

TEST_F(DetailsSheet, TheDurationCountsWholeSecondsFromTheConnectionAndNeverBelowZero) {
  model.result_ = frankfurt();
  state.refresh();
  EXPECT_EQ(state.seconds(), 0) << "no connection time yet";
  struct Case {
    qint64 msAgo;
    qint64 seconds;
  };
  // 65,900 ms truncates to 65 s rather than rounding to 66, and a start 30 s in the future gives 0
  // instead of -30.
  for (const Case& c : {Case{65'900, 65}, Case{999, 0}, Case{-30'000, 0}, Case{3'600'000, 3600}}) {
    model.connectedAt_ = model.now_.addMSecs(-c.msAgo);
    // The tick alone must pick up the new connection time, as refresh() is not called again.
    state.tick();
    EXPECT_EQ(state.seconds(), c.seconds) << c.msAgo;
  }
  // The last case leaves the state at 3600 seconds.
  EXPECT_EQ(state.duration(), core::L->duration(3600));
}

TEST_F(DetailsSheet, DisconnectClosesTheSheetFirst) {
  model.result_ = frankfurt();
  state.refresh();
  state.disconnectNow();
  EXPECT_EQ(model.calls, (QStringList{u"closeSheet"_s, u"disconnect"_s}));
  // Empties the log so that the plain close is judged by itself: it must not disconnect.
  model.calls.clear();
  state.close();
  EXPECT_EQ(model.calls, QStringList{u"closeSheet"_s});
}

TEST_F(DetailsSheet, LookAndSizeRules) {
  EXPECT_EQ(DetailsRules::sheetRadius(design::AppStyle::pulse), 28);
  EXPECT_EQ(DetailsRules::sheetRadius(design::AppStyle::signal), 12);
  EXPECT_EQ(DetailsRules::tileRadius(design::AppStyle::pulse), 14);
  EXPECT_EQ(DetailsRules::tileRadius(design::AppStyle::signal), 8);
  // These two sizes pin the switch from side-by-side to stacked tiles between them.
  EXPECT_FALSE(DetailsRules::tileStacked(design::TypeSize::xxxLarge));
  EXPECT_TRUE(DetailsRules::tileStacked(design::TypeSize::accessibility1));
}

}  // namespace
}  // namespace ui::testing
