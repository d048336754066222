// Interface settings over rtnetlink against the kernel, inside a network namespace of the
// test's own: MTU, up, addresses and removal of a TUN interface.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "helper/sys/netns.h"
#include "sys/netlink.h"

namespace sys {
namespace {

using testnet::Ip;
using testnet::IpOutput;

// Drives Netlink against the running kernel and reads the outcome back with the ip tool, so the
// code under test does not confirm its own work. The fixture builds a namespace with one TUN
// interface, nt0, enters it and looks up the index that the calls take. Netlink's calls return an
// error code, so EXPECT_FALSE on one means success.
base::Prefix P(const char* text) { return *base::Prefix::Parse(text); }

const std::string kPid = std::to_string(::getpid());

class NetlinkKernel : public ::testing::Test {
 protected:
  // The order matters: nt0 is created in the namespace from outside, and the index is looked up
  // only after entering, because interface indexes belong to a namespace.
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
    ns_ = std::make_unique<testnet::Netns>("tolvo-nl-" + kPid);
    ASSERT_TRUE(ns_->Ok());
    ASSERT_TRUE(Ip({"-n", ns_->Name(), "tuntap", "add", "dev", "nt0", "mode", "tun"}));
    ASSERT_TRUE(ns_->Enter());
    index_ = static_cast<int>(::if_nametoindex("nt0"));
    ASSERT_GT(index_, 0);
  }

  // Harmless after a skip, when ns_ is still null.
  void TearDown() override { ns_.reset(); }

  std::string Show(const char* what) {
    return IpOutput({"-n", ns_->Name(), "-o", what, "show", "dev", "nt0"});
  }
  // The administrative flag ends the flag list ("<...,NOARP,UP>").
  bool IsUp() { return Show("link").find("UP>") != std::string::npos; }

  std::unique_ptr<testnet::Netns> ns_;
  int index_ = 0;
  // Constructed before SetUp enters the namespace. A socket keeps the namespace it was opened in,
  // so one opened in the constructor would not reach nt0.
  Netlink nl_;
};

TEST_F(NetlinkKernel, SetsMtuUpAndAddresses) {
  EXPECT_FALSE(nl_.SetLink(index_, {.mtu = 1380}));
  EXPECT_THAT(Show("link"), ::testing::HasSubstr("mtu 1380"));
  EXPECT_FALSE(IsUp());

  // Only the field that is set may change; the MTU of 1380 must survive.
  EXPECT_FALSE(nl_.SetLink(index_, {.up = true}));
  EXPECT_TRUE(IsUp());
  EXPECT_THAT(Show("link"), ::testing::HasSubstr("mtu 1380")) << "the MTU stays";

  EXPECT_FALSE(nl_.AddAddress(index_, P("10.66.0.7/31")));
  EXPECT_FALSE(nl_.AddAddress(index_, P("fd00:c4d2::2/128")));
  const std::string addrs = Show("addr");
  EXPECT_THAT(addrs, ::testing::HasSubstr("inet 10.66.0.7/31"));
  EXPECT_THAT(addrs, ::testing::HasSubstr("inet6 fd00:c4d2::2/128"));
  EXPECT_THAT(IpOutput({"-n", ns_->Name(), "route", "show", "dev", "nt0"}),
              ::testing::HasSubstr("10.66.0.6/31"))
      << "the kernel routes the address's prefix";
  // Adding the same address twice is reported, not ignored.
  EXPECT_EQ(nl_.AddAddress(index_, P("10.66.0.7/31")), std::errc::file_exists);

  EXPECT_FALSE(nl_.SetLink(index_, {.up = false}));
  EXPECT_FALSE(IsUp());
}

TEST_F(NetlinkKernel, RefusesBadArgumentsAndReportsTheKernelsErrors) {
  // An error_code compares by category as well as by value, while std::errc below matches any
  // equivalent code.
  const auto invalid = std::make_error_code(std::errc::invalid_argument);
  EXPECT_EQ(nl_.SetLink(0, {.up = true}), invalid);
  // 67 is one below IPv4's minimum MTU of 68, and 65536 is one above 65535.
  EXPECT_EQ(nl_.SetLink(index_, {.mtu = 67}), invalid);
  EXPECT_EQ(nl_.SetLink(index_, {.mtu = 65536}), invalid);
  EXPECT_EQ(nl_.AddAddress(index_, base::Prefix{}), invalid);
  EXPECT_EQ(nl_.AddAddress(-1, P("10.0.0.1/32")), invalid);
  EXPECT_EQ(nl_.DeleteLink(0), invalid);
  EXPECT_EQ(nl_.SetLink(index_ + 1000, {.up = true}), std::errc::no_such_device);
}

TEST_F(NetlinkKernel, DeletesTheInterface) {
  EXPECT_FALSE(nl_.DeleteLink(index_));
  EXPECT_THAT(IpOutput({"-n", ns_->Name(), "-o", "link", "show"}),
              ::testing::Not(::testing::HasSubstr("nt0")));
  // The index is well formed but no longer in use, so this error differs from the one for index 0.
  EXPECT_EQ(nl_.DeleteLink(index_), std::errc::no_such_device);
}

}  // namespace
}  // namespace sys
