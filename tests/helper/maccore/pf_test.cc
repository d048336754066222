// The macOS packet filter: the anchor's rule texts and the pfctl calls of its owner.
#include "maccore/pf.h"

#include <gtest/gtest.h>
#include <fstream>
#include <sstream>

#include "sys/fake_runner.h"

namespace maccore {
namespace {

using sys::FakeRunner;

// Checks the rule text and the pfctl commands without running pfctl. The first tests call Rules
// and TokenOf directly and compare the results with fixture files or literal text. The others
// drive Pf over a FakeRunner, which records the commands and hands back prepared answers, so a
// test reads the owner's state from which commands it runs or leaves out. Answers queued for the
// same command are used in the order given, and they must be queued before the Set that needs
// them.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(TOLVO_FIXTURES) + "/maccore/" + name);
  EXPECT_TRUE(in) << name;
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(PfRules, EachStateGivesItsExactText) {
  struct Case {
    const char* what;
    Filters f;
    const char* fixture;  // null: no rules at all
  };
  // Read together, the cases fix the precedence: a gate beats everything, a tunnel beats a block,
  // and the kill switch changes the text only when a tunnel is named and no gate is set. The group
  // alone gives no rules.
  const Case cases[] = {
      {"nothing", {.gid = 480}, nullptr},
      {"kill switch alone is no state", {.kill_switch = true, .gid = 480}, nullptr},
      {"gate", {.gate = true, .gid = 480}, "pf-gate.txt"},
      {"gate wins over block and tunnel",
       {.gate = true, .block = true, .tun = "utun20", .kill_switch = true, .gid = 480},
       "pf-gate.txt"},
      {"tunnel", {.tun = "utun20", .gid = 480}, "pf-tunnel.txt"},
      {"tunnel wins over block without kill switch",
       {.block = true, .tun = "utun20", .gid = 480},
       "pf-tunnel.txt"},
      {"tunnel with kill switch",
       {.tun = "utun20", .kill_switch = true, .gid = 480},
       "pf-tunnel-killswitch.txt"},
      {"tunnel with kill switch under a block",
       {.block = true, .tun = "utun20", .kill_switch = true, .gid = 480},
       "pf-tunnel-killswitch.txt"},
      {"block", {.block = true, .gid = 480}, "pf-block.txt"},
      {"block ignores the kill switch flag",
       {.block = true, .kill_switch = true, .gid = 480},
       "pf-block.txt"},
  };
  for (const auto& c : cases) {
    // The whole text is compared, so any change of wording or order in the rules needs the same
    // change in the fixture files.
    EXPECT_EQ(Rules(c.f), c.fixture ? Fixture(c.fixture) : "") << c.what;
  }
}

TEST(PfRules, NamesTheTunnelAndTheGroupInDecimal) {
  // 4294967294 is 2^32 - 2, too large for a signed 32-bit number: formatted as one, it would come
  // out as -2 and name no group.
  const auto text = Rules({.tun = "utun23", .gid = 4294967294u});
  // The newlines at both ends make the match cover a whole line, so extra words before or after
  // the rule fail too.
  EXPECT_NE(text.find("\npass out quick proto { tcp udp } all group 4294967294\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\npass quick on utun23 all\n"), std::string::npos) << text;
  // In pf a quick rule ends the evaluation for the packets it matches, so a rule placed after this
  // one would never be reached.
  EXPECT_TRUE(text.ends_with("\npass quick all\n"));
}

// The label must match exactly, capital letter and both spaces included. A label with no digit
// after it is passed over, so the third case skips two lines and gives 7, and reading stops at the
// first non-digit, so 12ab gives 12. Empty text means that no token was found.
TEST(PfToken, FindsTheFirstTokenWithDigits) {
  const std::pair<const char*, const char*> cases[] = {
      {"pf enabled\nToken : 8021376418637398047\n", "8021376418637398047"},
      {"No ALTQ support in kernel\nALTQ related functions disabled\nToken : 42", "42"},
      {"Token : \nToken : x\nToken : 7", "7"},
      {"Token : 12ab", "12"},
      {"Token: 12", ""},
      {"token : 12", ""},
      {"", ""},
  };
  for (const auto& [output, token] : cases) EXPECT_EQ(TokenOf(output), token) << output;
}

constexpr char kCtl[] = "/sbin/pfctl";
// With "-f -" pfctl reads the rules from standard input, which is why the tests look at a call's
// input for the rule text. The anchor is spelled out here, while the prepared answers below use
// kAnchor, so both must name the same one.
const std::string kLoad = std::string(kCtl) + " -a com.apple/250.TolvoVPN -f -";
const std::string kFlush = std::string(kCtl) + " -a com.apple/250.TolvoVPN -F rules";

const Filters kGate{.gate = true, .gid = 480};
const Filters kBlock{.block = true, .gid = 480};

// Two enables are prepared with different tokens, so the number in a later -X shows which enable
// is being released.
struct PfTest : ::testing::Test {
  void SetUp() override {
    runner.On({kCtl, "-E"}, FakeRunner::Exit(0, "", "pf enabled\nToken : 111\n"));
    runner.On({kCtl, "-E"}, FakeRunner::Exit(0, "", "pf enabled\nToken : 222\n"));
  }
  FakeRunner runner;
  // Must stay below runner: members are built in the order they are declared, and this one is
  // built from runner.
  Pf pf{runner};
};

TEST_F(PfTest, FirstRulesEnableWithATokenThenLoadTheAnchor) {
  ASSERT_TRUE(pf.Set(kGate));
  const auto calls = runner.Calls();
  ASSERT_EQ(runner.Lines(), (std::vector<std::string>{std::string(kCtl) + " -E", kLoad}));
  EXPECT_FALSE(calls[0].input.has_value());
  EXPECT_EQ(calls[1].input, Rules(kGate));
}

TEST_F(PfTest, TheSameStateTwiceRunsPfctlOnce) {
  ASSERT_TRUE(pf.Set(kGate));
  runner.ClearCalls();
  ASSERT_TRUE(pf.Set(kBlock));
  ASSERT_TRUE(pf.Set(kBlock));
  // Going from gate to block is a single load with no flush in between, so there is no moment at
  // which the anchor is empty.
  ASSERT_EQ(runner.Lines(), std::vector<std::string>{kLoad});  // the token is held already
  EXPECT_EQ(runner.Calls()[0].input, Rules(kBlock));

  // A state that differs only where the text does not (kill switch without tunnel) is the
  // same rules.
  runner.ClearCalls();
  ASSERT_TRUE(pf.Set({.block = true, .kill_switch = true, .gid = 480}));
  EXPECT_TRUE(runner.Calls().empty());
}

TEST_F(PfTest, NothingWantedFlushesAndReleasesAndTheNextRulesTakeANewToken) {
  ASSERT_TRUE(pf.Set(kGate));
  ASSERT_TRUE(pf.Set({.gid = 480}));
  ASSERT_TRUE(pf.Set(kGate));
  ASSERT_TRUE(pf.Set({}));
  // The flush comes before the release each time. The second round has to enable again, because
  // token 111 was given back and cannot be used any more.
  EXPECT_EQ(runner.Lines(), (std::vector<std::string>{
                                std::string(kCtl) + " -E",
                                kLoad,  // token 111
                                kFlush,
                                std::string(kCtl) + " -X 111",  // released
                                std::string(kCtl) + " -E",
                                kLoad,  // token 222
                                kFlush,
                                std::string(kCtl) + " -X 222",
                            }));
  runner.ClearCalls();
  ASSERT_TRUE(pf.Set({}));
  EXPECT_TRUE(runner.Calls().empty());
}

TEST_F(PfTest, AFailedLoadKeepsTheTokenAndThePreviousRules) {
  ASSERT_TRUE(pf.Set(kGate));
  // These words are only the start of the load command, which ends in "-". The first load from
  // here on fails and the second succeeds.
  runner.On({kCtl, "-a", kAnchor, "-f"}, FakeRunner::Exit(1, "", "pfctl: Syntax error"));
  runner.On({kCtl, "-a", kAnchor, "-f"}, FakeRunner::Exit(0));
  runner.ClearCalls();

  auto r = pf.Set(kBlock);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "pf: load");
  EXPECT_EQ(runner.Lines(), std::vector<std::string>{kLoad});  // no new enable, no flush

  runner.ClearCalls();
  ASSERT_TRUE(pf.Set(kGate));  // the anchor still holds the gate
  EXPECT_TRUE(runner.Calls().empty());
  ASSERT_TRUE(pf.Set(kBlock));  // the same state tries the load again
  ASSERT_TRUE(pf.Set({}));
  // Token 111 comes from the very first enable: neither the failed load nor the retry took
  // another.
  EXPECT_EQ(runner.Lines(),
            (std::vector<std::string>{kLoad, kFlush, std::string(kCtl) + " -X 111"}));
}

TEST_F(PfTest, AFailedFirstLoadStillReleasesItsToken) {
  runner.On({kCtl, "-a", kAnchor, "-f"}, FakeRunner::Exit(1));
  auto r = pf.Set(kBlock);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "pf: load");
  runner.ClearCalls();
  // The anchor never held rules, but pf stays enabled under our token until we let go.
  ASSERT_TRUE(pf.Set({}));
  EXPECT_EQ(runner.Lines(), (std::vector<std::string>{kFlush, std::string(kCtl) + " -X 111"}));
}

TEST(Pf, AnEnableWithoutATokenFailsAndLoadsNothing) {
  struct Case {
    const char* what;
    FakeRunner::Answer enable;
  };
  const Case cases[] = {
      {"exit status", FakeRunner::Exit(1, "", "pfctl: pf already enabled\nToken : 5\n")},
      {"no token printed", FakeRunner::Exit(0, "", "pf enabled\n")},
      {"could not run", base::Fail("/sbin/pfctl: No such file or directory")},
  };
  for (const auto& c : cases) {
    FakeRunner runner;
    runner.On({kCtl, "-E"}, c.enable);
    // The token stands in the second argument of Exit here but in the third in PfTest, so the
    // owner has to find it in either output.
    runner.On({kCtl, "-E"}, FakeRunner::Exit(0, "Token : 9\n"));
    Pf pf(runner);
    auto r = pf.Set(kGate);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error().text, "pf: enable") << c.what;
    EXPECT_EQ(runner.Lines(), std::vector<std::string>{std::string(kCtl) + " -E"}) << c.what;

    // Nothing was kept: the next attempt enables again and releases the token it got.
    ASSERT_TRUE(pf.Set(kGate)) << c.what;
    ASSERT_TRUE(pf.Set({})) << c.what;
    EXPECT_EQ(runner.Lines().back(), std::string(kCtl) + " -X 9") << c.what;
  }
}

TEST_F(PfTest, FlushAndReleaseFailuresAreNotReported) {
  ASSERT_TRUE(pf.Set(kGate));
  runner.On({kCtl, "-a", kAnchor, "-F"}, FakeRunner::Exit(1));
  runner.On({kCtl, "-X"}, base::Fail("timed out"));
  EXPECT_TRUE(pf.Set({}));
  // Both were forgotten: the next rules take a new token.
  runner.ClearCalls();
  ASSERT_TRUE(pf.Set(kGate));
  EXPECT_EQ(runner.Lines(), (std::vector<std::string>{std::string(kCtl) + " -E", kLoad}));
}

TEST_F(PfTest, PurgeOnlyFlushesTheAnchor) {
  // The flush runs although this owner has loaded nothing, since the rules to remove may come from
  // an earlier process.
  pf.Purge();
  EXPECT_EQ(runner.Lines(), std::vector<std::string>{kFlush});

  ASSERT_TRUE(pf.Set(kGate));
  runner.ClearCalls();
  pf.Purge();  // keeps the token: an earlier process's cannot be known, and ours stays ours
  EXPECT_EQ(runner.Lines(), std::vector<std::string>{kFlush});
}

}  // namespace
}  // namespace maccore
