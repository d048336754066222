// IP address and prefix values: what parses, the canonical text, masking and order.
#include "base/ip.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

namespace base {
namespace {

TEST(Addr, ParsesLiteralsToCanonicalText) {
  struct Case {
    std::string_view text;
    std::string_view canonical;
    bool v4;
  };
  const Case cases[] = {
      {"0.0.0.0", "0.0.0.0", true},
      {"203.0.113.10", "203.0.113.10", true},
      {"255.255.255.255", "255.255.255.255", true},
      {"::", "::", false},
      {"::1", "::1", false},
      {"1::", "1::", false},
      {"2001:0DB8:0:0:0:0:0:00A1", "2001:db8::a1", false},
      {"2001:db8:0:0:1:0:0:1", "2001:db8::1:0:0:1", false},     // first of two equal runs
      {"2001:db8:0:1:1:1:1:1", "2001:db8:0:1:1:1:1:1", false},  // a single zero group stays
      {"1:2:3:4:5:6:7::", "1:2:3:4:5:6:7:0", false},            // "::" for one group
      {"fe80::1:2", "fe80::1:2", false},
      {"::ffff:203.0.113.10", "::ffff:203.0.113.10", false},
      {"::FFFF:cb00:710a", "::ffff:203.0.113.10", false},
      {"::1.2.3.4", "::102:304", false},
      {"8000::", "8000::", false},
  };
  for (const auto& c : cases) {
    auto a = Addr::Parse(c.text);
    // A failed parse must leave the test here, since the next lines dereference the result.
    ASSERT_TRUE(a) << c.text;
    EXPECT_EQ(a->String(), c.canonical) << c.text;
    EXPECT_EQ(a->Is4(), c.v4) << c.text;
    // The canonical text has to parse back to an equal value, so printing loses nothing.
    EXPECT_EQ(Addr::Parse(a->String()), a) << c.text;
  }
}

TEST(Addr, RefusesEverythingButLiterals) {
  for (std::string_view text : {
           "",
           "1.2.3",
           "1.2.3.4.5",
           "256.1.1.1",
           "01.2.3.4",
           "1.2.3.04",
           "1.2.3.-4",
           "1..3.4",
           "1.2.3.4 ",
           " 1.2.3.4",
           "0x1.2.3.4",
           "1.2.3.4/32",
           "localhost",
           "vpn.example.com",
           ":",
           ":::",
           "::1::",
           "1:2:3:4:5:6:7:8:9",
           "1:2:3:4:5:6:7:8::",
           "1:2:3:4:5:6:7",
           ":1:2:3:4:5:6:7",
           "1:2:3:4:5:6:7:",
           "12345::",
           "fe80::1%en0",
           "fe80::1%25en0",
           "[::1]",
           "::g",
           "::ffff:1.2.3",
           "::ffff:01.2.3.4",
           "1.2.3.4::",
           "1:2:3:4:5:6:7:1.2.3.4",
       }) {
    EXPECT_FALSE(Addr::Parse(text)) << text;
  }
  // Text after an embedded NUL must not be ignored.
  EXPECT_FALSE(Addr::Parse(std::string_view("::1\0zz", 6)));
  // The explicit length 8 takes in the NUL after seven characters. Built from the plain literal,
  // the view would stop before it and the address would be accepted.
  EXPECT_FALSE(Addr::Parse(std::string_view("1.2.3.4\0", 8)));
}

TEST(Addr, LoopbackUnmapAndOrder) {
  for (std::string_view text : {"127.0.0.1", "127.255.0.9", "::1", "::ffff:127.0.0.1"}) {
    EXPECT_TRUE(Addr::Parse(text)->IsLoopback()) << text;
  }
  for (std::string_view text : {"128.0.0.1", "::2", "::ffff:128.0.0.1", "::127.0.0.1"}) {
    EXPECT_FALSE(Addr::Parse(text)->IsLoopback()) << text;
  }
  EXPECT_FALSE(Addr{}.IsLoopback());

  const Addr mapped = *Addr::Parse("::ffff:203.0.113.10");
  EXPECT_TRUE(mapped.Is4In6());
  EXPECT_EQ(mapped.Unmap(), *Addr::Parse("203.0.113.10"));
  EXPECT_TRUE(mapped.Unmap().Is4());
  // Unmap changes mapped addresses only; others come back as they were.
  EXPECT_EQ(Addr::Parse("2001:db8::1")->Unmap(), *Addr::Parse("2001:db8::1"));

  // Invalid, then IPv4, then IPv6, each by value.
  std::vector<Addr> sorted{*Addr::Parse("::"),
                           *Addr::Parse("10.0.0.2"),
                           Addr{},
                           *Addr::Parse("255.255.255.255"),
                           *Addr::Parse("10.0.0.1"),
                           *Addr::Parse("::ffff:0.0.0.0")};
  // The family is compared before the value: "::" is all zero bits, yet it sorts after
  // 255.255.255.255. A mapped address sorts among the IPv6 ones.
  std::ranges::sort(sorted);
  std::vector<std::string> text;
  for (const auto& a : sorted) text.push_back(a.String());
  EXPECT_EQ(text, (std::vector<std::string>{"", "10.0.0.1", "10.0.0.2", "255.255.255.255",
                                            "::", "::ffff:0.0.0.0"}));
}

TEST(Prefix, ParsesMasksAndCompares) {
  const auto p = Prefix::Parse("10.1.2.3/8");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->String(), "10.1.2.3/8");  // held as written
  EXPECT_EQ(p->Masked().String(), "10.0.0.0/8");
  EXPECT_EQ(Prefix::Parse("2001:db8::ff/120")->Masked().String(), "2001:db8::/120");
  // A mask that ends inside a group: 16 of the 17 bits cover 2001 and one is left for ffff, which
  // keeps only its top bit, 8000.
  EXPECT_EQ(Prefix::Parse("2001:ffff::/17")->Masked().String(), "2001:8000::/17");
  // A length of zero keeps no bits at all, the edge case for code that builds masks by shifting.
  EXPECT_EQ(Prefix::Parse("255.255.255.255/0")->Masked().String(), "0.0.0.0/0");
  // With 31 bits kept only the lowest one is cleared, so 255 becomes 254.
  EXPECT_EQ(Prefix::Parse("1.2.3.255/31")->Masked().String(), "1.2.3.254/31");

  for (std::string_view text :
       {"1.2.3.4", "1.2.3.4/", "1.2.3.4/33", "1.2.3.4/08", "1.2.3.4/+8", "1.2.3.4/-1",
        "1.2.3.4/8/8", "::/129", "fe80::1%en0/64", "host/24", "/24", "1.2.3.4/ 8", "1.2.3.4/0x8"}) {
    EXPECT_FALSE(Prefix::Parse(text)) << text;
  }
  // Zero and 128 are the ends of the IPv6 range and both are allowed; 129 is refused above, as is
  // 33 for IPv4.
  EXPECT_TRUE(Prefix::Parse("::/0"));
  EXPECT_TRUE(Prefix::Parse("::1/128"));

  const Prefix net = *Prefix::Parse("10.0.0.0/8");
  // Only the first 8 bits are compared: 10 matches whatever follows, while 11 differs within them.
  EXPECT_TRUE(net.Contains(*Addr::Parse("10.255.0.1")));
  EXPECT_FALSE(net.Contains(*Addr::Parse("11.0.0.0")));
  EXPECT_FALSE(net.Contains(*Addr::Parse("::ffff:10.0.0.1")));  // other family
  // Overlap doesn't depend on which prefix is asked: the wider one holds the narrower one either
  // way.
  EXPECT_TRUE(net.Overlaps(*Prefix::Parse("10.2.0.0/16")));
  EXPECT_TRUE(Prefix::Parse("10.2.0.0/16")->Overlaps(net));
  EXPECT_FALSE(net.Overlaps(*Prefix::Parse("11.0.0.0/8")));
  // Each prefix covers its whole family, yet they share no address, because families are never
  // mixed.
  EXPECT_FALSE(Prefix::Parse("0.0.0.0/0")->Overlaps(*Prefix::Parse("::/0")));
}

TEST(AddrPort, ParsesEndpoints) {
  struct Case {
    std::string_view text;
    std::string_view canonical;  // empty: refused
  };
  // Brackets are required around IPv6 and refused around IPv4. Without them the 80 in
  // "2001:db8::1:80" could be a port or the last group. Ports run from 0 to 65535, in plain digits
  // with no sign or leading zero.
  const Case cases[] = {
      {"203.0.113.10:51820", "203.0.113.10:51820"},
      {"[2001:0db8::0001]:443", "[2001:db8::1]:443"},
      {"[::ffff:203.0.113.10]:1", "[::ffff:203.0.113.10]:1"},
      {"1.2.3.4:65535", "1.2.3.4:65535"},
      {"1.2.3.4:0", "1.2.3.4:0"},
      {"1.2.3.4:65536", ""},
      {"1.2.3.4:080", ""},
      {"1.2.3.4:+80", ""},
      {"1.2.3.4:", ""},
      {"1.2.3.4", ""},
      {"[1.2.3.4]:80", ""},
      {"2001:db8::1:80", ""},
      {"[2001:db8::1]", ""},
      {"[2001:db8::1]80", ""},
      {"[fe80::1%en0]:80", ""},
      {"vpn.example.com:51820", ""},
      {"[vpn.example.com]:51820", ""},
      {":51820", ""},
  };
  for (const auto& c : cases) {
    auto ap = AddrPort::Parse(c.text);
    // An empty string can mark refusal because an accepted endpoint has at least an address and a
    // port in its text.
    if (c.canonical.empty()) {
      EXPECT_FALSE(ap) << c.text;
    } else {
      ASSERT_TRUE(ap) << c.text;
      EXPECT_EQ(ap->String(), c.canonical) << c.text;
    }
  }
}

}  // namespace
}  // namespace base
