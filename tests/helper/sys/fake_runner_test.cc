// The scripted runner that other modules' tests build on.
#include "sys/fake_runner.h"

#include <gtest/gtest.h>

namespace sys {
namespace {

// Checks the scripted runner: Run records each command and answers it from the rules set with On,
// or with an empty success if none matches. Calls returns the commands, Lines their program and
// arguments without the input.
TEST(FakeRunner, RecordsEveryCommandAsGiven) {
  FakeRunner f;
  const Command a{.program = "/sbin/tool", .args = {"-f", "-"}, .input = "text"};
  const Command b{.program = "/sbin/tool", .args = {"-E"}};
  ASSERT_TRUE(f.Run(a));
  ASSERT_TRUE(f.Run(b));
  EXPECT_EQ(f.Calls(), (std::vector<Command>{a, b}));
  EXPECT_EQ(f.Lines(), (std::vector<std::string>{"/sbin/tool -f -", "/sbin/tool -E"}));
  f.ClearCalls();
  EXPECT_TRUE(f.Calls().empty());
}

// Answers given for the same words form a queue, and the last one stays in use. The longer rule
// wins although the shorter was set first.
TEST(FakeRunner, AnswersFromTheLongestMatchingRuleInOrderThenRepeatsTheLast) {
  FakeRunner f;
  f.On({"/sbin/tool"}, FakeRunner::Exit(9, "any"));
  f.On({"/sbin/tool", "-E"}, FakeRunner::Exit(0, "first"));
  f.On({"/sbin/tool", "-E"}, base::Fail("broken"));
  f.On({"/sbin/tool", "-E"}, FakeRunner::Exit(0, "last"));

  // Folds output and status, or the error, into one string.
  const auto out = [&](std::vector<std::string> args) -> std::string {
    auto r = f.Run({.program = "/sbin/tool", .args = std::move(args)});
    return r ? r->out + "/" + std::to_string(r->status) : "error " + r.error().text;
  };
  EXPECT_EQ(out({"-E"}), "first/0");
  EXPECT_EQ(out({"-E", "more"}), "error broken");  // words are a prefix
  EXPECT_EQ(out({"-E"}), "last/0");
  EXPECT_EQ(out({"-E"}), "last/0");
  EXPECT_EQ(out({"-X", "1"}), "any/9");
  EXPECT_EQ(out({}), "any/9");

  // Neither the program nor a longer rule than the command matches: a quiet success.
  auto other = f.Run({.program = "/sbin/other", .args = {"-E"}});
  ASSERT_TRUE(other);
  EXPECT_TRUE(other->Ok());
  EXPECT_EQ(other->out, "");
  // A rule needs all its words in the command, so "-E" alone does not match.
  f.On({"/sbin/other", "-E", "-v"}, FakeRunner::Exit(1));
  EXPECT_TRUE(f.Run({.program = "/sbin/other", .args = {"-E"}})->Ok());
}

}  // namespace
}  // namespace sys
