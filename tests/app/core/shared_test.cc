// The process-wide values: build number, application header, group and tunnel identifier.
#include "core/shared.h"

#include <limits>

#include <gtest/gtest.h>
#include <QStandardPaths>

#include "app/harness/qt_printers.h"

namespace core {
namespace {

// Runs tables of bundle and entitlement values through the functions that derive the build number,
// the application header, the group and the tunnel identifier, then checks the same values for the
// running process. The derivations take their input as arguments, so malformed values can be tried
// without touching the real bundle. The header builds on the build number: a build that reads as 0
// also drops the header. In the tables a null C string becomes an absent optional, which keeps
// "missing" apart from "empty".
std::optional<QString> text(const char* s) {
  if (s == nullptr) return std::nullopt;
  return QString::fromUtf8(s);
}

// An optional sign and ASCII digits must make up the whole text; anything else gives 0. Leading
// zeros are fine, so "0057" is 57. Overflow also gives 0 and is not clamped: 9223372036854775807
// is the largest qint64 and is kept, one more reads as 0.
TEST(Shared, BuildNumberIsAWholeSignedDecimal) {
  struct Case {
    const char* version;  // nullptr: missing or not a text
    qint64 build;
  } cases[] = {
      {"57", 57},
      {"+57", 57},
      {"-3", -3},
      {"0057", 57},
      {"57a", 0},
      {"5.7", 0},
      {" 57", 0},
      {"57 ", 0},
      {"", 0},
      {"+", 0},
      {"-", 0},
      {"+-5", 0},
      {"\u0665\u0667", 0},  // Arabic-Indic digits
      {"9223372036854775807", std::numeric_limits<qint64>::max()},
      {"9223372036854775808", 0},
      {"-9223372036854775808", std::numeric_limits<qint64>::min()},
      {"-9223372036854775809", 0},
      {"99999999999999999999999", 0},
      {nullptr, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Shared::buildFrom({.version = text(c.version)}), c.build)
        << (c.version ? c.version : "(missing)");
  }
}

// The rows accept two to four dot-separated parts of one to four digits: "1234.0.0.9999" passes,
// "12345.1" and "1.2.3.4.5" do not. The header carries the parsed build, not its text, so "+0057"
// ends in "/57". The row with a trailing newline matters because a regular expression's "$" can
// match just before one.
TEST(Shared, AppHeaderNeedsAWellFormedVersionAndAPositiveBuild) {
  struct Case {
    const char* shortVersion;
    const char* version;
    const char* header;  // nullptr: no header
  } cases[] = {
      {"1.4.2", "57", "macos-unsigned/1.4.2/57"},
      {"1.4", "57", "macos-unsigned/1.4/57"},
      {"1.2.3.4", "1", "macos-unsigned/1.2.3.4/1"},
      {"1234.0.0.9999", "+0057", "macos-unsigned/1234.0.0.9999/57"},
      {"1", "57", nullptr},
      {"1.2.3.4.5", "57", nullptr},
      {"12345.1", "57", nullptr},
      {"1.4.2 beta", "57", nullptr},
      {"1.4.2\n", "57", nullptr},
      {"1..2", "57", nullptr},
      {".1.2", "57", nullptr},
      {"1.4.", "57", nullptr},
      {"v1.4", "57", nullptr},
      {"", "57", nullptr},
      {nullptr, "57", nullptr},
      {"1.4.2", "0", nullptr},
      {"1.4.2", "-3", nullptr},
      {"1.4.2", "57a", nullptr},
      {"1.4.2", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const BundleInfo info{.shortVersion = text(c.shortVersion), .version = text(c.version)};
    // For a rejected row text(nullptr) is nullopt, so the comparison demands no header at all, not
    // an empty one.
    EXPECT_EQ(Shared::appHeaderFrom(info), text(c.header))
        << (c.shortVersion ? c.shortVersion : "(missing)") << " / "
        << (c.version ? c.version : "(missing)");
  }
}

// The first text of the list is the group, but one entry of another type rejects the list even
// when the first is good. A lone text must not count either, although QVariant would readily
// convert it to a list of one.
TEST(Shared, OnlyANonEmptyListOfTextsNamesAGroup) {
  struct Case {
    const char* name;
    std::optional<QVariant> value;
    std::optional<QString> group;
  } cases[] = {
      {"no entitlement", std::nullopt, std::nullopt},
      {"text list", QStringList{QStringLiteral("g.one"), QStringLiteral("g.two")},
       QStringLiteral("g.one")},
      {"variant list of texts", QVariantList{QStringLiteral("g.one")}, QStringLiteral("g.one")},
      {"empty text list", QStringList{}, std::nullopt},
      {"empty variant list", QVariantList{}, std::nullopt},
      {"list with a number", QVariantList{QStringLiteral("g.one"), 5}, std::nullopt},
      {"text, not a list", QVariant(QStringLiteral("g.one")), std::nullopt},
      {"number", QVariant(5), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Shared::groupFromEntitlement(c.value), c.group) << c.name;
  }
}

TEST(Shared, GroupStoreFirstElseTheApplicationsOwn) {
  // A group's folder sits directly under the generic configuration location; without a group the
  // application's own configuration folder is used.
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  EXPECT_EQ(Shared::defaultsFolder(QStringLiteral("g.one")), config + QStringLiteral("/g.one"));
  EXPECT_EQ(Shared::defaultsFolder(std::nullopt),
            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));

  // A process here has no entitlements: the application's own store, and no container.
  EXPECT_EQ(Shared::defaults().folder(),
            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
  EXPECT_EQ(Shared::groupContainer(), std::nullopt);
}

TEST(Shared, TunnelBundleIDIsTheBundlesTextElseTheDefault) {
  EXPECT_EQ(Shared::tunnelBundleIDFrom({}), u"org.tolvo.tunnel");
  // Only an absent identifier gets the default. An empty text that is present is returned as it
  // is.
  EXPECT_EQ(Shared::tunnelBundleIDFrom({.tunnelBundleID = QString()}), QString());
  EXPECT_EQ(Shared::tunnelBundleIDFrom({.tunnelBundleID = QStringLiteral("com.example.pt")}),
            u"com.example.pt");
}

TEST(Shared, ThisBuildSendsTheAppHeader) {
  // A malformed version or build number in the build settings would silently drop
  // the header from every request.
  EXPECT_GT(Shared::build(), 0);
  // Stops the test here if there is no header, since the next two lines dereference it.
  ASSERT_TRUE(Shared::appHeader());
  EXPECT_TRUE(Shared::appHeader()->startsWith(u"macos-unsigned/"));
  EXPECT_TRUE(Shared::appHeader()->endsWith(QStringLiteral("/%1").arg(Shared::build())));
}

}  // namespace
}  // namespace core
