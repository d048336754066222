// The look: where it starts, that every pick is stored, that only a change is
// announced, and the face each look sets a weight in.
#include "design/look.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/harness/qt_printers.h"

namespace design {
namespace {

using namespace Qt::StringLiterals;

TEST(Look, StartsFromTheStoredLookAndWritesNothing) {
  QTemporaryDir dir;
  core::Defaults defaults(dir.path());
  EXPECT_EQ(Look(defaults).style(), AppStyle::pulse);
  EXPECT_FALSE(defaults.contains(u"style"_s));

  const struct {
    QString stored;
    AppStyle look;
  } cases[] = {{u"signal"_s, AppStyle::signal},
               {u"pulse"_s, AppStyle::pulse},
               {u"Signal"_s, AppStyle::pulse},
               {u""_s, AppStyle::pulse}};
  for (const auto& c : cases) {
    defaults.setText(u"style"_s, c.stored);
    EXPECT_EQ(Look(defaults).style(), c.look) << c.stored.toStdString();
    EXPECT_EQ(defaults.text(u"style"_s), c.stored) << "the start leaves the stored text alone";
  }
  defaults.setBoolean(u"style"_s, true);
  EXPECT_EQ(Look(defaults).style(), AppStyle::pulse);
}

TEST(Look, StoresEveryPickAndAnnouncesOnlyChanges) {
  QTemporaryDir dir;
  core::Defaults defaults(dir.path());
  Look look(defaults);
  QSignalSpy changed(&look, &Look::styleChanged);

  look.setStyle(AppStyle::pulse);
  EXPECT_EQ(defaults.text(u"style"_s), u"pulse"_s) << "the same look is written too";
  EXPECT_EQ(changed.count(), 0);

  look.setStyle(AppStyle::signal);
  EXPECT_EQ(defaults.text(u"style"_s), u"signal"_s);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(Look(defaults).style(), AppStyle::signal) << "the next start begins there";
}

TEST(Look, FaceOfEachLookWeightAndKind) {
  const struct {
    AppStyle look;
    QFont::Weight weight;
    bool mono;
    QString face;
  } cases[] = {
      {AppStyle::pulse, QFont::Black, false, u"Geist-Bold"_s},
      {AppStyle::pulse, QFont::ExtraBold, false, u"Geist-Bold"_s},
      {AppStyle::pulse, QFont::Bold, false, u"Geist-Bold"_s},
      {AppStyle::pulse, QFont::DemiBold, false, u"Geist-SemiBold"_s},
      {AppStyle::pulse, QFont::Medium, false, u"Geist-Medium"_s},
      {AppStyle::pulse, QFont::Normal, false, u"Geist-Regular"_s},
      {AppStyle::pulse, QFont::Light, false, u"Geist-Regular"_s},
      {AppStyle::pulse, QFont::Bold, true, u"GeistMono-SemiBold"_s},
      {AppStyle::pulse, QFont::Medium, true, u"GeistMono-SemiBold"_s},
      {AppStyle::pulse, QFont::Normal, true, u"GeistMono-Regular"_s},
      {AppStyle::signal, QFont::Bold, false, u"IBMPlexSans-Bold"_s},
      {AppStyle::signal, QFont::DemiBold, false, u"IBMPlexSans-SmBld"_s},
      {AppStyle::signal, QFont::Medium, false, u"IBMPlexSans-Medm"_s},
      {AppStyle::signal, QFont::Thin, false, u"IBMPlexSans"_s},
      {AppStyle::signal, QFont::ExtraBold, true, u"IBMPlexMono-SmBld"_s},
      {AppStyle::signal, QFont::DemiBold, true, u"IBMPlexMono-SmBld"_s},
      {AppStyle::signal, QFont::Normal, true, u"IBMPlexMono"_s},
  };
  for (const auto& c : cases)
    EXPECT_EQ(faceName(c.look, c.weight, c.mono), c.face)
        << styleText(c.look).toStdString() << " " << c.weight << " mono " << c.mono;
}

}  // namespace
}  // namespace design
