// The sidebar footer over the application model: the row or the switch by the account's
// features, the line shown per case, the switch moving the kind in force, and the row asking
// for the server-type choice before the settings open.
#include "ui/sidebar/sidebar_footer.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "core/l10n.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using model::testing::ModelBench;

// Checks the sidebar footer's state against a real application model built by the test bench.
// Tests change the model through its setters and read the footer, or act on the footer and read
// the model, so both directions of the link are covered. The entitlement decides between row and
// switch and supplies the stealth meter behind the line of text. Spies confirm that changes are
// announced, mostly with a lower bound instead of an exact count.
constexpr qint64 GB = 1'000'000'000;

class SidebarFooter : public ::testing::Test {
 protected:
  void SetUp() override {
    core::L10n::shared().setLang(u"en"_s);
    footer.setModel(m.get());
  }

  // A serving entitlement, with or without the automatic server type, and the stealth meter.
  core::Entitlement entitlement(bool autoType, qint64 remaining, qint64 used) const {
    // The dates are taken from the bench's clock, so the entitlement is freshly fetched and its
    // cycle ends three days ahead, whatever the real date.
    core::Entitlement e;
    e.status = u"active"_s;
    e.serving = true;
    e.serverTime = bench.now;
    e.fetchedAt = bench.now;
    e.cycleEnd = bench.now.addDays(3);
    e.features = core::Features{autoType};
    e.stealth.allowanceBytes = 100 * GB;
    e.stealth.remainingBytes = remaining;
    e.stealth.usedBytes = used;
    return e;
  }

  // The order matters: the model is made from the bench and the footer is pointed at the model, so
  // destruction in reverse takes the footer first and the bench last.
  ModelBench bench;
  std::unique_ptr<model::AppModel> m = bench.make();
  SidebarFooterState footer;
};

TEST_F(SidebarFooter, TheLineShowsAlwaysWithTheSwitchAndOnlyAsAWarningWithTheRow) {
  const struct {
    const char* name;
    bool autoType;
    qint64 remaining;
    bool warning;
    bool shown;
  } cases[] = {
      {"switch, plenty", false, 60 * GB, false, true},
      {"switch, low", false, 5 * GB, true, true},
      {"row, plenty", true, 60 * GB, false, false},
      {"row, low", true, 5 * GB, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Used and remaining add up to the 100 GB allowance: 60 left means 40 used and no warning, 5
    // left means 95 used and a warning.
    m->setEntitlement(entitlement(c.autoType, c.remaining, 100 * GB - c.remaining));
    EXPECT_EQ(footer.autoOn(), c.autoType);
    EXPECT_EQ(footer.lineWarning(), c.warning);
    EXPECT_EQ(footer.lineShown(), c.shown);
    // The word "left" is expected in the text exactly when the line is a warning.
    EXPECT_EQ(footer.lineText().contains(u"left"_s), c.warning) << footer.lineText().toStdString();
  }
  // Without an entitlement: the switch, the default allowance and its line.
  m->setEntitlement(std::nullopt);
  EXPECT_FALSE(footer.autoOn());
  EXPECT_EQ(footer.allowance(), 50 * GB);
  EXPECT_EQ(footer.lineText(), u"50 GB stealth allowance"_s);
  EXPECT_TRUE(footer.lineShown());
  EXPECT_TRUE(footer.stealthBody().contains(u"50 GB"_s));
}

TEST_F(SidebarFooter, FollowsTheModel) {
  QSignalSpy changed(&footer, &SidebarFooterState::changed);
  m->setEntitlement(entitlement(true, 60 * GB, 0));
  EXPECT_GE(changed.count(), 1);
  EXPECT_EQ(footer.allowance(), 100 * GB);
  for (const auto& [value, text] : {std::pair{model::ServerType::stealth, u"Stealth"_s},
                                    std::pair{model::ServerType::normal, u"Normal"_s},
                                    std::pair{model::ServerType::automatic, u"Automatic"_s}}) {
    m->assignServerType(value);
    // Read directly after the assignment, with no event loop run in between, so the text has to be
    // current at once.
    EXPECT_EQ(footer.serverTypeText(), text);
  }
}

TEST_F(SidebarFooter, TheSwitchMovesTheKindInForce) {
  m->setEntitlement(entitlement(false, 60 * GB, 0));
  // Makes sure the flip below starts from normal; otherwise finding stealth afterwards would prove
  // nothing.
  ASSERT_EQ(m->effectiveKind(), u"normal"_s);
  QSignalSpy changed(&footer, &SidebarFooterState::changed);
  footer.flip(true);
  EXPECT_TRUE(m->stealthOn());
  EXPECT_TRUE(footer.stealthOn());
  EXPECT_EQ(m->effectiveKind(), u"stealth"_s);
  EXPECT_GE(changed.count(), 1);
  footer.flip(false);
  EXPECT_EQ(m->effectiveKind(), u"normal"_s);
}

TEST_F(SidebarFooter, TheRowAsksForTheServerTypeChoiceBeforeTheSettingsOpen) {
  bool askedFirst = false;
  // The lambda runs while the signal is being emitted and reads the model at that moment. If the
  // footer asked for the choice only after emitting, askedFirst would stay false.
  QObject::connect(&footer, &SidebarFooterState::openSettingsRequested, &footer,
                   [&] { askedFirst = m->openServerType(); });
  QSignalSpy opened(&footer, &SidebarFooterState::openSettingsRequested);
  footer.openServerType();
  EXPECT_EQ(opened.count(), 1);
  EXPECT_TRUE(askedFirst);
}

}  // namespace
}  // namespace ui
