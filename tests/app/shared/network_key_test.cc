// The interface class of a network path, and the path on Linux read from a made-up
// /proc and /sys tree.
#include "shared/network_key.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/harness/qt_printers.h"
#include "app/shared/fake_system.h"

namespace shared {
namespace {

using namespace Qt::StringLiterals;
using T = InterfaceType;
using testing::FakeSystem;
using testing::v4Default;
using testing::v6Default;

TEST(NetworkKey, ClassOfAPath) {
  struct Case {
    const char* name;
    NetworkPath path;
    const char* key;
  };
  const Case cases[] = {
      {"Wi-Fi with cellular also available", {{T::WiFi}, {T::Cellular, T::WiFi}}, "wifi"},
      {"cellular", {{T::Cellular}, {T::Cellular}}, "cellular"},
      {"a path over both", {{T::Cellular, T::WiFi}, {}}, "wifi"},
      {"wired, Wi-Fi listed after it", {{T::Wired}, {T::Wired, T::WiFi}}, "wifi"},
      {"wired, cellular listed before Wi-Fi", {{T::Wired}, {T::Cellular, T::WiFi}}, "cellular"},
      {"wired only", {{T::Wired}, {T::Wired, T::Loopback}}, "other"},
      {"a tunnel over nothing known", {{T::Other}, {T::Other}}, "other"},
      {"no interfaces", {{}, {}}, "other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NetworkKey::interface(c.path), QString::fromUtf8(c.key));
  }
}

const FakeSystem::Link kLo{.name = "lo", .index = 1, .type = 772, .device = false};
const FakeSystem::Link kEth{.name = "eth0", .index = 2};
const FakeSystem::Link kWlan{.name = "wlan0", .index = 3, .wireless = true};

TEST(LinuxNetworkPaths, ClassOfEachLink) {
  struct Case {
    FakeSystem::Link link;
    InterfaceType type;
  };
  const Case cases[] = {
      {kLo, T::Loopback},
      {kEth, T::Wired},
      {kWlan, T::WiFi},
      {{.name = "wlp2s0", .index = 4, .devtype = "wlan"}, T::WiFi},
      {{.name = "wwan0", .index = 5, .devtype = "wwan"}, T::Cellular},
      {{.name = "wwp0s20f0u6", .index = 6}, T::Cellular},
      {{.name = "usb0", .index = 7, .driver = "qmi_wwan"}, T::Cellular},
      {{.name = "ppp0", .index = 8, .type = 512, .device = false}, T::Cellular},
      {{.name = "br0", .index = 9, .devtype = "bridge", .device = false}, T::Other},
      {{.name = "tun0", .index = 10, .type = 65534, .device = false}, T::Other},
      {{.name = "veth1", .index = 11, .device = false}, T::Other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link.name);
    FakeSystem system({c.link});
    EXPECT_EQ(LinuxNetworkPaths(system.root()).classify(QString::fromUtf8(c.link.name)), c.type);
  }
  FakeSystem empty({});
  EXPECT_EQ(LinuxNetworkPaths(empty.root()).classify(QStringLiteral("gone0")), T::Other);
}

TEST(LinuxNetworkPaths, PathFromTheDefaultRoutes) {
  const FakeSystem::Link wwan{.name = "wwan0", .index = 4, .devtype = "wwan"};
  const FakeSystem::Link tun{.name = "tun0", .index = 5, .type = 65534, .device = false};
  FakeSystem::Link wlanDown = kWlan;
  wlanDown.up = false;
  struct Case {
    const char* name;
    QList<FakeSystem::Link> links;
    QByteArray v4;
    QByteArray v6;
    QStringList via;
    const char* key;
  };
  const Case cases[] = {
      {"wired, Wi-Fi up beside it",
       {kLo, kEth, kWlan},
       v4Default("eth0", 100),
       "",
       {u"eth0"_s},
       "wifi"},
      {"Wi-Fi, cellular up too",
       {kLo, kWlan, wwan},
       v4Default("wlan0", 600),
       "",
       {u"wlan0"_s},
       "wifi"},
      {"cellular only", {kLo, wwan}, v4Default("wwan0", 700), "", {u"wwan0"_s}, "cellular"},
      {"wired only", {kLo, kEth}, v4Default("eth0", 100), "", {u"eth0"_s}, "other"},
      {"Wi-Fi down is not available",
       {kLo, kEth, wlanDown},
       v4Default("eth0", 100),
       "",
       {u"eth0"_s},
       "other"},
      {"a tunnel's default route over Wi-Fi",
       {kLo, kWlan, tun},
       v4Default("tun0", 0) + v4Default("wlan0", 600),
       "",
       {u"tun0"_s, u"wlan0"_s},
       "wifi"},
      {"lowest metric first, IPv6 after IPv4",
       {kLo, kEth, kWlan, wwan},
       v4Default("eth0", 600) + v4Default("wlan0", 100),
       v6Default("wwan0", 1) + v6Default("lo", 0, "00200200"),
       {u"wlan0"_s, u"eth0"_s, u"wwan0"_s},
       "wifi"},
      {"IPv6 only", {kLo, kWlan}, "", v6Default("wlan0", 1024), {u"wlan0"_s}, "wifi"},
      {"no route, no link", {}, "", "", {}, "other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSystem system(c.links);
    system.routes(c.v4, c.v6);
    const LinuxNetworkPaths paths(system.root());
    EXPECT_EQ(paths.defaultRouteInterfaces(), c.via);
    EXPECT_EQ(NetworkKey::interface(paths.current()), QString::fromUtf8(c.key));
  }
}

TEST(LinuxNetworkPaths, AvailableLinksInIndexOrder) {
  FakeSystem system({FakeSystem::Link{.name = "a-wifi", .index = 9, .wireless = true},
                     FakeSystem::Link{.name = "b-wwan", .index = 3, .devtype = "wwan"}, kEth});
  system.routes(v4Default("eth0", 100), "");
  const NetworkPath path = LinuxNetworkPaths(system.root()).current();
  EXPECT_EQ(path.used, QList<T>{T::Wired});
  EXPECT_EQ(path.available, (QList<T>{T::Wired, T::Cellular, T::WiFi}));
  EXPECT_EQ(NetworkKey::interface(path), QStringLiteral("cellular"));
}

}  // namespace
}  // namespace shared
