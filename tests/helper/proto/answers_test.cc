// The service's error codes and the entitlement as the daemon decodes them.
#include "proto/answers.h"

#include <gtest/gtest.h>

#include <utility>

namespace proto {
namespace {

// A code counts when it is a non-empty string inside an "error" object, with both names matched in
// any case. Wrong shape, wrong type and text that is not JSON all give INTERNAL, so callers always
// get some code.
TEST(ErrorCodeTest, TheServiceCodeOrInternal) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"error":{"code":"MACHINE_FULL","message":"full"}})", "MACHINE_FULL"},
      {R"({"ERROR":{"Code":"NO_PLAN"}})", "NO_PLAN"},
      {R"({"error":{"code":""}})", "INTERNAL"},
      {R"({"error":{"code":null}})", "INTERNAL"},
      {R"({"error":"MACHINE_FULL"})", "INTERNAL"},
      {R"({"error":{"code":7}})", "INTERNAL"},
      {R"({"code":"MACHINE_FULL"})", "INTERNAL"},
      {"<html>Bad gateway</html>", "INTERNAL"},
      {"", "INTERNAL"},
  };
  for (const auto& [body, want] : cases) EXPECT_EQ(ErrorCode(body), want) << body;
}

TEST(EntitlementTest, ServingMustBeThereAndTheFlagsAreRead) {
  // want is compared when ok is true; refused bodies leave it at its defaults.
  struct Case {
    const char* body;
    bool ok;
    Entitlement want;
  };
  const Case cases[] = {
      {R"({"serving":true,"stealth":{"exhausted":true},"normal":{"throttled":true}})",
       true,
       {true, true, true}},
      {R"({"SERVING":false,"plan":"pro"})", true, {false, false, false}},
      {R"({"serving":null})", false, {}},
      {R"({"stealth":{"exhausted":true}})", false, {}},
      {R"({"serving":true,"stealth":[]})", false, {}},
      {R"([true])", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const auto got = DecodeEntitlement(c.body);
    // This must come before the continue: it fails on a wrongly refused body, so what the next
    // line skips was meant to be refused. Being an ASSERT, it also ends the test at the first
    // mismatch.
    ASSERT_EQ(got.has_value(), c.ok);
    if (!got) continue;
    EXPECT_EQ(got->serving, c.want.serving);
    EXPECT_EQ(got->stealth_exhausted, c.want.stealth_exhausted);
    EXPECT_EQ(got->throttled, c.want.throttled);
  }
}

}  // namespace
}  // namespace proto
