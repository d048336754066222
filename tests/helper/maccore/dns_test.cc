// The system DNS override: the two entries, their replacement and removal, and failures.
#include "maccore/dns.h"

#include <gtest/gtest.h>

#include "helper/maccore/fake_store.h"

namespace maccore {
namespace {

using Texts = std::vector<std::string>;
// The list is unsorted and has an IPv6 address among IPv4 ones, so the comparisons below fail if
// servers are sorted, dropped or split by family.
const Texts kFour{"10.66.0.1", "1.1.1.1", "fd00::53", "9.9.9.9"};

TEST(DnsEntries, CarryTheInterfaceAddressesAndServersInOrder) {
  // The second argument is the interface's own address and becomes a one-element list; the third
  // is the router and stays a single text. Swapping them would still compile.
  EXPECT_EQ(IPv4Entry("utun20", "10.66.0.7", "10.66.0.6"),
            (Dictionary{{"InterfaceName", std::string("utun20")},
                        {"Addresses", Texts{"10.66.0.7"}},
                        {"Router", std::string("10.66.0.6")},
                        {"OverridePrimary", std::int64_t{1}}}));
  EXPECT_EQ(DNSEntry("utun20", kFour),
            (Dictionary{{"ServerAddresses", kFour}, {"InterfaceName", std::string("utun20")}}));
}

TEST(Dns, SetPublishesBothKeysThroughOneSessionNamedForTheDaemon) {
  FakeStore store;
  // Declared after the store, so it is destroyed first: a session it still holds erases its keys
  // from the store in its destructor.
  Dns dns(store);
  ASSERT_TRUE(dns.Set("utun20", "10.66.0.7", "10.66.0.6", kFour));
  EXPECT_EQ(store.opened, Texts{"org.tolvo.helper"});
  // The keys are spelled out here, while the next check uses the constants, so together they pin
  // the constants' values. The IPv4 entry goes first.
  EXPECT_EQ(store.adds, (Texts{"State:/Network/Service/org.tolvo.vpn/IPv4",
                               "State:/Network/Service/org.tolvo.vpn/DNS"}));
  EXPECT_EQ(store.entries, (std::map<std::string, Dictionary>{
                               {kIPv4Key, IPv4Entry("utun20", "10.66.0.7", "10.66.0.6")},
                               {kDNSKey, DNSEntry("utun20", kFour)},
                           }));
  EXPECT_EQ(store.live, 1);
}

TEST(Dns, ASecondSetReplacesTheFirst) {
  FakeStore store;
  Dns dns(store);
  ASSERT_TRUE(dns.Set("utun20", "10.66.0.7", "10.66.0.6", kFour));
  // AddTemporary refuses a key that is already present, so this call can succeed only if the first
  // call's entries are gone before the new ones are added.
  ASSERT_TRUE(dns.Set("utun21", "10.255.83.2", "10.255.83.1", {"10.255.83.1"}));
  EXPECT_EQ(store.entries, (std::map<std::string, Dictionary>{
                               {kIPv4Key, IPv4Entry("utun21", "10.255.83.2", "10.255.83.1")},
                               {kDNSKey, DNSEntry("utun21", {"10.255.83.1"})},
                           }));
  EXPECT_EQ(store.live, 1);  // the first session ended
}

TEST(Dns, AFailedSetLeavesNothingBehind) {
  struct Case {
    const char* what;
    bool refuse_open;
    std::set<std::string> refuse_add;
    const char* error;
    // Keys the second Set tries, in order. It stops at the first refusal: with the IPv4 key
    // refused, the DNS key is not tried.
    Texts adds_tried;
  };
  const Case cases[] = {
      {"no store", true, {}, "dns: store", {}},
      {"the IPv4 entry", false, {kIPv4Key}, "dns: set", {kIPv4Key}},
      {"the DNS entry", false, {kDNSKey}, "dns: set", {kIPv4Key, kDNSKey}},
  };
  for (const auto& c : cases) {
    FakeStore store;
    Dns dns(store);
    // An override is in place before each failure, so the checks below also show that a failed Set
    // gives up the earlier one, even when no new session can be opened.
    ASSERT_TRUE(dns.Set("utun20", "10.66.0.7", "10.66.0.6", kFour)) << c.what;
    // Forgets the two adds of the successful Set, so that only those of the failing one are
    // compared.
    store.adds.clear();
    store.refuse_open = c.refuse_open;
    store.refuse_add = c.refuse_add;

    auto r = dns.Set("utun21", "10.66.0.9", "10.66.0.8", kFour);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error().text, c.error) << c.what;
    EXPECT_EQ(store.adds, c.adds_tried) << c.what;
    // Neither the new entries nor the earlier ones remain, and no session lives on.
    EXPECT_TRUE(store.entries.empty()) << c.what;
    // In the DNS case the new session had already added the IPv4 key; ending that session is what
    // takes the key out again.
    EXPECT_EQ(store.live, 0) << c.what;
  }
}

TEST(Dns, ClearRemovesTheKeysAndEndsTheSession) {
  FakeStore store;
  Dns dns(store);
  dns.Clear();  // nothing set: nothing happens, not even a session
  EXPECT_TRUE(store.opened.empty());

  ASSERT_TRUE(dns.Set("utun20", "10.66.0.7", "10.66.0.6", kFour));
  dns.Clear();
  EXPECT_TRUE(store.entries.empty());
  EXPECT_EQ(store.live, 0);
  dns.Clear();
  // Still only the session that Set opened: a repeated Clear opens none.
  EXPECT_EQ(store.opened.size(), 1u);

  ASSERT_TRUE(dns.Set("utun20", "10.66.0.7", "10.66.0.6", kFour));  // usable again
  EXPECT_EQ(store.entries.size(), 2u);
}

TEST(Dns, PurgeRemovesKeysThatAnotherSessionAdded) {
  FakeStore store;
  // Must stay in scope until the end: its destructor would erase the keys itself, and the purge
  // would have nothing to prove.
  auto other = store.Open("org.tolvo.helper");  // an earlier process's, still alive
  ASSERT_TRUE(SetDNS(*other, "utun20", "10.66.0.7", "10.66.0.6", kFour));
  // Written straight into the map, so no session owns it and only a purge that reaches too far
  // could remove it.
  store.entries["State:/Network/Service/other/DNS"] = DNSEntry("en0", {"192.168.1.1"});

  PurgeDNS(store);
  EXPECT_EQ(store.entries.size(), 1u);  // only ours went
  EXPECT_TRUE(store.entries.contains("State:/Network/Service/other/DNS"));
  EXPECT_EQ(store.live, 1);  // the purge's own session ended
  EXPECT_EQ(store.opened, (Texts{"org.tolvo.helper", "org.tolvo.helper"}));
}

}  // namespace
}  // namespace maccore
