// The language keys of the application's own store follow its language.
#include "mac/menu_language.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/harness/qt_printers.h"
#include "app/shared/stores.h"

namespace mac {
namespace {

const QString kDirection = QStringLiteral("AppleTextDirection");
const QString kForce = QStringLiteral("NSForceRightToLeftWritingDirection");
const QString kLanguages = QStringLiteral("AppleLanguages");

TEST(MenuLanguage, RightToLeftKeysAndTheLanguageListFollowTheLanguage) {
  shared::testing::TempDefaults own;
  const struct {
    const char* lang;
    bool rightToLeft;
  } steps[] = {{"fa", true}, {"en", false}, {"ar", true}, {"ar", true}, {"ru", false}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.lang);
    const QString lang = QString::fromUtf8(step.lang);
    MenuLanguage::sync(*own, lang);
    for (const QString& key : {kDirection, kForce}) {
      EXPECT_EQ(own->boolean(key), step.rightToLeft ? std::optional(true) : std::nullopt);
      EXPECT_EQ(own->contains(key), step.rightToLeft);
    }
    EXPECT_EQ(own->textList(kLanguages), QStringList{lang});
  }
}

TEST(MenuLanguage, WritesOnlyWhatDiffers) {
  shared::testing::TempDefaults own;
  // A value of another type does not read as true: it is replaced.
  own->setText(kDirection, QStringLiteral("true"));
  own->setBoolean(kForce, false);  // not true, and not right-to-left: left alone
  own->setTextList(kLanguages, {QStringLiteral("en"), QStringLiteral("fa")});
  MenuLanguage::sync(*own, QStringLiteral("en"));
  EXPECT_EQ(own->text(kDirection), QStringLiteral("true"));
  EXPECT_EQ(own->boolean(kForce), false);
  EXPECT_EQ(own->textList(kLanguages), QStringList{QStringLiteral("en")});

  MenuLanguage::sync(*own, QStringLiteral("fa"));
  EXPECT_EQ(own->boolean(kDirection), true);
  EXPECT_EQ(own->boolean(kForce), true);
  // In line already: nothing is written.
  QSignalSpy writes(own.store.get(), &core::Defaults::changed);
  MenuLanguage::sync(*own, QStringLiteral("fa"));
  EXPECT_EQ(writes.count(), 0);
}

}  // namespace
}  // namespace mac
