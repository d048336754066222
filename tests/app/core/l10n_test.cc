// The interface language: where it starts, that every assignment is kept, and that
// only a change is announced.
#include "core/l10n.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/harness/qt_printers.h"

namespace core {
namespace {

using namespace Qt::StringLiterals;

TEST(L10n, StartsFromTheStoredCodeOrEnglish) {
  QTemporaryDir dir;
  Defaults defaults(dir.path());
  EXPECT_EQ(L10n(defaults).lang(), u"en"_s);
  EXPECT_FALSE(defaults.contains(u"lang"_s)) << "the start writes nothing back";

  // Any stored code is taken as it is; a value of another type is no code.
  defaults.setText(u"lang"_s, u"xx-Old"_s);
  EXPECT_EQ(L10n(defaults).lang(), u"xx-Old"_s);
  defaults.setInteger(u"lang"_s, 7);
  EXPECT_EQ(L10n(defaults).lang(), u"en"_s);
}

TEST(L10n, KeepsEveryAssignmentAndAnnouncesChanges) {
  QTemporaryDir dir;
  Defaults defaults(dir.path());
  L10n l10n(defaults);
  QSignalSpy changed(&l10n, &L10n::langChanged);

  l10n.setLang(u"fa"_s);
  EXPECT_EQ(l10n.lang(), u"fa"_s);
  EXPECT_EQ(defaults.text(u"lang"_s), u"fa"_s);
  EXPECT_EQ(changed.count(), 1);

  // The same code again is stored again (here: put back after another writer) but
  // not announced.
  defaults.remove(u"lang"_s);
  l10n.setLang(u"fa"_s);
  EXPECT_EQ(defaults.text(u"lang"_s), u"fa"_s);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(L10n(defaults).lang(), u"fa"_s) << "the next start begins there";
}

}  // namespace
}  // namespace core
