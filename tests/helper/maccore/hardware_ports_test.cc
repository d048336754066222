// The hardware port of a device: networksetup's listing, read exactly, and the
// process's cache of it.
#include "maccore/hardware_ports.h"

#include <gtest/gtest.h>

#include "sys/fake_runner.h"

namespace maccore {
namespace {

using sys::FakeRunner;

// The scripted answers below are registered for this exact program path and argument, so a change
// to the command has to be made here too.
const std::vector<std::string> kList = {"/usr/sbin/networksetup", "-listallhardwareports"};

// As a Mac prints it: blank lines between ports, an address line after each device.
constexpr char kListing[] =
    "\n"
    "Hardware Port: Ethernet\n"
    "Device: en0\n"
    "Ethernet Address: 3c:22:fb:00:00:01\n"
    "\n"
    "Hardware Port: Wi-Fi\n"
    "Device: en1\n"
    "Ethernet Address: 3c:22:fb:00:00:02\n"
    "\n"
    "Hardware Port: Thunderbolt Bridge\n"
    "Device: bridge0\n"
    "Ethernet Address: N/A\n"
    "\n"
    "VLAN Configurations\n"
    "===================\n";

TEST(HardwarePortsListing, MapsEachDeviceToThePortLineBeforeIt) {
  // The address lines and the VLAN heading at the end add nothing to the map.
  EXPECT_EQ(ParseHardwarePorts(kListing),
            (std::map<std::string, std::string>{
                {"en0", "Ethernet"}, {"en1", "Wi-Fi"}, {"bridge0", "Thunderbolt Bridge"}}));

  struct Case {
    const char* what;
    const char* listing;
    std::map<std::string, std::string> want;
  };
  // A port name holds for every device line until the next port line, and a last line without a
  // newline still counts. Exactly one space after the colon belongs to the prefix: two spaces
  // before "Wi-Fi" leave one in the name, and trailing spaces stay in both key and value.
  const Case cases[] = {
      {"nothing", "", {}},
      {"a device before any port line has the empty port", "Device: en5\n", {{"en5", ""}}},
      {"two devices under one port",
       "Hardware Port: USB LAN\nDevice: en6\nDevice: en7",
       {{"en6", "USB LAN"}, {"en7", "USB LAN"}}},
      {"the rest of the line, spaces kept",
       "Hardware Port:  Wi-Fi \nDevice: en1 \n",
       {{"en1 ", " Wi-Fi "}}},
      {"lines must begin with the words", " Hardware Port: X\nthe Device: en0\ndevice: en1\n", {}},
      {"a port line without a device adds nothing", "Hardware Port: Modem\n", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseHardwarePorts(c.listing), c.want) << c.what;
}

TEST(HardwarePorts, RunsNetworksetupOnAMissAndAnswersHitsFromTheCache) {
  FakeRunner runner;
  runner.On(kList, FakeRunner::Exit(0, kListing));
  HardwarePorts ports(runner);

  EXPECT_EQ(ports.PortOf("en1"), "Wi-Fi");
  EXPECT_EQ(runner.Lines(),
            (std::vector<std::string>{"/usr/sbin/networksetup -listallhardwareports"}));
  EXPECT_EQ(ports.PortOf("en0"), "Ethernet");
  EXPECT_TRUE(ports.Wireless("en1"));
  EXPECT_FALSE(ports.Wireless("en0"));
  // The first lookup stored the whole listing, so en0 and both Wireless calls were answered
  // without a second run.
  EXPECT_EQ(runner.Calls().size(), 1u);

  // A device the listing lacks is looked for again on every call.
  EXPECT_EQ(ports.PortOf("utun20"), "");
  EXPECT_FALSE(ports.Wireless("utun20"));
  // One run for en1, then one each for PortOf and Wireless on utun20: an absent device is not
  // remembered as absent.
  EXPECT_EQ(runner.Calls().size(), 3u);
}

TEST(HardwarePorts, AMissReplacesTheCache) {
  FakeRunner runner;
  runner.On(kList, FakeRunner::Exit(0, kListing));
  // Answers for the same command are used in the order given, and the last one repeats: the third
  // run below gets this listing again.
  runner.On(kList, FakeRunner::Exit(0, "Hardware Port: Wi-Fi\nDevice: en2\n"));
  HardwarePorts ports(runner);

  EXPECT_EQ(ports.PortOf("en1"), "Wi-Fi");
  EXPECT_EQ(ports.PortOf("en2"), "Wi-Fi");  // a miss: listed again
  // en1 went with the old listing; the new one lacks it.
  EXPECT_EQ(ports.PortOf("en1"), "");
  // Run 1 lists en0, en1 and bridge0. Run 2, for en2, replaces them all, so asking for en1 again
  // is a miss and causes run 3. Merging the listings would leave the count at 2.
  EXPECT_EQ(runner.Calls().size(), 3u);
}

TEST(HardwarePorts, AFailedRunGivesTheEmptyTextAndKeepsNothing) {
  struct Case {
    const char* what;
    FakeRunner::Answer answer;
  };
  // The first case prints a complete listing, so only the exit status can tell the code to ignore
  // it.
  const Case cases[] = {
      {"non-zero exit, though it printed a listing", FakeRunner::Exit(1, kListing)},
      {"could not run", base::Fail("sys: cannot start")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeRunner runner;
    runner.On(kList, c.answer);
    // Registered after the failure, so the second run succeeds and shows whether the first left
    // anything behind.
    runner.On(kList, FakeRunner::Exit(0, kListing));
    HardwarePorts ports(runner);
    EXPECT_EQ(ports.PortOf("en1"), "");
    EXPECT_EQ(ports.PortOf("en1"), "Wi-Fi");  // the failure was not cached
    EXPECT_EQ(ports.PortOf("en1"), "Wi-Fi");
    // The failed run and the one that filled the cache; the third lookup was a hit.
    EXPECT_EQ(runner.Calls().size(), 2u);
  }
}

}  // namespace
}  // namespace maccore
