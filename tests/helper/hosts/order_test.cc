// The host order and the status check of an answer.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "hosts/request.h"
#include "hosts/state.h"

namespace hosts {
namespace {

using std::chrono::minutes;

const base::Time kNow = *base::Time::Parse("2026-03-01T12:00:00Z");
constexpr std::array<std::string_view, 3> kBuiltin = {"one.test", "two.test", "three.test"};

List ListOf(std::vector<std::string> names, base::Time expires) {
  List l;
  l.v = 1;
  l.issued_at = kNow.Add(-std::chrono::hours(24));
  l.expires_at = expires;
  for (auto& n : names) l.hosts.push_back({std::move(n)});
  return l;
}

TEST(Order, FollowsLastGoodListAndBuiltins) {
  const base::Time later = kNow.Add(std::chrono::hours(24));
  struct Case {
    const char* name;
    State state;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"nothing but the built-ins", {}, {"one.test", "two.test", "three.test"}},
      {"last good 59 minutes ago comes first",
       {ListOf({"list.test"}, later), "good.test", kNow.Add(-minutes(59))},
       {"good.test", "list.test", "one.test", "two.test", "three.test"}},
      {"last good 61 minutes ago is left out",
       {ListOf({"list.test"}, later), "good.test", kNow.Add(-minutes(61))},
       {"list.test", "one.test", "two.test", "three.test"}},
      {"last good exactly an hour ago is left out",
       {std::nullopt, "good.test", kNow.Add(-minutes(60))},
       {"one.test", "two.test", "three.test"}},
      {"an old last good host may still come from the list",
       {ListOf({"list.test", "good.test"}, later), "good.test", kNow.Add(-minutes(61))},
       {"list.test", "good.test", "one.test", "two.test", "three.test"}},
      {"last good without a time is left out",
       {std::nullopt, "good.test", base::Time{}},
       {"one.test", "two.test", "three.test"}},
      {"expired list adds nothing",
       {ListOf({"list.test"}, kNow.Add(-minutes(1))), "", {}},
       {"one.test", "two.test", "three.test"}},
      {"list expiring right now adds nothing",
       {ListOf({"list.test"}, kNow), "", {}},
       {"one.test", "two.test", "three.test"}},
      {"a list host differing from a built-in only in case is listed once, as the list has it",
       {ListOf({"TWO.Test", "list.test"}, later), "", {}},
       {"TWO.Test", "list.test", "one.test", "three.test"}},
      {"a list host equal to the last good host is dropped",
       {ListOf({"Good.TEST", "list.test", "LIST.test"}, later), "good.test", kNow.Add(-minutes(5))},
       {"good.test", "list.test", "one.test", "two.test", "three.test"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.state.Order(kNow, kBuiltin), c.want) << c.name;
  }
}

TEST(Order, UsesTheDaemonsBuiltinHostsByDefault) {
  State s;
  auto order = s.Order(kNow);
  ASSERT_EQ(order.size(), kBuiltinHosts.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(order[i], kBuiltinHosts[i]);
    EXPECT_TRUE(ValidHostName(order[i])) << order[i];
  }
}

TEST(Response, OkForSuccessAndNotModified) {
  const std::pair<int, bool> cases[] = {{0, false},   {199, false}, {200, true},  {204, true},
                                        {299, true},  {300, false}, {302, false}, {304, true},
                                        {305, false}, {404, false}, {500, false}};
  for (auto [status, ok] : cases) {
    Response r;
    r.status = status;
    EXPECT_EQ(r.OK(), ok) << status;
  }
}

TEST(Response, HeaderNamesIgnoreCase) {
  Response r;
  r.header["Content-Type"] = {"application/json"};
  r.header["date"] = {"a", "b"};
  EXPECT_EQ(r.Get("content-type"), "application/json");
  EXPECT_EQ(r.Get("DATE"), "a");
  EXPECT_EQ(r.Get("Missing"), "");
  EXPECT_EQ(r.header.size(), 2u);
}

}  // namespace
}  // namespace hosts
