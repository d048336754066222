#include "shared/network_key.h"

#include <algorithm>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace shared {
namespace {

// Link types from the kernel's if_arp.h.
constexpr int kArpEther = 1;
constexpr int kArpPpp = 512;
constexpr int kArpLoopback = 772;

// Interface flag: administratively up. Whether a link runs is its operational state.
constexpr unsigned kIffUp = 0x1;

// Route flags: RTF_UP, RTF_REJECT.
constexpr unsigned kRouteUp = 0x1;
constexpr unsigned kRouteReject = 0x200;

std::optional<QByteArray> readSmall(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.read(64 * 1024).trimmed();
}

std::optional<qint64> readNumber(const QString& path, int base) {
  const auto text = readSmall(path);
  if (!text) return std::nullopt;
  bool ok = false;
  QByteArray digits = *text;
  if (base == 16 && digits.startsWith("0x")) digits = digits.sliced(2);
  const qint64 value = digits.toLongLong(&ok, base);
  if (!ok) return std::nullopt;
  return value;
}

// The value of one "KEY=value" line of a uevent file.
QByteArray ueventValue(const QByteArray& uevent, QByteArrayView key) {
  for (const QByteArray& line : uevent.split('\n')) {
    const qsizetype eq = line.indexOf('=');
    if (eq > 0 && QByteArrayView(line).first(eq) == key) return line.sliced(eq + 1).trimmed();
  }
  return {};
}

struct DefaultRoute {
  QString name;
  qint64 metric;
};

void byMetric(QList<DefaultRoute>& routes) {
  std::ranges::stable_sort(routes, {}, &DefaultRoute::metric);
}

}  // namespace

QString NetworkKey::interface(const NetworkPath& path) {
  if (path.used.contains(InterfaceType::WiFi)) return QStringLiteral("wifi");
  if (path.used.contains(InterfaceType::Cellular)) return QStringLiteral("cellular");
  for (const InterfaceType type : path.available) {
    if (type == InterfaceType::WiFi) return QStringLiteral("wifi");
    if (type == InterfaceType::Cellular) return QStringLiteral("cellular");
  }
  return QStringLiteral("other");
}

LinuxNetworkPaths::LinuxNetworkPaths(QString root) : root_(std::move(root)) {}

QString LinuxNetworkPaths::netPath(const QString& name, const QString& file) const {
  QString path = QDir(root_).filePath(QStringLiteral("sys/class/net/") + name);
  if (!file.isEmpty()) path += u'/' + file;
  return path;
}

InterfaceType LinuxNetworkPaths::classify(const QString& name) const {
  const QByteArray uevent =
      readSmall(netPath(name, QStringLiteral("uevent"))).value_or(QByteArray());
  const QByteArray devtype = ueventValue(uevent, "DEVTYPE");
  if (QFileInfo::exists(netPath(name, QStringLiteral("wireless"))) ||
      QFileInfo::exists(netPath(name, QStringLiteral("phy80211"))) || devtype == "wlan") {
    return InterfaceType::WiFi;
  }
  const QString driver =
      QFileInfo(netPath(name, QStringLiteral("device/driver"))).symLinkTarget().section(u'/', -1);
  const auto type = readNumber(netPath(name, QStringLiteral("type")), 10);
  if (devtype == "wwan" || name.startsWith(u"ww") || driver == u"qmi_wwan" ||
      driver == u"cdc_mbim" || type == kArpPpp) {
    return InterfaceType::Cellular;
  }
  if (type == kArpLoopback) return InterfaceType::Loopback;
  // Bridges, bonds and virtual links share the Ethernet type but are no wire of
  // their own; only a real device counts as wired.
  if (type == kArpEther && devtype.isEmpty() &&
      QFileInfo::exists(netPath(name, QStringLiteral("device")))) {
    return InterfaceType::Wired;
  }
  return InterfaceType::Other;
}

QList<QString> LinuxNetworkPaths::defaultRouteInterfaces() const {
  QList<DefaultRoute> v4;
  // Iface Destination Gateway Flags RefCnt Use Metric Mask ...; addresses in hex.
  if (const auto table = readSmall(QDir(root_).filePath(QStringLiteral("proc/net/route")))) {
    const QList<QByteArray> lines = table->split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QList<QByteArray> f = lines[i].simplified().split(' ');
      if (f.size() < 8) continue;
      bool ok = false;
      const unsigned flags = f[3].toUInt(&ok, 16);
      if (!ok || f[1] != "00000000" || f[7] != "00000000") continue;
      if ((flags & kRouteUp) == 0 || (flags & kRouteReject) != 0) continue;
      v4.push_back({QString::fromUtf8(f[0]), f[6].toLongLong()});
    }
  }
  QList<DefaultRoute> v6;
  // Destination PrefixLength Source SourceLength NextHop Metric RefCnt Use Flags Iface.
  if (const auto table = readSmall(QDir(root_).filePath(QStringLiteral("proc/net/ipv6_route")))) {
    for (const QByteArray& line : table->split('\n')) {
      const QList<QByteArray> f = line.simplified().split(' ');
      if (f.size() < 10) continue;
      bool ok = false;
      const unsigned flags = f[8].toUInt(&ok, 16);
      if (!ok || f[0] != QByteArray(32, '0') || f[1] != "00") continue;
      if ((flags & kRouteUp) == 0 || (flags & kRouteReject) != 0 || f[9] == "lo") continue;
      v6.push_back({QString::fromUtf8(f[9]), f[5].toLongLong(nullptr, 16)});
    }
  }
  byMetric(v4);
  byMetric(v6);
  QList<QString> names;
  for (const auto* routes : {&v4, &v6}) {
    for (const DefaultRoute& route : *routes) {
      if (!names.contains(route.name)) names.push_back(route.name);
    }
  }
  return names;
}

NetworkPath LinuxNetworkPaths::current() const {
  NetworkPath path;
  for (const QString& name : defaultRouteInterfaces()) path.used.push_back(classify(name));

  struct Link {
    qint64 index;
    QString name;
  };
  QList<Link> links;
  const QDir net(netPath(QString(), QString()));
  for (const QString& name : net.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
    const auto flags = readNumber(netPath(name, QStringLiteral("flags")), 16);
    if (!flags || (*flags & kIffUp) == 0) continue;
    // Links without a state of their own (point-to-point, tunnels) say "unknown";
    // their carrier tells.
    const QByteArray state = readSmall(netPath(name, QStringLiteral("operstate"))).value_or("");
    const bool running =
        state == "up" || (state == "unknown" &&
                          readSmall(netPath(name, QStringLiteral("carrier"))) == QByteArray("1"));
    if (!running) continue;
    links.push_back({readNumber(netPath(name, QStringLiteral("ifindex")), 10).value_or(0), name});
  }
  std::ranges::sort(links, [](const Link& a, const Link& b) {
    return a.index != b.index ? a.index < b.index : a.name < b.name;
  });
  for (const Link& link : links) path.available.push_back(classify(link.name));
  return path;
}

}  // namespace shared
