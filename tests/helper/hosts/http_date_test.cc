// HTTP dates in their three forms, and what is not one.
#include "hosts/http_date.h"

#include <gtest/gtest.h>

namespace hosts {
namespace {

TEST(HTTPDateTest, ReadsTheThreeFormsAndRefusesTheRest) {
  const auto now = *base::Time::Parse("2026-03-01T00:00:00Z");
  struct Case {
    const char* text;
    const char* want;  // nullptr: not a date
  };
  const Case cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", "1994-11-06T08:49:37Z"},
      {"Sunday, 06-Nov-94 08:49:37 GMT", "1994-11-06T08:49:37Z"},
      {"Sun Nov  6 08:49:37 1994", "1994-11-06T08:49:37Z"},
      {"Thu Feb 29 23:59:59 2024", "2024-02-29T23:59:59Z"},
      {"Tue, 31 Dec 2075 10:00:00 GMT", "2075-12-31T10:00:00Z"},
      // Two-digit years: no more than 50 years ahead of now, else the century before.
      {"Monday, 01-Jan-76 00:00:00 GMT", "2076-01-01T00:00:00Z"},
      {"Friday, 01-Jan-77 00:00:00 GMT", "1977-01-01T00:00:00Z"},
      {"Wednesday, 04-Mar-26 12:00:00 GMT", "2026-03-04T12:00:00Z"},
      {"Sat, 31 Dec 2016 23:59:60 GMT", "2016-12-31T23:59:59Z"},  // leap second
      {"", nullptr},
      {"garbage", nullptr},
      {"2026-03-01T00:00:00Z", nullptr},
      {"Sun, 06 Nov 1994 08:49:37 UTC", nullptr},
      {"Sun, 06 Nov 1994 08:49:37 GMT ", nullptr},
      {"Sun, 6 Nov 1994 08:49:37 GMT", nullptr},
      {"Sun, 30 Feb 1994 08:49:37 GMT", nullptr},
      {"Sun, 06 Foo 1994 08:49:37 GMT", nullptr},
      {"Sun, 06 Nov 1994 24:00:00 GMT", nullptr},
      {"Sun, 06 Nov 1994 08:61:00 GMT", nullptr},
      {"Sundy, 06-Nov-94 08:49:37 GMT", nullptr},
      {"Sun Nov 6 08:49:37 1994", nullptr},
      {"Sun Nov  6 08:49:37 94", nullptr},
      {"sun, 06 nov 1994 08:49:37 gmt", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto t = ParseHTTPDate(c.text, now);
    if (!c.want) {
      EXPECT_FALSE(t.has_value()) << t->Format();
      continue;
    }
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->UTC().Format(), c.want);
  }
}

}  // namespace
}  // namespace hosts
