// The update-required screen's and the update sheets' decisions without a window: size and
// arrangement, rise delays, texts, frame looks, the illustration's start, and when a closed
// sheet puts the update off. The screens as drawn are in update_screen_test.cc.
#include "ui/update/update_layout.h"

#include <gtest/gtest.h>

#include "app/harness/qt_printers.h"
#include "app/model/fakes.h"
#include "core/bundle_info.h"
#include "core/keys.h"
#include "design/look.h"

namespace ui {
namespace {

using namespace Qt::StringLiterals;
using model::testing::ModelBench;

// The left-to-right isolate and the mark that ends it. Text between them keeps its own order
// inside a right-to-left sentence.
const QString kLRI = QString(QChar(0x2066));
const QString kPDI = QString(QChar(0x2069));

core::AppUpdate offer(int lines, bool critical = false, std::optional<QString> minOs = u"13.0"_s) {
  core::AppUpdate u;
  u.build = ModelBench::kBuild;
  u.status = u"required"_s;
  u.critical = critical;
  core::AppRelease r;
  r.version = u"9.9"_s;
  r.build = ModelBench::kBuild + 1;
  r.minOs = std::move(minOs);
  QStringList notes;
  for (int i = 0; i < lines; ++i) notes << u"- Line %1"_s.arg(i + 1);
  // With no lines the English entry is still there, as an empty text.
  r.notes = core::LocalizedText{{u"en"_s, notes.join(u'\n')}};
  u.latest = r;
  return u;
}

TEST(UpdateLayoutRules, ShortBelow640WithInsetsAndTheArrangementByDesign) {
  const struct {
    double height, top, bottom;
    UpdateDesign design;
    bool isShort;
    RequiredArrangement arrangement;
    double mark, space;
  } cases[] = {
      {639, 0, 0, UpdateDesign::I, true, RequiredArrangement::tile, 3.5, 18},
      {640, 0, 0, UpdateDesign::I, false, RequiredArrangement::card, 3.0, 24},
      {600, 20, 20, UpdateDesign::I, false, RequiredArrangement::card, 3.0, 24},
      {560, 0, 0, UpdateDesign::H, true, RequiredArrangement::isometric, 0.5, 22},
      {520, 0, 0, UpdateDesign::I, true, RequiredArrangement::tile, 3.5, 18},
      {900, 0, 0, UpdateDesign::H, false, RequiredArrangement::isometric, 0.5, 22},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height + c.top + c.bottom);
    EXPECT_EQ(requiredIsShort(c.height, c.top, c.bottom), c.isShort);
    // Takes the expected shortness and not the computed one, so a wrong limit fails the line above
    // and does not spread to the arrangement, mark and space.
    const RequiredArrangement a = requiredArrangement(c.design, c.isShort);
    EXPECT_EQ(a, c.arrangement);
    EXPECT_EQ(requiredMark(a), c.mark);
    EXPECT_EQ(requiredNotesSpace(a), c.space);
  }
}

TEST(UpdateLayoutRules, ButtonsNeverRiseBeforeTheLastNoteRow) {
  const RequiredTimings h = requiredTimings(UpdateDesign::H);
  const RequiredTimings i = requiredTimings(UpdateDesign::I);
  const SheetTimings sheetI = sheetTimings(UpdateDesign::I);
  const SheetTimings sheetH = sheetTimings(UpdateDesign::H);
  // With no rows the delay is the buttons' own base. In H one row leaves it at 0.6, while five
  // rows end later than that and push it to 0.76.
  EXPECT_DOUBLE_EQ(buttonDelay(h.buttonsBase, h.firstRow, h.rowStep, 0), 0.6);
  EXPECT_DOUBLE_EQ(buttonDelay(i.buttonsBase, i.firstRow, i.rowStep, 0), 0.7);
  EXPECT_DOUBLE_EQ(buttonDelay(h.buttonsBase, h.firstRow, h.rowStep, 5), 0.76);
  EXPECT_DOUBLE_EQ(buttonDelay(h.buttonsBase, h.firstRow, h.rowStep, 1), 0.6);
  EXPECT_DOUBLE_EQ(buttonDelay(sheetI.primaryBase, sheetI.firstRow, sheetI.rowStep, 3), 0.99);
  EXPECT_DOUBLE_EQ(buttonDelay(sheetI.secondaryBase, sheetI.firstRow, sheetI.rowStep, 3), 0.99);
  EXPECT_DOUBLE_EQ(buttonDelay(sheetH.secondaryBase, sheetH.firstRow, sheetH.rowStep, 0), 0.84);
  EXPECT_FALSE(sheetI.illustration.has_value());
  EXPECT_EQ(sheetH.illustration, 0.3);
}

TEST(UpdateLayoutRules, TheSheetTitleStyleAndFrameByDesignLanguageAndAppearance) {
  const struct {
    UpdateDesign design;
    const char* lang;
    SheetTitleStyle style;
  } titles[] = {
      {UpdateDesign::I, "en", {22, QFont::DemiBold, 30}},
      {UpdateDesign::I, "fa", {21, QFont::Bold, 30}},
      {UpdateDesign::I, "ar", {21, QFont::Bold, 30}},
      {UpdateDesign::H, "fa", {22, QFont::Bold, 0}},
      {UpdateDesign::H, "en", {22, QFont::Bold, 0}},
  };
  for (const auto& t : titles)
    EXPECT_EQ(sheetTitleStyle(t.design, QString::fromLatin1(t.lang)), t.style) << t.lang;

  EXPECT_EQ(sheetFrameLook(UpdateDesign::I, false), (SheetFrameLook{12, u"borderStrong"_s}));
  EXPECT_EQ(sheetFrameLook(UpdateDesign::I, true), (SheetFrameLook{12, u"borderStrong"_s}));
  EXPECT_EQ(sheetFrameLook(UpdateDesign::H, true), (SheetFrameLook{20, u"border"_s}));
  EXPECT_EQ(sheetFrameLook(UpdateDesign::H, false), (SheetFrameLook{20, QString()}));
}

class UpdateLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expected texts are read through core::L from the same shared table, so the language is
    // fixed before any of them is compared.
    core::L10n::shared().setLang(u"en"_s);
    model = bench.make();
  }
  void TearDown() override { design::Look::shared().setStyle(design::AppStyle::pulse); }

  std::unique_ptr<UpdateLayout> make(UpdateLayout::Kind kind) {
    // The clock is read through the fixture at each call, so a test that moves `clock` moves the
    // layout's time as well. The layout keeps using the fixture and its model, so it must not
    // outlive them.
    auto layout = std::make_unique<UpdateLayout>(core::L10n::shared(), [this] { return clock; });
    layout->setModel(model.get());
    layout->setKind(kind);
    return layout;
  }
  // Reads the stored setting and not the layout, so it shows what was really written: the build
  // put off, or nullopt when none was.
  std::optional<qint64> snoozed() const {
    return bench.defaults.store->get(core::keys::updateSnoozedBuild);
  }

  // Declared before `model`, which is made from it, so the model is destroyed first.
  ModelBench bench;
  std::unique_ptr<model::AppModel> model;
  QDateTime clock = QDateTime(QDate(2026, 12, 17), QTime(9, 0), Qt::UTC);
};

TEST_F(UpdateLayoutTest, TheRequiredBodyNamesTheSystemLeftToRightOnlyWhenTooOld) {
  const auto layout = make(UpdateLayout::Kind::required);
  model->setAppUpdate(offer(0));
  // The release asks for 13.0, yet the ordinary body shows: a system counts as too old only once
  // setOsTooOld() says so.
  EXPECT_EQ(layout->body(), core::L(u"update.required.body"_s));
  layout->setOsTooOld(true);
  EXPECT_EQ(layout->body(),
            core::L(u"update.required.os"_s, {{u"os"_s, kLRI + u"macOS 13.0"_s + kPDI}}));
  // Without an oldest system the name stands alone between the isolates, with the space after
  // "macOS" kept.
  model->setAppUpdate(offer(0, false, std::nullopt));
  EXPECT_EQ(layout->body(),
            core::L(u"update.required.os"_s, {{u"os"_s, kLRI + u"macOS "_s + kPDI}}));
  EXPECT_EQ(layout->title(), core::L(u"update.required.title"_s));
}

TEST_F(UpdateLayoutTest, SheetTitlesPerCase) {
  const auto update = make(UpdateLayout::Kind::update);
  const auto whatsNew = make(UpdateLayout::Kind::whatsNew);
  model->setAppUpdate(offer(2));
  EXPECT_EQ(update->title(), core::L(u"update.available.title"_s));
  EXPECT_EQ(whatsNew->title(), core::L(u"update.whatsNew.title"_s,
                                       {{u"version"_s, kLRI + core::AppInfo::version() + kPDI}}));
  // Only the update sheet's title turns critical. The other sheet goes on naming the running
  // version and not the 9.9 on offer.
  model->setAppUpdate(offer(2, true));
  EXPECT_EQ(update->title(), core::L(u"update.available.critical"_s));
  EXPECT_EQ(whatsNew->title().contains(core::AppInfo::version()), true);
  // What's new is the running version's: finished illustration, no deadline.
  EXPECT_TRUE(whatsNew->arrived());
  EXPECT_FALSE(whatsNew->hasDeadline());
  EXPECT_FALSE(update->arrived());
}

TEST_F(UpdateLayoutTest, DelaysFollowTheDesignAndTheNotes) {
  const auto required = make(UpdateLayout::Kind::required);
  const auto sheet = make(UpdateLayout::Kind::update);
  model->setAppUpdate(offer(5));
  // Pulse gives design H, so five rows lead to the 0.76 of the rules above; after the change to
  // signal, three rows give the sheet design I's 0.99. The layouts made beforehand follow both the
  // look and the notes.
  EXPECT_DOUBLE_EQ(required->primaryDelay(), 0.76);
  design::Look::shared().setStyle(design::AppStyle::signal);
  model->setAppUpdate(offer(3));
  EXPECT_DOUBLE_EQ(sheet->primaryDelay(), 0.99);
  EXPECT_DOUBLE_EQ(sheet->secondaryDelay(), 0.99);
  model->setAppUpdate(offer(0));
  EXPECT_DOUBLE_EQ(required->primaryDelay(), 0.7);
  EXPECT_EQ(required->arrangement(required->isShort(560)), u"tile"_s);
  EXPECT_EQ(required->timings().value(u"dur"_s).toDouble(), 0.45);
}

TEST_F(UpdateLayoutTest, ClosingTheUpdateSheetPutsItOffAndReplacingItDoesNot) {
  model->setAppUpdate(offer(1));
  const auto update = make(UpdateLayout::Kind::update);

  // The model already shows another sheet when this one goes away, which marks it as replaced and
  // not closed.
  model->setSheet(model::SheetKind::deviceLimit);
  update->disappeared();
  EXPECT_FALSE(snoozed().has_value()) << "replaced by another sheet";

  model->setSheet(std::nullopt);
  // The model shows no sheet now, the same condition under which the update sheet does put its
  // build off, so only the kind can make the difference here.
  const auto whatsNew = make(UpdateLayout::Kind::whatsNew);
  whatsNew->disappeared();
  EXPECT_FALSE(snoozed().has_value()) << "what's new puts nothing off";

  update->disappeared();
  // The offered build is stored, one above the running one, so it is this offer that is put off.
  EXPECT_EQ(snoozed(), ModelBench::kBuild + 1);
}

TEST_F(UpdateLayoutTest, TheSheetStaysWhileDownloadingAndOkClosesWhatsNew) {
  model->setAppUpdate(offer(1));
  const auto update = make(UpdateLayout::Kind::update);
  EXPECT_TRUE(update->dismissible());
  // Any progress in the model holds the sheet open; nullopt, and not a certain figure, means that
  // no download runs.
  model->setUpdateProgress(0.3);
  EXPECT_FALSE(update->dismissible());
  model->setUpdateProgress(std::nullopt);
  EXPECT_TRUE(update->dismissible());

  model->setSheet(model::SheetKind::whatsNew);
  // The layout lives for this one call. ok() clears the sheet in the model, and the check below
  // shows that it puts off no build.
  make(UpdateLayout::Kind::whatsNew)->ok();
  EXPECT_FALSE(model->sheet().has_value());
  EXPECT_FALSE(snoozed().has_value());
}

TEST_F(UpdateLayoutTest, TheIllustrationStartsAgainOnAppearingAndOnANewDesign) {
  const auto layout = make(UpdateLayout::Kind::required);
  // A copy, so it keeps the first time while `clock` moves on.
  const QDateTime first = clock;
  EXPECT_EQ(layout->start(), first);
  clock = clock.addSecs(5);
  design::Look::shared().setStyle(design::AppStyle::pulse);  // no change of design
  EXPECT_EQ(layout->start(), first);
  design::Look::shared().setStyle(design::AppStyle::signal);
  // Pulse to signal changes the design from H to I, so the start moves to the present time, 5 s
  // after the first.
  EXPECT_EQ(layout->start(), clock);
  clock = clock.addSecs(5);
  // Appearing starts the illustration again without a change of design: the start is now 10 s
  // after the first.
  layout->appeared();
  EXPECT_EQ(layout->start(), clock);
}

}  // namespace
}  // namespace ui
