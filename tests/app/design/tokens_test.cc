// Motion times and thresholds: the file's values, the defaults for what it lacks, and
// the bundled file's values.
#include "design/tokens.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "design/tokens.h"

namespace design {
namespace {

using namespace Qt::StringLiterals;

Tokens tokensOf(const char* json) { return Tokens(QJsonDocument::fromJson(json).object()); }

TEST(Tokens, ConnectTimesInSecondsWithDefaults) {
  const struct {
    const char* json;
    double seconds;
  } cases[] = {
      {R"({"motion": {"connect": {"stillTryingAfterMs": 2500}}})", 2.5},
      {R"({"motion": {"connect": {}}})", 8},
      {R"({"motion": {}})", 8},
      {R"({"motion": {"connect": {"stillTryingAfterMs": "2500"}}})", 8},
      {R"({"motion": []})", 8},
      {R"({})", 8},
  };
  for (const auto& c : cases) EXPECT_EQ(tokensOf(c.json).stillTrying(), c.seconds) << c.json;
  EXPECT_EQ(tokensOf("{}").connect(u"other"_s, 350), 0.35);
}

TEST(Tokens, ThresholdsTakeIntegersAndFallBack) {
  const Tokens tokens = tokensOf(R"({"threshold": {"loadMid": 1, "loadHigh": "x"}})");
  EXPECT_EQ(tokens.threshold(u"loadMid"_s, 0.6), 1.0);
  EXPECT_EQ(tokens.threshold(u"loadHigh"_s, 0.8), 0.8);
  const Sz sz = Sz::from(tokens);
  EXPECT_EQ(sz.loadMid, 1.0);
  EXPECT_EQ(sz.loadHigh, 0.8);
  EXPECT_EQ(sz.stealthLowRemaining, 0.1);
}

TEST(Tokens, AMissingOrBrokenFileGivesTheDefaults) {
  QTemporaryDir dir;
  EXPECT_EQ(Tokens::fromFile(dir.filePath(u"none.json"_s)).stillTrying(), 8);
  QFile broken(dir.filePath(u"broken.json"_s));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write(R"({"motion": {"connect": {"stillTryingAfterMs": 1)");
  broken.close();
  EXPECT_EQ(Tokens::fromFile(broken.fileName()).stillTrying(), 8);
}

TEST(Tokens, BundledValuesAndLoadLevels) {
  const Tokens tokens = Tokens::fromFile(tokensPath());
  EXPECT_EQ(tokens.stillTrying(), 8);
  const Sz sz = Sz::from(tokens);
  EXPECT_EQ(sz.loadMid, 0.6);
  EXPECT_EQ(sz.loadHigh, 0.8);
  EXPECT_EQ(sz.stealthLowRemaining, 0.1);
  const struct {
    double load;
    int level;
  } cases[] = {{0, 1}, {0.59, 1}, {0.6, 2}, {0.79, 2}, {0.8, 3}, {1, 3}};
  for (const auto& c : cases) EXPECT_EQ(sz.loadLevel(c.load), c.level) << c.load;
}

}  // namespace
}  // namespace design
