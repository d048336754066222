// Country names from ICU, in the current language.
#include "core/region_names.h"

#include <gtest/gtest.h>

#include "app/harness/qt_printers.h"
#include "core/l10n.h"

namespace core {
namespace {

using namespace Qt::StringLiterals;

TEST(RegionNames, IcuNamesACountryInTheLocaleAsked) {
  const RegionNames& names = RegionNames::platform();
  EXPECT_EQ(names.name(u"NL"_s, u"en_GB"_s), u"Netherlands"_s);
  EXPECT_EQ(names.name(u"NL"_s, u"fa_IR"_s), u"هلند"_s);
  EXPECT_EQ(names.name(u"ir"_s, u"en_GB"_s), u"Iran"_s);
}

TEST(RegionNames, NoNameForACodeIcuCannotNameOrThatIsNoRegionCode) {
  const RegionNames& names = RegionNames::platform();
  // Each would otherwise come back as itself, or as part of a locale id.
  for (const QString& code : {u"XQ"_s, u"AA"_s, u""_s, u"N"_s, u"NLD"_s, u"419"_s, u"N@"_s,
                              u"US@calendar=x"_s, u"é1"_s}) {
    EXPECT_EQ(names.name(code, u"en_GB"_s), std::nullopt) << code.toStdString();
  }
}

TEST(RegionNames, TheDisplayedNameFollowsTheLanguageAndFallsBackToTheCode) {
  L10n& l10n = L10n::shared();
  const RegionNames& names = RegionNames::platform();
  l10n.setLang(u"ru"_s);
  EXPECT_EQ(names.display(u"DE"_s), u"Германия"_s);
  EXPECT_EQ(names.display(u"XQ"_s), u"XQ"_s);
  l10n.setLang(u"en"_s);
  EXPECT_EQ(names.display(u"DE"_s), u"Germany"_s);
}

}  // namespace
}  // namespace core
