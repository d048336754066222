// Direct routes: the validity rule and the compact, sorted prefix set.
#include "proto/direct_routes.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace proto {
namespace {

using Texts = std::vector<std::string>;

// Runs both lists through Prefixes and renders the result in output order, so comparing with a
// plain list of strings checks the order as well as the content. Version and country stay unset,
// because the merging cases pass without a ValidDirectRoutes check.
Texts PrefixTexts(const Texts& ipv4, const Texts& ipv6) {
  DirectRoutes r;
  r.ipv4 = ipv4;
  r.ipv6 = ipv6;
  Texts out;
  for (const auto& p : Prefixes(r)) out.push_back(p.String());
  return out;
}

TEST(DirectRoutes, PrefixesAreMaskedSortedWithoutOverlapAndMerged) {
  struct Case {
    const char* name;
    Texts ipv4;
    Texts ipv6;
    Texts want;
  };
  const Case cases[] = {
      {"siblings merge", {"10.0.0.0/9", "10.128.0.0/9"}, {}, {"10.0.0.0/8"}},
      {"siblings in reverse order merge", {"10.128.0.0/9", "10.0.0.0/9"}, {}, {"10.0.0.0/8"}},
      {"no merge into a /7", {"10.0.0.0/8", "11.0.0.0/8"}, {}, {"10.0.0.0/8", "11.0.0.0/8"}},
      {"upper half then next lower half",
       {"10.128.0.0/9", "11.0.0.0/9"},
       {},
       {"10.128.0.0/9", "11.0.0.0/9"}},
      {"shorter than /8 dropped", {"5.0.0.0/7", "6.0.0.0/8"}, {}, {"6.0.0.0/8"}},
      {"/8 kept", {"5.0.0.0/8"}, {}, {"5.0.0.0/8"}},
      {"host bits cleared", {"1.2.3.4/24"}, {}, {"1.2.3.0/24"}},
      {"inner prefix dropped", {"1.2.0.0/16", "1.2.3.0/24"}, {}, {"1.2.0.0/16"}},
      {"inner prefix first dropped too", {"1.2.3.0/24", "1.2.0.0/16"}, {}, {"1.2.0.0/16"}},
      {"duplicates once", {"1.2.3.0/24", "1.2.3.9/24"}, {}, {"1.2.3.0/24"}},
      {"four /26 fill a /24",
       {"192.0.2.128/26", "192.0.2.0/26", "192.0.2.192/26", "192.0.2.64/26"},
       {},
       {"192.0.2.0/24"}},
      {"merges cascade", {"1.2.0.0/24", "1.2.1.0/24", "1.2.2.0/23"}, {}, {"1.2.0.0/22"}},
      {"a gap stops merging",
       {"1.2.0.0/24", "1.2.2.0/24", "1.2.3.0/24"},
       {},
       {"1.2.0.0/24", "1.2.2.0/23"}},
      {"sorted by address",
       {"9.9.9.0/24", "1.1.1.0/24", "100.64.0.0/10"},
       {},
       {"1.1.1.0/24", "9.9.9.0/24", "100.64.0.0/10"}},
      {"unparsable entries dropped",
       {"", "1.2.3.0", "1.2.3.0/33", "example.com/24", "01.2.3.0/24", " 1.2.3.0/24",
        "fe80::1%en0/64", "7.7.7.0/24"},
       {"2001:db8::/129", "bogus"},
       {"7.7.7.0/24"}},
      {"IPv4 before IPv6",
       {"203.0.113.0/24"},
       {"2001:db8::/32"},
       {"203.0.113.0/24", "2001:db8::/32"}},
      {"IPv6 in the IPv4 list still sorts after IPv4",
       {"2001:db8::/32", "203.0.113.0/24"},
       {},
       {"203.0.113.0/24", "2001:db8::/32"}},
      {"IPv6 siblings merge", {}, {"2001:db8:8000::/33", "2001:db8::/33"}, {"2001:db8::/32"}},
      {"IPv6 masked and short ones dropped",
       {},
       {"::/7", "ff00::/8", "2001:db8::1/64"},
       {"2001:db8::/64", "ff00::/8"}},
      {"families never merge", {"255.0.0.0/9"}, {"::/9"}, {"255.0.0.0/9", "::/9"}},
      {"nothing in, nothing out", {}, {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PrefixTexts(c.ipv4, c.ipv6), c.want) << c.name;
  }
}

TEST(DirectRoutes, ResultHasNoOverlapsAndNothingShorterThanSlash8) {
  // A dense list of many lengths: the invariants hold whatever merges happened.
  Texts ipv4;
  for (int i = 0; i < 600; ++i) {
    const int bits = 8 + (i * 7) % 25;
    ipv4.push_back(std::to_string(1 + (i * 37) % 223) + "." + std::to_string((i * 91) % 256) + "." +
                   std::to_string((i * 13) % 256) + ".0/" + std::to_string(bits));
  }
  DirectRoutes r;
  r.ipv4 = ipv4;
  const auto out = Prefixes(r);
  ASSERT_FALSE(out.empty());
  // Checking neighbours is enough: masked prefixes are either nested or disjoint, so in address
  // order an overlap further apart would also show up between two adjacent entries. The strict
  // less-than rules out duplicates too.
  for (std::size_t i = 0; i < out.size(); ++i) {
    EXPECT_GE(out[i].bits, 8);
    EXPECT_EQ(out[i], out[i].Masked());
    if (i > 0) {
      EXPECT_LT(out[i - 1], out[i]);
      EXPECT_FALSE(out[i - 1].Overlaps(out[i])) << out[i - 1].String() << " " << out[i].String();
    }
  }
  // Every input address is still covered by exactly one output prefix.
  for (const auto& text : ipv4) {
    // The parse result is dereferenced unchecked because the loop above builds only well-formed
    // text. The count must be exactly one: zero means the entry was lost, two means the output
    // overlaps.
    const base::Addr a = base::Prefix::Parse(text)->Masked().addr;
    int covering = 0;
    for (const auto& p : out) covering += p.Contains(a) ? 1 : 0;
    EXPECT_EQ(covering, 1) << text;
  }
}

TEST(DirectRoutes, ValidOnlyForIranWithAVersionAndBoundedLists) {
  DirectRoutes good;
  good.version = 1;
  good.country_code = "IR";
  // Both lists sit exactly at their limits, so one more entry in either must fail. The entries are
  // identical, which shows that the limit applies to the raw list length and not to distinct
  // prefixes.
  good.ipv4.assign(4000, "1.2.3.0/24");
  good.ipv6.assign(1000, "2001:db8::/32");
  EXPECT_TRUE(ValidDirectRoutes(good));

  struct Case {
    const char* name;
    void (*spoil)(DirectRoutes&);
  };
  const Case cases[] = {
      {"4,001 IPv4 entries", [](DirectRoutes& r) { r.ipv4.push_back("1.2.3.0/24"); }},
      {"1,001 IPv6 entries", [](DirectRoutes& r) { r.ipv6.push_back("2001:db8::/32"); }},
      {"country TR", [](DirectRoutes& r) { r.country_code = "TR"; }},
      {"country ir", [](DirectRoutes& r) { r.country_code = "ir"; }},
      {"version 0", [](DirectRoutes& r) { r.version = 0; }},
      {"version -1", [](DirectRoutes& r) { r.version = -1; }},
  };
  for (const auto& c : cases) {
    // Each case spoils a fresh copy, so a rejection can come only from that one change.
    DirectRoutes r = good;
    c.spoil(r);
    EXPECT_FALSE(ValidDirectRoutes(r)) << c.name;
  }
}

}  // namespace
}  // namespace proto
