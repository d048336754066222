// The desktop's appearance, and our reduce-motion and text-size settings, each under an
// override that wins until it is cleared.
#include "design/system_traits.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/harness/qt_printers.h"

namespace design {
namespace {

using namespace Qt::StringLiterals;
using Style = core::MacTraits::Style;

QPalette windowPalette(const QColor& window) {
  QPalette palette = QGuiApplication::palette();
  palette.setColor(QPalette::Window, window);
  return palette;
}

TEST(SystemTraits, AppearanceFollowsTheDesktopPaletteUnlessOverridden) {
  QTemporaryDir dir;
  core::Defaults defaults(dir.path());
  const QPalette before = QGuiApplication::palette();
  QGuiApplication::setPalette(windowPalette(QColor(0xF0, 0xF0, 0xF0)));
  SystemTraits traits(defaults);
  QSignalSpy changed(&traits, &SystemTraits::appearanceChanged);
  EXPECT_EQ(traits.traits().userInterfaceStyle, Style::light);

  QGuiApplication::setPalette(windowPalette(QColor(0x20, 0x20, 0x24)));
  EXPECT_TRUE(traits.isDark());
  EXPECT_EQ(changed.count(), 1);

  traits.overrideAppearance(Style::light);
  EXPECT_FALSE(traits.isDark());
  EXPECT_EQ(changed.count(), 2);
  QGuiApplication::setPalette(windowPalette(QColor(0x10, 0x10, 0x10)));
  EXPECT_FALSE(traits.isDark()) << "the override wins over the desktop";
  EXPECT_EQ(changed.count(), 2);

  traits.overrideAppearance(std::nullopt);
  EXPECT_TRUE(traits.isDark());
  EXPECT_EQ(changed.count(), 3);
  QGuiApplication::setPalette(before);
}

TEST(SystemTraits, TheApplicationsPreferenceStandsBetweenDesktopAndOverride) {
  QTemporaryDir dir;
  core::Defaults defaults(dir.path());
  const QPalette before = QGuiApplication::palette();
  QGuiApplication::setPalette(windowPalette(QColor(0xF0, 0xF0, 0xF0)));
  SystemTraits traits(defaults);
  QSignalSpy changed(&traits, &SystemTraits::appearanceChanged);

  traits.preferAppearance(Style::dark);
  EXPECT_TRUE(traits.isDark());
  EXPECT_EQ(changed.count(), 1);
  traits.overrideAppearance(Style::light);
  EXPECT_FALSE(traits.isDark()) << "an override wins over the preference";
  traits.preferAppearance(std::nullopt);
  EXPECT_EQ(changed.count(), 2) << "a change under the override is heard by no one";
  traits.overrideAppearance(std::nullopt);
  EXPECT_FALSE(traits.isDark()) << "back to the desktop's";
  traits.preferAppearance(Style::light);
  EXPECT_EQ(changed.count(), 2);
  QGuiApplication::setPalette(windowPalette(QColor(0x20, 0x20, 0x24)));
  EXPECT_FALSE(traits.isDark()) << "the preference wins over the desktop";
  QGuiApplication::setPalette(before);
}

TEST(SystemTraits, SettingsOfOursWithOverrides) {
  QTemporaryDir dir;
  core::Defaults defaults(dir.path());
  SystemTraits traits(defaults);
  QSignalSpy motion(&traits, &SystemTraits::reduceMotionChanged);
  QSignalSpy size(&traits, &SystemTraits::typeSizeChanged);
  EXPECT_FALSE(traits.reduceMotion());
  EXPECT_EQ(traits.typeSize(), TypeSize::large);

  traits.setReduceMotion(true);
  traits.setTypeSize(TypeSize::accessibility1);
  EXPECT_TRUE(traits.reduceMotion());
  EXPECT_EQ(traits.typeSize(), TypeSize::accessibility1);
  EXPECT_EQ(defaults.text(u"typeSize"_s), u"accessibility1"_s);
  EXPECT_EQ(motion.count(), 1);
  EXPECT_EQ(size.count(), 1);
  EXPECT_TRUE(SystemTraits(defaults).reduceMotion()) << "kept for the next start";

  traits.overrideReduceMotion(false);
  traits.overrideTypeSize(TypeSize::small);
  EXPECT_FALSE(traits.reduceMotion());
  EXPECT_EQ(traits.typeSize(), TypeSize::small);
  traits.setTypeSize(TypeSize::xLarge);
  EXPECT_EQ(traits.typeSize(), TypeSize::small) << "the override wins over the setting";
  traits.overrideTypeSize(std::nullopt);
  EXPECT_EQ(traits.typeSize(), TypeSize::xLarge);

  // A stored size this version does not know reads as the default.
  defaults.setText(u"typeSize"_s, u"gigantic"_s);
  EXPECT_EQ(SystemTraits(defaults).typeSize(), TypeSize::large);
}

}  // namespace
}  // namespace design
