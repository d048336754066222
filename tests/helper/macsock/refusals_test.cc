// The refusal log's budget: first lines per caller, a line cap per interval, one summary.
#include "macsock/refusals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace macsock {
namespace {

using namespace std::chrono_literals;
using Clock = RefusalLog::Clock;

struct Fixture {
  std::vector<std::string> lines;
  RefusalLog::Limits limits{
      .interval = 60s, .first_per_caller = 2, .lines = 5, .callers = 3, .users = 2};
  RefusalLog log{[this](const std::string& line) { lines.push_back(line); }, limits};
  Clock::time_point t0 = Clock::time_point{} + 1h;

  void Refuse(std::uint32_t uid, const std::string& path, Clock::duration at, int times = 1) {
    for (int i = 0; i < times; ++i) log.Refused({uid, path}, "refused " + path, t0 + at);
  }
};

TEST(RefusalLog, EachCallersFirstLinesComeThenOnlyCountsInOneSummaryPerInterval) {
  Fixture f;
  f.Refuse(501, "/a", 0s, 3);
  f.Refuse(501, "/b", 1s);
  f.Refuse(1001, "", 2s, 1000);
  EXPECT_EQ(f.lines, (std::vector<std::string>{"refused /a", "refused /a", "refused /b", "refused ",
                                               "refused "}));
  ASSERT_TRUE(f.log.Due());
  EXPECT_EQ(*f.log.Due(), f.t0 + 60s);

  f.log.Flush(f.t0 + 59s);  // not yet
  EXPECT_EQ(f.lines.size(), 5U);
  f.log.Flush(f.t0 + 60s);
  ASSERT_EQ(f.lines.size(), 6U);
  EXPECT_EQ(f.lines.back(), "refused: 999 more in the last 60 s (user 501: 1, user 1001: 998)");
  EXPECT_FALSE(f.log.Due());
  f.log.Flush(f.t0 + 200s);  // nothing held: no line
  EXPECT_EQ(f.lines.size(), 6U);
}

TEST(RefusalLog, AStormOfManyCallersAndUsersWritesABoundedNumberOfLines) {
  Fixture f;
  // Ten minutes of refusals from ever new executables of ever new users, every 10 ms.
  int n = 0;
  for (auto at = 0ms; at < 10min; at += 10ms, ++n) {
    f.log.Refused({static_cast<std::uint32_t>(n % 50), "/copy" + std::to_string(n)}, "refused",
                  f.t0 + at);
    if (n % 500 == 0) f.log.Flush(f.t0 + at);
  }
  f.log.Flush(f.t0 + 11min);
  // The first callers' lines once (the list is kept while refusals go on), then a summary
  // per interval.
  EXPECT_LE(f.lines.size(), 5U + 11U);
  EXPECT_GE(f.lines.size(), 10U);
  std::uint64_t counted = 0;
  for (const auto& line : f.lines) {
    if (line.starts_with("refused: ")) {
      counted += std::stoull(line.substr(9));
      EXPECT_NE(line.find("other users: "), std::string::npos) << line;
    }
  }
  EXPECT_EQ(counted + 3U, static_cast<std::uint64_t>(n)) << "every refusal is told or counted";
}

TEST(RefusalLog, ACallerIsToldOfAgainOnlyAfterAQuietInterval) {
  Fixture f;
  f.Refuse(501, "/a", 0s, 2);
  f.Refuse(501, "/a", 30s);
  f.Refuse(501, "/a", 70s);   // a new interval, but the refusals went on
  f.Refuse(501, "/a", 200s);  // after a quiet interval
  EXPECT_EQ(f.lines,
            (std::vector<std::string>{
                "refused /a", "refused /a", "refused: 1 more in the last 70 s (user 501: 1)",
                "refused: 1 more in the last 130 s (user 501: 1)", "refused /a"}));
}

}  // namespace
}  // namespace macsock
